import QtQuick 2.15
import QtTest 1.2
import "qrc:/Velmo/Brontelle/SharedVars.js" as SS

Item {
    id: host
    width: 800
    height: 600

    Loader { id: root; anchors.fill: parent; active: false; source: "qrc:/Velmo/Brontelle/main.qml" }

    TestCase {
        name: "Startup"
        when: windowShown

        function init() {
            CloudSim.reset()
            TestSupport.resetRestarts()
        }

        function cleanup() {
            root.active = false
        }

        function start(settings) {
            var keys = ["userEmail", "playerUID", "lastProject", "doOnStart"]
            for (var i = 0; i < keys.length; i++)
                VAPI.setSetting(keys[i], settings[keys[i]] !== undefined ? settings[keys[i]] : "")
            VAPI.setSetting("shareFolder", false)
            root.active = true
            tryVerify(function () { return root.status === Loader.Ready }, 5000)
            return root.item
        }

        function test_firstRunShowsLoginAndHeartbeatsUnpaired() {
            var stack = start({})
            compare(stack.objectName, "theStackView")
            compare(stack.currentItem.objectName, "loginPage")
            var uid = VAPI.getSSetting("playerUID")
            verify(new RegExp("^" + VAPI.hostName() + "_[0-9]{13}$").test(uid), uid)
            var path = "Users/Players/" + SS.playerKey(uid) + "/heartbeat"
            tryVerify(function () { return typeof CloudSim.dbValue(path) === "number" }, 5000, "heartbeat under Users/Players/")
            tryVerify(function () { return VAPI.iConnected === true }, 3000)
        }

        function test_startPage_data() {
            return [
                { tag: "play with a project", doOnStart: "play", project: "Welcome", page: "playerPage" },
                { tag: "play without project", doOnStart: "play", project: "", page: "mainPage" },
                { tag: "dashboard with a project", doOnStart: "dashboard", project: "Welcome", page: "playersPage" },
                { tag: "dashboard without project", doOnStart: "dashboard", project: "", page: "playersPage" },
            ]
        }
        function test_startPage(row) {
            var stack = start({ userEmail: "me@x.org", playerUID: "p_1234567", lastProject: row.project, doOnStart: row.doOnStart })
            tryVerify(function () { return stack.currentItem && stack.currentItem.objectName === row.page }, 3000,
                      "start page " + row.page)
            // The version goes to the player's record.
            tryVerify(function () { return CloudSim.dbValue("Users/me@xorg/Players/p_1234567/version") === "118" }, 5000)
        }

        // A page that the start action opens stands on the home page, which
        // is made only when that page is left.
        function test_homePageMadeWhenTheFirstPageIsLeft() {
            var stack = start({ userEmail: "me@x.org", playerUID: "p_1234567", lastProject: "Welcome", doOnStart: "play" })
            tryVerify(function () { return stack.currentItem && stack.currentItem.objectName === "playerPage" }, 3000)
            compare(stack.depth, 2)
            compare(stack.get(0, true), null, "the home page is not made yet")
            compare(VAPI.getBaseFolder().split("/").pop(), "Welcome")
            var player = findChild(stack.currentItem, "thePlayer")
            tryVerify(function () { return player.activeFocus }, 2000, "the player has the keys")
            keyClick(Qt.Key_Escape)
            tryVerify(function () { return stack.currentItem && stack.currentItem.objectName === "mainPage" }, 3000)
            compare(stack.depth, 1)
        }
    }
}
