import QtQuick 2.15

// Transparent tool-bar button: the icon above the text, no padding.
Rectangle {
    id: root
    property string option: "default"
    property string size: "base"
    property int iconSize: 16 * dp
    property color iconColor: "black"
    property string text: ""
    property bool round: true
    property string faIcon: ""
    property bool boldFont: false
    readonly property alias pressed: mouse.pressed
    property color backColor: "transparent"
    property color textColor: bs["btn-" + option + "-color"]

    signal clicked()
    signal doubleClicked()
    signal pressAndHold()

    readonly property bool _hasText: text !== ""

    implicitWidth: content.width
    implicitHeight: content.height
    // A focused button must stand out on any page colour: a wide focus-coloured
    // frame over a light tint.
    color: activeFocus ? Qt.tint(backColor, Qt.rgba(0.4, 0.69, 0.91, 0.3)) : backColor
    border.width: activeFocus ? 2 * dp : 0
    border.color: activeFocus ? bs["input-border-focus"]
                : mouse.containsMouse ? Qt.darker(bs["btn-" + option + "-border"], 1.1) : bs["btn-" + option + "-border"]
    radius: round ? bs["border-radius-" + size] : 0
    opacity: enabled ? 1 : 0.65

    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    Column {
        id: content
        anchors.centerIn: parent
        spacing: iconBox.width > 0 ? 3 * dp : 0
        width: Math.max(iconBox.width, label.implicitWidth)
        // Without a text no line is kept for one: the glyph alone is centred.
        height: root._hasText ? label.implicitHeight + iconBox.height : iconBox.height
        Item {
            id: iconBox
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.max(glyph.implicitWidth, label.implicitWidth)
            height: root._hasText ? Math.max(glyph.implicitHeight, label.implicitHeight) : glyph.implicitHeight
            FontAwesomeIcon {
                id: glyph
                anchors.horizontalCenter: parent.horizontalCenter
                faIcon: root.faIcon
                fontPixelSize: root.iconSize
                boldFont: root.boldFont
                color: root.iconColor
            }
        }
        Text {
            id: label
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root._hasText
            text: root.text
            color: root.textColor
            font.bold: root.boldFont
            font.pixelSize: bs["font-size-" + root.size] * dp
            horizontalAlignment: Text.AlignHCenter
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: root.radius
        visible: mouse.pressed
        gradient: Gradient {
            GradientStop { position: 0.0; color: "transparent" }
            GradientStop { position: 0.2; color: Qt.rgba(0, 0, 0, 0.25) }
            GradientStop { position: 0.9; color: "transparent" }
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
