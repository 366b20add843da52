import QtQuick 2.15
import QtTest 1.2

// The home page: its project label, the buttons each kind of machine gets,
// their layout and key navigation, and the footer's short messages.
Item {
    id: stackView
    width: 1600
    height: 900

    property var pushed: []
    function pushPage(p) { pushed.push(p) }
    function pop() {}

    TestCase {
        name: "HomePage"
        when: windowShown
        property var page: null
        property string work: VAPI.getWorkDirectory()

        function init() {
            stackView.pushed = []
            stackView.width = 1600
            stackView.height = 900
            VAPI.setSetting("lastProject", "")
            VAPI.setSetting("shareFolder", false)
        }

        function cleanup() {
            if (page)
                page.destroy()
            page = null
            TestSupport.setFormFactor(-1, -1)
        }

        function openPage(device, touch) {
            TestSupport.setFormFactor(device, touch)
            var c = Qt.createComponent("qrc:/Velmo/Brontelle/MainPage.qml")
            compare(c.status, Component.Ready, c.errorString())
            page = c.createObject(stackView, { width: stackView.width, height: stackView.height })
            verify(page)
            waitForRendering(page)
            return page
        }

        function test_projectLabel_data() {
            return [
                { tag: "none", project: "", label: "<b>No Open Project</b>" },
                { tag: "plain", project: "Lobby", label: "Working on: <b>Lobby</b>" },
                { tag: "markup is shown as text", project: "A<i>&B", label: "Working on: <b>A&lt;i&gt;&amp;B</b>" },
            ]
        }
        function test_projectLabel(row) {
            if (row.project !== "")
                VAPI.createProject(row.project)
            VAPI.setSetting("lastProject", row.project)
            openPage(0, 0)
            compare(findChild(page, "projectLabel").text, row.label)
            if (row.project !== "")
                compare(VAPI.getBaseProjectName(), row.project)
        }

        function test_buttonsByMachine_data() {
            return [
                { tag: "desktop", device: 0, touch: 0, edit: true, play: false, dashboard: true },
                { tag: "desktop with touch", device: 0, touch: 1, edit: true, play: false, dashboard: true },
                { tag: "device without touch", device: 1, touch: 0, edit: false, play: true, dashboard: false },
                { tag: "device with touch", device: 1, touch: 1, edit: true, play: true, dashboard: true },
            ]
        }
        function test_buttonsByMachine(row) {
            openPage(row.device, row.touch)
            verify(findChild(page, "openButton").visible)
            verify(findChild(page, "settingsButton").visible)
            compare(findChild(page, "editButton").visible, row.edit)
            compare(findChild(page, "playButton").visible, row.play)
            compare(findChild(page, "dashboardButton").visible, row.dashboard)
        }

        // Three columns on a wide page, one on a tall one.
        function test_grid_data() {
            return [ { tag: "wide", w: 1600, h: 900, oneRow: true }, { tag: "tall", w: 900, h: 1600, oneRow: false } ]
        }
        function test_grid(row) {
            stackView.width = row.w
            stackView.height = row.h
            openPage(1, 1)
            var names = ["openButton", "editButton", "playButton"]
            var ys = [], xs = []
            for (var i = 0; i < names.length; i++) {
                var b = findChild(page, names[i])
                var p = b.mapToItem(page, b.width / 2, b.height / 2)
                xs.push(Math.round(p.x))
                ys.push(Math.round(p.y))
            }
            if (row.oneRow) {
                compare(ys[1], ys[0])
                compare(ys[2], ys[0])
                verify(xs[0] < xs[1] && xs[1] < xs[2])
            } else {
                compare(xs[1], xs[0])
                compare(xs[2], xs[0])
                verify(ys[0] < ys[1] && ys[1] < ys[2])
            }
        }

        // From the page as it opens, with nobody clicking first, the keys walk
        // the visible buttons; hidden ones are skipped.
        function test_keyNavigation_data() {
            return [
                { tag: "device without touch, Right", device: 1, touch: 0, key: Qt.Key_Right, path: ["settingsButton", "openButton", "playButton", "settingsButton"] },
                { tag: "device without touch, Down", device: 1, touch: 0, key: Qt.Key_Down, path: ["settingsButton", "openButton", "playButton", "settingsButton"] },
                { tag: "desktop, Right", device: 0, touch: 0, key: Qt.Key_Right, path: ["settingsButton", "openButton", "dashboardButton", "settingsButton"] },
                { tag: "desktop, Tab", device: 0, touch: 0, key: Qt.Key_Tab, path: ["settingsButton", "openButton", "dashboardButton", "settingsButton"] },
                { tag: "device with touch", device: 1, touch: 1, key: Qt.Key_Right, path: ["settingsButton", "openButton", "playButton", "dashboardButton", "settingsButton"] },
            ]
        }
        function test_keyNavigation(row) {
            openPage(row.device, row.touch)
            verify(page.activeFocus, "the page takes the focus when it opens")
            for (var i = 0; i < row.path.length; i++) {
                keyClick(row.key)
                verify(findChild(page, row.path[i]).activeFocus, row.path[i] + " has the focus")
            }
        }

        // A focused button is plain to see: a wide frame in the focus colour
        // and a tinted fill.
        function test_focusedButtonStandsOut() {
            openPage(0, 0)
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Right)
            var b = findChild(page, "openButton")
            verify(b.activeFocus)
            verify(b.border.width >= 2 * dp, "frame " + b.border.width)
            compare(String(b.border.color), String(Qt.lighter(bs["input-border-focus"], 1.0)))
            verify(String(b.color) !== String(Qt.lighter("transparent", 1.0)), "tinted fill")
            keyClick(Qt.Key_Right)
            compare(findChild(page, "openButton").border.width, 0)
        }

        // Keys only: Return on the button reached by the arrows opens its page.
        function test_returnOnAButtonOpensItsPage_data() {
            return [
                { tag: "settings", moves: 1, page: "./SettingsPage.qml" },
                { tag: "open", moves: 2, page: "./ProjectsPage.qml" },
                { tag: "dashboard", moves: 3, page: "./ConnectedPlayers.qml" },
            ]
        }
        function test_returnOnAButtonOpensItsPage(row) {
            openPage(0, 0)
            for (var i = 0; i < row.moves; i++)
                keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            compare(stackView.pushed, [row.page])
        }

        function test_clickOpensItsPage_data() {
            return [
                { tag: "settings", button: "settingsButton", page: "./SettingsPage.qml" },
                { tag: "open", button: "openButton", page: "./ProjectsPage.qml" },
                { tag: "dashboard", button: "dashboardButton", page: "./ConnectedPlayers.qml" },
            ]
        }
        function test_clickOpensItsPage(row) {
            openPage(0, 0)
            mouseClick(findChild(page, row.button))
            compare(stackView.pushed, [row.page])
        }

        // Without a project, Play says so in the footer for a few seconds.
        function test_footerMessage() {
            openPage(1, 0)
            var footer = findChild(page, "footer")
            mouseClick(findChild(page, "playButton"))
            compare(footer.text, "Select a Project First")
            compare(stackView.pushed.length, 0)
            tryCompare(footer, "text", "", 7000)
        }

        function test_playWithAProjectOpensThePlayer() {
            VAPI.createProject("Lobby")
            VAPI.setSetting("lastProject", "Lobby")
            openPage(1, 0)
            mouseClick(findChild(page, "playButton"))
            tryVerify(function () { return stackView.pushed.length === 1 }, 3000)
            compare(stackView.pushed[0], "./PlayerPage.qml")
        }
    }
}
