import QtQuick 2.15
import "frame"
import "editorkit.js" as EK

EditorPage {
    id: page
    browserFilters: ["*.jpg", "*.png"]
    onFileChosen: preview.source = file
    property var target: null
    property alias names: picker.names
    property string _initialName: ""

    function init() {
        target = EK.ejs().elementObj
        if (!target)
            return
        preview.source = target.source
        _initialName = picker.load(target, target.imgAnimations)
    }

    // Besides the file, a changed animation is written too, so that the
    // choice survives the next load of the project.
    function apply(desktop) {
        var r = EK.applyFile(desktop, "source", preview.source, target.source)
        var name = picker.currentText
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

    OpenButton {
        id: openBt
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: 8 * dp
    }
    Image {
        id: preview
        anchors.top: openBt.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: picker.top
        anchors.margins: 8 * dp
        fillMode: Image.PreserveAspectFit
    }
    AnimationPicker {
        id: picker
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 8 * dp
        size: page.size
        playable: page.radEditor
    }
}
