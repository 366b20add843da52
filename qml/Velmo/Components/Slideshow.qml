import QtQuick 2.15

// Shows its slides one at a time, each for its own duration.
Rectangle {
    id: root
    width: 1080
    height: 700
    clip: true
    color: Qt.rgba(0.9, 0.9, 0.9, 1)

    property int element: -1
    property var editor
    property var preview: Component {
        Image {
            anchors.fill: parent
            anchors.margins: 4 * dp
            fillMode: Image.PreserveAspectFit
            source: "icons/slideshow.png"
        }
    }
    property string cPrototype: "Slideshow {\n    height: 700\n    width: 1080\n    clip: true\n    color: Qt.rgba(0.9,0.9,0.9,1)\n}"

    property var slides: []
    property bool running: true
    property var transitions: ["fade"]
    property int offsetTime: 100
    property int tduration: 1000
    property alias mainTimer: mainTimer
    property alias offsetTimer: offsetTimer

    function evaluate(str) { return eval(str) }
    function rand(n) { return Math.round(Math.random() * (n - 1)) }
    function start() { mainTimer.start() }
    function stop() { mainTimer.stop() }

    function createDiapoObjects() {
        var list = []
        for (var k = 0; k < children.length; ++k) {
            var c = children[k]
            if (c && c.isSlide === true) {
                c.i = list.length
                if (c.width === 0)
                    c.width = c.childrenRect.width
                if (c.height === 0)
                    c.height = c.childrenRect.height
                list.push(c)
            }
        }
        slides = list
    }

    function tick() {
        var n = slides.length
        if (n === 0)
            return
        var t = mainTimer
        if (t.i >= n)
            t.i = 0
        if (t.prev >= n)
            t.prev = -1
        var next = slides[t.i]
        t.interval = Math.max(1, next.duration)
        var before = t.prev >= 0 ? slides[t.prev] : null
        if (before && before.targetItem && typeof before.targetItem.deactive === "function")
            before.targetItem.deactive(before.duration)
        if (next.targetItem && typeof next.targetItem.active === "function")
            next.targetItem.active(next.duration)
        if (!before) {
            next.opacity = 1
            next.visible = true
        } else if (before !== next) {
            fade.stop()
            for (var k = 0; k < n; ++k)
                if (slides[k] !== before && slides[k] !== next)
                    slides[k].visible = false
            fade.from = before
            fade.to = next
            next.opacity = 0
            next.visible = true
            fade.start()
        }
        t.prev = t.i
        t.i = (t.i + 1) % n
    }

    SequentialAnimation {
        id: fade
        property Item from
        property Item to
        ParallelAnimation {
            NumberAnimation { target: fade.to; property: "opacity"; from: 0; to: 1; duration: root.tduration }
            NumberAnimation { target: fade.from; property: "opacity"; from: 1; to: 0; duration: root.tduration }
        }
        ScriptAction {
            script: {
                if (fade.from && fade.from !== fade.to) {
                    fade.from.visible = false
                    fade.from.opacity = 1
                }
            }
        }
    }

    Timer {
        id: mainTimer
        property int i: 0
        property int prev: -1
        interval: 1000
        repeat: true
        triggeredOnStart: true
        running: false
        onTriggered: root.tick()
    }
    Timer {
        id: offsetTimer
        interval: root.offsetTime
        repeat: false
        running: false
        onTriggered: if (root.running) mainTimer.start()
    }
    onVisibleChanged: {
        if (visible)
            offsetTimer.restart()
        else
            mainTimer.stop()
    }
    Component.onCompleted: {
        editor = Qt.createComponent("SlideshowEditor.qml")
        createDiapoObjects()
        if (visible)
            offsetTimer.start()
    }
}
