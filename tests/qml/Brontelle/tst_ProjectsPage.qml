import QtQuick 2.15
import QtTest 1.2
import "qrc:/Velmo/Brontelle/SharedVars.js" as SS

// The project browser against the stand-in: store catalogue and demo
// archives, local projects, the account's cloud projects.
Item {
    id: stackView
    width: 1000
    height: 700

    property int pops: 0
    function pop() { pops++ }
    function pushPage() {}

    TestCase {
        name: "ProjectsPage"
        when: windowShown
        property var page: null
        property string work: VAPI.getWorkDirectory()
        property string stage: VAPI.getWorkDirectory() + "/../stage.zip"

        function writeProject(name, body) {
            VAPI.createProject(name)
            verify(VAPI.writeToFile(body, work + "/" + name + "/main.qml"))
        }

        // A project archive of the folder `top` served as store object `name`.
        function serveArchive(top, body, objectName) {
            var existed = VAPI.getProjectList().indexOf(top) >= 0
            var keep = existed ? VAPI.readTextFile(work + "/" + top + "/main.qml") : null
            if (existed)
                VAPI.renameDir(top, top + "-kept")
            writeProject(top, body)
            VAPI.generateZipFile(stage, top)
            verify(VAPI.fileExist(stage))
            verify(CloudSim.putFile(objectName, stage))
            VAPI.removeFile(stage)
            verify(VAPI.removeProject(top))
            if (existed)
                verify(VAPI.renameDir(top + "-kept", top))
        }

        function catalogue(c) {
            verify(CloudSim.setDbValue("Store/Projects", c))
        }

        // The storage client keeps its access token for the whole run, so
        // the stand-in is cleared piecewise, never reset.
        function initTestCase() {
            SS.JVAPI = VAPI
            SS.loadConfiguration()
        }

        function init() {
            CloudSim.clearFaults()
            CloudSim.clearLog()
            CloudSim.setDbValue("Store", null)
            CloudSim.setDbValue("Users", null)
            var objs = CloudSim.objectNames()
            for (var i = 0; i < objs.length; i++)
                CloudSim.removeObject(objs[i])
            if (VAPI.fileExist(work + "/odd%01name".replace("%01", "\u0001")))
                VAPI.renameFile("file://" + work + "/odd%01name", work + "/oddname")
            var names = VAPI.getProjectList()
            for (var j = 0; j < names.length; j++)
                VAPI.removeProject(names[j])
            VAPI.setSetting("userEmail", "me@x.org")
            VAPI.setSetting("lastProject", "")
            stackView.pops = 0
        }

        function cleanup() {
            if (page)
                page.destroy()
            page = null
            wait(50)
        }

        function openPage() {
            var c = Qt.createComponent("qrc:/Velmo/Brontelle/ProjectsPage.qml")
            compare(c.status, Component.Ready, c.errorString())
            page = c.createObject(stackView, { width: stackView.width, height: stackView.height })
            verify(page)
            return page
        }

        function names(model, role) {
            var out = []
            for (var i = 0; i < model.count; i++)
                out.push(model.get(i)[role])
            return out
        }

        function catalogueReads() {
            var n = 0
            var log = CloudSim.requests("db")
            for (var i = 0; i < log.length; i++)
                if (String(log[i].path).indexOf("Store/Projects") >= 0 && log[i].method === "GET")
                    n++
            return n
        }

        function busyText() {
            var b = findChild(page, "busy")
            return b.visible ? b.msg : ""
        }

        function waitForStore(n) {
            tryVerify(function () { return page.storeList.count === n && !page.storeReading }, 5000,
                      "store entries: " + page.storeList.count)
        }

        function focusCard(i) {
            var grid = findChild(page, "storeGrid")
            grid.currentIndex = i
            grid.forceActiveFocus()
            tryVerify(function () { return grid.currentItem !== null })
            return grid
        }

        function test_catalogueFilterAndOrder() {
            catalogue({
                "Food": { "Breakfast": { Folder: "VELMO/store/projects/" }, "Lunch": { Folder: "VELMO/store/projects/" } },
                "Hotel": { "Lobby": { Folder: "VELMO/store/hotel/" } }
            })
            openPage()
            waitForStore(3)
            compare(names(page.categories, "text"), ["all", "Food", "Hotel"])
            compare(names(page.storeList, "Name"), ["Breakfast", "Lunch", "Lobby"])
            compare(page.storeList.get(2).Project, "Lobby.zip")
            compare(page.storeList.get(2).Folder, "VELMO/store/hotel/")
            var box = findChild(page, "categoryBox")
            box.currentIndex = 2
            compare(names(page.storeList, "Name"), ["Lobby"])
            box.currentIndex = 1
            compare(names(page.storeList, "Name"), ["Breakfast", "Lunch"])
            box.currentIndex = 0
            compare(names(page.storeList, "Name"), ["Breakfast", "Lunch", "Lobby"])
            // Within the visit the catalogue is read once.
            findChild(page, "localButton").forceActiveFocus()
            findChild(page, "storeButton").forceActiveFocus()
            compare(catalogueReads(), 1)
        }

        function test_nullCatalogueIsReadAgain_data() {
            return [
                { tag: "null catalogue", fault: null, message: "" },
                { tag: "failed read", fault: { route: "db", method: "GET", kind: "status", status: 500, times: 1 }, message: "...error connecting" },
            ]
        }
        function test_nullCatalogueIsReadAgain(row) {
            if (row.fault)
                CloudSim.addFault(row.fault)
            openPage()
            tryVerify(function () { return catalogueReads() === 1 && !page.storeReading }, 5000)
            compare(names(page.categories, "text"), ["all"])
            compare(page.storeList.count, 0)
            compare(busyText(), row.message)
            catalogue({ "Food": { "Lunch": { Folder: "VELMO/store/projects/" } } })
            findChild(page, "localButton").forceActiveFocus()
            findChild(page, "storeButton").forceActiveFocus()
            waitForStore(1)
            compare(catalogueReads(), 2)
        }

        function test_cardWidth_data() {
            // width in dp, columns, card width before truncation (in dp)
            return [
                { tag: "one card", w: 262, cols: 1, card: 262 },
                { tag: "just over one", w: 263, cols: 2, card: 125.5 },
                { tag: "800", w: 800, cols: 4, card: 191 },
                { tag: "1920", w: 1920, cols: 8, card: 229.5 },
                { tag: "narrower than a card", w: 100, cols: 1, card: 100 },
            ]
        }
        function test_cardWidth(row) {
            openPage()
            compare(page.cardWidthFor(row.w * dp), Math.floor(row.card * dp))
        }

        // The grid really lays the cards out in the computed number of columns.
        function test_gridColumns() {
            var c = {}
            for (var i = 0; i < 9; i++)
                c["P" + i] = { Folder: "VELMO/store/projects/" }
            catalogue({ "All": c })
            openPage()
            waitForStore(9)
            var grid = findChild(page, "storeGrid")
            var area = grid.parent
            var w = area.width - 11 * dp
            var cols = Math.max(1, Math.ceil(w / (262 * dp)))
            compare(Math.floor(grid.width / grid.cellWidth), cols)
            compare(grid.cellWidth, page.cardWidthFor(w) + 12 * dp)
        }

        function test_servedArchiveInstallsAndBecomesLastProject() {
            serveArchive("Demo", "import QtQuick 2.15\nRectangle { objectName: \"demo\" }\n", "VELMO/store/projects/Demo.zip")
            catalogue({ "Food": { "Demo": { Folder: "VELMO/store/projects/" } } })
            openPage()
            waitForStore(1)
            focusCard(0)
            keyClick(Qt.Key_Return)
            tryVerify(function () { return VAPI.getSSetting("lastProject") === "Demo" }, 10000)
            verify(VAPI.readTextFile(work + "/Demo/main.qml").indexOf("demo") >= 0)
            compare(stackView.pops, 1)
            verify(!VAPI.fileExist(work + "/Demo.zip"), "the archive is gone")
        }

        function test_archiveWithOtherTopFolderInstallsNothing() {
            writeProject("Other", "mine")
            serveArchive("Other", "theirs", "VELMO/store/projects/Demo.zip")
            compare(VAPI.readTextFile(work + "/Other/main.qml"), "mine")
            catalogue({ "Food": { "Demo": { Folder: "VELMO/store/projects/" } } })
            openPage()
            waitForStore(1)
            focusCard(0)
            keyClick(Qt.Key_Return)
            tryVerify(function () { return busyText().indexOf("Error Downloading") === 0 }, 10000)
            verify(busyText().indexOf("Other") > 0, busyText())
            compare(VAPI.readTextFile(work + "/Other/main.qml"), "mine")
            verify(VAPI.getProjectList().indexOf("Demo") < 0)
            compare(VAPI.getSSetting("lastProject"), "")
            compare(stackView.pops, 0)
        }

        function test_missingArchiveIsAFailureEvenWithTheProjectThere() {
            writeProject("Demo", "mine")
            VAPI.setSetting("lastProject", "")
            catalogue({ "Food": { "Demo": { Folder: "VELMO/store/projects/" } } })
            openPage()
            waitForStore(1)
            focusCard(0)
            keyClick(Qt.Key_Return)
            var dialog = findChild(page, "confirmDialog")
            tryVerify(function () { return dialog.visible })
            findChild(page, "confirmOk").clicked()
            tryVerify(function () { return busyText().indexOf("Error Downloading") === 0 }, 10000)
            compare(VAPI.getSSetting("lastProject"), "")
            compare(stackView.pops, 0)
            compare(VAPI.readTextFile(work + "/Demo/main.qml"), "mine")
        }

        function test_installOverLocalProjectAsksFirst() {
            writeProject("Demo", "mine")
            serveArchive("Demo", "theirs", "VELMO/store/projects/Demo.zip")
            catalogue({ "Food": { "Demo": { Folder: "VELMO/store/projects/" } } })
            openPage()
            waitForStore(1)
            focusCard(0)
            var dialog = findChild(page, "confirmDialog")
            keyClick(Qt.Key_Return)
            verify(dialog.visible)
            compare(findChild(page, "confirmText").text, "Replace the local project Demo?")
            keyClick(Qt.Key_Escape)
            verify(!dialog.visible)
            compare(stackView.pops, 0, "Escape answers the question, it does not leave the page")
            // Return on the question takes the default, Cancel.
            keyClick(Qt.Key_Return)
            verify(dialog.visible)
            keyClick(Qt.Key_Return)
            verify(!dialog.visible)
            wait(200)
            compare(VAPI.readTextFile(work + "/Demo/main.qml"), "mine")
            compare(CloudSim.requests("download").length, 0)
            // Only choosing Replace replaces.
            keyClick(Qt.Key_Return)
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Return)
            tryVerify(function () { return VAPI.getSSetting("lastProject") === "Demo" }, 10000)
            compare(VAPI.readTextFile(work + "/Demo/main.qml"), "theirs")
        }

        // A held Return repeats: the repeats answer nothing, not even on Replace.
        function test_autoRepeatConfirmsNothing() {
            writeProject("Demo", "mine")
            serveArchive("Demo", "theirs", "VELMO/store/projects/Demo.zip")
            catalogue({ "Food": { "Demo": { Folder: "VELMO/store/projects/" } } })
            openPage()
            waitForStore(1)
            focusCard(0)
            var dialog = findChild(page, "confirmDialog")
            keyClick(Qt.Key_Return)
            verify(dialog.visible)
            keyClick(Qt.Key_Right)
            compare(dialog.choice, 1)
            for (var i = 0; i < 5; i++)
                verify(TestSupport.autoRepeatKey(Qt.Key_Return))
            verify(dialog.visible)
            wait(100)
            compare(VAPI.readTextFile(work + "/Demo/main.qml"), "mine")
            compare(CloudSim.requests("download").length, 0)
            keyClick(Qt.Key_Return)
            tryVerify(function () { return VAPI.readTextFile(work + "/Demo/main.qml") === "theirs" }, 10000)
        }

        Timer {
            id: during
            property var action: null
            interval: 150
            onTriggered: action()
        }

        // While an install runs, a second install is ignored and Escape waits for it.
        function test_busyInstallIgnoresActionsAndDefersBack() {
            serveArchive("Demo", "theirs", "VELMO/store/projects/Demo.zip")
            catalogue({ "Food": { "Demo": { Folder: "VELMO/store/projects/" } } })
            CloudSim.addFault({ route: "download", kind: "delay", delayMs: 800 })
            openPage()
            waitForStore(1)
            focusCard(0)
            var popsDuring = -1
            during.action = function () {
                verify(page.working)
                page.installStore(0)
                keyClick(Qt.Key_Return)
                keyClick(Qt.Key_Escape)
                popsDuring = stackView.pops
            }
            during.start()
            keyClick(Qt.Key_Return)
            compare(popsDuring, 0, "the page stays while the install runs")
            compare(CloudSim.requests("download").length, 1)
            compare(VAPI.getSSetting("lastProject"), "Demo")
            compare(stackView.pops, 1)
        }

        function test_progressText_data() {
            return [
                { tag: "half", r: 50, t: 100, text: "Downloading... a.zip 50%" },
                { tag: "nothing of nothing", r: 0, t: 0, text: "Downloading... a.zip 0%" },
                { tag: "unknown length", r: 409600, t: -1, text: "Downloading... a.zip 409600 bytes" },
                { tag: "more than announced", r: 150, t: 100, text: "Downloading... a.zip 100%" },
            ]
        }
        function test_progressText(row) {
            openPage()
            compare(page.progressText("a.zip", row.r, row.t), row.text)
        }

        function openLocalTab() {
            findChild(page, "localButton").forceActiveFocus()
            var list = findChild(page, "localList")
            list.forceActiveFocus()
            tryVerify(function () { return list.currentItem !== null })
            return list
        }

        function test_deleteCurrentProjectAfterConfirmation() {
            writeProject("Alpha", "a")
            writeProject("Beta", "b")
            VAPI.setSetting("lastProject", "Alpha")
            openPage()
            var list = openLocalTab()
            var row = names(page.localProjects, "Project").indexOf("Alpha")
            list.currentIndex = row
            keyClick(Qt.Key_Left)
            compare(page.localProjects.get(row).sel, 1)
            var dialog = findChild(page, "confirmDialog")
            keyClick(Qt.Key_Return)
            verify(dialog.visible)
            compare(findChild(page, "confirmText").text, "Delete the local project Alpha?")
            keyClick(Qt.Key_Escape)
            verify(VAPI.fileExist(work + "/Alpha/main.qml"))
            compare(VAPI.getSSetting("lastProject"), "Alpha")
            compare(page.localProjects.count, 2)
            // A click on the dialog's Delete.
            keyClick(Qt.Key_Return)
            verify(dialog.visible)
            mouseClick(findChild(page, "confirmOk"))
            verify(!VAPI.fileExist(work + "/Alpha/main.qml"))
            compare(VAPI.getSSetting("lastProject"), "")
            compare(names(page.localProjects, "Project"), ["Beta"])
        }

        function test_failedDeleteKeepsTheRow() {
            // A folder name that the project calls refuse: the delete fails.
            var odd = "odd\u0001name"
            verify(VAPI.writeToFile("x", "file://" + work + "/odd%01name/main.qml"))
            VAPI.setSetting("lastProject", odd)
            openPage()
            var list = openLocalTab()
            var row = names(page.localProjects, "Project").indexOf(odd)
            verify(row >= 0)
            page.deleteLocal(row)
            findChild(page, "confirmOk").clicked()
            compare(names(page.localProjects, "Project").indexOf(odd), row)
            compare(VAPI.getSSetting("lastProject"), odd, "its main.qml is still there")
            verify(busyText().indexOf("Could not delete") === 0, busyText())
        }

        function test_openLocalProject() {
            writeProject("Alpha", "a")
            openPage()
            openLocalTab()
            keyClick(Qt.Key_Return)
            compare(VAPI.getSSetting("lastProject"), "Alpha", JSON.stringify(VAPI.getProjectList()))
            compare(stackView.pops, 1)
        }

        function test_cloudListing_data() {
            return [
                { tag: "failed listing is fetched again", fault: { route: "list", kind: "status", status: 500, times: 1 }, objects: ["lobby/dirmap"], first: [], message: "...error connecting", second: ["lobby"], lists: 2 },
                { tag: "empty account stays cached", fault: null, objects: [], first: [], message: "", second: [], lists: 1 },
                { tag: "projects listed once", fault: null, objects: ["lobby/dirmap", "menu/dirmap"], first: ["lobby", "menu"], message: "", second: ["lobby", "menu"], lists: 1 },
            ]
        }
        function test_cloudListing(row) {
            for (var i = 0; i < row.objects.length; i++)
                CloudSim.putObject("VELMO/users/me@x.org/ShareFolder/" + row.objects[i], "main.qml 1\n")
            if (row.fault)
                CloudSim.addFault(row.fault)
            openPage()
            var cloud = findChild(page, "cloudButton")
            cloud.forceActiveFocus()
            compare(names(page.cloudProjects, "Name"), row.first)
            compare(busyText(), row.message)
            findChild(page, "localButton").forceActiveFocus()
            cloud.forceActiveFocus()
            compare(names(page.cloudProjects, "Name"), row.second)
            var lists = CloudSim.requests("list").filter(function (r) { return String(r.query).indexOf("ShareFolder") >= 0 })
            compare(lists.length, row.lists)
        }

        function test_cloudDownloadBecomesLastProject() {
            CloudSim.putObject("VELMO/users/me@x.org/ShareFolder/lobby/dirmap", "main.qml 1\n")
            CloudSim.putObject("VELMO/users/me@x.org/ShareFolder/lobby/main.qml", "import QtQuick 2.15\nItem {}\n")
            openPage()
            findChild(page, "cloudButton").forceActiveFocus()
            compare(names(page.cloudProjects, "Name"), ["lobby"])
            var list = findChild(page, "cloudList")
            list.forceActiveFocus()
            tryVerify(function () { return list.currentItem !== null })
            keyClick(Qt.Key_Return)
            tryVerify(function () { return VAPI.getSSetting("lastProject") === "lobby" }, 10000, busyText())
            verify(VAPI.fileExist(work + "/lobby/main.qml"))
            compare(stackView.pops, 1)
        }

        function test_namesArePlainText() {
            catalogue({ "<b>Food": { "<b>Bold": { Folder: "VELMO/store/projects/" } } })
            openPage()
            waitForStore(1)
            var grid = focusCard(0)
            var texts = findChildrenByType(grid.currentItem)
            verify(texts > 0)
            var box = findChild(page, "categoryBox")
            box.currentIndex = 1
            compare(box.contentItem.text, "<b>Food")
            compare(box.contentItem.textFormat, Text.PlainText)
        }

        function findChildrenByType(item) {
            // Every Text of the card that shows the name shows it as plain text.
            var n = 0
            var stack = [item]
            while (stack.length) {
                var it = stack.pop()
                if (it.text !== undefined && it.textFormat !== undefined && String(it.text).indexOf("<b>") >= 0) {
                    compare(it.textFormat, Text.PlainText)
                    n++
                }
                for (var i = 0; i < it.children.length; i++)
                    stack.push(it.children[i])
            }
            return n
        }
    }
}
