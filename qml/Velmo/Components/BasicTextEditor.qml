import QtQuick 2.15
import QtQuick.Layouts 1.15
import Velmo.GUI 1.0 as BGUI
import "frame"
import "editorkit.js" as EK

EditorPage {
    id: page
    frameApply: false
    property string message: ""

    function init() {
        var item = EK.ejs().elementObj
        area.text = item.text
        bar.initFromTextObj(item)
    }

    function write(rad) {
        var px = EK.checkNumber(bar.fontPixelSize, { integer: true, min: 1 })
        message = px.message
        if (!px.ok)
            return false
        EK.write(rad, "text", area.text, EK.stringText(area.text))
        EK.write(rad, "color", bar.textColor, EK.colorText(bar.textColor))
        EK.write(rad, "font.family", bar.fontFamily, EK.stringText(bar.fontFamily))
        EK.write(rad, "font.pixelSize", px.value, px.text)
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 8 * dp
        spacing: 8 * dp

        Text {
            id: sample
            Layout.fillWidth: true
            text: area.text
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            color: bar.textColor
            font.family: bar.fontFamily
            font.pixelSize: 40 * dp
        }
        BGUI.TextArea {
            id: area
            size: page.size
            Layout.fillWidth: true
            Layout.preferredHeight: 200 * dp
            Layout.minimumHeight: 40 * dp
        }
        BGUI.TextToolBar {
            id: bar
            size: page.size
            Layout.fillWidth: true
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
