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

    function init() {
        target = ejs.elementObj
        if (target && String(preview.source) === "")
            preview.source = target.source
    }
    function apply(desktop) {
        var r = Files.bringFile(VAPI, ejs, preview.source, target.source, "source", desktop,
                                function (url) { target.source = url })
        if (r === "written") {
            Files.finish(VAPI, ejs, desktop, typeof stackView !== "undefined" ? stackView : null)
        } else if (desktop && r === "failed") {
            ejs.selectItem(ejs.elementObj)
            VAPI.saveEditingState()
        } else if (!desktop && typeof stackView !== "undefined") {
            stackView.pop()
        }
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
        folder: Files.localUrl(VAPI.getBaseFolder())
        filters: ["*.jpg", "*.png"]
        onFileSelected: preview.source = file
    }
}
