import QtQuick 2.15
import QtQuick.Window 2.15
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

        // The first card as a keyboard user reaches it: Down from the Store
        // button, which has the focus when the page opens.
        function focusCard(i) {
            var grid = findChild(page, "storeGrid")
            verify(findChild(page, "storeButton").activeFocus)
            keyClick(Qt.Key_Down)
            for (var k = 0; k < i; k++)
                keyClick(Qt.Key_Right)
            tryVerify(function () { return grid.currentItem !== null && grid.currentIndex === i })
            verify(grid.currentItem.children[0].activeFocus)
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
            mouseClick(findChild(page, "localButton"))
            mouseClick(findChild(page, "storeButton"))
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
            mouseClick(findChild(page, "localButton"))
            mouseClick(findChild(page, "storeButton"))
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
            mouseClick(findChild(page, "localButton"))
            keyClick(Qt.Key_Down)
            var list = findChild(page, "localList")
            verify(list.activeFocus)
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
            mouseClick(cloud)
            compare(names(page.cloudProjects, "Name"), row.first)
            compare(busyText(), row.message)
            mouseClick(findChild(page, "localButton"))
            mouseClick(cloud)
            compare(names(page.cloudProjects, "Name"), row.second)
            var lists = CloudSim.requests("list").filter(function (r) { return String(r.query).indexOf("ShareFolder") >= 0 })
            compare(lists.length, row.lists)
        }

        function test_cloudDownloadBecomesLastProject() {
            CloudSim.putObject("VELMO/users/me@x.org/ShareFolder/lobby/dirmap", "main.qml 1\n")
            CloudSim.putObject("VELMO/users/me@x.org/ShareFolder/lobby/main.qml", "import QtQuick 2.15\nItem {}\n")
            openPage()
            mouseClick(findChild(page, "cloudButton"))
            compare(names(page.cloudProjects, "Name"), ["lobby"])
            var list = findChild(page, "cloudList")
            keyClick(Qt.Key_Down)
            verify(list.activeFocus)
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
    
        // ---- driven as users do: clicks on the real items, then keys ----

        function card(i) {
            var grid = findChild(page, "storeGrid")
            grid.positionViewAtIndex(i, GridView.Contain)
            var it = grid.itemAtIndex(i)
            verify(it, "card " + i)
            return it.children[0]
        }

        function clickCard(i) {
            var c = card(i)
            mouseClick(c, c.width / 2, c.height * 0.7)
        }

        function cloudRow(i) {
            var list = findChild(page, "cloudList")
            list.positionViewAtIndex(i, ListView.Contain)
            return list.itemAtIndex(i).children[0]
        }

        function putCloudProject(name, body) {
            CloudSim.putObject("VELMO/users/me@x.org/ShareFolder/" + name + "/dirmap", "main.qml 1\n")
            CloudSim.putObject("VELMO/users/me@x.org/ShareFolder/" + name + "/main.qml", body)
        }

        function downloads() {
            return CloudSim.requests("download").length
        }

        // A clicked tab takes the keys: they drive the view it shows and no
        // other, hidden one.
        function test_clickedTabTakesTheKeys_data() {
            return [
                { tag: "local, Return opens", tab: "localButton", keys: [Qt.Key_Down, Qt.Key_Return], project: "Alpha", fetched: false, pops: 1 },
                { tag: "local, the issue's road", tab: "localButton", keys: [Qt.Key_Down, Qt.Key_Right, Qt.Key_Right, Qt.Key_Return], project: "Alpha", fetched: false, pops: 1 },
                { tag: "cloud, Return downloads", tab: "cloudButton", keys: [Qt.Key_Down, Qt.Key_Return], project: "lobby", fetched: true, pops: 1 },
                { tag: "store after local", tab: "localButton", back: "storeButton", keys: [Qt.Key_Right, Qt.Key_Return], project: "", fetched: false, pops: 0 },
            ]
        }
        function test_clickedTabTakesTheKeys(row) {
            writeProject("Alpha", "a")
            serveArchive("MenuBoard", "theirs", "VELMO/store/projects/MenuBoard.zip")
            catalogue({ "Food": { "MenuBoard": { Folder: "VELMO/store/projects/" } } })
            putCloudProject("lobby", "import QtQuick 2.15\nItem {}\n")
            openPage()
            waitForStore(1)
            CloudSim.clearLog()
            mouseClick(findChild(page, row.tab))
            if (row.back)
                mouseClick(findChild(page, row.back))
            var shown = row.back ? row.back : row.tab
            verify(findChild(page, shown).activeFocus, "the clicked tab has the focus")
            compare(page.tab, shown.replace("Button", ""))
            for (var i = 0; i < row.keys.length; i++)
                keyClick(row.keys[i])
            tryVerify(function () { return stackView.pops === row.pops }, 10000, busyText())
            wait(100)
            compare(VAPI.getSSetting("lastProject"), row.project)
            compare(downloads() > 0, row.fetched)
            compare(VAPI.getProjectList().indexOf("MenuBoard"), -1, "nothing of the store installed")
            var dialog = findChild(page, "confirmDialog")
            verify(!dialog.visible)
        }

        // The question comes back to the card that was clicked, not the first.
        function test_focusReturnsToTheClickedCard() {
            var c = {}
            var list = ["A0", "A1", "A2"]
            for (var i = 0; i < list.length; i++) {
                writeProject(list[i], "mine")
                c[list[i]] = { Folder: "VELMO/store/projects/" }
            }
            catalogue({ "All": c })
            openPage()
            waitForStore(3)
            clickCard(2)
            var dialog = findChild(page, "confirmDialog")
            verify(dialog.visible)
            compare(findChild(page, "confirmText").text, "Replace the local project A2?")
            keyClick(Qt.Key_Escape)
            verify(!dialog.visible)
            verify(card(2).activeFocus, "the clicked card has the focus again")
            keyClick(Qt.Key_Return)
            compare(findChild(page, "confirmText").text, "Replace the local project A2?")
            keyClick(Qt.Key_Escape)
        }

        function test_doubleClickOnAnExistingProjectAsks() {
            writeProject("Demo", "mine")
            catalogue({ "Food": { "Demo": { Folder: "VELMO/store/projects/" } } })
            openPage()
            waitForStore(1)
            var c = card(0)
            mouseDoubleClickSequence(c, c.width / 2, c.height * 0.7)
            var dialog = findChild(page, "confirmDialog")
            wait(50)
            verify(dialog.visible, "the question stays")
            compare(downloads(), 0)
            mouseClick(findChild(page, "confirmCancel"))
            verify(!dialog.visible)
        }

        // Replace over a local copy: the listed files take the new content and
        // the other projects stay as they were; nothing to fetch is a success.
        function test_replace_data() {
            return [
                { tag: "cloud, changed", kind: "cloud", first: "old", cloud: "new", expect: "new" },
                { tag: "cloud, up to date", kind: "cloud", first: "same", cloud: "same", expect: "same" },
                { tag: "store", kind: "store", first: "old", cloud: "new", expect: "new" },
            ]
        }
        function test_replace(row) {
            writeProject("Other", "untouched")
            if (row.kind === "cloud") {
                putCloudProject("Feeds", row.first)
                openPage()
                mouseClick(findChild(page, "cloudButton"))
                mouseClick(cloudRow(0))
                tryVerify(function () { return stackView.pops === 1 }, 10000, busyText())
                compare(VAPI.readTextFile(work + "/Feeds/main.qml"), row.first)
                page.destroy()
                stackView.pops = 0
                VAPI.setSetting("lastProject", "")
                if (row.cloud !== row.first) {
                    CloudSim.putObject("VELMO/users/me@x.org/ShareFolder/Feeds/dirmap", "main.qml 2\n")
                    CloudSim.putObject("VELMO/users/me@x.org/ShareFolder/Feeds/main.qml", row.cloud)
                }
                openPage()
                mouseClick(findChild(page, "cloudButton"))
                mouseClick(cloudRow(0))
            } else {
                writeProject("Feeds", row.first)
                serveArchive("Feeds", row.cloud, "VELMO/store/projects/Feeds.zip")
                catalogue({ "Food": { "Feeds": { Folder: "VELMO/store/projects/" } } })
                openPage()
                waitForStore(1)
                clickCard(0)
            }
            var dialog = findChild(page, "confirmDialog")
            verify(dialog.visible)
            compare(findChild(page, "confirmText").text, "Replace the local project Feeds?")
            mouseClick(findChild(page, "confirmOk"))
            tryVerify(function () { return stackView.pops === 1 }, 10000, busyText())
            compare(VAPI.getSSetting("lastProject"), "Feeds")
            compare(VAPI.readTextFile(work + "/Feeds/main.qml"), row.expect)
            compare(VAPI.readTextFile(work + "/Other/main.qml"), "untouched")
            verify(busyText().indexOf("Error") < 0, busyText())
        }

        // A failed cloud download says so, the page stays and the keys stay on
        // the row that was clicked.
        function test_failedCloudDownload() {
            putCloudProject("alpha", "a")
            putCloudProject("beta", "b")
            CloudSim.addFault({ route: "download", kind: "status", status: 500 })
            openPage()
            mouseClick(findChild(page, "cloudButton"))
            compare(names(page.cloudProjects, "Name"), ["alpha", "beta"])
            mouseClick(cloudRow(1))
            tryVerify(function () { return busyText().indexOf("Error Downloading") === 0 }, 10000, busyText())
            compare(stackView.pops, 0)
            compare(VAPI.getSSetting("lastProject"), "")
            var list = findChild(page, "cloudList")
            compare(list.currentIndex, 1)
            verify(cloudRow(1).children[0].activeFocus || cloudRow(1).activeFocus, "the clicked row keeps the keys")
        }

        // Escape and Back leave the page as it opened, and after a tab click.
        function test_escapeAndBackLeave_data() {
            return [
                { tag: "Escape as opened", key: Qt.Key_Escape, tab: "" },
                { tag: "Back as opened", key: Qt.Key_Back, tab: "" },
                { tag: "Escape after Local", key: Qt.Key_Escape, tab: "localButton" },
                { tag: "Back after Cloud", key: Qt.Key_Back, tab: "cloudButton" },
            ]
        }
        function test_escapeAndBackLeave(row) {
            openPage()
            if (row.tab !== "")
                mouseClick(findChild(page, row.tab))
            keyClick(row.key)
            compare(stackView.pops, 1)
        }

        // The keyboard user sees the current row: its ring lies inside the
        // clipped list and around the row's buttons, not under them.
        function test_currentRowShows_data() {
            return [ { tag: "local", tab: "localButton", list: "localList" },
                     { tag: "cloud", tab: "cloudButton", list: "cloudList" } ]
        }
        function test_currentRowShows(row) {
            writeProject("Alpha", "a")
            writeProject("Beta", "b")
            putCloudProject("alpha", "a")
            putCloudProject("beta", "b")
            openPage()
            mouseClick(findChild(page, row.tab))
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            var list = findChild(page, row.list)
            compare(list.currentIndex, 1)
            var h = list.highlightItem
            verify(h && h.visible)
            var box = h.mapToItem(list, 0, 0)
            verify(box.x >= 0 && box.x + h.width <= list.width + 0.5, "inside the list across: " + box.x + " " + h.width)
            verify(box.y >= 0 && box.y + h.height <= list.height + 0.5, "inside the list down")
            var b = list.currentItem.children[0]
            var at = b.mapToItem(h, 0, 0)
            verify(at.x >= h.border.width - 0.5 && at.y >= h.border.width - 0.5, "the ring shows beside the buttons")
            verify(at.y + b.height <= h.height - h.border.width + 0.5, "and under them")
        }

        function test_busyIndicatorSize() {
            openPage()
            var b = findChild(page, "busy")
            fuzzyCompare(b.width, page.width * 0.3, 0.5)
            fuzzyCompare(b.height, page.width * 0.15, 0.5)
        }

        // The progress the page shows comes from the download's own signals.
        function test_progressShownDuringADownload() {
            var filler = ""
            for (var i = 0; i < 4000; i++)
                filler += "// " + Math.random() + "\n"
            serveArchive("Demo", "import QtQuick 2.15\nItem {}\n" + filler, "VELMO/store/projects/Demo.zip")
            catalogue({ "Food": { "Demo": { Folder: "VELMO/store/projects/" } } })
            CloudSim.addFault({ route: "download", kind: "trickle", bytes: 2048, intervalMs: 20 })
            openPage()
            waitForStore(1)
            var seen = []
            var busy = findChild(page, "busy")
            var watch = function () { seen.push(busy.msg) }
            busy.msgChanged.connect(watch)
            clickCard(0)
            busy.msgChanged.disconnect(watch)
            tryVerify(function () { return stackView.pops === 1 }, 10000)
            var pct = seen.filter(function (m) { return /^Downloading\.\.\. Demo(\.zip)? [0-9]+%$/.test(m) })
            verify(pct.length >= 2, JSON.stringify(seen.slice(0, 5)))
            verify(/ 100%$/.test(pct[pct.length - 1]), JSON.stringify(seen.slice(-3)))
            verify(pct.some(function (m) { return !/ 100%$/.test(m) && !/ 0%$/.test(m) }), "a step between")
        }

        // The store's scroll bar: a handle only when the cards overflow, and a
        // press on the bar places the content in proportion.
        function test_scrollBar() {
            var c = {}
            for (var i = 0; i < 40; i++)
                c["P" + (i < 10 ? "0" : "") + i] = { Folder: "VELMO/store/projects/" }
            catalogue({ "All": c })
            openPage()
            waitForStore(40)
            var grid = findChild(page, "storeGrid")
            var handle = findChild(page, "scrollHandle")
            tryVerify(function () { return grid.contentHeight > grid.height })
            verify(handle.visible)
            fuzzyCompare(handle.height, Math.max(grid.height / grid.contentHeight * grid.height, 20 * dp), 1)
            var bar = handle.parent
            mouseClick(bar, bar.width / 2, bar.height / 2)
            var expected = Math.max(0, Math.min((bar.height / 2 - handle.height / 2) * grid.contentHeight / grid.height,
                                                grid.contentHeight - grid.height))
            fuzzyCompare(grid.contentY - grid.originY, expected, 2)
            mouseClick(bar, bar.width / 2, bar.height - 1)
            fuzzyCompare(grid.contentY - grid.originY, grid.contentHeight - grid.height, 2)
            mouseClick(bar, bar.width / 2, 0)
            fuzzyCompare(grid.contentY - grid.originY, 0, 2)
            // Only a few cards: no handle.
            catalogue({ "All": { "One": { Folder: "VELMO/store/projects/" } } })
            page.storeProjects = { "All": { "One": { Folder: "VELMO/store/projects/" } } }
            page.rebuildStore()
            tryVerify(function () { return !handle.visible })
        }
}
}
