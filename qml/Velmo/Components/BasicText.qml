import QtQuick 2.15

Text {
    id: root
    property int element: -1
    property var editor
    property var preview: previewComponent
    property string cPrototype: "\nBasicText {\n    text: 'Basic Text'\n    color: 'black'\n    font.pixelSize: 80\n}"
    property bool wordWrap: false

    function evaluate(str) { eval(str) }

    text: "Basic Text"
    color: "black"
    font.pixelSize: 80
    // What a user types is shown as typed, never as markup.
    textFormat: Text.PlainText
    wrapMode: wordWrap ? Text.WordWrap : Text.NoWrap

    Component {
        id: previewComponent
        Item {
            anchors.fill: parent
            Text {
                anchors.fill: parent
                anchors.margins: 8 * dp
                text: root.text
                color: root.color
                font.family: root.font.family
                font.pixelSize: Math.max(1, height * 0.7)
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
            }
        }
    }

    Component.onCompleted: editor = Qt.createComponent("BasicTextEditor.qml")
}
