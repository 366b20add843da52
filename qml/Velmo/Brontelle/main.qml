import QtQuick 2.15
import QtQuick.Window 2.15

// Root page: shows the program's name with its icon and the screen it found.
Rectangle {
    id: root
    objectName: "rootPage"
    color: "#202830"
    width: asw
    height: ash

    Column {
        anchors.centerIn: parent
        spacing: 16 * dp
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            font.family: "FontAwesome"
            font.pixelSize: 96 * dp
            color: "#4fc3f7"
            text: faIcons["fa-desktop"] !== undefined ? faIcons["fa-desktop"] : "\uf108"
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            color: "white"
            font.pixelSize: 48 * dp
            text: "Velmo"
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            color: "#b0bec5"
            font.pixelSize: 18 * dp
            text: "Screen " + asw + " \u00d7 " + ash + "  \u00b7  work folder " + VAPI.getWorkDirectory()
        }
    }
}
