import QtQuick 2.15

// One page of a slideshow: a full-size container that its parent shows in turn.
Item {
    id: slide
    property int element: -1
    property var editor
    property var preview: Component {
        Image {
            anchors.fill: parent
            anchors.margins: 4 * dp
            fillMode: Image.PreserveAspectFit
            source: "icons/slide.png"
        }
    }
    property string cPrototype: "Slide {\n    duration: 5000\n    width: parent.width\n    height: parent.height\n    //targetItem:targetId\n}"

    property bool isSlide: true
    property int duration: 5000
    property var targetItem
    property int i: 0
    property color tagColor: "transparent"

    visible: false
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0

    function evaluate(str) { return eval(str) }

    Component.onCompleted: editor = Qt.createComponent("SlideEditor.qml")
}
