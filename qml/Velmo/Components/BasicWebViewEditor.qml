import QtQuick 2.15
import QtQuick.Layouts 1.15
import Velmo.GUI 1.0 as BGUI
import "frame"
import "editorkit.js" as EK

EditorPage {
    id: page
    frameApply: false
    property alias urlText: urlField.text

    function init() {
        urlField.text = String(EK.ejs().elementObj.url)
    }

    function write(rad) {
        EK.write(rad, "url", urlField.text, EK.stringText(urlField.text))
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 8 * dp
        spacing: 8 * dp
        RowLayout {
            Layout.fillWidth: true
            Text {
                text: "url:"
                font.pixelSize: 12 * dp
            }
            BGUI.Input {
                id: urlField
                size: page.size
                Layout.fillWidth: true
            }
        }
        Item { Layout.fillHeight: true }
        ApplyButton {
            objectName: "applyButton"
            Layout.alignment: Qt.AlignRight
            size: page.size
            onClicked: page.apply(page.radEditor)
        }
    }
}
