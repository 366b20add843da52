import QtQuick 2.15
import QtQuick.Window 2.15
import QtTest 1.2
import "qrc:/Velmo/Brontelle/SharedVars.js" as SS

// The player page itself: keys that leave it, its status line, the window
// it keeps full screen, and the streams it closes when it goes.
Item {
    id: stackView
    width: 1920
    height: 1080

    property int pops: 0
    function pushPage() {}
    function pop() { pops++ }

    TestCase {
        name: "PlayerPage"
        when: windowShown
        property var page: null
        property string work: VAPI.getWorkDirectory()

        function init() {
            CloudSim.clearFaults()
            CloudSim.clearLog()
            verify(TestSupport.attachView())
            SS.JVAPI = VAPI
            SS.loadConfiguration()
            VAPI.setSetting("userEmail", "me@x.org")
            VAPI.setSetting("playerUID", "p_2")
            VAPI.setSetting("lastProject", "Board")
            VAPI.setSetting("shareFolder", true)
            VAPI.createProject("Board")
            verify(VAPI.writeToFile("import QtQuick 2.15\nRectangle { objectName: \"board\"; width: 1920; height: 1080 }\n",
                                    "file://" + work + "/Board/main.qml"))
            VAPI.setBaseFolder("Board")
            SS.qmlFileName = "main.qml"
            VAPI.clearComponentCache()
            stackView.pops = 0
        }

        function cleanup() {
            if (page)
                page.destroy()
            page = null
            wait(50)
            VAPI.setFullScreen(false)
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

        function test_keysLeaveThePage_data() {
            return [ { tag: "Escape", key: Qt.Key_Escape, pops: 1 }, { tag: "Back", key: Qt.Key_Back, pops: 1 },
                     { tag: "another key", key: Qt.Key_A, pops: 0 } ]
        }
        function test_keysLeaveThePage(row) {
            var loader = openPage()
            tryVerify(function () { return loader.activeFocus }, 2000, "the player has the keys")
            keyClick(row.key)
            compare(stackView.pops, row.pops)
        }

        // "Updating" shows while a pass runs and goes when the player reloads.
        function test_updatingStatus() {
            openPage()
            var status = findChild(page, "statusText")
            verify(!status.visible)
            VAPI.startUpdating()
            compare(status.text, "Updating")
            verify(status.visible)
            VAPI.reloadPlayer()
            verify(!status.visible)
            compare(findChild(page, "thePlayer").item.objectName, "board")
        }

        // The window is made full screen at once and again later when
        // something took it out of full screen.
        function test_fullScreenIsKeptByTheTimer() {
            var w = stackView.Window.window
            verify(w)
            VAPI.setFullScreen(false)
            compare(w.visibility === Window.FullScreen, false)
            openPage()
            tryVerify(function () { return w.visibility === Window.FullScreen }, 2000, "full screen at once")
            w.showNormal()
            tryVerify(function () { return w.visibility !== Window.FullScreen }, 2000)
            tryVerify(function () { return w.visibility === Window.FullScreen }, 8000, "full screen again by itself")
        }

        // Going away closes the revision and assignment streams it opened.
        function test_unsubscribesOnDestruction() {
            openPage()
            tryVerify(function () { return CloudSim.streamCount() === 2 }, 5000, "revision and assignment streams")
            page.destroy()
            page = null
            tryVerify(function () { return CloudSim.streamCount() === 0 }, 5000, "both closed")
            // Closed for good: nothing opens them again.
            wait(1500)
            compare(CloudSim.streamCount(), 0)
        }
    }
}
