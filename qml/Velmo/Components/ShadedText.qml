import QtQuick 2.15
import QtGraphicalEffects 1.15

// A text drawn only through its drop shadow.
Item {
    id: shaded
    property int element: -1
    property var editor
    property var preview: Component {
        Item {
            anchors.fill: parent
            anchors.margins: 8 * dp
            Text {
                id: ptxt
                anchors.fill: parent
                visible: false
                text: shaded.textItem.text
                color: shaded.textItem.color
                font.family: shaded.textItem.font.family
                font.pixelSize: 200
                fontSizeMode: Text.Fit
            }
            DropShadow {
                anchors.fill: ptxt
                source: ptxt
                fast: true
                spread: shaded.shadowItem.spread
                radius: shaded.shadowItem.radius
                samples: shaded.shadowItem.samples
                color: shaded.shadowItem.color
                horizontalOffset: 2
                verticalOffset: 2
                transparentBorder: true
            }
        }
    }
    property string cPrototype: "ShadedText {\n    textItem.text: 'Shaded Text'\n    textItem.color: 'white'\n    textItem.font.pixelSize: 80\n    shadowItem.spread: 0.7\n    shadowItem.radius: 8\n    shadowItem.samples: 16\n    shadowItem.color: 'red'\n    shadowItem.verticalOffset: 10\n    shadowItem.horizontalOffset: 10\n}"
    property alias textItem: txt
    property alias shadowItem: shadow

    width: 400
    height: 80
    implicitWidth: childrenRect.width
    implicitHeight: childrenRect.height

    Component.onCompleted: editor = Qt.createComponent("ShadedTextEditor.qml")

    Text {
        id: txt
        anchors.fill: parent
        visible: false
        text: "Shaded Text"
        color: "white"
        font.pixelSize: 80
        font.family: typeof lobster !== "undefined" && lobster ? lobster.name : ""
    }
    DropShadow {
        id: shadow
        anchors.fill: txt
        source: txt
        fast: true
        spread: 0.7
        radius: 8
        samples: 16
        color: "red"
        horizontalOffset: 10
        verticalOffset: 10
        cached: true
        transparentBorder: true
    }
}
