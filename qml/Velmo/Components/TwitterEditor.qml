import QtQuick 2.15
import Velmo.GUI 1.0 as BGUI
import "boards.js" as Boards
import "editorkit.js" as EK

// Editor page of a feed: the one setting that chooses what it shows.
Item {
    id: page
    width: parent ? parent.width : 400 * dp
    height: parent ? parent.height : 300 * dp
    property bool radEditor: false
    property string size: radEditor ? "base" : "large"
    property alias fieldText: field.text

    function init() {
        field.text = EK.ejs().elementObj.phrase
    }
    function write(live) {
        if (live)
            EK.ejs().elementObj.phrase = field.text
        EK.ejs().updateProperty("phrase", EK.stringText(field.text))
    }
    function save() {
        write(false)
        EK.finish(false)
    }
    function saveRad() {
        write(true)
        EK.ejs().elementObj.reload("", field.text)
        EK.finish(true)
    }

    Row {
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 8 * dp
        spacing: 8 * dp
        BGUI.Label { id: label; text: "Search:"; size: page.size }
        BGUI.Input { id: field; objectName: "field"; size: page.size; width: parent.width - label.width - 8 * dp }
    }
    BGUI.Button {
        text: "Apply"
        option: "success"
        size: page.size
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 8 * dp
        onClicked: page.radEditor ? page.saveRad() : page.save()
    }
}
