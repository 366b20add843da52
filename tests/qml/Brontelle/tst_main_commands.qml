import QtQuick 2.15
import QtTest 1.2
import "qrc:/Velmo/Brontelle/SharedVars.js" as SS

// The root page's heartbeat and remote commands against the stand-in.
Item {
    id: host
    width: 800
    height: 600

    Loader { id: root; anchors.fill: parent; active: false; source: "qrc:/Velmo/Brontelle/main.qml" }

    TestCase {
        name: "Commands"
        property string user: "me@x.org"
        property string player: "p.c_7654321"
        property string record: "Users/me@xorg/Players/pc_7654321"

        function init() {
            CloudSim.reset()
            TestSupport.resetRestarts()
        }

        function cleanup() {
            root.active = false
            CloudSim.clearFaults()
        }

        function start(email) {
            VAPI.setSetting("userEmail", email)
            VAPI.setSetting("playerUID", player)
            VAPI.setSetting("lastProject", "")
            VAPI.setSetting("doOnStart", "play")
            VAPI.setSetting("shareFolder", false)
            root.active = true
            tryVerify(function () { return root.status === Loader.Ready }, 5000)
            // The command stream is open once its first put arrived.
            tryVerify(function () { return CloudSim.streamCount() >= 1 }, 5000, "command stream open")
            return root.item
        }

        // The record as the database stores it (an empty user key collapses).
        function commandPath(email) {
            return SS.playerPath(email, player).split("//").join("/") + "/command"
        }

        function test_commands_data() {
            return [
                { tag: "restart", paired: true, command: "VAPI.reStartApp()", restarts: 1, email: "me@x.org" },
                { tag: "script is ignored", paired: true, command: "Qt.quit()", restarts: 0, email: "me@x.org" },
                { tag: "pairing while paired is ignored", paired: true, command: SS.pairingPrefix + "evil@x.org", restarts: 0, email: "me@x.org" },
                { tag: "pairing an unpaired player", paired: false, command: SS.pairingPrefix + "owner@x.org", restarts: 1, email: "owner@x.org" },
            ]
        }
        function test_commands(row) {
            var email = row.paired ? user : ""
            start(email)
            CloudSim.setDbValue(commandPath(email), row.command)
            // Every command text is cleared from the record (pairing then
            // removes the unpaired record altogether).
            tryVerify(function () {
                var v = CloudSim.dbValue(commandPath(email))
                return v === "" || (!row.paired && v === null)
            }, 5000, "command cleared")
            if (row.restarts > 0)
                tryVerify(function () { return TestSupport.restartCount === row.restarts }, 5000)
            else
                wait(300)
            compare(TestSupport.restartCount, row.restarts)
            compare(VAPI.getSSetting("userEmail"), row.email)
        }

        function test_restartWaitsForTheClearingWrite() {
            start(user)
            // The clearing write fails: the command must not run, or it would
            // come back after the restart for ever.
            CloudSim.addFault({ route: "db", method: "POST", kind: "status", status: 500 })
            CloudSim.setDbValue(commandPath(user), "reStartApp")
            tryVerify(function () {
                var log = CloudSim.requests("db")
                return log.length > 0 && log[log.length - 1].status === 500
            }, 5000)
            wait(300)
            compare(TestSupport.restartCount, 0)
        }

        // Which ticks upload a screenshot while cloud sync is switched.
        function test_screenshotCount() {
            var stack = start(user)
            var pattern = []
            for (var i = 0; i < 45; i++) {
                // off for ticks 10..14, on otherwise
                VAPI.setSetting("shareFolder", i < 10 || i >= 15)
                if (stack.heartbeatTick())
                    pattern.push(i)
            }
            // on-ticks counted: 0..9 (count 0..9), 15..44 (count 10..39)
            // uploads at counts 0, 20 -> ticks 0 and 25
            compare(pattern, [0, 25])
        }

        function test_hungServerSetsDisconnected() {
            var stack = start(user)
            VAPI.iConnected = false
            stack.heartbeatTick()
            tryVerify(function () { return VAPI.iConnected === true }, 5000, "first heartbeat answered")
            CloudSim.addFault({ route: "db", method: "POST", kind: "hang" })
            var t0 = Date.now()
            stack.heartbeatTick()
            tryVerify(function () { return VAPI.iConnected === false }, 12000, "time-out after 10 s")
            var waited = Date.now() - t0
            verify(waited >= 9500 && waited < 12000, "waited " + waited + " ms")
            CloudSim.clearFaults()
            stack.heartbeatTick()
            tryVerify(function () { return VAPI.iConnected === true }, 5000)
        }

        function test_goodHeartbeatReopensAFailedStream() {
            // The command stream fails as it opens; the next good heartbeat reopens it.
            CloudSim.addFault({ route: "stream", pathContains: "command", kind: "status", status: 503, times: 1 })
            VAPI.setSetting("userEmail", user)
            VAPI.setSetting("playerUID", player)
            VAPI.setSetting("lastProject", "")
            VAPI.setSetting("shareFolder", false)
            root.active = true
            tryVerify(function () { return root.status === Loader.Ready }, 5000)
            tryVerify(function () { return commandStreams() === 1 }, 5000)
            // The other stream of the player (its assignment) is open.
            tryVerify(function () { return CloudSim.streamCount() === 1 }, 5000)
            wait(200)
            compare(CloudSim.streamCount(), 1)
            root.item.heartbeatTick()
            tryVerify(function () { return CloudSim.streamCount() === 2 }, 5000, "reopened by checkUp")
            compare(commandStreams(), 2)
            // A healthy stream is left alone.
            var all = CloudSim.requests("stream").length
            root.item.heartbeatTick()
            wait(300)
            compare(commandStreams(), 2)
            compare(CloudSim.requests("stream").length, all)
        }

        function commandStreams() {
            return CloudSim.requests("stream").filter(function (r) { return String(r.path).indexOf("command") >= 0 }).length
        }
    }
}
