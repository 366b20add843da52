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
        if (target && String(preview.source) === "")
            preview.source = target.source
    }
    function apply(desktop) {
        EK.applyFileOnly(desktop, "source", preview.source, target.source)
    }
    function save() { apply(false) }
    function saveRad() { apply(true) }

    Row {
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: 8 * dp
        spacing: 8 * dp
        BGUI.Button {
            text: "Open"
            size: page.size
            onClicked: browser.show()
        }
        Image {
            id: preview
            height: Math.min(100 * dp, sourceSize.height)
            width: height
            fillMode: Image.PreserveAspectFit
        }
    }
    BGUI.Button {
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 8 * dp
        size: page.size
        faIcon: page.target && page.target.running ? "fa-stop" : "fa-play"
        onClicked: if (page.target) page.target.running ? page.target.stop() : page.target.start()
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
