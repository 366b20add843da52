import QtQuick 2.15
import QtMultimedia 5.15

Video {
    id: root
    property int element: -1
    property var editor
    property var preview: previewComponent
    property string cPrototype: "BasicVideo {\n    height: 480\n    width: 640\n    autoPlay: false\n    source: ''\n}"

    width: 640
    height: 480
    autoPlay: false
    source: ""

    // A shown video plays and loops; a hidden one waits where it was.
    onVisibleChanged: visible ? play() : pause()
    // At its end the media starts again from 0 for as long as it is shown.
    loops: MediaPlayer.Infinite

    Rectangle {
        anchors.fill: parent
        color: "black"
        visible: String(root.source) === ""
    }

    Component {
        id: previewComponent
        Image {
            anchors.fill: parent
            anchors.margins: 4 * dp
            source: "icons/videoIcon.png"
            fillMode: Image.PreserveAspectFit
        }
    }

    Component.onCompleted: {
        editor = Qt.createComponent("BasicVideoEditor.qml")
        if (visible)
            play()
    }
}
