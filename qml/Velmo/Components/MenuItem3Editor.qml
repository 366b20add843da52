import QtQuick 2.15
import Velmo.GUI 1.0 as BGUI
import "boards.js" as Boards
import "editorkit.js" as EK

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
        var item = EK.ejs().elementObj
        aspect = item.height > 0 ? item.width / item.height : 1
        chosenImage = String(item.image)
        nameField.text = EK.ejs().elementObj.name
        numberField.text = EK.ejs().elementObj.number
        caloriesField.text = EK.ejs().elementObj.calories
    }

    // The picture rule: copy and write only a different, non-empty choice.
    function writeImage(live) {
        EK.applyFile(live, "image", chosenImage, String(EK.ejs().elementObj.image))
    }

    function write(live) {
        writeImage(live)
        if (live)
            EK.ejs().elementObj.name = nameField.text
        EK.ejs().updateProperty("name", EK.stringText(nameField.text))
        if (live)
            EK.ejs().elementObj.number = numberField.text
        EK.ejs().updateProperty("number", EK.stringText(numberField.text))
        if (live)
            EK.ejs().elementObj.calories = caloriesField.text
        EK.ejs().updateProperty("calories", EK.stringText(caloriesField.text))
    }
    function save() {
        write(false)
        EK.finish(false)
    }
    function saveRad() {
        write(true)
        EK.finish(true)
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
                    MenuItem3 {
                        id: card
                        element: -1
                        width: 500
                        height: 500 / page.aspect
                        scale: parent.width / width
                        transformOrigin: Item.TopLeft
                        color: "white"
                        image: page.chosenImage
                        name: nameField.text
                        number: numberField.text
                        calories: caloriesField.text
                    }
                }
            }
            Row {
                spacing: 8 * dp
                BGUI.Label { text: "Name:"; size: page.size; width: 90 * dp }
                BGUI.Input { id: nameField; objectName: "nameField"; size: page.size; width: fields.width - 98 * dp }
            }
            Row {
                spacing: 8 * dp
                BGUI.Label { text: "Number:"; size: page.size; width: 90 * dp }
                BGUI.Input { id: numberField; objectName: "numberField"; size: page.size; width: fields.width - 98 * dp }
            }
            Row {
                spacing: 8 * dp
                BGUI.Label { text: "Calories:"; size: page.size; width: 90 * dp }
                BGUI.Input { id: caloriesField; objectName: "caloriesField"; size: page.size; width: fields.width - 98 * dp }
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
        folder: EK.projectFolderUrl()
        filters: EK.pictureFilters
        onFileSelected: page.chosenImage = file
    }
}
