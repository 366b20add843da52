import QtQuick 2.15
import QtQuick.Controls 2.15 as QQC2

// One-line field in a themed frame.
Item {
    id: root
    property string size: "base"
    property string placeHolderText: ""
    property bool round: true
    property bool boldFont: false
    property alias color: field.color
    property alias font: field.font
    property alias echoMode: field.echoMode
    property alias validator: field.validator
    property var fontPixelSize
    property bool triggerAceptedWhenEditFinish: true
    property alias text: field.text
    property alias readOnly: field.readOnly
    property alias _textInput: field

    signal accepted()
    signal startEditing()

    // Return makes the field report editingFinished and then accepted, and a
    // handler that moves the focus away adds another editingFinished: all of
    // these belong to the one Return and give a single accepted().
    property bool _returnInProgress: false

    function _returnPressed(event) {
        _returnInProgress = true
        Qt.callLater(function () { root._returnInProgress = false })
        event.accepted = false
    }

    implicitWidth: field.implicitWidth + 2 * (frame.border.width + bs["padding-" + size + "-horizontal"] * dp)
    implicitHeight: frame.border.width + 2 * bs["padding-" + size + "-vertical"] * dp + field.height

    onAccepted: Qt.inputMethod.hide()
    Keys.onReturnPressed: field.forceActiveFocus()
    Keys.onEnterPressed: field.forceActiveFocus()

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: root.round ? bs["input-border-radius"] * dp : 0
        color: root.enabled ? bs["input-bg"] : bs["input-bg-disabled"]
        border.width: 1 * dp
        border.color: (field.activeFocus || root.activeFocus) ? bs["input-border-focus"] : bs["input-border"]
        Behavior on border.color { ColorAnimation { duration: 200 } }
    }

    QQC2.TextField {
        id: field
        anchors.centerIn: frame
        width: frame.width - 2 * (frame.border.width + bs["padding-" + root.size + "-horizontal"] * dp)
        background: null
        padding: 0
        leftPadding: 0
        rightPadding: 0
        topPadding: 0
        bottomPadding: 0
        topInset: 0
        bottomInset: 0
        leftInset: 0
        rightInset: 0
        clip: true
        color: bs["input-color"]
        placeholderText: root.placeHolderText
        placeholderTextColor: bs["input-color-placeholder"]
        font.bold: root.boldFont
        font.pixelSize: root.fontPixelSize !== undefined && root.fontPixelSize !== null
                        ? root.fontPixelSize : bs["font-size-" + root.size] * dp
        inputMethodHints: Qt.ImhNoPredictiveText

        onAccepted: root.accepted()
        onEditingFinished: {
            if (!root._returnInProgress && root.triggerAceptedWhenEditFinish)
                root.accepted()
        }
        onActiveFocusChanged: {
            if (activeFocus) {
                root.startEditing()
                Qt.inputMethod.show()
            }
        }
        onTextChanged: {
            if (VAPI.isDevice() && !VAPI.haveTouch())
                Qt.inputMethod.reset()
        }
        Keys.onReturnPressed: root._returnPressed(event)
        Keys.onEnterPressed: root._returnPressed(event)
        Keys.onEscapePressed: {
            Qt.inputMethod.hide()
            event.accepted = true
        }
    }

    MouseArea {
        anchors.fill: frame
        cursorShape: Qt.IBeamCursor
        acceptedButtons: Qt.NoButton
    }
}
