import QtQuick 2.15
import Velmo.GUI 1.0 as BGUI
import "frame"
import "editorkit.js" as EK

// Editor page of a menu card: its picture and texts.
MenuCardPage {
    id: page
    nameField: nameRow.input
    card: MenuItem4 {
        element: -1
        image: page.chosenImage
        name: nameRow.text
        textItem.color: toolBar.textColor
        textItem.font.family: toolBar.fontFamily
        textItem.font.pixelSize: 30 * dp
    }
    function initFields(item) {
        toolBar.initFromTextObj(item.textItem)
    }
    function fieldWrites() {
        return EK.textItemWrites(toolBar)
    }

    BGUI.TextToolBar { id: toolBar; objectName: "toolBar"; size: page.size; width: page.fieldWidth }
    LabeledInput { id: nameRow; label: "Name:"; inputName: "nameField"; size: page.size; width: page.fieldWidth }
}
