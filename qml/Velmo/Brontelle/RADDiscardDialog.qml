import QtQuick 2.15
import Velmo.GUI 1.0 as BGUI

// Asks before unsaved edits are thrown away; runs the page's pending action
// when the user agrees.
Rectangle {
    id: discardDialog
    // The editor page: whether its text differs from what was read or saved.
    property Item page
    // What runs once the user agreed.
    property var pending: null

    width: discardDialog.page.width / 3
    height: 140 * dp
    radius: 5
    border.width: 2
    border.color: "gray"
    visible: false

    function dirty() {
        return page.editable && VAPI.editedSourceCode() !== page.savedText
    }

    // Runs action now, or after the user agreed to drop unsaved edits.
    function unlessUnsaved(action) {
        if (!dirty()) {
            action()
            return
        }
        pending = action
        visible = true
    }

    MouseArea { anchors.fill: parent }
    Column {
        anchors.centerIn: parent
        spacing: 12 * dp
        Text { text: "The page has unsaved changes. Discard them?"; font.pixelSize: 14 * dp }
        Row {
            spacing: 8 * dp
            BGUI.Button {
                objectName: "discardCancel"
                text: "Cancel"
                onClicked: {
                    discardDialog.visible = false
                    discardDialog.pending = null
                }
            }
            BGUI.Button {
                objectName: "discardAccept"
                text: "Discard"
                onClicked: {
                    discardDialog.visible = false
                    var a = discardDialog.pending
                    discardDialog.pending = null
                    if (a)
                        a()
                }
            }
        }
    }
}
