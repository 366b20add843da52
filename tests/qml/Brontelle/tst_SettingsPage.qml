import QtQuick 2.15
import QtTest 1.2
import "qrc:/Velmo/Brontelle/SharedVars.js" as SS

// The settings page: save, rename, host name, cloud sync and logout.
Item {
    id: stackView
    width: 1000
    height: 700

    property int pops: 0
    function pop() { pops++ }
    function pushPage() {}

    Loader { id: root; anchors.fill: parent; active: false; source: "qrc:/Velmo/Brontelle/main.qml" }

    TestCase {
        name: "SettingsPage"
        when: windowShown
        property var page: null
        property string work: VAPI.getWorkDirectory()

        function writeProject(name, body) {
            VAPI.createProject(name)
            verify(VAPI.writeToFile(body, work + "/" + name + "/main.qml"))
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
            CloudSim.setDbValue("Users", null)
            var objs = CloudSim.objectNames()
            for (var i = 0; i < objs.length; i++)
                CloudSim.removeObject(objs[i])
            var names = VAPI.getProjectList()
            for (var j = 0; j < names.length; j++)
                VAPI.removeProject(names[j])
            VAPI.setSetting("userEmail", "me@x.org")
            VAPI.setSetting("playerUID", "kiosk_1632753260000")
            VAPI.setSetting("lastProject", "")
            VAPI.setSetting("doOnStart", "")
            VAPI.setSetting("shareFolder", false)
            TestSupport.resetRestarts()
            stackView.pops = 0
        }

        function cleanup() {
            if (page)
                page.destroy()
            page = null
            root.active = false
            wait(50)
        }

        function openPage() {
            var c = Qt.createComponent("qrc:/Velmo/Brontelle/SettingsPage.qml")
            compare(c.status, Component.Ready, c.errorString())
            page = c.createObject(stackView, { width: stackView.width, height: stackView.height })
            verify(page)
            return page
        }

        function busyText() {
            var b = findChild(page, "busy")
            return b.visible ? b.msg : ""
        }

        function test_save_data() {
            // host: null leaves the field as shown
            return [
                { tag: "unchanged field leaves the identifier", uid: "my_host_1632753260000", host: null, shown: "my", after: "my_host_1632753260000", restarts: 1 },
                { tag: "new host name", uid: "kiosk_1632753260000", host: "kiosk-7", shown: "kiosk", after: "kiosk-7_1632753260000", restarts: 1 },
                { tag: "several _ keep all after the first", uid: "my_host_1632753260000", host: "lobby", shown: "my", after: "lobby_host_1632753260000", restarts: 1 },
                { tag: "dotted host", uid: "host.lan_1632753260000", host: null, shown: "host.lan", after: "host.lan_1632753260000", restarts: 1 },
                { tag: "no _ at all", uid: "kiosk", host: "hall", shown: "kiosk", after: "hall", restarts: 1 },
                { tag: "emptied field: no restart, page pops", uid: "kiosk_1632753260000", host: "", shown: "kiosk", after: "kiosk_1632753260000", restarts: 0 },
            ]
        }
        function test_save(row) {
            VAPI.setSetting("playerUID", row.uid)
            openPage()
            var field = findChild(page, "hostField")
            compare(field.text, row.shown)
            if (row.host !== null)
                field.text = row.host
            mouseClick(findChild(page, "saveButton"))
            compare(VAPI.getSSetting("playerUID"), row.after)
            compare(TestSupport.restartCount, row.restarts)
            compare(stackView.pops, row.restarts === 0 ? 1 : 0)
        }

        function test_startScreen_data() {
            return [
                { tag: "play", radio: "playRadio", value: "play" },
                { tag: "edit", radio: "editRadio", value: "edit" },
                { tag: "dash", radio: "dashRadio", value: "dashboard" },
                { tag: "main", radio: "mainRadio", value: "" },
            ]
        }
        function test_startScreen(row) {
            VAPI.setSetting("doOnStart", "play")
            openPage()
            findChild(page, "hostField").text = ""
            mouseClick(findChild(page, row.radio))
            mouseClick(findChild(page, "saveButton"))
            compare(VAPI.getSSetting("doOnStart"), row.value)
        }

        function test_hostFieldTakesOnlyLettersDigitsAndDash() {
            openPage()
            var field = findChild(page, "hostField")
            field.text = ""
            field._textInput.forceActiveFocus()
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_Underscore)
            keyClick(Qt.Key_Minus)
            keyClick(Qt.Key_Period)
            keyClick(Qt.Key_7)
            keyClick(Qt.Key_Space)
            compare(field.text, "a-7")
        }

        // A refused rename says why and saves nothing: the start screen and the
        // host name stay as they were, and the page stays to be read.
        function test_rename_data() {
            var none = "\nNothing was saved"
            return [
                { tag: "free name", email: "me@x.org", sync: true, to: "Fresh", renamed: true, message: "", lists: 1 },
                { tag: "a cloud project of the account", email: "me@x.org", sync: true, to: "Menu", renamed: false, message: "The account already has a cloud project named Menu" + none, lists: 1 },
                { tag: "cloud sync off: the cloud is not asked", email: "me@x.org", sync: false, to: "Menu", renamed: true, message: "", lists: 0 },
                { tag: "without account the cloud is not asked", email: "", sync: false, to: "Menu", renamed: true, message: "", lists: 0 },
                { tag: "an existing local folder", email: "me@x.org", sync: true, to: "Taken", renamed: false, message: "A project named Taken already exists" + none, lists: 0 },
                { tag: "not a folder name", email: "me@x.org", sync: true, to: "a/b", renamed: false, message: "\"a/b\" is not a project name" + none, lists: 0 },
                { tag: "same name does nothing", email: "me@x.org", sync: true, to: "Lobby", renamed: false, message: "", lists: 0 },
            ]
        }
        function test_rename(row) {
            VAPI.setSetting("userEmail", row.email)
            VAPI.setSetting("shareFolder", row.sync)
            VAPI.setSetting("doOnStart", "play")
            CloudSim.putObject("VELMO/users/me@x.org/ShareFolder/Menu/dirmap", "main.qml 1\n")
            writeProject("Lobby", "lobby")
            writeProject("Taken", "taken")
            verify(VAPI.writeToFile("7\n", work + "/Lobby/revision"))
            VAPI.setSetting("lastProject", "Lobby")
            openPage()
            CloudSim.clearLog()
            var field = findChild(page, "projectField")
            compare(field.text, "Lobby")
            field.text = row.to
            mouseClick(findChild(page, "dashRadio"))
            findChild(page, "hostField").text = "hall"
            mouseClick(findChild(page, "saveButton"))
            tryVerify(function () { return !page.working }, 5000)
            if (row.renamed) {
                compare(VAPI.getSSetting("lastProject"), row.to)
                compare(VAPI.readTextFile(work + "/" + row.to + "/main.qml"), "lobby")
                verify(!VAPI.fileExist(work + "/" + row.to + "/revision"), "the old name's revision is dropped")
            } else {
                compare(VAPI.getSSetting("lastProject"), "Lobby")
                compare(field.text, "Lobby")
                compare(VAPI.readTextFile(work + "/Lobby/main.qml"), "lobby")
                compare(VAPI.readTextFile(work + "/Lobby/revision"), "7\n")
            }
            compare(busyText(), row.message)
            var refused = row.message !== ""
            // All or nothing: the other settings follow the rename.
            compare(VAPI.getSSetting("doOnStart"), refused ? "play" : "dashboard")
            compare(VAPI.getSSetting("playerUID"), refused ? "kiosk_1632753260000" : "hall_1632753260000")
            compare(TestSupport.restartCount, refused ? 0 : 1)
            compare(stackView.pops, 0)
            compare(CloudSim.requests("list").length, row.lists)
        }

        function test_renameRefusedWhenTheCloudCannotBeAsked() {
            VAPI.setSetting("shareFolder", true)
            CloudSim.addFault({ route: "list", kind: "status", status: 500 })
            writeProject("Lobby", "lobby")
            VAPI.setSetting("lastProject", "Lobby")
            openPage()
            findChild(page, "projectField").text = "Fresh"
            mouseClick(findChild(page, "mainRadio"))
            findChild(page, "hostField").text = "hall"
            mouseClick(findChild(page, "saveButton"))
            tryVerify(function () { return !page.working }, 5000)
            compare(VAPI.getSSetting("lastProject"), "Lobby")
            verify(VAPI.fileExist(work + "/Lobby/main.qml"))
            compare(busyText(), "Could not reach the cloud to check the name Fresh\nNothing was saved")
            // Nothing else was written either, and the page stays.
            compare(VAPI.getSSetting("doOnStart"), "")
            compare(VAPI.getSSetting("playerUID"), "kiosk_1632753260000")
            compare(TestSupport.restartCount, 0)
            compare(stackView.pops, 0)
        }

        Timer {
            id: during
            property var action: null
            interval: 150
            onTriggered: action()
        }

        // While the listing hangs the indicator spins, nothing is written yet
        // and a second save does nothing; the transfer's time-out ends it.
        function test_hangingListingShowsTheIndicator() {
            VAPI.setSetting("shareFolder", true)
            VAPI.setSetting("doOnStart", "play")
            CloudSim.addFault({ route: "list", kind: "hang" })
            TestSupport.setTransferInactivity(300)
            writeProject("Lobby", "lobby")
            VAPI.setSetting("lastProject", "Lobby")
            openPage()
            findChild(page, "projectField").text = "Fresh"
            mouseClick(findChild(page, "mainRadio"))
            findChild(page, "hostField").text = ""
            var seen = null
            during.action = function () {
                var b = findChild(page, "busy")
                seen = { visible: b.visible, running: b.running, msg: b.msg, doOnStart: VAPI.getSSetting("doOnStart") }
                page.save()
            }
            during.start()
            var started = Date.now()
            mouseClick(findChild(page, "saveButton"))
            tryVerify(function () { return !page.working && seen !== null }, 10000)
            TestSupport.setTransferInactivity(0)
            verify(seen.visible && seen.running, JSON.stringify(seen))
            compare(seen.msg, "Checking the name Fresh in the cloud...")
            compare(seen.doOnStart, "play", "nothing written while the listing runs")
            compare(CloudSim.requests("list").length, 1, "the second save asked nothing")
            verify(Date.now() - started < 5000, "ended by the transfer's time-out")
            compare(busyText(), "Could not reach the cloud to check the name Fresh\nNothing was saved")
            compare(VAPI.getSSetting("doOnStart"), "play")
            compare(VAPI.getSSetting("lastProject"), "Lobby")
            compare(stackView.pops, 0)
        }

        function test_cloudSync_data() {
            return [
                { tag: "with account", email: "me@x.org", after: true, message: false },
                { tag: "without account refused", email: "", after: false, message: true },
            ]
        }
        function test_cloudSync(row) {
            VAPI.setSetting("userEmail", row.email)
            openPage()
            var cloud = findChild(page, "cloudRadio")
            var none = findChild(page, "noneRadio")
            mouseClick(cloud)
            wait(20)
            compare(VAPI.getBSetting("shareFolder"), row.after)
            compare(cloud.checked, row.after)
            compare(none.checked, !row.after)
            compare(busyText() !== "", row.message)
            mouseClick(none)
            compare(VAPI.getBSetting("shareFolder"), false)
        }

        function test_logoutTurnsCloudSyncOff() {
            VAPI.setSetting("shareFolder", true)
            openPage()
            mouseClick(findChild(page, "logoutButton"))
            compare(VAPI.getSSetting("userEmail"), "")
            compare(VAPI.getBSetting("shareFolder"), false)
            compare(TestSupport.restartCount, 1)
        }

        // Even with cloud sync left on, a player without account sends no screenshot.
        function test_noScreenshotWithoutAccount_data() {
            return [
                { tag: "account", email: "me@x.org", shot: true },
                { tag: "no account", email: "", shot: false },
            ]
        }
        function test_noScreenshotWithoutAccount(row) {
            VAPI.setSetting("userEmail", row.email)
            VAPI.setSetting("shareFolder", true)
            root.active = true
            tryVerify(function () { return root.status === Loader.Ready }, 5000)
            compare(root.item.heartbeatTick(), row.shot)
        }

        function test_keysWalkTheControls() {
            openPage()
            var order = ["backButton", "logoutButton", "noneRadio", "cloudRadio", "playRadio", "editRadio",
                         "dashRadio", "mainRadio", "projectField", "hostField", "saveButton", "backButton"]
            verify(findChild(page, "backButton").activeFocus)
            for (var i = 1; i < order.length; i++) {
                keyClick(i % 2 ? Qt.Key_Down : Qt.Key_Right)
                var item = findChild(page, order[i])
                verify(item.activeFocus || (item._textInput && item._textInput.activeFocus), order[i])
            }
            keyClick(Qt.Key_Escape)
            compare(stackView.pops, 1)
        }
    }
}
