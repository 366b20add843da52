import QtQuick 2.15

// Multi-line field in a themed frame.
Item {
    id: root
    property string size: "base"
    property int row: 3
    property string placeHolderText: ""
    property bool round: true
    property bool boldFont: false
    property alias text: edit.text
    property alias readOnly: edit.readOnly
    property alias _textEdit: edit
    property alias textDocument: edit.textDocument
    property alias color: edit.color
    property alias font: edit.font
    property var fontPixelSize

    signal startEditing()

    readonly property real _border: 1 * dp
    readonly property real _padH: bs["padding-" + size + "-horizontal"] * dp
    readonly property real _padV: bs["padding-" + size + "-vertical"] * dp

    implicitWidth: 200 * dp
    implicitHeight: _border + 2 * _padV + row * placeholder.implicitHeight

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: root.round ? bs["input-border-radius"] * dp : 0
        color: root.enabled ? bs["input-bg"] : bs["input-bg-disabled"]
        border.width: root._border
        border.color: edit.activeFocus ? bs["input-border-focus"] : bs["input-border"]
        Behavior on border.color { ColorAnimation { duration: 200 } }
    }

    // A press on the frame's padding edits too, at the end of the text.
    MouseArea {
        anchors.fill: parent
        enabled: root.enabled
        onPressed: {
            edit.forceActiveFocus()
            edit.cursorPosition = edit.length
        }
    }

    Text {
        id: placeholder
        x: root._border + root._padH
        y: root._border + root._padV
        width: frame.width - 2 * (root._border + root._padH)
        visible: edit.text.length === 0
        text: root.placeHolderText
        color: bs["input-color-placeholder"]
        font.pixelSize: edit.font.pixelSize
        font.bold: edit.font.bold
        wrapMode: Text.WordWrap
    }

    Flickable {
        id: flick
        x: root._border + root._padH
        y: root._border + root._padV
        width: frame.width - 2 * (root._border + root._padH)
        height: frame.height - 2 * (root._border + root._padV)
        contentWidth: width
        contentHeight: edit.height
        flickableDirection: Flickable.VerticalFlick
        clip: true

        function ensureVisible(r) {
            if (r.y < contentY)
                contentY = r.y
            else if (r.y + r.height >= contentY + height)
                contentY = r.y + r.height - height
        }

        TextEdit {
            id: edit
            width: flick.width
            // Fills the frame, so that a click below the last line lands in it.
            height: Math.max(flick.height, contentHeight)
            wrapMode: TextEdit.WordWrap
            color: bs["input-color"]
            selectByMouse: !VAPI.isDevice()
            inputMethodHints: Qt.ImhSensitiveData | Qt.ImhMultiLine
            font.bold: root.boldFont
            font.pixelSize: root.fontPixelSize !== undefined && root.fontPixelSize !== null
                            ? root.fontPixelSize : bs["font-size-" + root.size] * dp
            onCursorRectangleChanged: flick.ensureVisible(cursorRectangle)
            onActiveFocusChanged: if (activeFocus) root.startEditing()
            Keys.onEscapePressed: {
                Qt.inputMethod.hide()
                event.accepted = true
            }
        }
    }

    Button {
        anchors.right: parent.right
        anchors.rightMargin: 8 * dp
        anchors.top: parent.top
        anchors.topMargin: 4 * dp
        visible: VAPI.isDevice() && Qt.inputMethod.visible
        size: "large"
        faIcon: "fa-keyboard-o"
        onClicked: Qt.inputMethod.hide()
    }
}
