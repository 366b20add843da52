import QtQuick 2.15
import QtGraphicalEffects 1.15
import "frame"

// A text that enters with a named animation, stays, and leaves again.
LiveMotion {
    id: live
    content: txt
    blurItem: blur
    property int element: -1
    property var editor
    property var preview: Component {
        Text {
            anchors.fill: parent
            anchors.margins: 8 * dp
            text: live.text
            color: live.color
            font.family: live.font.family
            fontSizeMode: Text.Fit
            font.pixelSize: 200
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }
    property string cPrototype: "LiveText {\n    text: 'Your Text'\n    color: '#33CC00'\n    font.pixelSize: 80\n    animation: textAnimations.slideRight\n    enterTime: 1000\n    exitTime: 5000\n    backColor: 'transparent'\n    borderColor: 'transparent'\n    borderWidth: 1\n    x: 0\n    y: 0\n}"

    property alias text: txt.text
    property alias color: txt.color
    property alias font: txt.font
    property alias textItem: txt
    property alias backItem: back
    property color backColor: "transparent"
    enterTime: 100
    exitTime: 5000
    property color borderColor: "transparent"
    property int borderWidth: 1
    property int borderMargin: 10
    readonly property int ear: txt.font.pixelSize / 2
    sweepX: 3 * ear
    sweepY: 2 * ear
    property var textAnimations: motions({ none: noneAnim })
    property var animation: textAnimations.slideRight

    implicitWidth: txt.implicitWidth
    implicitHeight: txt.implicitHeight
    clip: false
    x: 0
    y: 0

    // Each run is a new entrance: the text waits hidden for enterTime.
    function start() {
        if (animation && !animation.running) {
            txt.visible = false
            animation.start()
        }
    }
    function stop() { if (animation) animation.stop() }
    function restart() {
        if (animation) {
            animation.stop()
            txt.visible = false
            blur.visible = false
            animation.start()
        }
    }
    function pause() { if (animation && animation.running) animation.pause() }
    function resume() { if (animation) animation.resume() }

    Component.onCompleted: {
        editor = Qt.createComponent("LiveTextEditor.qml")
        x0 = x
        y0 = y
        width0 = txt.implicitWidth
        height0 = txt.implicitHeight
        width = width0
        height = height0
        if (visible)
            start()
    }
    onVisibleChanged: if (visible) restart()

    Rectangle {
        id: back
        anchors.fill: txt
        color: live.backColor
        visible: txt.visible
    }
    Text {
        id: txt
        visible: false
        text: "Your Text"
        color: "#33CC00"
        font.pixelSize: 80
        lineHeight: 1
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    DirectionalBlur {
        id: blur
        anchors.fill: txt
        source: txt
        angle: 90
        length: txt.width
        samples: 50
        transparentBorder: true
        visible: false
    }

    SequentialAnimation {
        id: noneAnim
        PauseAnimation { duration: live.enterTime }
        PropertyAction { target: txt; property: "visible"; value: true }
    }
}
