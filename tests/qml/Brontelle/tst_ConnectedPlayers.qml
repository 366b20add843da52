import QtQuick 2.15
import QtTest 1.2
import "qrc:/Velmo/Brontelle/SharedVars.js" as SS

// The players dashboard against the stand-in's registry.
Item {
    id: stackView
    width: 1000
    height: 700

    property int pops: 0
    function pop() { pops++ }
    function pushPage() {}

    TestCase {
        name: "Dashboard"
        when: windowShown
        property var page: null
        readonly property real now: 1700000000000
        readonly property string players: "Users/me@xorg/Players"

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
            VAPI.setSetting("userEmail", "me@x.org")
            stackView.pops = 0
        }

        function cleanup() {
            if (page)
                page.destroy()
            page = null
            wait(50)
        }

        function openPage(records, extra) {
            if (records)
                verify(CloudSim.setDbValue(players, records))
            var c = Qt.createComponent("qrc:/Velmo/Brontelle/ConnectedPlayers.qml")
            compare(c.status, Component.Ready, c.errorString())
            var props = { width: stackView.width, height: stackView.height, clock: function () { return now } }
            for (var k in extra)
                props[k] = extra[k]
            page = c.createObject(stackView, props)
            verify(page)
            tryVerify(function () { return !page.waiting }, 5000)
            return page
        }

        function busyText() {
            var b = findChild(page, "busy")
            return b.visible ? b.msg : ""
        }

        function entry(key) {
            for (var i = 0; i < page.players.count; i++)
                if (page.players.get(i).player === key)
                    return page.players.get(i)
            return null
        }

        function keys() {
            var out = []
            for (var i = 0; i < page.players.count; i++)
                out.push(page.players.get(i).player)
            return out
        }

        function test_ageAndColour_data() {
            return [
                { tag: "59 s", age: 59000, text: "59s", colour: "#2DB651" },
                { tag: "90 s", age: 90000, text: "2m", colour: "#2DB651" },
                { tag: "179 s", age: 179000, text: "3m", colour: "#2DB651" },
                { tag: "180 s", age: 180000, text: "3m", colour: "red" },
                { tag: "3599 s", age: 3599000, text: "60m", colour: "red" },
                { tag: "5400 s", age: 5400000, text: "2h", colour: "red" },
                { tag: "86400 s", age: 86400000, text: "1d", colour: "red" },
                { tag: "59.5 s rounds up to a minute", age: 59500, text: "1m", colour: "#2DB651" },
            ]
        }
        function test_ageAndColour(row) {
            openPage({ "kiosk_1632753260000": { heartbeat: now - row.age, project: "menu" } })
            var e = entry("kiosk_1632753260000")
            verify(e)
            compare(e.age, row.text)
            compare(String(e.pcolor), row.colour)
            // The card shows what the entry says.
            var grid = findChild(page, "playersGrid")
            tryVerify(function () { return grid.count === 1 && grid.itemAtIndex(0) !== null })
            var dot = findChild(grid.itemAtIndex(0), "onlineDot")
            verify(Qt.colorEqual(dot.color, row.colour), String(dot.color))
            compare(findChild(grid.itemAtIndex(0), "age").text, row.text)
        }

        function test_recordFields_data() {
            return [
                { tag: "name and id", key: "kiosk_1632753260000", record: { heartbeat: 1, project: "menu" }, name: "kiosk", id: "1632753260000", project: "menu" },
                { tag: "no _", key: "plainkey", record: { heartbeat: 1 }, name: "plainkey", id: "plainkey", project: "" },
                { tag: "several _", key: "my_host_1632753260000", record: { heartbeat: 1 }, name: "my", id: "1632753260000", project: "" },
                { tag: "no heartbeat", key: "new_1", record: { version: "118" }, name: "new", id: "1", project: "" },
                { tag: "markup stays text", key: "<b>x_1", record: { heartbeat: 1 }, name: "<b>x", id: "1", project: "" },
            ]
        }
        function test_recordFields(row) {
            var r = {}
            r[row.key] = row.record
            openPage(r)
            var e = entry(row.key)
            verify(e, JSON.stringify(keys()))
            compare(e.playerName, row.name)
            compare(e.playerId, row.id)
            compare(e.project, row.project)
            if (row.record.heartbeat === undefined)
                compare(String(e.pcolor), "red")
            // One screenshot name for uploader and card: the record's key.
            verify(e.screenshotUrl.indexOf("/VELMO/users/" + encodeURIComponent("me@x.org") + "/screenshots/" + encodeURIComponent(row.key) + ".jpg?") > 0, e.screenshotUrl)
            var grid = findChild(page, "playersGrid")
            tryVerify(function () { return grid.itemAtIndex(0) !== null })
            compare(findChild(grid.itemAtIndex(0), "playerName").textFormat, Text.PlainText)
        }

        function test_failedRegistryReadShowsTheError() {
            CloudSim.addFault({ route: "db", method: "GET", kind: "status", status: 500, times: 1 })
            openPage({ "a_1": { heartbeat: 1 } })
            compare(page.players.count, 0)
            compare(busyText(), "...error connecting")
            // An account without players is no error.
            cleanup()
            CloudSim.setDbValue(players, null)
            openPage()
            compare(page.players.count, 0)
            compare(busyText(), "")
        }

        function test_registryReadTimesOut() {
            CloudSim.addFault({ route: "db", method: "GET", kind: "hang" })
            openPage({ "a_1": { heartbeat: 1 } }, { requestTimeout: 300 })
            compare(busyText(), "...error connecting")
        }

        function serveCloudProjects(names) {
            for (var i = 0; i < names.length; i++)
                CloudSim.putObject("VELMO/users/me@x.org/ShareFolder/" + names[i] + "/dirmap", "main.qml 1\n")
        }

        function chooserButton(name) {
            var list = findChild(page, "projectChooser")
            for (var tries = 0; tries < 2; tries++) {
                var stack = [list]
                while (stack.length) {
                    var it = stack.pop()
                    if (it.objectName === "chooserProject" && it.text === name)
                        return it
                    for (var i = 0; i < it.children.length; i++)
                        stack.push(it.children[i])
                }
                wait(50)
            }
            return null
        }

        function test_chooserWritesTheRightPlayer() {
            serveCloudProjects(["lobby", "menu"])
            openPage({ "a_1": { heartbeat: now, project: "lobby" }, "b_2": { heartbeat: now } })
            compare(keys(), ["a_1", "b_2"])
            page.openChooser(1)
            var chooser = findChild(page, "projectChooser")
            verify(chooser.visible)
            compare(chooser.player, "b_2")
            mouseClick(chooserButton("menu"))
            tryVerify(function () { return entry("b_2").project === "menu" }, 5000)
            compare(CloudSim.dbValue(players + "/b_2/project"), "menu")
            compare(CloudSim.dbValue(players + "/a_1/project"), "lobby")
            compare(entry("a_1").project, "lobby")
            verify(!chooser.visible)
            compare(busyText(), "success")
            // The list is fetched once per visit.
            page.openChooser(0)
            var lists = CloudSim.requests("list").length
            compare(lists, 1)
        }

        function test_dottedProjectIsShownButNotAssigned() {
            serveCloudProjects(["spring.menu"])
            openPage({ "a_1": { heartbeat: now, project: "lobby" } })
            page.openChooser(0)
            var b = chooserButton("spring.menu")
            verify(b)
            mouseClick(b)
            wait(300)
            compare(CloudSim.dbValue(players + "/a_1/project"), "lobby")
            verify(busyText().indexOf("cannot be assigned") > 0, busyText())
        }

        function test_chooserWithoutCloudShowsTheError() {
            CloudSim.addFault({ route: "list", kind: "status", status: 500, times: 1 })
            serveCloudProjects(["lobby"])
            openPage({ "a_1": { heartbeat: now } })
            page.openChooser(0)
            verify(!findChild(page, "projectChooser").visible)
            compare(busyText(), "...error connecting")
            page.openChooser(0)
            verify(findChild(page, "projectChooser").visible, "the next click fetches again")
        }

        function test_pairing_data() {
            return [
                { tag: "one match", typed: "7654321", ok: true, message: "Command Sent", written: ["ccc_7654321"], dialog: false },
                { tag: "several matches", typed: "1234567", ok: false, message: "Several players match: type more of the identifier", written: [], dialog: true },
                { tag: "more of the identifier", typed: "b_1234567", ok: true, message: "Command Sent", written: ["bbb_1234567"], dialog: false },
                { tag: "no match", typed: "0000000", ok: false, message: "Error Sending Command", written: [], dialog: false },
                { tag: "short text of one key", typed: "4321", ok: true, message: "Command Sent", written: ["ccc_7654321"], dialog: false },
                { tag: "short text of several keys", typed: "4567", ok: false, message: "Several players match: type more of the identifier", written: [], dialog: true },
            ]
        }
        function test_pairing(row) {
            var unpaired = ["aaa_1234567", "bbb_1234567", "ccc_7654321"]
            for (var i = 0; i < unpaired.length; i++)
                CloudSim.setDbValue("Users/Players/" + unpaired[i], { heartbeat: 1 })
            openPage({ "mine_1": { heartbeat: now } })
            mouseClick(findChild(page, "addButton"))
            var dialog = findChild(page, "pairDialog")
            verify(dialog.visible)
            var input = findChild(page, "pairInput")
            compare(input.text, "1234")
            input.text = row.typed
            mouseClick(findChild(page, "pairButton"))
            tryVerify(function () { return !page.pairing }, 5000)
            compare(busyText(), row.message)
            compare(dialog.visible, row.dialog)
            for (var j = 0; j < unpaired.length; j++) {
                var cmd = CloudSim.dbValue("Users/Players/" + unpaired[j] + "/command")
                compare(cmd, row.written.indexOf(unpaired[j]) >= 0 ? SS.pairingPrefix + "me@x.org" : null, unpaired[j])
            }
        }

        function test_hangingPairingEndsByTheTimeOut_data() {
            return [
                { tag: "read hangs", fault: { route: "db", method: "GET", pathContains: "Users/Players/.json", kind: "hang" } },
                { tag: "write hangs", fault: { route: "db", method: "POST", pathContains: "Users/Players/ccc", kind: "hang" } },
            ]
        }
        function test_hangingPairingEndsByTheTimeOut(row) {
            CloudSim.setDbValue("Users/Players/ccc_7654321", { heartbeat: 1 })
            openPage({ "mine_1": { heartbeat: now } }, { requestTimeout: 400 })
            CloudSim.addFault(row.fault)
            var t0 = Date.now()
            page.pair("7654321")
            verify(page.pairing)
            tryVerify(function () { return !page.pairing }, 3000, "the time-out ends the pairing")
            verify(Date.now() - t0 >= 350)
            compare(busyText(), "Error Sending Command")
        }

        function test_deleteAsksFirst() {
            openPage({ "a_1": { heartbeat: now }, "b_2": { heartbeat: now } })
            var grid = findChild(page, "playersGrid")
            tryVerify(function () { return grid.itemAtIndex(0) !== null })
            mouseClick(findChild(grid.itemAtIndex(0), "deletePlayer"))
            var dialog = findChild(page, "confirmDialog")
            verify(dialog.visible)
            keyClick(Qt.Key_Return)
            verify(!dialog.visible)
            wait(200)
            compare(keys(), ["a_1", "b_2"])
            compare(CloudSim.requests("db").filter(function (r) { return r.method === "DELETE" }).length, 0)
            mouseClick(findChild(grid.itemAtIndex(0), "deletePlayer"))
            mouseClick(findChild(page, "confirmOk"))
            tryVerify(function () { return keys().length === 1 }, 5000)
            compare(keys(), ["b_2"])
            compare(CloudSim.dbValue(players + "/a_1"), null)
        }

        // The first reply is slow: each deletion still removes its own card.
        function test_twoQuickDeletions() {
            openPage({ "a_1": { heartbeat: now }, "b_2": { heartbeat: now }, "c_3": { heartbeat: now } })
            CloudSim.addFault({ route: "db", method: "DELETE", pathContains: "a_1", kind: "delay", delayMs: 600 })
            page.removePlayer("a_1")
            page.removePlayer("c_3")
            tryVerify(function () { return keys().length === 1 }, 5000)
            compare(keys(), ["b_2"])
            compare(CloudSim.dbValue(players + "/b_2/heartbeat"), now)
            compare(CloudSim.dbValue(players + "/a_1"), null)
            compare(CloudSim.dbValue(players + "/c_3"), null)
        }

        // Each request keeps its own time-out: a quick reply does not stop a slow one's.
        function test_eachRequestHasItsOwnTimeOut() {
            serveCloudProjects(["lobby"])
            openPage({ "a_1": { heartbeat: now }, "b_2": { heartbeat: now } }, { requestTimeout: 500 })
            CloudSim.addFault({ route: "db", method: "POST", pathContains: "a_1", kind: "hang" })
            page.assign("a_1", "lobby")
            page.assign("b_2", "lobby")
            tryVerify(function () { return entry("b_2").project === "lobby" }, 3000)
            tryVerify(function () { return busyText() === "error" }, 3000, "the hanging one times out")
            compare(entry("a_1").project, "")
        }

        // As the page opens, with nobody clicking first.
        function test_escapeAndBackPop_data() {
            return [ { tag: "Escape", key: Qt.Key_Escape }, { tag: "Back", key: Qt.Key_Back } ]
        }
        function test_escapeAndBackPop(row) {
            openPage({ "a_1": { heartbeat: now } })
            keyClick(row.key)
            compare(stackView.pops, 1)
        }

        function card(i) {
            var grid = findChild(page, "playersGrid")
            tryVerify(function () { return grid.itemAtIndex(i) !== null })
            return grid.itemAtIndex(i).children[0]
        }

        // The chooser by keys: Return on a card opens it with its first entry
        // focused, the arrows walk it, Return assigns; Escape closes it and the
        // keys are back on the card.
        function test_chooserByKeys_data() {
            return [
                { tag: "first entry", moves: 0, project: "lobby" },
                { tag: "second entry", moves: 1, project: "menu" },
                { tag: "down past the end stays", moves: 3, project: "spring" },
            ]
        }
        function test_chooserByKeys(row) {
            serveCloudProjects(["lobby", "menu", "spring"])
            openPage({ "a_1": { heartbeat: now }, "b_2": { heartbeat: now } })
            var shot = findChild(card(1), "screenshot")
            mouseClick(shot)
            var chooser = findChild(page, "projectChooser")
            verify(chooser.visible)
            keyClick(Qt.Key_Escape)
            verify(!chooser.visible)
            compare(stackView.pops, 0, "Escape closes the chooser only")
            verify(card(1).activeFocus, "the keys are back on the clicked card")
            keyClick(Qt.Key_Return)
            verify(chooser.visible)
            var list = findChild(page, "chooserList")
            tryVerify(function () { return list.currentItem && list.currentItem.activeFocus }, 1000, "an entry has the focus")
            compare(list.currentIndex, 0)
            for (var i = 0; i < row.moves; i++)
                keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            tryVerify(function () { return entry("b_2").project === row.project }, 5000, busyText())
            compare(CloudSim.dbValue(players + "/b_2/project"), row.project)
            compare(entry("a_1").project, "")
            verify(!chooser.visible)
            verify(card(1).activeFocus)
        }

        // The delete button stands centred on the name, inside the card.
        function test_deleteButtonCentredOnTheName() {
            openPage({ "kiosk_1": { heartbeat: now } })
            var c = card(0)
            var del = findChild(c, "deletePlayer")
            var name = findChild(c, "playerName")
            var d = del.mapToItem(c, 0, 0)
            verify(d.y >= 0, "inside the card's top edge: " + d.y)
            fuzzyCompare(d.y + del.height / 2, name.mapToItem(c, 0, 0).y + name.height / 2, 1)
        }
    }
}
