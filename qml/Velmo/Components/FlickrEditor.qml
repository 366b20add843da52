import QtQuick 2.15
import Velmo.GUI 1.0 as BGUI
import Velmo.Editor 1.0
import "boards.js" as Boards

// Editor page of a feed: the one setting that chooses what it shows.
Item {
    id: page
    width: parent ? parent.width : 400 * dp
    height: parent ? parent.height : 300 * dp
    property bool radEditor: false
    property string size: radEditor ? "base" : "large"
    property alias fieldText: field.text

    function init() {
        field.text = Ejs.elementObj.tags
    }
    function write(live) {
        if (live)
            Ejs.elementObj.tags = field.text
        Ejs.updateProperty("tags", Boards.stringText(field.text))
        Ejs.propertyEdited = true
        Ejs.codeEdited = true
    }
    function save() {
        write(false)
        if (typeof stackView !== "undefined")
            stackView.pop()
    }
    function saveRad() {
        write(true)
        Ejs.elementObj.getPicsForTags(field.text)
        if (typeof Ejs.selectItem === "function")
            Ejs.selectItem(Ejs.elementObj)
        VAPI.saveEditingState()
    }

    Row {
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 8 * dp
        spacing: 8 * dp
        BGUI.Label { id: label; text: "tags:"; size: page.size }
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
