import QtQuick 2.15
import QtTest 1.2

// Escape on the home page quits the program. A file of its own: the runner
// ends a file whose page asked to quit.
Item {
    id: host
    width: 800
    height: 600

    Loader { id: root; anchors.fill: parent; active: false; source: "qrc:/Velmo/Brontelle/main.qml" }

    TestCase {
        name: "HomePageQuit"
        when: windowShown

        function test_escapeOnTheHomePageQuits() {
            VAPI.setSetting("userEmail", "me@x.org")
            VAPI.setSetting("playerUID", "p_1234567")
            VAPI.setSetting("lastProject", "")
            VAPI.setSetting("doOnStart", "")
            VAPI.setSetting("shareFolder", false)
            root.active = true
            tryVerify(function () { return root.status === Loader.Ready }, 5000)
            var stack = root.item
            tryVerify(function () { return stack.currentItem && stack.currentItem.objectName === "mainPage" }, 3000)
            // Keys only, from start-up: into the buttons and back out is no quit.
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Return)
            tryVerify(function () { return stack.currentItem.objectName === "projectsPage" }, 3000, "Open by keys")
            keyClick(Qt.Key_Escape)
            tryVerify(function () { return stack.currentItem.objectName === "mainPage" }, 3000)
            compare(TestSupport.quitRequests, 0)
            keyClick(Qt.Key_Escape)
            compare(TestSupport.quitRequests, 1)
        }
    }
}
