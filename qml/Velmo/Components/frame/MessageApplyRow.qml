import QtQuick 2.15
import QtQuick.Layouts 1.15

// The foot of a page that checks its fields: what was wrong, and Apply.
RowLayout {
    id: row
    property string message
    property string size
    signal applyClicked()
    PageMessage {
        Layout.fillWidth: true
        text: row.message
        size: row.size
    }
    ApplyButton {
        objectName: "applyButton"
        size: row.size
        onClicked: row.applyClicked()
    }
}
