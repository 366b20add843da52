import QtQuick 2.15
import QtGraphicalEffects 1.15

// A menu list: names, descriptions and prices under a title band.
ListView {
    id: root
    width: 700
    height: 500
    interactive: false
    spacing: -10

    property int element: -1
    property var editor
    property var preview: Component {
        Image {
            anchors.fill: parent
            anchors.margins: 4 * dp
            fillMode: Image.PreserveAspectFit
            source: "icons/cartaMenu.png"
        }
    }
    property string cPrototype: "CartaMenu {\n    width: 700\n    height: 500\n    title: 'Title'\n    spacing: 10\n    hSpacing: 30\n    nameFont.pixelSize: 35\n    priceColor: '#d08842'\n    priceFont.pixelSize: 40\n    titleFont.pixelSize: 79\n    bTitleColor: Qt.rgba(121/255,135/255,58/255,1)\n    model: [{details: '', name: 'Item1', price: '9.99'}, {details: '', name: 'Item2', price: '9.99'}, {details: '', name: 'Item3', price: '9.99'}]\n}"

    model: [{ name: "Item 1", price: "9.99", details: "" }, { name: "Item 2", price: "9.99", details: "" },
            { name: "Item 3", price: "9.99", details: "" }]

    property string title: "Title"
    property bool titleVisible: true
    property bool showDetails: true
    property real hSpacing: 30
    // Fonts live on hidden texts, so that a project's "nameFont.pixelSize: 40"
    // changes only the size and keeps the family.
    property alias nameFont: nameFontHolder.font
    property color nameColor: "dimgray"
    property alias priceFont: priceFontHolder.font
    property color priceColor: "#d08842"
    property alias detailsFont: detailsFontHolder.font
    property color detailsColor: "#9f9486"
    property alias titleFont: titleFontHolder.font
    property color titleColor: "#ffffff"
    property color bTitleColor: Qt.rgba(121 / 255, 135 / 255, 58 / 255, 1)

    Text { id: nameFontHolder; visible: false; font.pixelSize: 35; font.family: typeof atkinsRegular !== "undefined" && atkinsRegular.name !== "" ? atkinsRegular.name : "Cabin" }
    Text { id: priceFontHolder; visible: false; font.pixelSize: 40; font.family: typeof lobster !== "undefined" && lobster.name !== "" ? lobster.name : "Lobster Two" }
    Text { id: detailsFontHolder; visible: false; font.pixelSize: 30; font.family: typeof arialMTRegular !== "undefined" && arialMTRegular.name !== "" ? arialMTRegular.name : "Liberation Sans" }
    Text { id: titleFontHolder; visible: false; font.pixelSize: 79; font.family: typeof ostrich !== "undefined" && ostrich.name !== "" ? ostrich.name : "Bebas Neue" }

    header: Item {
        width: root.width
        height: root.titleVisible ? band.height : 0
        visible: root.titleVisible
        Item {
            id: band
            objectName: "titleBand"
            width: root.width * 2 / 3
            height: root.titleFont.pixelSize * 4 / 3
            anchors.horizontalCenter: parent.horizontalCenter
            Rectangle {
                id: bandColor
                anchors.fill: parent
                color: root.bTitleColor
                visible: false
            }
            Image {
                id: bandMask
                anchors.fill: parent
                source: "icons/titleBg1.png"
                visible: false
            }
            OpacityMask {
                anchors.fill: parent
                source: bandColor
                maskSource: bandMask
            }
            Text {
                objectName: "titleText"
                anchors.centerIn: parent
                text: root.title
                textFormat: Text.PlainText
                font: root.titleFont
                color: root.titleColor
            }
        }
    }

    delegate: Item {
        id: row
        objectName: "menuRow"
        property var entry: modelData
        property alias nameItem: nameText
        property alias detailsItem: detailsText
        property alias priceItem: priceText
        width: root.width
        height: Math.max(texts.height, priceBox.height) + 2 * 10
        Item {
            x: 30
            y: 10
            width: root.width - 60
            height: parent.height - 20
            Column {
                id: texts
                anchors.left: parent.left
                anchors.right: priceBox.left
                spacing: root.hSpacing
                Text {
                    id: nameText
                    width: parent.width
                    visible: text !== ""
                    text: row.entry.name === undefined ? "" : String(row.entry.name)
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    font: root.nameFont
                    color: root.nameColor
                }
                Text {
                    id: detailsText
                    width: parent.width
                    visible: text !== "" && root.showDetails
                    text: row.entry.details === undefined ? "" : String(row.entry.details)
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    font: root.detailsFont
                    color: root.detailsColor
                }
            }
            Item {
                id: priceBox
                anchors.right: parent.right
                width: priceText.width + 30
                height: priceText.height + 30
                Text {
                    id: priceText
                    anchors.right: parent.right
                    y: root.nameFont.pixelSize * 0.4
                    text: row.entry.price === undefined ? "" : String(row.entry.price)
                    textFormat: Text.PlainText
                    font: root.priceFont
                    color: root.priceColor
                }
            }
        }
    }
    Component.onCompleted: editor = Qt.createComponent("CartaMenuEditor.qml")
}
