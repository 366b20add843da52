import QtQuick 2.15
import Velmo.GUI 1.0 as BGUI
import "frame"
import "editorkit.js" as EK

EditorPage {
    id: page
    browserFilters: ["*.jpg", "*.png"]
    onFileChosen: preview.source = file
    property var target: null
    property var names: []
    property int _choices: 0
    property string _initialName: ""

    function init() {
        target = EK.ejs().elementObj
        if (!target)
            return
        preview.source = target.source
        var list = []
        var current = 0
        for (var name in target.imgAnimations) {
            if (target.imgAnimations[name] === target.animation)
                current = list.length
            list.push(name)
        }
        names = list
        _initialName = list[current] || ""
        _choices = 0
        combo.model = list
        combo.currentIndex = current
    }

    function choose(name) {
        if (!target || !target.imgAnimations[name])
            return
        target.stop()
        target.x = target.x0
        target.y = target.y0
        target.width = target.width0
        target.height = target.height0
        target.visible = true
        target.opacity = 1
        target.animation = target.imgAnimations[name]
        target.start()
    }

    // Besides the file, a changed animation is written too, so that the
    // choice survives the next load of the project.
    function apply(desktop) {
        var r = EK.applyFile(desktop, "source", preview.source, target.source)
        var name = combo.currentText
        var animationChanged = name !== "" && name !== _initialName
        if (animationChanged)
            EK.ejs().updateProperty("animation", "imgAnimations." + name)
        if (r.written || animationChanged) {
            EK.finish(desktop)
        } else if (desktop) {
            if (r.chosen)
                EK.refreshDesktop()
        } else {
            EK.leaveTouch()
        }
    }
    function save() { apply(false) }
    function saveRad() { apply(true) }

    BGUI.Button {
        id: openBt
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: 8 * dp
        text: "Open"
        size: page.size
        onClicked: page.showBrowser()
    }
    Image {
        id: preview
        anchors.top: openBt.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: bottomRow.top
        anchors.margins: 8 * dp
        fillMode: Image.PreserveAspectFit
    }
    Row {
        id: bottomRow
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 8 * dp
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
                if (page._choices++ > 0 && currentIndex >= 0)
                    page.choose(page.names[currentIndex])
            }
        }
    }
}
