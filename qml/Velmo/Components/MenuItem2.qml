import QtQuick 2.15
import QtGraphicalEffects 1.15

// Menu card: a picture in a shadowed circle with the name below the middle.
Rectangle {
    id: root
    width: 200
    height: 200
    color: "transparent"

    property int element: -1
    property var editor
    property var preview: Component {
        Image {
            anchors.fill: parent
            anchors.margins: 4 * dp
            fillMode: Image.PreserveAspectFit
            source: root.image
        }
    }
    property string cPrototype: "MenuItem2 {\n    width: 500\n    height: 500\n    color: \"transparent\"\n    image: \"qrc:///Velmo/Components/icons/noImage.png\"\n    name: \"Pasta\"\n}"

    property string name: "Best Desserts"
    property url image: "qrc:///Velmo/Components/icons/noImage.png"
    property alias textItem: nameText
    property alias imageItem: picture
    readonly property real diameter: Math.min(width, height)

    Rectangle {
        id: circle
        width: root.diameter
        height: width
        radius: width / 2
        anchors.centerIn: parent
        color: "white"
        visible: false
    }
    DropShadow {
        anchors.fill: circle
        source: circle
        horizontalOffset: 0
        verticalOffset: 10
        radius: 8
        samples: 16
        color: Qt.rgba(1, 216 / 255, 128 / 255, 0.6)
        transparentBorder: true
    }
    Image {
        id: picture
        width: root.diameter * 1.414 / 2
        height: width
        anchors.centerIn: parent
        fillMode: Image.PreserveAspectFit
        source: root.image
    }
    Text {
        id: nameText
        x: circle.x
        width: circle.width
        y: circle.y + circle.height * 3 / 4
        text: root.name
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        font.family: typeof damion !== "undefined" ? damion.name : "Dancing Script"
        font.pixelSize: 50
        color: Qt.rgba(94 / 255, 60 / 255, 61 / 255, 1)
    }
    Component.onCompleted: editor = Qt.createComponent("MenuItem2Editor.qml")
}
