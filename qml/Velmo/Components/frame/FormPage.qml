import QtQuick 2.15

// An editor page whose fields stand in one column that scrolls above the
// Apply button.
EditorPage {
    id: page
    readonly property real fieldWidth: fields.width
    property alias formFlick: flick
    default property alias formFields: fields.data

    Flickable {
        id: flick
        anchors.fill: parent
        anchors.margins: 8 * dp
        anchors.bottomMargin: page.applyHeight + 16 * dp
        contentHeight: fields.height
        clip: true
        Column {
            id: fields
            width: parent.width
            spacing: 10 * dp
        }
    }
}
