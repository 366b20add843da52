import QtQuick 2.15
import Velmo.GUI 1.0 as BGUI

// A label and a text field in one row of a page's form.
Row {
    id: row
    property alias label: labelItem.text
    property alias text: input.text
    property alias input: input
    property string size: "base"
    property real labelWidth: 90 * dp
    property string inputName: ""
    spacing: 8 * dp
    BGUI.Label { id: labelItem; size: row.size; width: row.labelWidth }
    BGUI.Input { id: input; objectName: row.inputName; size: row.size; width: row.width - row.labelWidth - row.spacing }
}
