import QtQuick 2.15
import Velmo.GUI 1.0 as BGUI
import "../editorkit.js" as EK

// Editor page of a menu card: the picture with a preview of the card, then
// the page's own fields. The card's name is the nameField of the page.
FormPage {
    id: page
    width: parent ? parent.width : 400 * dp
    height: parent ? parent.height : 600 * dp
    property real aspect: 1
    // The picture chosen in the browser (a URL), or the card's own.
    property string chosenImage: ""
    // The card shown as preview, made at 500 wide and scaled into the form.
    property Component card
    readonly property Item previewCard: cardLoader.item
    property Item nameField
    browserFilters: EK.pictureFilters
    onFileChosen: chosenImage = file

    function initFields(item) {}
    function writeFields(live) {}

    function init() {
        var item = EK.ejs().elementObj
        aspect = item.height > 0 ? item.width / item.height : 1
        chosenImage = String(item.image)
        nameField.text = EK.ejs().elementObj.name
        initFields(item)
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
        writeFields(live)
    }

    Row {
        spacing: 8 * dp
        BGUI.Button {
            text: "Image"
            option: "info"
            size: page.size
            onClicked: page.showBrowser()
        }
        Item {
            width: Math.min(page.fieldWidth - 120 * dp, 260 * dp)
            height: width / page.aspect
            Loader {
                id: cardLoader
                width: 500
                height: 500 / page.aspect
                scale: parent.width / width
                transformOrigin: Item.TopLeft
                sourceComponent: page.card
            }
        }
    }
}
