import QtQuick 2.15
import Velmo.GUI 1.0 as BGUI
import "editorkit.js" as EK

Item {
    id: page
    property bool radEditor: false
    property string size: radEditor ? "base" : "large"
    property var target: null

    function init() {
        target = EK.ejs().elementObj
        if (target)
            preview.source = target.source
    }
    function apply(desktop) {
        EK.applyFileOnly(desktop, "source", preview.source, target.source)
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
        onClicked: browser.show()
    }
    Image {
        id: preview
        anchors.top: openBt.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: applyBt.top
        anchors.margins: 8 * dp
        fillMode: Image.PreserveAspectFit
    }
    BGUI.Button {
        visible: page.radEditor
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 8 * dp
        size: page.size
        faIcon: page.target && page.target.animation.running ? "fa-pause" : "fa-play"
        onClicked: {
            if (!page.target)
                return
            if (page.target.animation.running)
                page.target.stop()
            else
                page.target.start()
        }
    }
    BGUI.Button {
        id: applyBt
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 8 * dp
        text: "Apply"
        option: "success"
        size: page.size
        onClicked: page.radEditor ? page.saveRad() : page.save()
    }
    BGUI.FileBrowser {
        id: browser
        anchors.fill: parent
        z: 100
        radEditor: page.radEditor
        folder: EK.projectFolderUrl()
        filters: ["*.jpg", "*.png"]
        onFileSelected: preview.source = file
    }
}
