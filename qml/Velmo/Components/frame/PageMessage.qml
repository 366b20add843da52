import QtQuick 2.15

// Why the page did not write what it shows.
Text {
    property string size: "base"
    objectName: "message"
    textFormat: Text.PlainText
    color: "#c9302c"
    wrapMode: Text.WordWrap
    font.pixelSize: bs["font-size-" + size] * dp
}
