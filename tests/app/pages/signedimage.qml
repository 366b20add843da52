import QtQuick 2.15

// A picture behind a signed URL that the server does not have: Qt's warning
// names the URL. The port is the last argument.
Item {
    readonly property string port: Qt.application.arguments[Qt.application.arguments.length - 1]
    Image {
        source: "http://127.0.0.1:" + parent.port
                + "/VELMO/store/screenshots/Demo.jpg?GoogleAccessId=a@b.invalid&Expires=1&Signature=SECRETSIGNATURE%3D%3D"
    }
    Timer { interval: 1500; running: true; onTriggered: Qt.quit() }
}
