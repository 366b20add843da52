import QtQuick 2.15
import Velmo.GUI 1.0 as BGUI
import Velmo.Editor 1.0
import "boards.js" as Boards

// Editor page of a menu card: its picture and texts.
Item {
    id: page
    width: parent ? parent.width : 400 * dp
    height: parent ? parent.height : 600 * dp
    property bool radEditor: false
    property string size: radEditor ? "base" : "large"
    property real aspect: 1
    // The picture chosen in the browser (a URL), or the card's own.
    property string chosenImage: ""
    property alias previewCard: card

    function init() {
        var item = Ejs.elementObj
        aspect = item.height > 0 ? item.width / item.height : 1
        chosenImage = String(item.image)
        nameField.text = Ejs.elementObj.name
        toolBar.initFromTextObj(Ejs.elementObj.textItem)
    }

    // The picture rule: copy and write only a different, non-empty choice.
    function writeImage(live) {
        var item = Ejs.elementObj
        if (chosenImage === "" || chosenImage === String(item.image))
            return
        var s = VAPI.copyFileToDir(chosenImage, "images")
        if (s === "")
            return
        var old = Ejs.getProperty("image")
        if (live)
            item.image = chosenImage
        Ejs.updateProperty("image", Boards.stringText(s))
        Ejs.addFileToDirmap(s)
        Ejs.removeFileFromDirmap(old)
    }

    function write(live) {
        writeImage(live)
        if (live)
            Ejs.elementObj.name = nameField.text
        Ejs.updateProperty("name", Boards.stringText(nameField.text))
        if (live) {
            Ejs.elementObj.textItem.color = toolBar.textColor
            Ejs.elementObj.textItem.font.family = toolBar.fontFamily
            Ejs.elementObj.textItem.font.pixelSize = Number(toolBar.fontPixelSize)
        }
        Ejs.updateProperty("textItem.color", Boards.stringText(String(toolBar.textColor)))
        Ejs.updateProperty("textItem.font.family", Boards.stringText(toolBar.fontFamily))
        if (Boards.numberText(toolBar.fontPixelSize) !== "")
            Ejs.updateProperty("textItem.font.pixelSize", Boards.numberText(toolBar.fontPixelSize))
        Ejs.propertyEdited = true
        Ejs.codeEdited = true
    }
    function save() {
        write(false)
        if (typeof stackView !== "undefined")
            stackView.pop()
    }
    function saveRad() {
        write(true)
        if (typeof Ejs.selectItem === "function")
            Ejs.selectItem(Ejs.elementObj)
        VAPI.saveEditingState()
    }

    Flickable {
        anchors.fill: parent
        anchors.margins: 8 * dp
        anchors.bottomMargin: applyButton.height + 16 * dp
        contentHeight: fields.height
        clip: true
        Column {
            id: fields
            width: parent.width
            spacing: 10 * dp
            Row {
                spacing: 8 * dp
                BGUI.Button {
                    text: "Image"
                    option: "info"
                    size: page.size
                    onClicked: browser.show()
                }
                Item {
                    width: Math.min(fields.width - 120 * dp, 260 * dp)
                    height: width / page.aspect
                    MenuItem4 {
                        id: card
                        element: -1
                        width: 500
                        height: 500 / page.aspect
                        scale: parent.width / width
                        transformOrigin: Item.TopLeft
                        image: page.chosenImage
                        name: nameField.text
                        textItem.color: toolBar.textColor
                        textItem.font.family: toolBar.fontFamily
                        textItem.font.pixelSize: 30 * dp
                    }
                }
            }
            BGUI.TextToolBar {
                id: toolBar
                objectName: "toolBar"
                size: page.size
                width: fields.width
            }
            Row {
                spacing: 8 * dp
                BGUI.Label { text: "Name:"; size: page.size; width: 90 * dp }
                BGUI.Input { id: nameField; objectName: "nameField"; size: page.size; width: fields.width - 98 * dp }
            }
        }
    }
    BGUI.Button {
        id: applyButton
        text: "Apply"
        option: "success"
        size: page.size
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 8 * dp
        onClicked: page.radEditor ? page.saveRad() : page.save()
    }
    BGUI.FileBrowser {
        id: browser
        anchors.fill: parent
        z: 100
        radEditor: page.radEditor
        folder: "file://" + VAPI.getBaseFolder()
        filters: ["*.jpg", "*.png"]
        onFileSelected: page.chosenImage = file
    }
}
