import QtQuick 2.15
import QtQuick.Layouts 1.15
import Velmo.GUI 1.0 as BGUI
import "editorkit.js" as EK

Item {
    id: page
    property bool radEditor: false
    property string size: radEditor ? "base" : "large"
    property alias urlText: urlField.text

    function init() {
        urlField.text = String(EK.ejs().elementObj.url)
    }

    function apply(rad) {
        EK.write(rad, "url", urlField.text, EK.stringText(urlField.text))
        EK.finish(rad)
        return true
    }
    function save() { return apply(false) }
    function saveRad() { return apply(true) }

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
        BGUI.Button {
            objectName: "applyButton"
            Layout.alignment: Qt.AlignRight
            text: "Apply"
            option: "success"
            size: page.size
            onClicked: page.radEditor ? page.saveRad() : page.save()
        }
    }
}
