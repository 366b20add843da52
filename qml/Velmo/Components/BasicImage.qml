import QtQuick 2.15

Image {
    id: root
    property int element: -1
    property var editor
    property var preview: previewComponent
    property string cPrototype: "BasicImage {\n    source: 'qrc:///Velmo/Components/icons/noImage.png'\n    fillMode: Image.PreserveAspectFit\n}"

    function evaluate(str) { eval(str) }

    source: "qrc:///Velmo/Components/icons/noImage.png"
    fillMode: Image.PreserveAspectFit

    Component {
        id: previewComponent
        Image {
            anchors.fill: parent
            anchors.margins: 4 * dp
            source: root.source
            fillMode: Image.PreserveAspectFit
            asynchronous: true
        }
    }

    Component.onCompleted: editor = Qt.createComponent("BasicImageEditor.qml")
}
