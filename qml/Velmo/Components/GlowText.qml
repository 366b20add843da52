import QtQuick 2.15
import QtGraphicalEffects 1.15

// A text drawn only through its glow.
Item {
    id: glowing
    property int element: -1
    // No editor page: the glow is set in code or through the property table.
    property var editor
    property var preview: Component {
        Item {
            anchors.fill: parent
            anchors.margins: 8 * dp
            Text {
                id: ptxt
                anchors.fill: parent
                visible: false
                text: glowing.text
                color: glowing.color
                font.family: glowing.font.family
                font.pixelSize: 200
                fontSizeMode: Text.Fit
            }
            Glow {
                anchors.fill: ptxt
                source: ptxt
                fast: true
                spread: glowing.glowItem.spread
                radius: glowing.glowItem.radius
                samples: glowing.glowItem.samples
                color: glowing.glowItem.color
                transparentBorder: true
            }
        }
    }
    property string cPrototype: "GlowText {\n    textItem.text: 'Glow Text'\n    textItem.color: 'white'\n    textItem.font.pixelSize: 80*dp\n    glowItem.spread: 0.7\n    glowItem.radius: 8\n    glowItem.samples: 16\n    glowItem.color: 'red'\n}"
    property alias text: txt.text
    property alias color: txt.color
    property alias font: txt.font
    property alias textItem: txt
    property alias glowItem: glow

    width: 400
    height: 80

    Text {
        id: txt
        anchors.fill: parent
        visible: false
        text: "Glow Text"
        color: "white"
        font.pixelSize: 80 * dp
        font.family: typeof lobster !== "undefined" && lobster ? lobster.name : ""
    }
    Glow {
        id: glow
        anchors.fill: txt
        source: txt
        fast: true
        spread: 0.7
        radius: 8
        samples: 16
        color: "red"
        cached: true
        transparentBorder: true
    }
}
