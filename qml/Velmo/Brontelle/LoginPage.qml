import QtQuick 2.15
import Velmo.GUI 1.0 as BGUI
import "SharedVars.js" as SS

Rectangle {
    id: page
    objectName: "loginPage"
    color: "#F1F1F1"

    readonly property bool isTv: VAPI.isDevice() && !VAPI.haveTouch()
    property string op: "sign up"
    property bool showSignUp: isTv
    property bool showLogin: true
    // One identity request at a time: a second Return or click waits for it.
    property bool requesting: false
    // The entry the service last refused, and what it said. The field's
    // accepted() comes again when editing ends (a click into the other field):
    // it must not count as another failed attempt against the account.
    property string _sent: ""
    property string _refused: ""
    property string _refusal: ""

    // Sign-in failures that name no field the user could fix by reading the code.
    readonly property var plainMessages: ({
        "INVALID_LOGIN_CREDENTIALS": "Wrong e-mail or password",
        "USER_DISABLED": "This account has been disabled",
        "TOO_MANY_ATTEMPTS_TRY_LATER": "Too many failed attempts, try again later"
    })

    function loginCallback(success, r) {
        requesting = false
        if (success && r) {
            busy.visible = false
            VAPI.reStartApp()
            return
        }
        if (!success && r && r.error !== undefined) {
            var e = r.error
            var code = (e !== null && typeof e === "object" && typeof e.message === "string")
                    ? e.message.split(" : ")[0] : ""
            var text = plainMessages.hasOwnProperty(code) ? plainMessages[code]
                    : (e !== null && typeof e === "object" && e.message !== undefined)
                    ? JSON.stringify(e.message) : JSON.stringify(e)
            // An answer of the service, not a failure to reach it.
            if (e !== null && typeof e === "object") {
                _refused = _sent
                _refusal = text
            }
            busy.quitWithMessage(text, 4000)
            return
        }
        busy.quitWithMessage("... error connecting", 4000)
    }

    // A field's accepted(): the entry is sent unless the service has just
    // refused this very entry; then its answer is shown again.
    function acceptedIn(form) {
        var entry = form === "login" ? loginEntry() : signupEntry()
        if (entry === _refused && !requesting) {
            busy.quitWithMessage(_refusal, 4000)
            return
        }
        if (form === "login")
            loginButton.clicked()
        else
            signupButton.clicked()
    }

    function loginEntry() { return "login\n" + email.text + "\n" + password.text }
    function signupEntry() { return "signup\n" + signupEmail.text + "\n" + signupPassword.text }

    function doLogin() {
        if (requesting)
            return
        requesting = true
        _sent = loginEntry()
        busy.runWithMessage("Please Wait...")
        SS.login(email.text, password.text, loginCallback, timerTimeOut)
    }

    function doSignUp() {
        if (requesting)
            return
        requesting = true
        _sent = signupEntry()
        busy.runWithMessage("Please Wait...")
        SS.signupNewUser(signupEmail.text, signupPassword.text, loginCallback, timerTimeOut)
    }

    Timer {
        id: timerTimeOut
        interval: 10000
        repeat: false
        property var request: null
        onTriggered: {
            if (request)
                request.abort()
            page.requesting = false
            busy.quitWithMessage("... error connecting", 4000)
        }
    }

    Column {
        anchors.centerIn: parent
        spacing: 16 * dp

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 16 * dp
            Image {
                source: "qrc:///Velmo/images/logo512.png"
                height: 120 * dp
                fillMode: Image.PreserveAspectFit
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: "Velmo"
                font.family: lobster.name
                font.pixelSize: 35 * dp
                color: Qt.darker("#00adff", 1.3)
                anchors.verticalCenter: parent.verticalCenter
            }
        }

        Item { width: 1; height: 24 * dp }

        Column {
            visible: page.showLogin
            spacing: 16 * dp
            anchors.horizontalCenter: parent.horizontalCenter
            BGUI.Input {
                id: email
                objectName: "email"
                width: 300 * dp
                size: "large"
                placeHolderText: "login email"
                Component.onCompleted: _textInput.inputMethodHints = Qt.ImhNoAutoUppercase | Qt.ImhEmailCharactersOnly | Qt.ImhPreferLowercase
                // To the text field itself: typing goes on at once.
                KeyNavigation.down: password._textInput
                Keys.onRightPressed: if (_textInput.cursorPosition === text.length) password._textInput.forceActiveFocus(); else event.accepted = false
            }
            BGUI.Input {
                id: password
                objectName: "password"
                width: 300 * dp
                size: "large"
                placeHolderText: "password"
                echoMode: TextInput.Password
                onAccepted: page.acceptedIn("login")
                KeyNavigation.down: loginButton
                Keys.onRightPressed: if (_textInput.cursorPosition === text.length) loginButton.forceActiveFocus(); else event.accepted = false
            }
            BGUI.Button {
                id: loginButton
                objectName: "loginButton"
                width: 300 * dp
                size: "large"
                option: "primary"
                text: "Login"
                KeyNavigation.right: page.showSignUp ? signupEmail._textInput : email._textInput
                KeyNavigation.down: page.showSignUp ? signupEmail._textInput : email._textInput
                onClicked: page.doLogin()
            }
        }

        Column {
            visible: page.showSignUp
            spacing: 16 * dp
            anchors.horizontalCenter: parent.horizontalCenter
            BGUI.Input {
                id: signupEmail
                objectName: "signupEmail"
                width: 300 * dp
                size: "large"
                placeHolderText: "sign up email"
                Component.onCompleted: _textInput.inputMethodHints = Qt.ImhNoAutoUppercase | Qt.ImhEmailCharactersOnly | Qt.ImhPreferLowercase
                KeyNavigation.down: signupPassword._textInput
                Keys.onRightPressed: if (_textInput.cursorPosition === text.length) signupPassword._textInput.forceActiveFocus(); else event.accepted = false
            }
            BGUI.Input {
                id: signupPassword
                objectName: "signupPassword"
                width: 300 * dp
                size: "large"
                placeHolderText: "password"
                echoMode: TextInput.Password
                onAccepted: page.acceptedIn("signup")
                KeyNavigation.down: signupButton
                Keys.onRightPressed: if (_textInput.cursorPosition === text.length) signupButton.forceActiveFocus(); else event.accepted = false
            }
            BGUI.Button {
                id: signupButton
                objectName: "signupButton"
                width: 300 * dp
                size: "large"
                option: "primary"
                text: "Sign Up"
                KeyNavigation.right: page.showLogin ? email._textInput : signupEmail._textInput
                KeyNavigation.down: page.showLogin ? email._textInput : signupEmail._textInput
                onClicked: page.doSignUp()
            }
        }

        Text {
            id: switchLink
            objectName: "switchLink"
            visible: !page.isTv
            anchors.horizontalCenter: parent.horizontalCenter
            textFormat: Text.RichText
            text: "or <a href=\"#\">" + page.op + "</a>"
            font.pixelSize: 16 * dp
            onLinkActivated: {
                if (page.showLogin) {
                    page.showLogin = false
                    page.showSignUp = true
                    page.op = "login"
                } else {
                    page.showSignUp = false
                    page.showLogin = true
                    page.op = "sign up"
                }
            }
            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.NoButton
                cursorShape: parent.hoveredLink ? Qt.PointingHandCursor : Qt.ArrowCursor
            }
        }
    }

    BGUI.CustomBuzyInd {
        id: busy
        objectName: "busy"
        visible: false
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 50 * dp
        msg: "connecting..."
    }

    Text {
        objectName: "playerId"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 8 * dp
        color: "gray"
        text: {
            var uid = VAPI.getSSetting("playerUID")
            return "Player:    " + (uid.length > 7 ? uid.substring(uid.length - 7) : uid)
        }
    }

    Rectangle {
        objectName: "connectionDot"
        z: 100
        width: 10
        height: 10
        radius: 5
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 8 * dp
        color: VAPI.iConnected ? "green" : "red"
    }

    Component.onCompleted: {
        SS.attach(VAPI)
        width = stackView.width
        height = stackView.height
        forceActiveFocus()
        email._textInput.forceActiveFocus()
    }
}
