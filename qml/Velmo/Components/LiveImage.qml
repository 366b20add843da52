import QtQuick 2.15
import QtGraphicalEffects 1.15
import "frame"

// A picture that enters with a named animation, stays, and leaves again.
LiveMotion {
    id: live
    content: img
    blurItem: blur
    property int element: -1
    property var editor
    property var preview: Component {
        Image {
            anchors.fill: parent
            anchors.margins: 4 * dp
            fillMode: Image.PreserveAspectFit
            source: live.source
        }
    }
    property string cPrototype: "LiveImage {\n    y: 585\n    x: 350\n    enterTime: 1000\n    exitTime: 3000\n    source: \"qrc:///Velmo/Components/icons/noImage.png\"\n    animation: imgAnimations.sweepRight\n}"

    property alias source: img.source
    property alias fillMode: img.fillMode
    property alias imageItem: img
    property color backColor: "transparent"
    property var imgAnimations: motions({ simpleSlideLeft: simpleSlideLeft, simpleSlideRight: simpleSlideRight })
    property var animation: imgAnimations.slideRight

    implicitWidth: img.width

    function evaluate(str) { return eval(str) }
    function start() {
        if (animation) {
            animation.stop()
            img.visible = false
            blur.visible = false
            animation.start()
        }
    }
    function stop() { if (animation) animation.stop() }

    Component.onCompleted: {
        editor = Qt.createComponent("LiveImageEditor.qml")
        x0 = x
        y0 = y
        width0 = img.width
        height0 = img.height
        width = width0
        height = height0
        if (visible)
            start()
    }
    onVisibleChanged: {
        if (visible) {
            start()
        } else {
            stop()
            img.visible = false
            blur.visible = false
        }
    }

    Rectangle {
        anchors.fill: img
        color: live.backColor
        visible: img.visible
    }
    Image {
        id: img
        visible: false
        anchors.horizontalCenter: parent.horizontalCenter
        source: "qrc:///Velmo/Components/icons/noImage.png"
        width: live.width !== 0 ? live.width : implicitWidth
        height: live.height !== 0 ? live.height : implicitHeight
    }
    DirectionalBlur {
        id: blur
        anchors.fill: img
        source: img
        angle: 90
        length: img.width
        samples: 50
        transparentBorder: true
        visible: false
    }

    SequentialAnimation {
        id: simpleSlideLeft
        PropertyAction { target: img; property: "visible"; value: true }
        PropertyAction { target: live; property: "x"; value: live.x0 - live.width }
        PauseAnimation { duration: live.enterTime }
        NumberAnimation { target: live; property: "x"; to: live.x0; duration: 300 }
        PauseAnimation { duration: live._stay }
        NumberAnimation { target: live; property: "x"; to: live.x0 - live.width; duration: 600 }
        PropertyAction { target: img; property: "visible"; value: false }
    }
    SequentialAnimation {
        id: simpleSlideRight
        PropertyAction { target: img; property: "visible"; value: true }
        PropertyAction { target: live; property: "x"; value: live.x0 + live.width }
        PauseAnimation { duration: live.enterTime }
        NumberAnimation { target: live; property: "x"; to: live.x0; duration: 300 }
        PauseAnimation { duration: live._stay }
        NumberAnimation { target: live; property: "x"; to: live.x0 + live.width; duration: 600 }
        PropertyAction { target: img; property: "visible"; value: false }
    }
}
