import QtQuick 2.15

// An image in a themed frame.
Rectangle {
    id: root
    property alias fillMode: image.fillMode
    property alias horizontalAlignment: image.horizontalAlignment
    property alias mirror: image.mirror
    property alias paintedHeight: image.paintedHeight
    property alias paintedWidth: image.paintedWidth
    property alias progress: image.progress
    property alias smooth: image.smooth
    property alias source: image.source
    property alias sourceSize: image.sourceSize
    property alias status: image.status
    property alias verticalAlignment: image.verticalAlignment
    property bool round: true

    implicitWidth: image.sourceSize.width + border.width + 2 * bs["thumbnail-padding"] * dp
    implicitHeight: image.sourceSize.height + border.width + 2 * bs["thumbnail-padding"] * dp
    color: bs["thumbnail-bg"]
    border.width: 1 * dp
    border.color: bs["thumbnail-border"]
    radius: round ? bs["thumbnail-border-radius"] * dp : 0

    Image {
        id: image
        anchors.fill: parent
        anchors.margins: bs["thumbnail-padding"] * dp
    }
}
