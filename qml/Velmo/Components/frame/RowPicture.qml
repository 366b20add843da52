import QtQuick 2.15

// The picture of one row of a list page; a click asks for another.
Image {
    id: picture
    property string file
    signal picked()
    width: 64 * dp
    height: 64 * dp
    fillMode: Image.PreserveAspectFit
    sourceSize.width: 128
    source: file === "" ? "" : VAPI.resolveUrl(file)
    MouseArea {
        anchors.fill: parent
        onClicked: picture.picked()
    }
}
