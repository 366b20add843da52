import QtQuick 2.15
import Velmo.GUI 1.0 as BGUI

// A field of one row of a list page: shows the row's value of role and
// writes what is typed back into the row.
BGUI.Input {
    property var rows
    property int row: -1
    property string role
    property string value
    // The width at which the whole text shows.
    readonly property real fitWidth: _textInput.contentWidth + 2 * (2 + bs["padding-" + size + "-horizontal"]) * dp
    text: value
    onTextChanged: if (text !== value) rows.setProperty(row, role, text)
}
