import QtQuick 2.15
import "frame"
import "editorkit.js" as EK

// Editor page of a menu card: its picture and texts.
MenuCardPage {
    id: page
    nameField: nameRow.input
    card: MenuItem3 {
        element: -1
        color: "white"
        image: page.chosenImage
        name: nameRow.text
        number: numberRow.text
        calories: caloriesRow.text
    }
    function initFields(item) {
        numberRow.text = item.number
        caloriesRow.text = item.calories
    }
    function fieldWrites() {
        return [{ key: "number", text: EK.stringText(numberRow.text), value: numberRow.text },
                { key: "calories", text: EK.stringText(caloriesRow.text), value: caloriesRow.text }]
    }

    LabeledInput { id: nameRow; label: "Name:"; inputName: "nameField"; size: page.size; width: page.fieldWidth }
    LabeledInput { id: numberRow; label: "Number:"; inputName: "numberField"; size: page.size; width: page.fieldWidth }
    LabeledInput { id: caloriesRow; label: "Calories:"; inputName: "caloriesField"; size: page.size; width: page.fieldWidth }
}
