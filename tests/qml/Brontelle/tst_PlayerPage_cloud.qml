import QtQuick 2.15
import QtTest 1.2
import "qrc:/Velmo/Brontelle/SharedVars.js" as SS

// The player page following its assignment and its project's revision.
Item {
    id: stackView
    width: 1920
    height: 1080

    function pushPage() {}
    function pop() {}

    TestCase {
        name: "PlayerCloud"
        when: windowShown
        property var page: null
        property string work: VAPI.getWorkDirectory()

        function writeProject(name, body) {
            VAPI.createProject(name)
            verify(VAPI.writeToFile("import QtQuick 2.15\nRectangle { objectName: \"" + body + "\"; width: 1920; height: 1080; color: \"teal\" }\n",
                                    "file://" + work + "/" + name + "/main.qml"))
        }

        function initTestCase() {
            CloudSim.reset()
        }

        // The storage client keeps its access token between cases, so the
        // server's state is cleared piecewise rather than reset.
        function init() {
            CloudSim.clearFaults()
            CloudSim.clearLog()
            CloudSim.setDbValue("Users", null)
            verify(TestSupport.attachView())
            SS.JVAPI = VAPI
            SS.loadConfiguration()
            VAPI.setSetting("userEmail", "me@x.org")
            VAPI.setSetting("playerUID", "p_1")
            VAPI.setSetting("lastProject", "Menu")
            VAPI.setSetting("shareFolder", true)
            writeProject("Menu", "menu")
            writeProject("Other", "other")
            VAPI.setBaseFolder("Menu")
            SS.qmlFileName = "main.qml"
            // Earlier cases compiled other texts under the same file names.
            VAPI.clearComponentCache()
        }

        function cleanup() {
            if (page)
                page.destroy()
            page = null
            wait(50)
            TestSupport.detachView()
        }

        function openPage() {
            var c = Qt.createComponent("qrc:/Velmo/Brontelle/PlayerPage.qml")
            compare(c.status, Component.Ready, c.errorString())
            page = c.createObject(stackView, { width: stackView.width, height: stackView.height })
            verify(page)
            var loader = findChild(page, "thePlayer")
            tryVerify(function () { return loader.item !== null }, 3000)
            return loader
        }

        function streamsTo(fragment) {
            var n = 0
            var log = CloudSim.requests("stream")
            for (var i = 0; i < log.length; i++)
                if (String(log[i].path).indexOf(fragment) >= 0)
                    n++
            return n
        }

        function test_assignmentSwitchesProjectAndFollowsIt() {
            var loader = openPage()
            compare(loader.item.objectName, "menu")
            tryVerify(function () { return CloudSim.dbValue("Users/me@xorg/Players/p_1/project") === "Menu" }, 5000)
            tryVerify(function () { return streamsTo("/Projects/Menu/revision") === 1 }, 5000)

            CloudSim.setDbValue("Users/me@xorg/Players/p_1/project", "Other")
            tryVerify(function () { return loader.item && loader.item.objectName === "other" }, 5000, "plays the new project")
            compare(VAPI.getSSetting("lastProject"), "Other")
            compare(VAPI.getBaseProjectName(), "Other")
            // ...and follows the new project's revision from now on.
            tryVerify(function () { return streamsTo("/Projects/Other/revision") === 1 }, 5000, "subscribed to the new project")
        }

        function test_assignmentThatIsNoPlainNameIsIgnored_data() {
            return [ { tag: "parent", value: "../Menu" }, { tag: "nested", value: "Other/sub" }, { tag: "empty", value: "" } ]
        }
        function test_assignmentThatIsNoPlainNameIsIgnored(row) {
            var loader = openPage()
            tryVerify(function () { return CloudSim.dbValue("Users/me@xorg/Players/p_1/project") === "Menu" }, 5000)
            CloudSim.setDbValue("Users/me@xorg/Players/p_1/project", row.value)
            wait(500)
            compare(VAPI.getSSetting("lastProject"), "Menu")
            compare(VAPI.getBaseProjectName(), "Menu")
        }

        function test_pushedRevisionDownloadsSwapsAndReloads() {
            VAPI.writeToFile("main.qml 1\n", "file://" + work + "/Menu/dirmap")
            VAPI.writeToFile("1\n", "file://" + work + "/Menu/revision")
            var cloud = "VELMO/users/me@x.org/ShareFolder/Menu/"
            CloudSim.putObject(cloud + "main.qml", "import QtQuick 2.15\nRectangle { objectName: \"menu2\"; width: 1920; height: 1080 }\n")
            CloudSim.putObject(cloud + "dirmap", "main.qml 2\n")
            var loader = openPage()
            compare(loader.item.objectName, "menu")
            tryVerify(function () { return streamsTo("/Projects/Menu/revision") === 1 }, 5000)

            // A cloud save elsewhere raises the project's revision.
            CloudSim.setDbValue("Users/me@xorg/Projects/Menu/revision", 2)
            tryVerify(function () { return loader.item && loader.item.objectName === "menu2" }, 15000, "reloaded with the new file")
            compare(VAPI.readTextFile("file://" + work + "/Menu/revision").trim(), "2")
            compare(VAPI.readTextFile("file://" + work + "/Menu/dirmap"), "main.qml 2\n")
            tryVerify(function () { return CloudSim.dbValue("Users/me@xorg/Players/p_1/revision") === "2" }, 5000, "revision written back")
            verify(!findChild(page, "statusText").visible)
        }

        function test_failedDownloadRetriesOnTheNextRevision() {
            VAPI.writeToFile("main.qml 1\n", "file://" + work + "/Menu/dirmap")
            VAPI.writeToFile("1\n", "file://" + work + "/Menu/revision")
            var cloud = "VELMO/users/me@x.org/ShareFolder/Menu/"
            CloudSim.putObject(cloud + "main.qml", "import QtQuick 2.15\nRectangle { objectName: \"menu3\"; width: 1920; height: 1080 }\n")
            CloudSim.putObject(cloud + "dirmap", "main.qml 3\n")
            var loader = openPage()
            tryVerify(function () { return streamsTo("/Projects/Menu/revision") === 1 }, 5000)
            CloudSim.addFault({ route: "download", kind: "status", status: 500 })
            CloudSim.setDbValue("Users/me@xorg/Projects/Menu/revision", 3)
            tryVerify(function () {
                var log = CloudSim.requests("download")
                return log.length > 0 && log[log.length - 1].status === 500
            }, 10000)
            wait(500)
            // The old project stays, whole, and no revision is claimed.
            compare(VAPI.readTextFile("file://" + work + "/Menu/revision").trim(), "1")
            compare(CloudSim.dbValue("Users/me@xorg/Players/p_1/revision"), null)
            CloudSim.clearFaults()
            CloudSim.setDbValue("Users/me@xorg/Projects/Menu/revision", 4)
            tryVerify(function () { return loader.item && loader.item.objectName === "menu3" }, 15000)
            compare(VAPI.readTextFile("file://" + work + "/Menu/revision").trim(), "4")
        }

        function test_cloudSyncOffOnlyPlays() {
            VAPI.setSetting("shareFolder", false)
            var loader = openPage()
            compare(loader.item.objectName, "menu")
            wait(300)
            compare(CloudSim.requests("stream").length, 0)
            compare(CloudSim.dbValue("Users/me@xorg/Players/p_1/project"), null)
        }

        function test_sceneIsFittedOnEveryLoad() {
            VAPI.setSetting("shareFolder", false)
            writeProject("Small", "small")
            VAPI.writeToFile("import QtQuick 2.15\nRectangle { objectName: \"small\"; width: 960; height: 540 }\n",
                             "file://" + work + "/Small/main.qml")
            VAPI.setBaseFolder("Small")
            var loader = openPage()
            fuzzyCompare(loader.item.scale, 2, 1e-9)
            // A reload with the page staying open fits the new scene too.
            VAPI.writeToFile("import QtQuick 2.15\nRectangle { objectName: \"big\"; width: 3840; height: 2160 }\n",
                             "file://" + work + "/Small/main.qml")
            VAPI.clearComponentCache()
            VAPI.reloadPlayer()
            tryVerify(function () { return loader.item && loader.item.objectName === "big" }, 3000)
            fuzzyCompare(loader.item.scale, 0.5, 1e-9)
        }
    }
}
