import QtQuick 2.15
import QtTest 1.2
import "qrc:/Velmo/Brontelle/SharedVars.js" as SS

// The player page's subscriptions over streams that end, fail or go quiet.
Item {
    id: stackView
    width: 1920
    height: 1080

    function pushPage() {}
    function pop() {}

    TestCase {
        name: "PlayerStreams"
        when: windowShown
        property var page: null
        property string work: VAPI.getWorkDirectory()
        property int loads: 0

        function writeProject(name, body) {
            VAPI.createProject(name)
            verify(VAPI.writeToFile("import QtQuick 2.15\nRectangle { objectName: \"" + body + "\"; width: 1920; height: 1080 }\n",
                                    "file://" + work + "/" + name + "/main.qml"))
        }

        function initTestCase() {
            CloudSim.reset()
        }

        function init() {
            CloudSim.clearFaults()
            CloudSim.clearLog()
            CloudSim.setDbValue("Users", null)
            TestSupport.setStreamRecovery(200, 800, 60000)
            verify(TestSupport.attachView())
            SS.JVAPI = VAPI
            SS.loadConfiguration()
            VAPI.setSetting("userEmail", "me@x.org")
            VAPI.setSetting("playerUID", "p_1")
            VAPI.setSetting("lastProject", "Menu")
            VAPI.setSetting("shareFolder", true)
            writeProject("Menu", "menu")
            writeProject("My.Board", "board")
            VAPI.setBaseFolder("Menu")
            SS.qmlFileName = "main.qml"
            VAPI.clearComponentCache()
            loads = 0
        }

        function cleanup() {
            if (page)
                page.destroy()
            page = null
            wait(50)
            TestSupport.detachView()
            TestSupport.setStreamRecovery(1000, 60000, 90000)
        }

        function openPage() {
            var c = Qt.createComponent("qrc:/Velmo/Brontelle/PlayerPage.qml")
            compare(c.status, Component.Ready, c.errorString())
            page = c.createObject(stackView, { width: stackView.width, height: stackView.height })
            verify(page)
            var loader = findChild(page, "thePlayer")
            loader.loaded.connect(function () { loads++ })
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

        // The server ends every stream cleanly; a revision published after
        // that still reaches the player, which downloads and reloads.
        function test_revisionAfterStreamsEndedCleanly() {
            VAPI.writeToFile("main.qml 1\n", "file://" + work + "/Menu/dirmap")
            VAPI.writeToFile("1\n", "file://" + work + "/Menu/revision")
            var cloud = "VELMO/users/me@x.org/ShareFolder/Menu/"
            CloudSim.putObject(cloud + "main.qml", "import QtQuick 2.15\nRectangle { objectName: \"menu2\"; width: 1920; height: 1080 }\n")
            CloudSim.putObject(cloud + "dirmap", "main.qml 2\n")
            var loader = openPage()
            tryVerify(function () { return streamsTo("/Projects/Menu/revision") === 1 }, 5000)
            tryVerify(function () { return CloudSim.streamCount() === 2 }, 5000, "revision and assignment streams")
            CloudSim.endStreams(false)
            tryVerify(function () { return streamsTo("/Projects/Menu/revision") === 2 }, 5000, "opened again by itself")
            tryVerify(function () { return CloudSim.streamCount() === 2 }, 5000)
            var before = loads
            CloudSim.setDbValue("Users/me@xorg/Projects/Menu/revision", 2)
            tryVerify(function () { return loader.item && loader.item.objectName === "menu2" }, 15000, "reloaded with the new file")
            compare(VAPI.readTextFile("file://" + work + "/Menu/revision").trim(), "2")
        }

        // A reopened assignment stream starts with the value it had: the
        // player does not reload for it.
        function test_reopenedAssignmentDoesNotReload() {
            var loader = openPage()
            tryVerify(function () { return CloudSim.dbValue("Users/me@xorg/Players/p_1/project") === "Menu" }, 5000)
            tryVerify(function () { return streamsTo("/Players/p_1/project") === 1 }, 5000)
            wait(300)
            var item = loader.item
            var before = loads
            CloudSim.endStreams(false)
            tryVerify(function () { return streamsTo("/Players/p_1/project") === 2 }, 5000)
            wait(500)
            compare(loads, before)
            verify(loader.item === item)
        }

        // The record holds the project's key, its name without dots: the
        // player keeps playing the project it has.
        function test_dottedProjectStaysCurrent() {
            VAPI.setSetting("lastProject", "My.Board")
            VAPI.setBaseFolder("My.Board")
            var loader = openPage()
            compare(loader.item.objectName, "board")
            tryVerify(function () { return CloudSim.dbValue("Users/me@xorg/Players/p_1/project") === "MyBoard" }, 5000)
            tryVerify(function () { return streamsTo("/Players/p_1/project") === 1 }, 5000)
            wait(800)
            compare(VAPI.getSSetting("lastProject"), "My.Board")
            compare(VAPI.getBaseProjectName(), "My.Board")
            compare(loader.item.objectName, "board")
        }

        function test_assignmentThatIsNoTextIsIgnored_data() {
            return [ { tag: "number", value: 5 }, { tag: "object", value: { name: "Menu2" } },
                     { tag: "bool", value: true } ]
        }
        function test_assignmentThatIsNoTextIsIgnored(row) {
            openPage()
            tryVerify(function () { return CloudSim.dbValue("Users/me@xorg/Players/p_1/project") === "Menu" }, 5000)
            tryVerify(function () { return streamsTo("/Players/p_1/project") === 1 }, 5000)
            CloudSim.setDbValue("Users/me@xorg/Players/p_1/project", row.value)
            wait(500)
            compare(VAPI.getSSetting("lastProject"), "Menu")
            compare(VAPI.getBaseProjectName(), "Menu")
        }

        // An assignment of a project that is only in the cloud fetches it,
        // then plays it.
        function test_assignmentOfACloudOnlyProjectFetchesIt() {
            var cloud = "VELMO/users/me@x.org/ShareFolder/Fresh/"
            CloudSim.putObject(cloud + "main.qml", "import QtQuick 2.15\nRectangle { objectName: \"fresh\"; width: 1920; height: 1080 }\n")
            CloudSim.putObject(cloud + "dirmap", "main.qml 1\n")
            var loader = openPage()
            tryVerify(function () { return CloudSim.dbValue("Users/me@xorg/Players/p_1/project") === "Menu" }, 5000)
            tryVerify(function () { return streamsTo("/Players/p_1/project") === 1 }, 5000)
            wait(200)
            CloudSim.setDbValue("Users/me@xorg/Players/p_1/project", "Fresh")
            tryVerify(function () { return loader.item && loader.item.objectName === "fresh" }, 15000, "plays the fetched project")
            compare(VAPI.getBaseProjectName(), "Fresh")
        }

        // A failed pass clears "Updating", shows a short failure status and
        // is tried again by itself: the next try completes.
        function test_failedPassIsTriedAgainByItself() {
            TestSupport.setShareDownRetry(300, 1200)
            VAPI.writeToFile("main.qml 1\n", "file://" + work + "/Menu/dirmap")
            VAPI.writeToFile("1\n", "file://" + work + "/Menu/revision")
            var cloud = "VELMO/users/me@x.org/ShareFolder/Menu/"
            CloudSim.putObject(cloud + "main.qml", "import QtQuick 2.15\nRectangle { objectName: \"menu4\"; width: 1920; height: 1080 }\n")
            CloudSim.putObject(cloud + "dirmap", "main.qml 4\n")
            var loader = openPage()
            tryVerify(function () { return streamsTo("/Projects/Menu/revision") === 1 }, 5000)
            CloudSim.addFault({ route: "download", kind: "status", status: 503, times: 1 })
            CloudSim.setDbValue("Users/me@xorg/Projects/Menu/revision", 4)
            var status = findChild(page, "statusText")
            var shown = []
            var note = function () { if (status.visible) shown.push(status.text + "/" + loader.item.objectName) }
            status.textChanged.connect(note)
            status.visibleChanged.connect(note)
            tryVerify(function () { return shown.indexOf("Update failed/menu") >= 0 }, 10000,
                      "failure shown while the old project keeps playing")
            tryVerify(function () { return loader.item && loader.item.objectName === "menu4" }, 10000, "tried again")
            compare(VAPI.readTextFile("file://" + work + "/Menu/revision").trim(), "4")
            TestSupport.setShareDownRetry(5000, 300000)
        }

        // A page compiled after the component cache was cleared has a script
        // copy of its own; the heartbeat's check still reaches its streams.
        function test_failedStreamOfAPageCompiledLaterIsReopened() {
            TestSupport.setStreamRecovery(600000, 600000, 600000)
            CloudSim.addFault({ route: "stream", kind: "status", status: 503, times: 2 })
            VAPI.clearComponentCache()
            openPage()
            tryVerify(function () { return CloudSim.requests("stream").length === 2 }, 5000)
            wait(300)
            compare(CloudSim.streamCount(), 0)
            compare(SS.projectSubscriptions.length, 0, "the test's own copy knows none of them")
            VAPI.checkUpSubscribers()
            tryVerify(function () { return CloudSim.streamCount() === 2 }, 5000, "both reopened")
        }
    }
}
