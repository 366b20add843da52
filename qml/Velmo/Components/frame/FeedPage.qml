import QtQuick 2.15
import Velmo.GUI 1.0 as BGUI
import "../editorkit.js" as EK

// Editor page of a feed: the one setting that chooses what it shows.
EditorPage {
    id: page
    width: parent ? parent.width : 400 * dp
    height: parent ? parent.height : 300 * dp
    // The item's key the field edits, and the field's label.
    property string key
    property alias label: label.text
    property alias fieldText: field.text

    function init() {
        field.text = EK.ejs().elementObj[key]
    }
    function write(live) {
        EK.writeText(live, key, field.text)
    }

    Row {
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 8 * dp
        spacing: 8 * dp
        BGUI.Label { id: label; size: page.size }
        BGUI.Input { id: field; objectName: "field"; size: page.size; width: parent.width - label.width - 8 * dp }
    }
}
