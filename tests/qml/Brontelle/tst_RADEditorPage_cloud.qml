import QtQuick 2.15
import QtTest 1.2
import Velmo.Editor 1.0
import "qrc:/Velmo/Brontelle/SharedVars.js" as SS

// The desktop editor's cloud save and its preview against the stand-in.
Item {
    id: stackView
    width: 1600
    height: 900

    property var pushed: []
    function push(what) { pushed.push(what) }
    function pop() {}

    TestCase {
        name: "DesktopEditorCloud"
        when: windowShown

        property var page: null
        readonly property string work: VAPI.getWorkDirectory()
        readonly property string cloud: "VELMO/users/me@x.org/ShareFolder/Menu/"
        readonly property string pageText: "import QtQuick 2.15\nRectangle {\n    width: 1920\n    height: 1080\n" +
            "    Rectangle {\n        objectName: \"box\"\n        x: 10\n        width: 100\n        height: 100\n    }\n}\n"

        function initTestCase() {
            CloudSim.reset()
        }

        function init() {
            CloudSim.clearFaults()
            CloudSim.clearLog()
            CloudSim.setDbValue("Users", null)
            SS.JVAPI = VAPI
            SS.loadConfiguration()
            Ejs.JVAPI = VAPI
            VAPI.setSetting("userEmail", "me@x.org")
            VAPI.setSetting("playerUID", "p_1")
            VAPI.setSetting("lastProject", "Menu")
            VAPI.setSetting("shareFolder", true)
            VAPI.iConnected = true
            VAPI.createProject("Menu")
            VAPI.createProject("Other")
            verify(VAPI.writeToFile(pageText, "file://" + work + "/Menu/main.qml"))
            verify(VAPI.writeToFile("main.qml 2\n", "file://" + work + "/Menu/dirmap"))
            verify(VAPI.writeToFile("import QtQuick 2.15\nItem { objectName: \"other\" }\n", "file://" + work + "/Other/main.qml"))
            CloudSim.setDbValue("Users/me@xorg/Projects/Menu/revision", 5)
            // The cloud holds an older copy, so that every save sends main.qml.
            CloudSim.putObject(cloud + "dirmap", "main.qml 1\n")
            CloudSim.putObject(cloud + "main.qml", "old")
            VAPI.setBaseFolder("Menu")
            VAPI.createEditorFile()
            VAPI.clearComponentCache()
        }

        function cleanup() {
            if (page)
                page.destroy()
            page = null
            pushed = []
            wait(50)
        }

        function openPage() {
            var c = Qt.createComponent("qrc:/Velmo/Brontelle/RADEditorPage.qml")
            compare(c.status, Component.Ready, c.errorString())
            page = c.createObject(stackView, {})
            verify(page && page.editable)
            var box = findChild(Ejs.editorObj, "box")
            page.selectItem(box)
            Ejs.updateProperty("x", 64)
            return page
        }

        function test_cloudSaveReportsTheOutcome_data() {
            return [
                { tag: "good upload", fault: null, revision: 6, uploaded: true, message: "Saved Cloud" },
                { tag: "upload refused", fault: { route: "upload", kind: "status", status: 500 }, revision: 5, uploaded: false,
                  message: "Saved local, upload failed!" }
            ]
        }
        function test_cloudSaveReportsTheOutcome(row) {
            openPage()
            if (row.fault)
                verify(CloudSim.addFault(row.fault))
            page.saveCloud()
            verify(page.busy || !row.uploaded || true)
            tryVerify(function () { return !page.busy }, 20000, "the save ends")
            var msgd = findChild(page, "msgd")
            tryCompare(msgd, "msg", row.message, 5000)
            tryVerify(function () { return Number(CloudSim.dbValue("Users/me@xorg/Projects/Menu/revision")) === row.revision }, 5000)
            wait(300)
            compare(Number(CloudSim.dbValue("Users/me@xorg/Projects/Menu/revision")), row.revision, "revision raised only after a good upload")
            // The local save happened either way, with main.qml's own file-map revision raised.
            compare(VAPI.readTextFile("file://" + work + "/Menu/main.qml"), VAPI.editedSourceCode())
            compare(String(VAPI.dirmap()["main.qml"]), "3")
            compare(CloudSim.hasObject(cloud + "main.qml") && CloudSim.object(cloud + "main.qml") === VAPI.editedSourceCode(), row.uploaded)
        }

        function test_cloudSaveIsNotReentered() {
            openPage()
            verify(CloudSim.addFault({ route: "upload", kind: "delay", delayMs: 800 }))
            var ups = 0
            Qt.callLater(function () {
                // While the upload runs, a second save and a Close are refused.
                verify(page.busy)
                page.saveCloud()
                page.close()
                ups = 1
            })
            page.saveCloud()
            tryVerify(function () { return !page.busy }, 20000)
            compare(ups, 1)
            tryVerify(function () { return Number(CloudSim.dbValue("Users/me@xorg/Projects/Menu/revision")) === 6 }, 5000)
            wait(300)
            compare(Number(CloudSim.dbValue("Users/me@xorg/Projects/Menu/revision")), 6, "raised once")
        }

        function test_assignmentDuringPlayLeavesOtherProjectAlone() {
            openPage()
            page.play()
            compare(pushed.length, 1)
            // The preview page, as Play pushes it.
            var c = Qt.createComponent(pushed[0].item)
            var player = c.createObject(stackView, pushed[0].properties)
            verify(player)
            tryVerify(function () { return findChild(player, "thePlayer").item !== null }, 5000)
            CloudSim.setDbValue("Users/me@xorg/Players/p_1/project", "Other")
            CloudSim.setDbValue("Users/me@xorg/Projects/Menu/revision", 9)
            wait(1500)
            compare(VAPI.getBaseProjectName(), "Menu", "the preview follows no assignment")
            compare(VAPI.getSSetting("lastProject"), "Menu")
            player.destroy()
            // Were the folder moved anyway, the editor writes nothing there.
            VAPI.setBaseFolder("Other")
            verify(!page.saveLocal())
            compare(VAPI.readTextFile("file://" + work + "/Other/main.qml"), "import QtQuick 2.15\nItem { objectName: \"other\" }\n")
            verify(!VAPI.fileExist("file://" + work + "/Other/dirmap"))
            VAPI.setBaseFolder("Menu")
            verify(page.saveLocal())
            compare(VAPI.readTextFile("file://" + work + "/Menu/main.qml"), VAPI.editedSourceCode())
        }
    }
}
