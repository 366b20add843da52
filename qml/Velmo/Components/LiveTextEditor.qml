import QtQuick 2.15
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
    property var names: []
    property int _choices: 0

    function init() {
        target = ejs.elementObj
        if (!target)
            return
        textArea.text = target.text
        toolBar.init(target.font, target.color)
        var list = []
        var current = 0
        for (var name in target.textAnimations) {
            if (target.textAnimations[name] === target.animation)
                current = list.length
            list.push(name)
        }
        names = list
        _choices = 0
        combo.model = list
        combo.currentIndex = current
    }

    // Puts the item back where it started and plays the chosen animation from its beginning.
    function choose(name) {
        if (!target || !target.textAnimations[name])
            return
        target.stop()
        target.x = target.x0
        target.y = target.y0
        target.width = target.width0
        target.height = target.height0
        target.visible = true
        target.opacity = 1
        target.animation = target.textAnimations[name]
        target.start()
    }

    function values() {
        return [
            ["text", textArea.text, Files.quoted(textArea.text)],
            ["color", toolBar.textColor, Files.quoted(String(toolBar.textColor))],
            ["font.family", toolBar.fontFamily, Files.quoted(toolBar.fontFamily)],
            ["font.pixelSize", Number(toolBar.fontPixelSize), String(toolBar.fontPixelSize)],
            ["animation", null, "textAnimations." + combo.currentText],
        ]
    }
    function save() {
        var v = values()
        for (var k = 0; k < v.length; ++k)
            ejs.updateProperty(v[k][0], v[k][2])
        Files.finish(VAPI, ejs, false, typeof stackView !== "undefined" ? stackView : null)
    }
    function saveRad() {
        var v = values()
        for (var k = 0; k < v.length; ++k) {
            if (v[k][1] !== null) {
                if (v[k][0] === "font.family")
                    target.font.family = v[k][1]
                else if (v[k][0] === "font.pixelSize")
                    target.font.pixelSize = v[k][1]
                else
                    target[v[k][0]] = v[k][1]
            }
            ejs.updateProperty(v[k][0], v[k][2])
        }
        Files.finish(VAPI, ejs, true, null)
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
        Row {
            spacing: 8 * dp
            BGUI.Button {
                visible: page.radEditor
                size: page.size
                faIcon: page.target && page.target.animation && page.target.animation.running ? "fa-pause" : "fa-play"
                onClicked: {
                    if (!page.target)
                        return
                    if (page.target.animation.running)
                        page.target.stop()
                    else
                        page.target.start()
                }
            }
            BGUI.ComboBox {
                id: combo
                size: page.size
                width: 200 * dp
                onCurrentIndexChanged: {
                    // The first entry appears while the list fills; that is not a choice.
                    if (page._choices++ > 0 && currentIndex >= 0)
                        page.choose(page.names[currentIndex])
                }
            }
        }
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
