import QtQuick 2.15
import Velmo.GUI 1.0 as BGUI
import "frame"
import "editorkit.js" as EK

EditorPage {
    id: page
    property var target: null
    property var names: []
    property int _choices: 0

    function init() {
        target = EK.ejs().elementObj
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

    // Key, value for the live item, value text; in the page's order.
    function values() {
        return [
            ["text", textArea.text, EK.stringText(textArea.text)],
            ["color", toolBar.textColor, EK.colorText(toolBar.textColor)],
            ["font.family", toolBar.fontFamily, EK.stringText(toolBar.fontFamily)],
            ["font.pixelSize", Number(toolBar.fontPixelSize), String(toolBar.fontPixelSize)],
        ]
    }
    function write(rad) {
        var v = values()
        for (var k = 0; k < v.length; ++k)
            EK.write(rad, v[k][0], v[k][1], v[k][2])
        EK.ejs().updateProperty("animation", "textAnimations." + combo.currentText)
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
}
