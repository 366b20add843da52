import QtQuick 2.15

// Menu card: a picture over a caption band with the name and a description.
Rectangle {
    id: root
    width: 500
    height: 400
    color: "transparent"
    clip: true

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
    property string cPrototype: "MenuItem1 {\n    width: 500\n    height: 400\n    color: \"transparent\"\n    image: \"qrc:///Velmo/Components/icons/noImage.png\"\n    name: \"Pasta\"\n    about: \"Homemade sauces and secret spices\"\n    nameTextItem.font.pixelSize: 35\n    aboutTextItem.font.pixelSize: 24\n}"

    property string name: "Pasta"
    property string about: "Homemade sauces and secret spices"
    property url image: "qrc:///Velmo/Components/icons/noImage.png"
    property color backColor: "white"
    property color aboutColor: Qt.rgba(204 / 255, 8 / 255, 8 / 255, 1)
    property alias nameTextItem: nameText
    property alias aboutTextItem: aboutText
    property alias imageItem: picture
    readonly property real swell: 1.1
    property alias highlight: highlightAnimation

    // What active() found, put back by deactive().
    property var _before: null

    function evaluate(str) { return eval(str) }

    function active(duration) {
        if (_before === null)
            _before = { z: z }
        z = 999
        highlightAnimation.hold = Math.max(0, duration - 1000)
        highlightAnimation.restart()
    }
    function deactive(duration) {
        if (_before === null)
            return
        z = _before.z
        _before = null
    }

    SequentialAnimation {
        id: highlightAnimation
        property int hold: 0
        PauseAnimation { duration: 600 }
        NumberAnimation { target: root; property: "scale"; from: 1; to: root.swell; duration: 200 }
        PauseAnimation { duration: highlightAnimation.hold }
        NumberAnimation { target: root; property: "scale"; to: 1.0; duration: 200 }
    }

    BorderImage {
        anchors.fill: card
        anchors.margins: -6
        border { left: 10; top: 10; right: 10; bottom: 10 }
        source: "icons/shadows.png"
    }
    Rectangle {
        id: card
        anchors.fill: parent
        anchors.margins: 10
        radius: 5
        color: root.backColor
        Image {
            id: picture
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: band.top
            anchors.margins: 5
            fillMode: Image.PreserveAspectCrop
            clip: true
            source: root.image
        }
        Rectangle {
            id: band
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 5
            height: bandColumn.height + 20
            color: root.aboutColor
            Column {
                id: bandColumn
                x: 10
                y: 10
                width: parent.width - 20
                Text {
                    id: nameText
                    width: parent.width
                    text: root.name
                    textFormat: Text.PlainText
                    font.family: typeof lobster !== "undefined" ? lobster.name : "Lobster Two"
                    font.pixelSize: 35
                    color: "white"
                    wrapMode: Text.WordWrap
                    horizontalAlignment: root.about === "" ? Text.AlignHCenter : Text.AlignLeft
                }
                Text {
                    id: aboutText
                    width: parent.width
                    visible: root.about !== ""
                    text: root.about
                    textFormat: Text.PlainText
                    font.family: typeof opensans !== "undefined" ? opensans.name : "Open Sans"
                    font.pixelSize: 24
                    color: "white"
                    wrapMode: Text.WordWrap
                }
            }
        }
    }
    Component.onCompleted: editor = Qt.createComponent("MenuItem1Editor.qml")
}
