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

    implicitWidth: content.width
    implicitHeight: content.height
    color: backColor
    border.width: activeFocus ? 1 * dp : 0
    border.color: mouse.containsMouse ? Qt.darker(bs["btn-" + option + "-border"], 1.1) : bs["btn-" + option + "-border"]
    radius: round ? bs["border-radius-" + size] : 0
    opacity: enabled ? 1 : 0.65

    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    Column {
        id: content
        anchors.centerIn: parent
        spacing: iconBox.width > 0 ? 3 * dp : 0
        width: Math.max(iconBox.width, label.implicitWidth)
        height: label.implicitHeight + iconBox.height
        Item {
            id: iconBox
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.max(glyph.implicitWidth, label.implicitWidth)
            height: Math.max(glyph.implicitHeight, label.implicitHeight)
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
            visible: text !== ""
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
