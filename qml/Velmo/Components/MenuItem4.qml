import QtQuick 2.15
import QtGraphicalEffects 1.15

// Menu card: a picture with its name along the bottom.
Item {
    id: root
    width: 300
    height: 300

    property int element: -1
    property var editor
    property var preview: Component {
        Item {
            anchors.fill: parent
            anchors.margins: 4 * dp
            Image {
                anchors.fill: parent
                fillMode: Image.PreserveAspectFit
                source: root.image
            }
            Text {
                anchors.bottom: parent.bottom
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                text: root.name
                textFormat: Text.PlainText
                font.pixelSize: 20
                font.family: typeof ostrich !== "undefined" ? ostrich.name : "Bebas Neue"
                color: "white"
            }
        }
    }
    property string cPrototype: "MenuItem4 {\n    image: \"qrc:///Velmo/Components/icons/noImage.png\"\n    name: 'NAME'\n}"

    property string name: "name"
    property url image: "qrc:///Velmo/Components/icons/noImage.png"
    property alias textItem: nameText
    property alias itemBorder: shadow
    readonly property real swell: 1.1
    property alias highlight: highlightAnimation

    property var _before: null

    function active(duration) {
        if (_before === null)
            _before = { z: z, shadow: shadow.visible }
        z = 999
        shadow.visible = true
        highlightAnimation.hold = Math.max(0, duration - 1000)
        highlightAnimation.restart()
    }
    function deactive(duration) {
        if (_before === null)
            return
        z = _before.z
        shadow.visible = _before.shadow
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

    DropShadow {
        id: shadow
        anchors.fill: picture
        source: picture
        horizontalOffset: 0
        verticalOffset: 2
        radius: 7
        samples: 16
        color: "#aa000000"
        visible: false
    }
    Image {
        id: picture
        anchors.fill: parent
        fillMode: Image.PreserveAspectFit
        source: root.image
    }
    Text {
        id: nameText
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 30
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width - 20
        text: root.name
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: 56
        font.family: typeof ostrich !== "undefined" ? ostrich.name : "Bebas Neue"
        color: "#d08842"
    }
    Component.onCompleted: editor = Qt.createComponent("MenuItem4Editor.qml")
}
