import QtQuick 2.15
import QtTest 1.2
import "qrc:/Velmo/Brontelle/SharedVars.js" as SS

// The script client against the cloud stand-in.
TestCase {
    id: tc
    name: "ScriptRequests"

    Timer {
        id: shortTimeOut
        interval: 400
        property var request: null
        onTriggered: if (request) request.abort()
    }

    function init() {
        CloudSim.reset()
        SS.JVAPI = VAPI
        SS.loadConfiguration()
        VAPI.setSetting("userEmail", "")
        VAPI.setSetting("playerUID", "host.lan_1632753260000")
    }

    // Runs `start(callback)` and waits for the callback; returns [ok, result].
    function call(start) {
        var out = null
        start(function (ok, r) { out = [ok, r] })
        tryVerify(function () { return out !== null }, 5000)
        return out
    }

    function test_getOfAbsentNodeIsNull() {
        var r = call(function (cb) { SS.getPlayers("nobody@x.org", cb) })
        compare(r[0], true)
        compare(r[1], null)
    }

    function test_updateRev_data() {
        return [
            { tag: "absent record", before: null, after: { revision: 0 } },
            { tag: "from 4", before: { revision: 4, owner: "me" }, after: { revision: 5, owner: "me" } },
        ]
    }
    function test_updateRev(row) {
        if (row.before !== null)
            CloudSim.setDbValue("Users/ab@xorg/Projects/Menu", row.before)
        var r = call(function (cb) { SS.updateRev("a.b@x.org", "Menu", cb) })
        compare(r[0], true)
        var stored = CloudSim.dbValue("Users/ab@xorg/Projects/Menu")
        compare(Object.keys(stored).sort(), Object.keys(row.after).sort())
        for (var k in row.after)
            compare(stored[k], row.after[k], k)
    }

    function test_projectNamesAsKeys_data() {
        return [
            { tag: "plain", name: "Menu", path: "Users/ab@xorg/Projects/Menu" },
            { tag: "dots dropped", name: "spring.menu", path: "Users/ab@xorg/Projects/springmenu" },
            { tag: "dollar", name: "a$b", path: "" },
            { tag: "hash", name: "a#b", path: "" },
            { tag: "brackets", name: "a[1]", path: "" },
            { tag: "control character", name: "a\u0001b", path: "" },
        ]
    }
    function test_projectNamesAsKeys(row) {
        CloudSim.clearLog()
        var r = call(function (cb) { SS.updateRev("a.b@x.org", row.name, cb) })
        compare(r[0], row.path !== "")
        if (row.path !== "") {
            compare(CloudSim.dbValue(row.path).revision, 0)
        } else {
            compare(r[1].error, "Project names may not contain $ # [ ] or control characters")
            compare(CloudSim.requests("db").length, 0)
            compare(SS.subscribeToProjectRevision("a.b@x.org", row.name), null)
            compare(CloudSim.requests("stream").length, 0)
        }
    }

    // The node's value is the same however the stream's bytes are framed.
    function test_streamFraming_data() {
        return [
            { tag: "whole events", fault: null },
            { tag: "split into bytes", fault: { route: "stream", kind: "split", bytes: 1 } },
            { tag: "split every 5 bytes", fault: { route: "stream", kind: "split", bytes: 5, intervalMs: 1 } },
            { tag: "joined", fault: { route: "stream", kind: "join", intervalMs: 100 } },
        ]
    }
    function test_streamFraming(row) {
        CloudSim.clearFaults()
        CloudSim.setDbValue("Framing", { name: "Gr\u00fc\u00dfe \u20ac" })
        if (row.fault)
            verify(CloudSim.addFault(row.fault))
        var seen = []
        var sub = SS.subscribe("Framing", function (value) { seen.push(JSON.stringify(value)) })
        tryVerify(function () { return seen.length >= 1 }, 5000)
        CloudSim.setDbValue("Framing/n", 2)
        CloudSim.setDbValue("Framing/name", "\u65e5\u672c")
        tryVerify(function () { return seen.length >= 3 }, 5000, seen.join(" | "))
        compare(seen[0], JSON.stringify({ name: "Gr\u00fc\u00dfe \u20ac" }))
        compare(JSON.parse(seen[seen.length - 1]), { name: "\u65e5\u672c", n: 2 })
        sub.unsubscribe()
        CloudSim.clearFaults()
    }

    function test_setPlayerProjectDropsDots() {
        var r = call(function (cb) { SS.setPlayerProject("a@x.org", "p.1", "spring.menu", cb) })
        compare(r[0], true)
        compare(r[1].project, "springmenu")
        compare(CloudSim.dbValue("Users/a@xorg/Players/p1/project"), "springmenu")
    }

    function test_heartbeatOfUnpairedPlayer() {
        var r = call(function (cb) { SS.heartbeat("", "host.lan_1632753260000", cb) })
        compare(r[0], true)
        var hb = CloudSim.dbValue("Users/Players/hostlan_1632753260000/heartbeat")
        verify(typeof hb === "number" && hb > 1600000000000, "server time stored: " + hb)
        var req = CloudSim.requests("db")
        compare(req[req.length - 1].method, "POST")
    }

    function test_firebaseSetSendsStringsUnchanged() {
        var r = call(function (cb) { SS.firebaseSet("Raw/node", '{"a":"b"}', cb) })
        compare(r[0], true)
        compare(CloudSim.dbValue("Raw/node/a"), "b")
    }

    function test_signIn_data() {
        return [
            { tag: "success", email: "User@Example.org", password: "right", ok: true, message: "" },
            { tag: "wrong password", email: "user@example.org", password: "wrong", ok: false, message: "INVALID_LOGIN_CREDENTIALS" },
            { tag: "unknown e-mail", email: "other@example.org", password: "right", ok: false, message: "INVALID_LOGIN_CREDENTIALS" },
            { tag: "wrong password, unprotected", email: "user@example.org", password: "wrong", ok: false, message: "INVALID_PASSWORD", unprotected: true },
            { tag: "unknown e-mail, unprotected", email: "other@example.org", password: "right", ok: false, message: "EMAIL_NOT_FOUND", unprotected: true },
            { tag: "disabled account", email: "user@example.org", password: "right", ok: false, message: "USER_DISABLED", disabled: true },
        ]
    }
    function test_signIn(row) {
        CloudSim.addUser("user@example.org", "right")
        CloudSim.setEnumerationProtection(!row.unprotected)
        CloudSim.setUserDisabled("user@example.org", !!row.disabled)
        CloudSim.setDbValue("Users/Players/hostlan_1632753260000", { heartbeat: 1 })
        var r = call(function (cb) { SS.login(row.email, row.password, cb) })
        compare(r[0], row.ok)
        if (row.ok) {
            // The reply's e-mail is the account's key, whatever was typed.
            compare(VAPI.getSSetting("userEmail"), "user@example.org")
            compare(CloudSim.dbValue("Users/Players/hostlan_1632753260000"), null)
        } else {
            compare(r[1].error.message, row.message)
            compare(VAPI.getSSetting("userEmail"), "")
        }
        CloudSim.setEnumerationProtection(true)
        CloudSim.setUserDisabled("user@example.org", false)
    }

    function test_signUpStoresTheRepliesEmail() {
        var r = call(function (cb) { SS.signupNewUser("New.User@Example.org", "pw123456", cb) })
        compare(r[0], true)
        compare(VAPI.getSSetting("userEmail"), "new.user@example.org")
        VAPI.setSetting("userEmail", "")
        r = call(function (cb) { SS.signupNewUser("new.user@example.org", "pw123456", cb) })
        compare(r[0], false)
        compare(r[1].error.message, "EMAIL_EXISTS")
    }

    function test_hangIsAbortedByTheTimer() {
        CloudSim.addFault({ route: "identity", kind: "hang" })
        var r = call(function (cb) { SS.login("a@b.org", "x", cb, shortTimeOut) })
        compare(r[0], false)
        compare(r[1].error, "not conection")
        verify(!shortTimeOut.running)
    }

    function test_timerIsStoppedWhenTheRequestCompletes() {
        var r = call(function (cb) { SS.getPlayers("a@b.org", cb, shortTimeOut) })
        compare(r[0], true)
        verify(!shortTimeOut.running)
    }

    function test_addPlayerToAccount_data() {
        return [
            { tag: "two matching keys write nothing", keys: ["aaa_1234567", "bbb_1234567"], digits: "1234567", ok: false, written: "" },
            { tag: "more of the identifier tells them apart", keys: ["aaa_1234567", "bbb_1234567"], digits: "b_1234567", ok: true, written: "bbb_1234567" },
            { tag: "exactly one match", keys: ["aaa_7654321", "bbb_1234567"], digits: "1234567", ok: true, written: "bbb_1234567" },
            { tag: "short digits match the end of a key", keys: ["x_0001234", "y_0005678"], digits: "1234", ok: true, written: "x_0001234" },
            { tag: "a four-character key pairs", keys: ["ab12", "cd34"], digits: "12", ok: true, written: "ab12" },
            { tag: "short digits of two keys write nothing", keys: ["a_0001234", "b_0005234"], digits: "234", ok: false, written: "" },
            { tag: "digits inside a key do not match", keys: ["x_1234000"], digits: "1234", ok: false, written: "" },
            { tag: "no unpaired players", keys: [], digits: "1234567", ok: false, written: "" },
        ]
    }
    function test_addPlayerToAccount(row) {
        VAPI.setSetting("userEmail", "owner@x.org")
        for (var i = 0; i < row.keys.length; i++)
            CloudSim.setDbValue("Users/Players/" + row.keys[i], { heartbeat: i })
        var r = call(function (cb) { SS.addPlayerToAccount(row.digits, cb) })
        compare(r[0], row.ok, JSON.stringify(r[1]) + JSON.stringify(CloudSim.requests("db")))
        for (var j = 0; j < row.keys.length; j++) {
            var cmd = CloudSim.dbValue("Users/Players/" + row.keys[j] + "/command")
            compare(cmd, row.keys[j] === row.written ? SS.pairingPrefix + "owner@x.org" : null)
        }
    }

    function test_databaseSecretTravelsOnlyInTheQuery() {
        var secret = String(SS.firebaseAuth)
        verify(secret.length > 8)
        call(function (cb) { SS.getPlayers("a@b.org", cb) })
        var req = CloudSim.requests("db")
        verify(req.length > 0)
        verify(String(req[0].query).indexOf("auth=" + secret) >= 0)
        verify(String(req[0].path).indexOf(secret) < 0)
        verify(JSON.stringify(req[0].headers).indexOf(secret) < 0)
    }

    // A refused stream redirect is logged with its address, the secret masked.
    function test_loggedAddressesMaskTheSecret() {
        var secret = String(SS.firebaseAuth)
        CloudSim.addFault({ route: "stream", kind: "redirect", status: 307, times: 1,
                            location: "ftp://127.0.0.1/Users.json?auth=" + secret })
        TestSupport.captureLog(true)
        var sub = SS.subscribe("Users/masked", function () {})
        var refused = function () {
            var lines = TestSupport.capturedLog()
            for (var i = 0; i < lines.length; i++)
                if (lines[i].indexOf("redirect refused") >= 0)
                    return lines[i]
            return ""
        }
        tryVerify(function () { return refused() !== "" }, 5000, "the refusal is logged")
        sub.unsubscribe()
        TestSupport.captureLog(false)
        var line = refused()
        verify(line.indexOf("ftp://127.0.0.1/Users.json") >= 0, line)
        verify(line.indexOf(secret) < 0, line)
        var all = TestSupport.capturedLog().join("\n")
        verify(all.indexOf(secret) < 0, "no logged line carries the secret")
    }

    // Last: it stops and restarts the server on a new port.
    function test_zz_closedPort() {
        CloudSim.stop()
        var r = call(function (cb) { SS.login("a@b.org", "x", cb) })
        compare(r[0], false)
        compare(r[1].error, "not conection")
        r = call(function (cb) { SS.getPlayers("a@b.org", cb) })
        compare(r[0], false)
        compare(r[1].error, "not conection")
        verify(CloudSim.start())
        SS.loadConfiguration()
    }
}
