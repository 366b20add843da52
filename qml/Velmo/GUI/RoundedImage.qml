import QtQuick 2.15

// An image whose corners are cut along ellipse quarters of radius pixels.
Item {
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
    property real radius: 0

    implicitWidth: image.sourceSize.width
    implicitHeight: image.sourceSize.height

    Image {
        id: image
        anchors.fill: parent
        visible: false
    }
    ShaderEffect {
        anchors.fill: parent
        property variant _image: image
        property real _rX: image.width > 0 ? root.radius / image.width : 0
        property real _rY: image.height > 0 ? root.radius / image.height : 0
        fragmentShader: roundedImageFragShader
    }
}
