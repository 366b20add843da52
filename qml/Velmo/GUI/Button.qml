import QtQuick 2.15

// Filled button with an optional icon left of its text.
Rectangle {
    id: root
    property string option: "default"
    property string size: "base"
    property string text: ""
    property bool round: true
    property string faIcon: ""
    property bool boldFont: false
    readonly property alias pressed: mouse.pressed
    property var fontPixelSize
    // Text.PlainText for names that come from outside.
    property int textFormat: Text.AutoText

    signal clicked()
    signal doubleClicked()
    signal pressAndHold()

    readonly property bool _hovered: mouse.containsMouse
    readonly property color _fg: bs["btn-" + option + "-color"]

    readonly property real _padH: bs["padding-" + size + "-horizontal"] * dp

    implicitWidth: 2 * _padH + icon.implicitWidth + content.spacing + label.implicitWidth
    implicitHeight: 2 * bs["padding-" + size + "-vertical"] * dp + content.height
    color: (_hovered || activeFocus) ? Qt.darker(bs["btn-" + option + "-bg"], 1.3) : bs["btn-" + option + "-bg"]
    border.width: 1 * dp
    border.color: _hovered ? Qt.darker(bs["btn-" + option + "-border"], 1.1) : bs["btn-" + option + "-border"]
    radius: round ? bs["border-radius-" + size] : 0
    opacity: enabled ? 1 : 0.65

    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    Row {
        id: content
        anchors.centerIn: parent
        spacing: icon.implicitWidth > 0 ? 3 * dp : 0
        width: icon.implicitWidth + spacing + label.width
        height: label.implicitHeight
        FontAwesomeIcon {
            id: icon
            anchors.verticalCenter: parent.verticalCenter
            faIcon: root.faIcon
            size: root.size
            fontPixelSize: root.fontPixelSize
            boldFont: root.boldFont
            color: root._fg
        }
        Text {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            // A button narrower than its text elides it rather than letting it
            // run over its neighbours.
            width: Math.max(0, Math.min(implicitWidth, root.width - 2 * root._padH - icon.implicitWidth - content.spacing))
            elide: Text.ElideRight
            text: root.text
            textFormat: root.textFormat
            color: root._fg
            font.bold: root.boldFont
            font.pixelSize: root.fontPixelSize !== undefined && root.fontPixelSize !== null
                            ? root.fontPixelSize : bs["font-size-" + root.size] * dp
        }
    }

    Rectangle {
        anchors.fill: parent
        anchors.margins: root.border.width
        radius: root.radius
        visible: mouse.pressed
        gradient: Gradient {
            GradientStop { position: 0.0; color: Qt.rgba(0, 0, 0, 0.25) }
            GradientStop { position: 0.2; color: "transparent" }
        }
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
        onDoubleClicked: root.doubleClicked()
        onPressAndHold: root.pressAndHold()
    }
}
