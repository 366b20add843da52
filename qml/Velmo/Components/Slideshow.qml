import QtQuick 2.15

// Shows its Slide children one at a time, passing between them through a
// shader transition picked at random from `transitions`.
Rectangle {
    id: show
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

    width: 1080
    height: 700
    clip: true
    color: Qt.rgba(0.9, 0.9, 0.9, 1)

    property var slides: []
    property bool running: true
    property var transitions: ["fade", "crosszoom", "crosshatch", "cube", "fade", "swap", "mosaic", "doorway",
        "squareswipe", "dreamy", "randomsquares", "dotscurtain", "burn", "radial", "power", "ripple", "flyeye",
        "randomsquares2", "directionalwipe", "wind", "circle", "fadegray", "displace"]
    property var transType: ({ fade: "fade", crosszoom: "crosszoom", crosshatch: "crosshatch", cube: "cube", swap: "swap", mosaic: "mosaic",
        doorway: "doorway", squareswipe: "squareswipe", dreamy: "dreamy", randomsquares: "randomsquares", dotscurtain: "dotscurtain",
        burn: "burn", radial: "radial", power: "power", ripple: "ripple", flyeye: "flyeye", randomsquares2: "randomsquares2",
        directionalwipe: "directionalwipe", wind: "wind", circle: "circle", fadegray: "fadegray", displace: "displace",
        undulating: "undulating", doomscreen: "doomscreen", pagecurl: "pagecurl", gaussiannoise: "gaussiannoise",
        dispersionblur: "dispersionblur" })
    property int offsetTime: 100
    property alias mainTimer: mainTimer
    property alias offsetTimer: offsetTimer
    readonly property int tduration: shortTransitions.indexOf(effect.state) >= 0 ? 1000 : 1500
    readonly property var shortTransitions: ["squareswipe", "dreamy", "randomsquares", "dotscurtain", "burn", "radial",
        "power", "ripple", "flyeye", "randomsquares2", "directionalwipe", "wind", "circle", "fadegray", "displace"]
    // The source of the random choice, a function giving numbers in [0, 1).
    property var randomSource: Math.random
    readonly property alias transitionEffect: effect
    readonly property alias transitionAnimation: transAnim

    // The two slides of the running transition (null between transitions).
    property var _from: null
    property var _to: null

    function evaluate(str) { return eval(str) }
    function start() { mainTimer.start() }
    function stop() { mainTimer.stop() }
    function rand(n) { return Math.round(randomSource() * (n - 1)) }

    function _isLive(s) { return s !== null && s !== undefined && s.parent === show }

    function createDiapoObjects() {
        var wasShowing = mainTimer.prev >= 0 || mainTimer.running
        finishTransition()
        var list = []
        for (var k = 0; k < show.children.length; ++k) {
            var c = show.children[k]
            if (c && c.isSlide === true)
                list.push(c)
        }
        for (var j = 0; j < list.length; ++j) {
            var s = list[j]
            s.i = j
            if (s.width === 0)
                s.width = s.childrenRect.width
            if (s.height === 0)
                s.height = s.childrenRect.height
            s.visible = false
        }
        // Old indexes mean nothing in the new list: begin again at the first slide.
        mainTimer.i = 0
        mainTimer.prev = -1
        if (wasShowing && list.length > 0) {
            list[0].visible = true
            mainTimer.prev = 0
            mainTimer.i = 1 % list.length
        }
        // Last, so that whoever follows the list sees the new indexes.
        slides = list
    }

    function _showOnly(s) {
        for (var k = 0; k < slides.length; ++k) {
            if (_isLive(slides[k]) && slides[k] !== s) {
                slides[k].visible = false
                slides[k].opacity = 1
            }
        }
        if (_isLive(s)) {
            s.opacity = 1
            s.visible = true
        }
    }

    function tick() {
        for (var k = 0; k < slides.length; ++k) {
            if (!_isLive(slides[k])) {
                // A slide went away under us: its list and indexes are stale.
                createDiapoObjects()
                break
            }
        }
        var n = slides.length
        if (n === 0)
            return
        // A tick that comes before the running transition ends completes it first.
        finishTransition()
        if (mainTimer.i < 0 || mainTimer.i >= n)
            mainTimer.i = 0
        if (mainTimer.prev >= n)
            mainTimer.prev = -1
        var name = transitions && transitions.length > 0 ? transitions[rand(transitions.length)] : "fade"
        if (transType[name] === undefined)
            name = "fade"
        var cur = slides[mainTimer.i]
        mainTimer.interval = Math.max(1, cur.duration)
        var before = mainTimer.prev >= 0 ? slides[mainTimer.prev] : null
        if (before && before.targetItem && typeof before.targetItem.deactive === "function")
            before.targetItem.deactive(before.duration)
        if (cur.targetItem && typeof cur.targetItem.active === "function")
            cur.targetItem.active(cur.duration)
        if (!before)
            _showOnly(cur)
        else if (before !== cur)
            runTransition(before, cur, name)
        else
            _showOnly(cur)
        mainTimer.prev = mainTimer.i
        mainTimer.i = (mainTimer.i + 1) % n
    }

    function runTransition(a, b, name) {
        finishTransition()
        _from = a
        _to = b
        fromSource.sourceItem = a
        toSource.sourceItem = b
        effect.state = name
        effect.progress = 0
        b.visible = true
        effect.visible = true
        a.opacity = 0
        b.opacity = 0
        transAnim.duration = tduration
        transAnim.start()
    }

    // Ends the running transition at once (no-op between transitions): the
    // incoming slide stays as the only one shown.
    function finishTransition() {
        if (_from === null && _to === null)
            return
        var b = _to
        _from = null
        _to = null
        transAnim.stop()
        effect.visible = false
        fromSource.sourceItem = null
        toSource.sourceItem = null
        _showOnly(b)
    }

    Component.onCompleted: {
        editor = Qt.createComponent("SlideshowEditor.qml")
        createDiapoObjects()
        if (visible)
            offsetTimer.start()
    }
    onVisibleChanged: {
        if (visible) {
            offsetTimer.restart()
        } else {
            offsetTimer.stop()
            mainTimer.stop()
        }
    }

    Timer {
        id: offsetTimer
        interval: show.offsetTime
        repeat: false
        onTriggered: if (show.running) mainTimer.start()
    }
    Timer {
        id: mainTimer
        property int i: 0
        property int prev: -1
        interval: 1000
        repeat: true
        triggeredOnStart: true
        onTriggered: show.tick()
    }

    ShaderEffectSource {
        id: fromSource
        width: show.width
        height: show.height
        visible: false
        hideSource: false
        sourceItem: null
    }
    ShaderEffectSource {
        id: toSource
        width: show.width
        height: show.height
        visible: false
        hideSource: false
        sourceItem: null
    }
    ShaderEffect {
        id: effect
        anchors.fill: parent
        z: 999
        visible: false
        property variant from: fromSource
        property variant to: toSource
        property real progress: 0
        property size texSize: Qt.size(width, height)
        property real strength: 0
        property real persp: 0
        property real unzoom: 0
        property real reflection: 0
        property real floating: 0
        property real perspective: 0
        property real depth: 1
        property real endx: 0
        property real endy: 0
        property real squaresX: 1
        property real squaresY: 1
        property real directionX: 1
        property real directionY: 1
        property real smoothness: 0.5
        property real dots: 1
        property color color: "black"
        property real power: 1
        property bool powerDest: false
        property real amplitude: 0
        property real speed: 0
        property real size: 0
        property real zoom: 0
        property real colorSeparation: 0
        property real sizeX: 1
        property real sizeY: 1
        property bool opening: true
        property real grayPhase: 0.4
        property real barWidth: 30
        property real noise: 0
        property real frequency: 1
        fragmentShader: Qt.resolvedUrl("shaders/fade.frag")

        states: [
            State { name: "fade"; PropertyChanges { target: effect; fragmentShader: Qt.resolvedUrl("shaders/fade.frag") } },
            State { name: "crosszoom"; PropertyChanges { target: effect; fragmentShader: Qt.resolvedUrl("shaders/crosszoom.frag"); strength: 0.4 } },
            State { name: "crosshatch"; PropertyChanges { target: effect; fragmentShader: Qt.resolvedUrl("shaders/crosshatch.frag") } },
            State { name: "cube"; PropertyChanges { target: effect; fragmentShader: Qt.resolvedUrl("shaders/cube.frag"); persp: 0.7; unzoom: 0.3; reflection: 0.4; floating: 20 } },
            State { name: "swap"; PropertyChanges { target: effect; fragmentShader: Qt.resolvedUrl("shaders/swap.frag"); perspective: 0.7; depth: 3; reflection: 0.4; floating: 20 } },
            State { name: "mosaic"; PropertyChanges { target: effect; fragmentShader: Qt.resolvedUrl("shaders/mosaic.frag"); endx: -1; endy: -1 } },
            State { name: "doorway"; PropertyChanges { target: effect; fragmentShader: Qt.resolvedUrl("shaders/doorway.frag"); perspective: 0.7; depth: 3; reflection: 0.4; floating: 20 } },
            State { name: "squareswipe"; PropertyChanges { target: effect; fragmentShader: Qt.resolvedUrl("shaders/squareswipe.frag"); squaresX: 5; squaresY: 5; directionX: 1; directionY: 0.5; smoothness: 1.6 } },
            State { name: "dreamy"; PropertyChanges { target: effect; fragmentShader: Qt.resolvedUrl("shaders/dreamy.frag") } },
            State { name: "randomsquares"; PropertyChanges { target: effect; fragmentShader: Qt.resolvedUrl("shaders/randomsquares.frag") } },
            State { name: "dotscurtain"; PropertyChanges { target: effect; fragmentShader: Qt.resolvedUrl("shaders/dotscurtain.frag"); dots: 20 } },
            State { name: "burn"; PropertyChanges { target: effect; fragmentShader: Qt.resolvedUrl("shaders/burn.frag"); color: Qt.rgba(0.9, 0.4, 0.2, 1) } },
            State { name: "radial"; PropertyChanges { target: effect; fragmentShader: Qt.resolvedUrl("shaders/radial.frag") } },
            State { name: "power"; PropertyChanges { target: effect; fragmentShader: Qt.resolvedUrl("shaders/power.frag"); power: 3; powerDest: true } },
            State { name: "ripple"; PropertyChanges { target: effect; fragmentShader: Qt.resolvedUrl("shaders/ripple.frag"); amplitude: 100; speed: 50 } },
            State { name: "flyeye"; PropertyChanges { target: effect; fragmentShader: Qt.resolvedUrl("shaders/flyeye.frag"); size: 0.04; zoom: 30; colorSeparation: 0.3 } },
            State { name: "randomsquares2"; PropertyChanges { target: effect; fragmentShader: Qt.resolvedUrl("shaders/randomsquares2.frag"); sizeX: 10; sizeY: 10; smoothness: 0.5 } },
            State { name: "directionalwipe"; PropertyChanges { target: effect; fragmentShader: Qt.resolvedUrl("shaders/directionalwipe.frag"); directionX: 1; directionY: 1; smoothness: 0.5 } },
            State { name: "wind"; PropertyChanges { target: effect; fragmentShader: Qt.resolvedUrl("shaders/wind.frag"); size: 0.2 } },
            State { name: "circle"; PropertyChanges { target: effect; fragmentShader: Qt.resolvedUrl("shaders/circle.frag"); smoothness: 0.3; opening: true } },
            State { name: "fadegray"; PropertyChanges { target: effect; fragmentShader: Qt.resolvedUrl("shaders/fadegray.frag"); grayPhase: 0.4 } },
            State { name: "displace"; PropertyChanges { target: effect; fragmentShader: Qt.resolvedUrl("shaders/displace.frag") } },
            State { name: "undulating"; PropertyChanges { target: effect; fragmentShader: Qt.resolvedUrl("shaders/undulating.frag"); smoothness: 0.2 } },
            State { name: "doomscreen"; PropertyChanges { target: effect; fragmentShader: Qt.resolvedUrl("shaders/doomscreen.frag"); barWidth: 30; amplitude: 2; noise: 0.3; frequency: 1 } },
            State { name: "pagecurl"; PropertyChanges { target: effect; fragmentShader: Qt.resolvedUrl("shaders/pagecurl.frag") } },
            State { name: "gaussiannoise"; PropertyChanges { target: effect; fragmentShader: Qt.resolvedUrl("shaders/gaussiannoise.frag") } },
            State { name: "dispersionblur"; PropertyChanges { target: effect; fragmentShader: Qt.resolvedUrl("shaders/dispersionblur.frag"); size: 0.6 } }
        ]

        NumberAnimation {
            id: transAnim
            target: effect
            property: "progress"
            from: 0
            to: 1
            duration: 1500
            easing.type: Easing.Linear
            onFinished: show.finishTransition()
        }
    }
}
