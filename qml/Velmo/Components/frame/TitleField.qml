import QtQuick 2.15
import Velmo.GUI 1.0 as BGUI

// The title of a list, across the top of its page.
BGUI.Input {
    objectName: "titleField"
    anchors.top: parent.top
    anchors.left: parent.left
    anchors.right: parent.right
    anchors.margins: 8 * dp
    placeHolderText: "Title"
}
