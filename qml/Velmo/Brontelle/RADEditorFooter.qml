import QtQuick 2.15
import Velmo.Editor 1.0
import Velmo.GUI 1.0 as BGUI

// The buttons under the desktop editor's scene: pause, undo and redo, the
// object list, fit to the area, delete.
Row {
    id: footer
    property Item page
    spacing: 16 * dp
    BGUI.ActionButton {
        objectName: "pauseButton"
        faIcon: footer.page.paused ? "fa-play" : "fa-pause"
        iconColor: "darkred"
        iconSize: 24 * dp
        onClicked: footer.page.paused ? footer.page.resumeAll() : footer.page.pauseAll()
    }
    BGUI.ActionButton {
        id: undoButton
        objectName: "undoButton"
        faIcon: "fa-undo"
        iconColor: "darkred"
        iconSize: 24 * dp
        enabled: false
        opacity: enabled ? 1 : 0.4
        onClicked: footer.page.goBackward()
    }
    BGUI.ActionButton {
        id: redoButton
        objectName: "redoButton"
        faIcon: "fa-repeat"
        iconColor: "darkred"
        iconSize: 24 * dp
        enabled: false
        opacity: enabled ? 1 : 0.4
        onClicked: footer.page.goForward()
    }
    BGUI.ActionButton {
        objectName: "showAllButton"
        faIcon: "fa-list-ul"
        iconColor: "darkred"
        iconSize: 24 * dp
        onClicked: footer.page.showAll()
    }
    BGUI.ActionButton {
        objectName: "fitButton"
        faIcon: "fa-resize-full"
        iconColor: "darkred"
        iconSize: 24 * dp
        onClicked: footer.page.scaleToFitScreen(Ejs.editorObj)
    }
    BGUI.ActionButton {
        objectName: "deleteButton"
        faIcon: "fa-trash-o"
        iconColor: "darkred"
        iconSize: 24 * dp
        onClicked: footer.page.deleteSelected()
    }

    Connections {
        target: VAPI
        function onNewerEditingState(ok) {
            redoButton.enabled = !ok
        }
        function onOlderEditingState(ok) {
            undoButton.enabled = !ok
        }
    }
}
