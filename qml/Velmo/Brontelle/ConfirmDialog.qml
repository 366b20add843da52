import QtQuick 2.15
import Velmo.GUI 1.0 as BGUI

// Asks before something that cannot be undone. Cancel is the default answer,
// and a held key's auto-repeat answers nothing: only a fresh press or a click
// confirms.
FocusScope {
    id: dialog
    objectName: "confirmDialog"
    anchors.fill: parent
    visible: false
    z: 1000

    property string text: ""
    property string confirmText: "OK"
    // 0: Cancel, 1: the confirming button.
    property int choice: 0
    property var _action: null
    property Item _returnFocus: null
    property real _shownAt: 0

    function ask(message, confirmLabel, action, focusBack) {
        text = message
        confirmText = confirmLabel
        _action = action
        _returnFocus = focusBack ? focusBack : null
        choice = 0
        _shownAt = Date.now()
        visible = true
        keys.forceActiveFocus()
    }

    function answer(yes) {
        if (!visible)
            return
        var act = _action
        _action = null
        visible = false
        if (_returnFocus)
            _returnFocus.forceActiveFocus()
        if (yes && act)
            act()
    }

    // Clicks outside the panel cancel; nothing below gets them. The second
    // half of the double-click that opened the question answers nothing.
    MouseArea {
        anchors.fill: parent
        onClicked: {
            if (Date.now() - dialog._shownAt > Qt.styleHints.mouseDoubleClickInterval)
                dialog.answer(false)
        }
        onDoubleClicked: {}
    }
    Rectangle {
        anchors.fill: parent
        color: "#66000000"
    }

    Rectangle {
        id: panel
        anchors.centerIn: parent
        width: Math.min(parent.width - 20 * dp, Math.max(300 * dp, column.implicitWidth + 40 * dp))
        height: column.implicitHeight + 40 * dp
        color: "#F1F1F1"
        radius: 4 * dp
        border.color: "lightGray"
        border.width: 0.5
        MouseArea { anchors.fill: parent }

        Column {
            id: column
            anchors.centerIn: parent
            width: parent.width - 40 * dp
            spacing: 16 * dp
            Text {
                objectName: "confirmText"
                width: parent.width
                text: dialog.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                color: "#34495E"
                font.pixelSize: 16 * dp
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 16 * dp
                Rectangle {
                    width: cancelButton.width + 6 * dp
                    height: cancelButton.height + 6 * dp
                    color: "transparent"
                    radius: 5 * dp
                    border.color: "lightblue"
                    border.width: dialog.choice === 0 ? 3 * dp : 0
                    BGUI.Button {
                        id: cancelButton
                        objectName: "confirmCancel"
                        anchors.centerIn: parent
                        size: "large"
                        text: "Cancel"
                        onClicked: dialog.answer(false)
                    }
                }
                Rectangle {
                    width: okButton.width + 6 * dp
                    height: okButton.height + 6 * dp
                    color: "transparent"
                    radius: 5 * dp
                    border.color: "lightblue"
                    border.width: dialog.choice === 1 ? 3 * dp : 0
                    BGUI.Button {
                        id: okButton
                        objectName: "confirmOk"
                        anchors.centerIn: parent
                        size: "large"
                        option: "danger"
                        text: dialog.confirmText
                        textFormat: Text.PlainText
                        onClicked: dialog.answer(true)
                    }
                }
            }
        }
    }

    // The keys go to one item, so that auto-repeat can be told apart.
    Item {
        id: keys
        focus: true
        Keys.onPressed: {
            event.accepted = true
            if (event.isAutoRepeat)
                return
            switch (event.key) {
            case Qt.Key_Left:
            case Qt.Key_Right:
            case Qt.Key_Up:
            case Qt.Key_Down:
            case Qt.Key_Tab:
            case Qt.Key_Backtab:
                dialog.choice = 1 - dialog.choice
                break
            case Qt.Key_Return:
            case Qt.Key_Enter:
            case Qt.Key_Space:
            case Qt.Key_Select:
                dialog.answer(dialog.choice === 1)
                break
            case Qt.Key_Escape:
            case Qt.Key_Back:
                dialog.answer(false)
                break
            }
        }
    }
}
