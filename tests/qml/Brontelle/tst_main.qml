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
            VAPI.setSetting("shareFolder", !!settings.shareFolder)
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

        // The login page as start-up shows it takes typing at once, and the
        // arrows move the typing on to the password.
        function test_loginByKeysFromStartUp() {
            var stack = start({})
            tryVerify(function () { return stack.currentItem && stack.currentItem.objectName === "loginPage" }, 3000)
            keyClick("a")
            keyClick(Qt.Key_Down)
            keyClick("b")
            compare(findChild(stack.currentItem, "email").text, "a")
            compare(findChild(stack.currentItem, "password").text, "b")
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
    
        // The start page takes the keys by itself: a remote leaves it with
        // Escape or Back, nobody clicks first.
        function test_startPageLeftByKeys_data() {
            return [
                { tag: "dashboard, Escape", doOnStart: "dashboard", project: "", page: "playersPage", key: Qt.Key_Escape },
                { tag: "dashboard, Back", doOnStart: "dashboard", project: "", page: "playersPage", key: Qt.Key_Back },
                { tag: "dashboard with a project", doOnStart: "dashboard", project: "Welcome", page: "playersPage", key: Qt.Key_Escape },
                { tag: "play", doOnStart: "play", project: "Welcome", page: "playerPage", key: Qt.Key_Escape },
            ]
        }
        function test_startPageLeftByKeys(row) {
            var stack = start({ userEmail: "me@x.org", playerUID: "p_1234567", lastProject: row.project, doOnStart: row.doOnStart })
            tryVerify(function () { return stack.currentItem && stack.currentItem.objectName === row.page }, 3000)
            waitForRendering(stack)
            keyClick(row.key)
            tryVerify(function () { return stack.currentItem.objectName === "mainPage" }, 3000, "back on the home page")
        }

        // A freshly paired player without a project, on the home page: the
        // first assignment from a dashboard is fetched and played.
        function test_pairedPlayerTakesItsFirstAssignment_data() {
            return [
                { tag: "home page, no project", doOnStart: "", project: "", sync: true, plays: true },
                { tag: "dashboard as start screen", doOnStart: "dashboard", project: "", sync: true, plays: true },
                { tag: "home page, another project", doOnStart: "", project: "Welcome", sync: true, plays: true },
                { tag: "cloud sync off", doOnStart: "", project: "", sync: false, plays: false },
                // What the record held at start-up: taken by a player without a
                // project, the past for one that has its own.
                { tag: "assigned before the start, no project", doOnStart: "", project: "", sync: true, plays: true, before: true },
                { tag: "assigned before the start, a project", doOnStart: "", project: "Welcome", sync: true, plays: false, before: true },
            ]
        }
        function test_pairedPlayerTakesItsFirstAssignment(row) {
            var work = VAPI.getWorkDirectory()
            VAPI.removeProject("Feeds")
            if (row.project !== "") {
                VAPI.createProject(row.project)
                VAPI.writeToFile("import QtQuick 2.15\nItem {}\n", work + "/" + row.project + "/main.qml")
            }
            CloudSim.putObject("VELMO/users/me@x.org/ShareFolder/Feeds/dirmap", "main.qml 1\n")
            CloudSim.putObject("VELMO/users/me@x.org/ShareFolder/Feeds/main.qml",
                               "import QtQuick 2.15\nRectangle { objectName: \"feeds\"; width: 100; height: 100 }\n")
            if (row.before)
                verify(CloudSim.setDbValue("Users/me@xorg/Players/p_1234567/project", "Feeds"))
            var stack = start({ userEmail: "me@x.org", playerUID: "p_1234567", lastProject: row.project,
                                doOnStart: row.doOnStart, shareFolder: row.sync })
            var first = row.doOnStart === "dashboard" ? "playersPage" : "mainPage"
            tryVerify(function () { return stack.currentItem && stack.currentItem.objectName === first }, 3000)
            // Its commands and its assignment are followed from start-up on.
            tryVerify(function () { return CloudSim.streamCount() >= 2 }, 5000, "both streams open")
            // and the value found at the opening has arrived (for a player with a
            // project it is the past, not an assignment).
            wait(1000)
            if (!row.before)
                verify(CloudSim.setDbValue("Users/me@xorg/Players/p_1234567/project", "Feeds"))
            if (!row.plays) {
                wait(1500)
                compare(stack.currentItem.objectName, first)
                compare(VAPI.getSSetting("lastProject"), row.project)
                return
            }
            tryVerify(function () { return stack.currentItem.objectName === "playerPage" }, 5000, "the player page is shown")
            compare(VAPI.getSSetting("lastProject"), "Feeds")
            tryVerify(function () { return VAPI.fileExist(work + "/Feeds/main.qml") }, 10000, "the project is fetched")
            var loader = findChild(stack.currentItem, "thePlayer")
            tryVerify(function () { return loader.item && loader.item.objectName === "feeds" }, 10000, "and played")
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
