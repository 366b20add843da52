import QtQuick 2.15

// Full-width list row: text and a trailing glyph.
Rectangle {
    id: root
    property string option: "default"
    property string size: "base"
    property int iconSize: 16 * dp
    property color iconColor: "black"
    property string text: ""
    property bool round: true
    property string faIcon: "fa-chevron-right"
    property bool boldFont: false
    readonly property alias pressed: mouse.pressed

    signal clicked()
    signal doubleClicked()
    signal pressAndHold()

    width: parent ? parent.width : implicitWidth
    implicitWidth: row.implicitWidth
    implicitHeight: 2 * bs["padding-" + size + "-vertical"] * dp + label.implicitHeight
    color: (mouse.containsMouse || activeFocus) ? Qt.darker(bs["btn-" + option + "-bg"], 1.4) : bs["btn-" + option + "-bg"]
    border.width: 1 * dp
    border.color: mouse.containsMouse ? Qt.darker(bs["btn-" + option + "-border"], 1.4) : bs["btn-" + option + "-border"]
    opacity: enabled ? 1 : 0.65

    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    Row {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        width: root.width
        spacing: glyph.visible && glyph.implicitWidth > 0 ? 3 * dp : 0
        Text {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            visible: text !== ""
            width: Math.max(0, row.width - row.spacing - (glyph.visible ? glyph.implicitWidth : 0))
            leftPadding: bs["padding-" + root.size + "-horizontal"] * dp
            elide: Text.ElideRight
            text: root.text
            color: bs["btn-" + root.option + "-color"]
            font.bold: root.boldFont
            font.pixelSize: bs["font-size-" + root.size] * dp
        }
        FontAwesomeIcon {
            id: glyph
            anchors.verticalCenter: parent.verticalCenter
            visible: root.faIcon !== ""
            faIcon: root.faIcon
            fontPixelSize: root.iconSize
            boldFont: root.boldFont
            color: root.iconColor
        }
    }

    Rectangle {
        anchors.fill: parent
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
