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
        var keys = ["color", "spread", "radius", "samples", "horizontalOffset", "verticalOffset"]
        for (var k = 0; k < keys.length; ++k)
            preview.shadowItem[keys[k]] = target.shadowItem[keys[k]]
    }
    function write(rad) {
        var px = EK.checkFontSize(toolBar)
        message = px.message
        if (!px.ok)
            return false
        EK.write(rad, "textItem.text", textArea.text, EK.stringText(textArea.text))
        EK.writeFont(rad, toolBar, px, "textItem.color", "textItem.font")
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
