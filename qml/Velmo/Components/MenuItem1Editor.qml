import QtQuick 2.15
import "frame"
import "editorkit.js" as EK

// Editor page of a menu card: its picture and texts.
MenuCardPage {
    id: page
    nameField: nameRow.input
    card: MenuItem1 {
        element: -1
        image: page.chosenImage
        name: nameRow.text
        about: aboutRow.text
    }
    function initFields(item) {
        aboutRow.text = item.about
    }
    function fieldWrites() {
        return [{ key: "about", text: EK.stringText(aboutRow.text), value: aboutRow.text }]
    }

    LabeledInput { id: nameRow; label: "Name:"; inputName: "nameField"; size: page.size; width: page.fieldWidth }
    LabeledInput { id: aboutRow; label: "About:"; inputName: "aboutField"; size: page.size; width: page.fieldWidth }
}
