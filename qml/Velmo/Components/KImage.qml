import QtQuick 2.15

// A picture that zooms slowly about its centre.
Image {
    id: kimg
    property int element: -1
    property var editor
    property var preview: Component {
        Image {
            anchors.fill: parent
            anchors.margins: 4 * dp
            fillMode: Image.PreserveAspectFit
            source: kimg.source
        }
    }
    property string cPrototype: "KImage {\n    kScale0: 1\n    kScale1: 1.2\n    kTime: 6000\n    fillMode: Image.PreserveAspectFit\n    transformOrigin: Item.Center\n    source: \"qrc:///Velmo/Components/icons/noImage.png\"\n}"

    property real kScale0: 1
    property real kScale1: 1.2
    property real kTime: 6000
    property int easingType: Easing.Linear
    property alias animation: zoom

    transformOrigin: Item.Center
    source: "qrc:///Velmo/Components/icons/noImage.png"

    function evaluate(str) { return eval(str) }
    function start() { zoom.restart() }
    function stop() { zoom.stop() }
    function restart() { zoom.restart() }

    Component.onCompleted: {
        editor = Qt.createComponent("KImageEditor.qml")
        if (visible)
            start()
    }
    onVisibleChanged: visible ? start() : stop()

    SequentialAnimation {
        id: zoom
        PropertyAction { target: kimg; property: "scale"; value: kimg.kScale0 }
        NumberAnimation {
            target: kimg
            property: "scale"
            from: kimg.kScale0
            to: kimg.kScale1
            duration: kimg.kTime
            easing.type: kimg.easingType
        }
    }
}
