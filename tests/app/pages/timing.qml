// Measures a repeating timer and an animation against the wall clock while
// something turns on screen, prints the result and quits.
import QtQuick 2.15

Rectangle {
    id: root
    color: "white"
    readonly property int tickMs: 500
    readonly property int ticksMeasured: 12
    readonly property int animationMs: 5000
    property real firstTick: 0
    property int ticks: 0
    property real timerMs: -1
    property real animationStart: 0
    property real measuredAnimationMs: -1
    property real sweep: 0

    function report() {
        if (timerMs < 0 || measuredAnimationMs < 0)
            return
        console.log("timing: timer " + (timerMs / ((ticksMeasured - 1) * tickMs)).toFixed(4)
                    + " animation " + (measuredAnimationMs / animationMs).toFixed(4))
        Qt.quit()
    }

    Rectangle {
        width: 300; height: 300; anchors.centerIn: parent; color: "steelblue"
        RotationAnimation on rotation { from: 0; to: 360; duration: 2000; loops: Animation.Infinite }
    }

    Timer {
        interval: root.tickMs; repeat: true; running: true
        onTriggered: {
            root.ticks++
            if (root.ticks === 1)
                root.firstTick = Date.now()
            if (root.ticks === root.ticksMeasured) {
                root.timerMs = Date.now() - root.firstTick
                stop()
                root.report()
            }
        }
    }

    NumberAnimation {
        target: root; property: "sweep"; from: 0; to: 1; duration: root.animationMs; running: true
        onStarted: root.animationStart = Date.now()
        onFinished: {
            root.measuredAnimationMs = Date.now() - root.animationStart
            root.report()
        }
    }
}
