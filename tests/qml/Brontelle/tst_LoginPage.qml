import QtQuick 2.15
import QtTest 1.2
import "qrc:/Velmo/Brontelle/SharedVars.js" as SS

// The login page as a user drives it, against the stand-in.
Item {
    id: stackView
    width: 1280
    height: 800

    FontLoader { id: lobster; source: "qrc:////Velmo/Components/fonts/lobster.ttf" }

    TestCase {
        name: "LoginPage"
        when: windowShown
        property var page: null

        function init() {
            CloudSim.reset()
            CloudSim.addUser("user@example.org", "right-password")
            TestSupport.resetRestarts()
            SS.JVAPI = VAPI
            SS.loadConfiguration()
            VAPI.setSetting("userEmail", "")
            VAPI.setSetting("playerUID", "host_1632753260000")
            var c = Qt.createComponent("qrc:/Velmo/Brontelle/LoginPage.qml")
            compare(c.status, Component.Ready, c.errorString())
            page = c.createObject(stackView, { width: stackView.width, height: stackView.height })
            verify(page)
        }

        function cleanup() {
            page.destroy()
            page = null
            CloudSim.clearFaults()
        }

        function item(name) {
            var found = findChild(page, name)
            verify(found, name)
            return found
        }

        function signIn(email, password) {
            item("email").text = email
            item("password").text = password
            mouseClick(item("password"))
            keyClick(Qt.Key_Return)
        }

        function test_showsThePairingDigits() {
            compare(item("playerId").text, "Player:    3260000")
            VAPI.setSetting("playerUID", "abc")
            page.destroy()
            page = Qt.createComponent("qrc:/Velmo/Brontelle/LoginPage.qml").createObject(stackView)
            compare(item("playerId").text, "Player:    abc")
        }

        function test_signIn_data() {
            return [
                { tag: "success restarts", email: "user@example.org", password: "right-password", message: "", restarts: 1 },
                { tag: "wrong password", email: "user@example.org", password: "nope", message: "Wrong e-mail or password", restarts: 0 },
                { tag: "unknown e-mail", email: "x@example.org", password: "nope", message: "Wrong e-mail or password", restarts: 0 },
                { tag: "wrong password, unprotected", email: "user@example.org", password: "nope", message: "\"INVALID_PASSWORD\"", restarts: 0, unprotected: true },
                { tag: "unknown e-mail, unprotected", email: "x@example.org", password: "nope", message: "\"EMAIL_NOT_FOUND\"", restarts: 0, unprotected: true },
                { tag: "disabled account", email: "user@example.org", password: "right-password", message: "This account has been disabled", restarts: 0, disabled: true },
                { tag: "after many failures", email: "user@example.org", password: "right-password", message: "Too many failed attempts, try again later", restarts: 0, locked: true },
            ]
        }
        function test_signIn(row) {
            CloudSim.setEnumerationProtection(!row.unprotected)
            CloudSim.setUserDisabled("user@example.org", !!row.disabled)
            if (row.locked) {
                // Five wrong passwords in a row lock the account for a while.
                for (var i = 0; i < 5; i++) {
                    var answered = false
                    SS.login(row.email, "wrong-" + i, function () { answered = true })
                    tryVerify(function () { return answered }, 5000)
                }
                CloudSim.clearLog()
            }
            signIn(row.email, row.password)
            if (row.restarts) {
                tryVerify(function () { return TestSupport.restartCount === 1 }, 5000)
                compare(VAPI.getSSetting("userEmail"), row.email)
            } else {
                tryVerify(function () { return item("busy").msg === row.message }, 5000, item("busy").msg)
                compare(TestSupport.restartCount, 0)
                // The forms keep what was typed.
                compare(item("email").text, row.email)
            }
            // Return in the password field sends one request.
            compare(CloudSim.requests("identity").length, 1)
            CloudSim.setEnumerationProtection(true)
            CloudSim.setUserDisabled("user@example.org", false)
        }

        function test_hangShowsErrorConnecting() {
            CloudSim.addFault({ route: "identity", kind: "hang" })
            signIn("user@example.org", "right-password")
            tryVerify(function () { return item("busy").msg === "... error connecting" }, 12000)
            compare(TestSupport.restartCount, 0)
        }

        function test_switchLinkShowsTheOtherForm() {
            verify(item("email").visible)
            verify(!item("signupEmail").visible)
            var link = item("switchLink")
            verify(link.text.indexOf(">sign up<") > 0)
            link.linkActivated("#")
            verify(!item("email").visible)
            verify(item("signupEmail").visible)
            verify(link.text.indexOf(">login<") > 0)
        }

        function test_signUp() {
            item("switchLink").linkActivated("#")
            item("signupEmail").text = "Fresh@Example.org"
            item("signupPassword").text = "long-enough-1"
            mouseClick(item("signupPassword"))
            keyClick(Qt.Key_Return)
            tryVerify(function () { return TestSupport.restartCount === 1 }, 5000)
            compare(VAPI.getSSetting("userEmail"), "fresh@example.org")
        }
    
        function type(text) {
            for (var i = 0; i < text.length; i++)
                keyClick(text[i])
        }

        function identityRequests() {
            return CloudSim.requests("identity").length
        }

        // From the page as it opens, keys only: the typing lands in the field
        // that the keys moved to.
        function test_signInByKeysOnly_data() {
            return [
                { tag: "Down, then Return in the password", next: Qt.Key_Down, send: [Qt.Key_Return] },
                { tag: "Right at the end, then the Login button", next: Qt.Key_Right, send: [Qt.Key_Down, Qt.Key_Return] },
            ]
        }
        function test_signInByKeysOnly(row) {
            type("user@example.org")
            keyClick(row.next)
            type("right-password")
            compare(item("email").text, "user@example.org")
            compare(item("password").text, "right-password")
            for (var i = 0; i < row.send.length; i++)
                keyClick(row.send[i])
            tryVerify(function () { return TestSupport.restartCount === 1 }, 5000)
            compare(identityRequests(), 1)
        }

        // From the Login button on round the ring and back into the e-mail field.
        function test_keysGoRoundTheForms() {
            type("a")
            keyClick(Qt.Key_Down)
            type("b")
            keyClick(Qt.Key_Down)
            verify(item("loginButton").activeFocus)
            keyClick(Qt.Key_Down)
            verify(item("email")._textInput.activeFocus, "back in the e-mail field")
            type("c")
            compare(item("email").text, "ac")
            compare(item("password").text, "b")
            // Leaving the password field finishes its editing, which sends the
            // entry as it was then; its answer must be in before the next test.
            tryVerify(function () { return identityRequests() === 1 && !page.requesting }, 5000)
            compare(CloudSim.requests("identity")[0].bodySize,
                    JSON.stringify({ email: "a", password: "b", returnSecureToken: true }).length)
        }

        // A refused attempt is one request, also when the user then clicks into
        // the e-mail field to correct it; the corrected entry goes out.
        function test_leavingThePasswordAfterAFailure_data() {
            return [
                { tag: "click into the e-mail", leave: "email" },
                { tag: "Return again", leave: "" },
            ]
        }
        function test_leavingThePasswordAfterAFailure(row) {
            mouseClick(item("email"))
            type("user@example.org")
            mouseClick(item("password"))
            type("nope")
            keyClick(Qt.Key_Return)
            tryVerify(function () { return item("busy").msg === "Wrong e-mail or password" }, 5000, item("busy").msg)
            if (row.leave !== "")
                mouseClick(item(row.leave))
            else
                keyClick(Qt.Key_Return)
            wait(300)
            compare(identityRequests(), 1, "one attempt, one request")
            compare(item("busy").msg, "Wrong e-mail or password")
            // The corrected password is sent.
            mouseClick(item("password"))
            item("password")._textInput.selectAll()
            type("right-password")
            keyClick(Qt.Key_Return)
            tryVerify(function () { return TestSupport.restartCount === 1 }, 5000)
            compare(identityRequests(), 2)
        }

        // Last: it stops and restarts the stand-in on a new port.
        function test_zz_noNetwork() {
            CloudSim.stop()
            type("user@example.org")
            keyClick(Qt.Key_Down)
            type("right-password")
            keyClick(Qt.Key_Return)
            tryVerify(function () { return item("busy").msg === "\"not conection\"" }, 5000, item("busy").msg)
            compare(TestSupport.restartCount, 0)
            verify(CloudSim.start())
            SS.loadConfiguration()
        }
}
}
