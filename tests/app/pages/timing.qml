// Measures a repeating timer and an animation, then an animator (run by the
// render thread), against the wall clock while something turns on screen,
// and counts the frames shown meanwhile; prints the result and quits.
// With the argument --stalls the GUI thread is kept busy now and then.
import QtQuick 2.15
import QtQuick.Window 2.15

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
    readonly property int animatorMs: 4000
    property real animatorStart: 0
    property real measuredAnimatorMs: -1
    property real sweep: 0
    property int frames: 0
    property real framesFrom: 0
    property real fps: -1

    function report() {
        if (timerMs < 0 || measuredAnimationMs < 0 || measuredAnimatorMs < 0)
            return
        console.log("timing: fps " + fps.toFixed(1) + " timer " + (timerMs / ((ticksMeasured - 1) * tickMs)).toFixed(4)
                    + " animation " + (measuredAnimationMs / animationMs).toFixed(4)
                    + " animator " + (measuredAnimatorMs / animatorMs).toFixed(4))
        Qt.quit()
    }

    Rectangle {
        width: 300; height: 300; anchors.centerIn: parent; color: "steelblue"
        RotationAnimation on rotation { from: 0; to: 360; duration: 2000; loops: Animation.Infinite }
    }

    Rectangle {
        id: turned
        width: 100; height: 100; color: "orange"
        RotationAnimator {
            id: animator
            target: turned; from: 0; to: 360; duration: root.animatorMs
            onStarted: root.animatorStart = Date.now()
            onFinished: {
                root.measuredAnimatorMs = Date.now() - root.animatorStart
                root.report()
            }
        }
    }

    Timer {
        interval: root.tickMs; repeat: true; running: true
        onTriggered: {
            root.ticks++
            if (root.ticks === 1) {
                root.firstTick = Date.now()
                root.frames = 0
            }
            if (root.ticks === root.ticksMeasured) {
                root.timerMs = Date.now() - root.firstTick
                root.fps = root.frames * 1000 / root.timerMs
                stop()
                root.report()
            }
        }
    }

    Connections {
        target: root.Window.window
        function onFrameSwapped() { root.frames++ }
    }

    Timer {
        interval: 700; repeat: true
        running: Qt.application.arguments.indexOf("--stalls") >= 0 && root.fps < 0
        onTriggered: {
            var until = Date.now() + 120
            while (Date.now() < until) {}
        }
    }

    NumberAnimation {
        target: root; property: "sweep"; from: 0; to: 1; duration: root.animationMs; running: true
        onStarted: root.animationStart = Date.now()
        onFinished: {
            root.measuredAnimationMs = Date.now() - root.animationStart
            animator.start()
        }
    }
}
