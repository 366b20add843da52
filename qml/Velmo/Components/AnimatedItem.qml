import QtQuick 2.15

// Two discs turning against each other.
Rectangle {
    id: anim
    property int element: -1
    property var editor
    property var preview: Component {
        Image {
            anchors.fill: parent
            anchors.margins: 4 * dp
            fillMode: Image.PreserveAspectFit
            source: "icons/animPreview.png"
        }
    }
    property string cPrototype: "AnimatedItem {\n}"
    readonly property real _side: Math.min(width, height)

    color: "transparent"
    width: 300
    height: 300
    x: 0
    y: 0

    Component.onCompleted: editor = Qt.createComponent("AnimatedItemEditor.qml")

    Image {
        anchors.centerIn: parent
        width: anim._side
        height: anim._side
        source: "icons/ai01.png"
        smooth: true
        antialiasing: true
        RotationAnimation on rotation { from: 0; to: 360; duration: 14000; loops: Animation.Infinite }
    }
    Image {
        anchors.centerIn: parent
        width: anim._side
        height: anim._side
        source: "icons/ai02.png"
        smooth: true
        antialiasing: true
        RotationAnimation on rotation { from: 360; to: 0; duration: 15000; loops: Animation.Infinite; direction: RotationAnimation.Counterclockwise }
    }
}
