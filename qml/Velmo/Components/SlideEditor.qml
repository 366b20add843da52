import QtQuick 2.15
import "frame"

// A slide has nothing of its own to edit: its items carry their own pages.
PageBase {
    function init() {}

    Text {
        id: message
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 8 * dp
        font.pixelSize: 16 * dp
        wrapMode: Text.WordWrap
        text: ""
    }
}
