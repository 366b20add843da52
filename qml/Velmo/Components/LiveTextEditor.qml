import QtQuick 2.15
import Velmo.GUI 1.0 as BGUI
import "frame"
import "editorkit.js" as EK

EditorPage {
    id: page
    property var target: null
    property string message: ""
    property alias names: picker.names

    function init() {
        target = EK.ejs().elementObj
        if (!target)
            return
        textArea.text = target.text
        toolBar.init(target.font, target.color)
        picker.load(target, target.textAnimations)
    }

    // Key, value for the live item, value text; in the page's order.
    function values(px) {
        return [
            ["text", textArea.text, EK.stringText(textArea.text)],
            ["color", toolBar.textColor, EK.colorText(toolBar.textColor)],
            ["font.family", toolBar.fontFamily, EK.stringText(toolBar.fontFamily)],
            ["font.pixelSize", px.value, px.text],
        ]
    }
    function write(rad) {
        var px = EK.checkFontSize(toolBar)
        message = px.message
        if (!px.ok)
            return false
        var v = values(px)
        for (var k = 0; k < v.length; ++k)
            EK.write(rad, v[k][0], v[k][1], v[k][2])
        EK.ejs().updateProperty("animation", "textAnimations." + picker.currentText)
    }

    Column {
        anchors.fill: parent
        anchors.margins: 8 * dp
        spacing: 8 * dp
        Text {
            width: parent.width
            elide: Text.ElideRight
            text: textArea.text.split("\n")[0]
            color: toolBar.textColor
            font.family: toolBar.fontFamily
            font.pixelSize: 40 * dp
        }
        BGUI.TextArea {
            id: textArea
            width: parent.width
            height: Math.max(120 * dp, page.height / 4)
            size: page.size
        }
        BGUI.TextToolBar {
            id: toolBar
            size: page.size
        }
        AnimationPicker { id: picker; size: page.size; playable: page.radEditor }
        PageMessage { width: parent.width; text: page.message; size: page.size }
    }
}
