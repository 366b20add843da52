import QtQuick 2.15

// A window with rounded corners onto a magnified image.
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
    property real magnification: 1.0
    property int scopeX: 0
    property int scopeY: 0
    property real radius: 0

    implicitWidth: effect.implicitWidth
    implicitHeight: effect.implicitHeight

    Image {
        id: image
        visible: false
        width: image.sourceSize.width * root.magnification
        height: image.sourceSize.height * root.magnification
    }
    ShaderEffect {
        id: effect
        anchors.fill: parent
        implicitWidth: image.sourceSize.width
        implicitHeight: image.sourceSize.height
        property variant _image: image
        property real _w: image.width > 0 ? root.width / image.width : 0
        property real _h: image.height > 0 ? root.height / image.height : 0
        property real _rX: root.width > 0 ? root.radius / root.width : 0
        property real _rY: root.height > 0 ? root.radius / root.height : 0
        property real _cX: image.width > 0 ? root.scopeX / image.width : 0
        property real _cY: image.height > 0 ? root.scopeY / image.height : 0
        fragmentShader: imageScopeFragShader
    }
}
