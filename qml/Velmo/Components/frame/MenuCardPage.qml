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
    // The page's own keys after "name": [{ key, text, value }] in order.
    function fieldWrites() { return [] }
    property string message: ""
    property var _initialTexts: ({})

    function init() {
        var item = EK.ejs().elementObj
        aspect = item.height > 0 ? item.width / item.height : 1
        chosenImage = String(item.image)
        nameField.text = EK.ejs().elementObj.name
        initFields(item)
        _initialTexts = EK.textsByKey(_textWrites())
    }
    function _textWrites() {
        return [{ key: "name", text: EK.stringText(nameField.text), value: nameField.text }].concat(fieldWrites())
    }
    // The picture rule: copy and write only a different, non-empty choice;
    // then the texts, each on every Apply unless that would replace an
    // expression the user left alone. All of it is written, or none.
    function write(live) {
        var writes = []
        var item = EK.ejs().elementObj
        var current = String(item.image)
        if (chosenImage !== "" && chosenImage !== current) {
            var old = EK.sourceValue("image")
            var s = EK.bringFile(chosenImage)
            if (s !== "") {
                writes.push({ key: "image", text: EK.stringText(s), value: chosenImage, after: function () {
                    EK.ejs().addFileToDirmap(s)
                    if (old !== undefined)
                        EK.ejs().removeFileFromDirmap(old)
                } })
            }
        }
        writes = writes.concat(EK.wantedWrites(_textWrites(), _initialTexts, true))
        if (writes.length === 0)
            return 0
        message = EK.commit(live, writes)
        return message === ""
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
    PageMessage {
        width: page.fieldWidth
        text: page.message
        size: page.size
    }
}
