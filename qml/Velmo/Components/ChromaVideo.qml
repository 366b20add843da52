import QtQuick 2.15
import QtMultimedia 5.15

// A video shot before a green screen, with the green keyed away on the GPU.
Item {
    id: chroma
    property int element: -1
    property var editor
    property var preview: Component {
        Image {
            anchors.fill: parent
            anchors.margins: 4 * dp
            fillMode: Image.PreserveAspectFit
            source: "icons/videoIcon.png"
        }
    }
    property string cPrototype: "ChromaVideo {\n    height: 700\n    width: 1080\n    source: ''\n    autoPlay: true\n}"

    property alias source: video.source
    property alias autoPlay: video.autoPlay
    property real th: 3.5
    property real a2: 1.2
    property real amt: 0.03
    property color bg: "white"
    property real plus: 0
    readonly property int duration: video.duration
    readonly property int position: video.position
    readonly property int playbackState: video.playbackState
    property alias videoItem: video
    property alias shaderItem: shader
    property alias shaderSourceItem: shaderSource

    width: 300
    height: 300

    function play() { video.play() }
    function pause() { video.pause() }
    function stop() { video.stop() }
    function seek(pos) { video.seek(pos) }

    Component.onCompleted: {
        editor = Qt.createComponent("ChromaVideoEditor.qml")
        if (visible && autoPlay)
            video.play()
    }
    onVisibleChanged: visible ? video.play() : video.pause()

    Video {
        id: video
        anchors.fill: parent
        visible: false
        autoPlay: true
        loops: MediaPlayer.Infinite
        fillMode: VideoOutput.Stretch
    }
    ShaderEffectSource {
        id: shaderSource
        anchors.fill: parent
        visible: false
        sourceItem: video
        samples: 2
        live: true
    }
    ShaderEffect {
        id: shader
        anchors.fill: parent
        property variant source: shaderSource
        property real th: chroma.th
        property real a2: chroma.a2
        property real amt: chroma.amt
        property real plus: chroma.plus
        property color bg: chroma.bg
        fragmentShader: Qt.resolvedUrl("shaders/chromakey.frag")
    }
}
