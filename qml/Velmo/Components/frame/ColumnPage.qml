import QtQuick 2.15
import QtQuick.Layouts 1.15

// An editor page whose fields stand in one column at the top, over a foot
// that says what was wrong beside Apply.
EditorPage {
    id: page
    frameApply: false
    property string message: ""
    default property alias columnFields: fields.data

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 8 * dp
        spacing: 8 * dp
        ColumnLayout {
            id: fields
            Layout.fillWidth: true
            spacing: 8 * dp
        }
        Item { Layout.fillHeight: true }
        MessageApplyRow {
            Layout.fillWidth: true
            message: page.message
            size: page.size
            onApplyClicked: page.apply(page.radEditor)
        }
    }
}
