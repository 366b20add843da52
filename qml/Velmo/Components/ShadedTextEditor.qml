import QtQuick 2.15
import QtQuick.Layouts 1.15
import Velmo.GUI 1.0 as BGUI
import "frame"
import "editorkit.js" as EK

EditorPage {
    id: page
    property var target: null
    property string message: ""

    function init() {
        target = EK.ejs().elementObj
        if (!target)
            return
        textArea.text = target.textItem.text
        toolBar.init(target.textItem.font, target.textItem.color)
        preview.shadowItem.color = target.shadowItem.color
        preview.shadowItem.spread = target.shadowItem.spread
        preview.shadowItem.radius = target.shadowItem.radius
        preview.shadowItem.samples = target.shadowItem.samples
        preview.shadowItem.horizontalOffset = target.shadowItem.horizontalOffset
        preview.shadowItem.verticalOffset = target.shadowItem.verticalOffset
    }
    function write(rad) {
        var px = EK.checkNumber(toolBar.fontPixelSize, { integer: true, min: 1 })
        message = px.message
        if (!px.ok)
            return false
        EK.write(rad, "textItem.text", textArea.text, EK.stringText(textArea.text))
        EK.write(rad, "textItem.color", toolBar.textColor, EK.colorText(toolBar.textColor))
        EK.write(rad, "textItem.font.family", toolBar.fontFamily, EK.stringText(toolBar.fontFamily))
        EK.write(rad, "textItem.font.pixelSize", px.value, px.text)
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 8 * dp
        spacing: 8 * dp
        ShadedText {
            id: preview
            Layout.fillWidth: true
            Layout.preferredHeight: 60 * dp
            textItem.text: textArea.text
            textItem.color: toolBar.textColor
            textItem.font.family: toolBar.fontFamily
            textItem.font.pixelSize: 40 * dp
            textItem.elide: Text.ElideRight
            textItem.wrapMode: Text.NoWrap
        }
        BGUI.TextArea {
            id: textArea
            Layout.fillWidth: true
            Layout.preferredHeight: 400 * dp
            size: page.size
        }
        BGUI.TextToolBar {
            id: toolBar
            size: page.size
        }
        PageMessage { Layout.fillWidth: true; text: page.message; size: page.size }
        Item { Layout.fillHeight: true }
    }
}
