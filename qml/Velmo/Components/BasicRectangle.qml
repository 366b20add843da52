import QtQuick 2.15

Rectangle {
    id: root
    property int element: -1
    property var editor
    property var preview: previewComponent
    property string cPrototype: "BasicRectangle {\n    color: 'white'\n    width: 300\n    height: 300\n    border.width: 1\n    border.color: 'white'\n}"

    function evaluate(str) { eval(str) }

    color: "white"
    width: 300
    height: 300
    border.width: 0
    border.color: "white"

    Component {
        id: previewComponent
        Rectangle {
            anchors.fill: parent
            anchors.margins: 4 * dp
            color: root.color
            border.color: root.border.color
            border.width: root.border.width
            radius: root.radius
        }
    }

    Component.onCompleted: editor = Qt.createComponent("BasicRectangleEditor.qml")
}
