import QtQuick 2.15

// What the live text and picture share: where the item started, and the
// entrances and exits that wait enterTime, bring the content in, let it
// stay until exitTime, and take it out again.
Item {
    id: live
    // What enters and leaves, and the blur drawn over it while it slides.
    property Item content
    property Item blurItem
    // How far the sweeps come from.
    property real sweepX: 100
    property real sweepY: 100
    property int enterTime: 1000
    property int exitTime: 3000
    property int x0: 0
    property int y0: 0
    property int width0: 0
    property int height0: 0
    readonly property int _stay: Math.max(0, exitTime - enterTime)
    readonly property real _parentWidth: parent ? parent.width : 0

    // The shared animations by name, in the order the editor pages list
    // them, followed by the item's own.
    function motions(own) {
        var m = { slideRight: slideRight, slideLeft: slideLeft, rollLeft: rollLeft,
                  sweepRight: sweepRight, sweepUp: sweepUp }
        for (var k in own)
            m[k] = own[k]
        return m
    }

    SequentialAnimation {
        id: slideRight
        PauseAnimation { duration: live.enterTime }
        PropertyAction { target: live.content; property: "visible"; value: true }
        PropertyAction { target: live.blurItem; property: "visible"; value: true }
        NumberAnimation { target: live; property: "x"; from: live._parentWidth; to: live.x0; duration: 300; easing.type: Easing.OutBounce }
        PropertyAction { target: live.blurItem; property: "visible"; value: false }
        PauseAnimation { duration: live._stay }
        PropertyAction { target: live.content; property: "visible"; value: true }
        PropertyAction { target: live.blurItem; property: "visible"; value: true }
        NumberAnimation { target: live; property: "x"; from: live.x0; to: -live.width; duration: 300; easing.type: Easing.InBounce }
        PropertyAction { target: live.content; property: "visible"; value: false }
        PropertyAction { target: live.blurItem; property: "visible"; value: false }
    }
    SequentialAnimation {
        id: slideLeft
        PauseAnimation { duration: live.enterTime }
        PropertyAction { target: live.content; property: "visible"; value: true }
        PropertyAction { target: live.blurItem; property: "visible"; value: true }
        NumberAnimation { target: live; property: "x"; from: -live.width; to: live.x0; duration: 300; easing.type: Easing.OutBounce }
        PropertyAction { target: live.blurItem; property: "visible"; value: false }
        PauseAnimation { duration: live._stay }
        PropertyAction { target: live.content; property: "visible"; value: true }
        PropertyAction { target: live.blurItem; property: "visible"; value: true }
        NumberAnimation { target: live; property: "x"; from: live.x0; to: live._parentWidth; duration: 300; easing.type: Easing.InBounce }
        PropertyAction { target: live.content; property: "visible"; value: false }
        PropertyAction { target: live.blurItem; property: "visible"; value: false }
    }
    SequentialAnimation {
        id: rollLeft
        PauseAnimation { duration: live.enterTime }
        PropertyAction { target: live; property: "clip"; value: true }
        PropertyAction { target: live.content; property: "visible"; value: true }
        NumberAnimation { target: live; property: "width"; from: 0; to: live.width0; duration: 300; easing.type: Easing.OutCurve }
        PauseAnimation { duration: live._stay }
        PropertyAction { target: live.content; property: "visible"; value: true }
        NumberAnimation { target: live; property: "width"; from: live.width0; to: 0; duration: 300; easing.type: Easing.OutCurve }
        PropertyAction { target: live.content; property: "visible"; value: false }
        PropertyAction { target: live; property: "clip"; value: false }
    }
    SequentialAnimation {
        id: sweepRight
        PauseAnimation { duration: live.enterTime }
        PropertyAction { target: live.content; property: "visible"; value: true }
        ParallelAnimation {
            NumberAnimation { target: live; property: "x"; from: live.x0 + live.sweepX; to: live.x0; duration: 300; easing.type: Easing.OutCurve }
            NumberAnimation { target: live; property: "opacity"; from: 0; to: 1; duration: 300; easing.type: Easing.OutCurve }
        }
        PropertyAction { target: live.blurItem; property: "visible"; value: false }
        PauseAnimation { duration: live._stay }
        PropertyAction { target: live.content; property: "visible"; value: true }
        NumberAnimation { target: live; property: "opacity"; from: 1; to: 0; duration: 300 }
        PropertyAction { target: live.content; property: "visible"; value: false }
    }
    SequentialAnimation {
        id: sweepUp
        PauseAnimation { duration: live.enterTime }
        PropertyAction { target: live.content; property: "visible"; value: true }
        ParallelAnimation {
            NumberAnimation { target: live; property: "y"; from: live.y0 + live.sweepY; to: live.y0; duration: 300; easing.type: Easing.OutCurve }
            NumberAnimation { target: live; property: "opacity"; from: 0; to: 1; duration: 300; easing.type: Easing.OutCurve }
        }
        PropertyAction { target: live.blurItem; property: "visible"; value: false }
        PauseAnimation { duration: live._stay }
        PropertyAction { target: live.content; property: "visible"; value: true }
        NumberAnimation { target: live; property: "opacity"; from: 1; to: 0; duration: 300 }
        PropertyAction { target: live.content; property: "visible"; value: false }
    }
}
