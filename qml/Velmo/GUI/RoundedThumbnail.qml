import QtQuick 2.15

// A rounded image in a themed frame.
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

    readonly property real _margin: bs["thumbnail-padding"] * dp

    implicitWidth: image.sourceSize.width + 2 * (border.width + _margin)
    implicitHeight: image.sourceSize.height + 2 * (border.width + _margin)
    color: bs["thumbnail-bg"]
    border.width: 1 * dp
    border.color: bs["thumbnail-border"]

    Image {
        id: image
        anchors.fill: parent
        visible: false
    }
    ShaderEffect {
        anchors.fill: parent
        anchors.margins: root._margin
        property variant _image: image
        // Fractions of the hidden image, not of the inset effect.
        property real _rX: image.width > 0 ? root.radius / image.width : 0
        property real _rY: image.height > 0 ? root.radius / image.height : 0
        fragmentShader: roundedImageFragShader
    }
}
