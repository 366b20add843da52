import QtQuick 2.15
import QtGraphicalEffects 1.15

// A picture that enters with a named animation, stays, and leaves again.
Item {
    id: live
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
    property int enterTime: 1000
    property int exitTime: 3000
    property var imgAnimations: ({ slideRight: slideRight, slideLeft: slideLeft, rollLeft: rollLeft,
                                    sweepRight: sweepRight, sweepUp: sweepUp,
                                    simpleSlideLeft: simpleSlideLeft, simpleSlideRight: simpleSlideRight })
    property var animation: imgAnimations.slideRight
    property int x0: 0
    property int y0: 0
    property int width0: 0
    property int height0: 0
    readonly property int _stay: Math.max(0, exitTime - enterTime)
    readonly property real _parentWidth: parent ? parent.width : 0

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
        id: slideRight
        PauseAnimation { duration: live.enterTime }
        PropertyAction { target: img; property: "visible"; value: true }
        PropertyAction { target: blur; property: "visible"; value: true }
        NumberAnimation { target: live; property: "x"; from: live._parentWidth; to: live.x0; duration: 300; easing.type: Easing.OutBounce }
        PropertyAction { target: blur; property: "visible"; value: false }
        PauseAnimation { duration: live._stay }
        PropertyAction { target: img; property: "visible"; value: true }
        PropertyAction { target: blur; property: "visible"; value: true }
        NumberAnimation { target: live; property: "x"; from: live.x0; to: -live.width; duration: 300; easing.type: Easing.InBounce }
        PropertyAction { target: img; property: "visible"; value: false }
        PropertyAction { target: blur; property: "visible"; value: false }
    }
    SequentialAnimation {
        id: slideLeft
        PauseAnimation { duration: live.enterTime }
        PropertyAction { target: img; property: "visible"; value: true }
        PropertyAction { target: blur; property: "visible"; value: true }
        NumberAnimation { target: live; property: "x"; from: -live.width; to: live.x0; duration: 300; easing.type: Easing.OutBounce }
        PropertyAction { target: blur; property: "visible"; value: false }
        PauseAnimation { duration: live._stay }
        PropertyAction { target: img; property: "visible"; value: true }
        PropertyAction { target: blur; property: "visible"; value: true }
        NumberAnimation { target: live; property: "x"; from: live.x0; to: live._parentWidth; duration: 300; easing.type: Easing.InBounce }
        PropertyAction { target: img; property: "visible"; value: false }
        PropertyAction { target: blur; property: "visible"; value: false }
    }
    SequentialAnimation {
        id: rollLeft
        PauseAnimation { duration: live.enterTime }
        PropertyAction { target: live; property: "clip"; value: true }
        PropertyAction { target: img; property: "visible"; value: true }
        NumberAnimation { target: live; property: "width"; from: 0; to: live.width0; duration: 300; easing.type: Easing.OutCurve }
        PauseAnimation { duration: live._stay }
        PropertyAction { target: img; property: "visible"; value: true }
        NumberAnimation { target: live; property: "width"; from: live.width0; to: 0; duration: 300; easing.type: Easing.OutCurve }
        PropertyAction { target: img; property: "visible"; value: false }
        PropertyAction { target: live; property: "clip"; value: false }
    }
    SequentialAnimation {
        id: sweepRight
        PauseAnimation { duration: live.enterTime }
        PropertyAction { target: img; property: "visible"; value: true }
        ParallelAnimation {
            NumberAnimation { target: live; property: "x"; from: live.x0 + 100; to: live.x0; duration: 300; easing.type: Easing.OutCurve }
            NumberAnimation { target: live; property: "opacity"; from: 0; to: 1; duration: 300; easing.type: Easing.OutCurve }
        }
        PropertyAction { target: blur; property: "visible"; value: false }
        PauseAnimation { duration: live._stay }
        PropertyAction { target: img; property: "visible"; value: true }
        NumberAnimation { target: live; property: "opacity"; from: 1; to: 0; duration: 300 }
        PropertyAction { target: img; property: "visible"; value: false }
    }
    SequentialAnimation {
        id: sweepUp
        PauseAnimation { duration: live.enterTime }
        PropertyAction { target: img; property: "visible"; value: true }
        ParallelAnimation {
            NumberAnimation { target: live; property: "y"; from: live.y0 + 100; to: live.y0; duration: 300; easing.type: Easing.OutCurve }
            NumberAnimation { target: live; property: "opacity"; from: 0; to: 1; duration: 300; easing.type: Easing.OutCurve }
        }
        PropertyAction { target: blur; property: "visible"; value: false }
        PauseAnimation { duration: live._stay }
        PropertyAction { target: img; property: "visible"; value: true }
        NumberAnimation { target: live; property: "opacity"; from: 1; to: 0; duration: 300 }
        PropertyAction { target: img; property: "visible"; value: false }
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
