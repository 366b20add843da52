import QtQuick 2.15
import QtQuick.Layouts 1.15
import Velmo.GUI 1.0 as BGUI
import Velmo.Editor 1.0
import "editorfiles.js" as Files

Item {
    id: page
    property bool radEditor: false
    property string size: radEditor ? "base" : "large"
    // The editor library the page works through.
    property var ejs: Ejs
    property var target: null

    function init() {
        target = ejs.elementObj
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
    function values() {
        return [
            ["textItem.text", Files.quoted(textArea.text)],
            ["textItem.color", Files.quoted(String(toolBar.textColor))],
            ["textItem.font.family", Files.quoted(toolBar.fontFamily)],
            ["textItem.font.pixelSize", String(toolBar.fontPixelSize)],
        ]
    }
    function save() {
        var v = values()
        for (var k = 0; k < v.length; ++k)
            ejs.updateProperty(v[k][0], v[k][1])
        Files.finish(VAPI, ejs, false, typeof stackView !== "undefined" ? stackView : null)
    }
    function saveRad() {
        var v = values()
        target.textItem.text = textArea.text
        ejs.updateProperty(v[0][0], v[0][1])
        target.textItem.color = toolBar.textColor
        ejs.updateProperty(v[1][0], v[1][1])
        target.textItem.font.family = toolBar.fontFamily
        ejs.updateProperty(v[2][0], v[2][1])
        target.textItem.font.pixelSize = Number(toolBar.fontPixelSize)
        ejs.updateProperty(v[3][0], v[3][1])
        Files.finish(VAPI, ejs, true, null)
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
        Item { Layout.fillHeight: true }
    }
    BGUI.Button {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 8 * dp
        text: "Apply"
        option: "success"
        size: page.size
        onClicked: page.radEditor ? page.saveRad() : page.save()
    }
}
