import QtQuick 2.15

// Static badge with the look of a Button.
Rectangle {
    id: root
    property string option: "default"
    property string size: "small"
    property string text: ""
    property bool round: true
    property string faIcon: ""
    property bool boldFont: false
    property color backColor: bs["btn-" + option + "-bg"]
    property color textColor: bs["btn-" + option + "-color"]

    implicitWidth: 2 * bs["padding-" + size + "-horizontal"] * dp + content.width
    implicitHeight: 2 * bs["padding-" + size + "-vertical"] * dp + content.height
    color: backColor
    border.width: 1 * dp
    border.color: bs["btn-" + option + "-border"]
    radius: round ? bs["border-radius-" + size] : 0
    opacity: enabled ? 1 : 0.65

    Row {
        id: content
        anchors.centerIn: parent
        spacing: icon.implicitWidth > 0 ? 3 * dp : 0
        width: icon.implicitWidth + spacing + label.implicitWidth
        height: label.implicitHeight
        FontAwesomeIcon {
            id: icon
            anchors.verticalCenter: parent.verticalCenter
            faIcon: root.faIcon
            size: root.size
            boldFont: root.boldFont
            color: root.textColor
        }
        Text {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            color: root.textColor
            font.bold: root.boldFont
            font.pixelSize: bs["font-size-" + root.size] * dp
        }
    }
}
