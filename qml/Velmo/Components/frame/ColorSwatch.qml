import QtQuick 2.15
import QtQuick.Dialogs 1.3

// A colour shown as a swatch; a click opens the colour dialog.
Rectangle {
    id: swatch
    property alias dialogColor: dialog.color
    signal picked(color value)
    border.width: 1
    border.color: "grey"
    MouseArea { anchors.fill: parent; onClicked: dialog.open() }
    ColorDialog {
        id: dialog
        title: "Choose a color"
        showAlphaChannel: true
        onAccepted: swatch.picked(color)
    }
}
