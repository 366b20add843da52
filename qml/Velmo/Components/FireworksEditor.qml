import QtQuick 2.15
import Velmo.GUI 1.0 as BGUI
import "frame"
import "editorkit.js" as EK

EditorPage {
    id: page
    browserFilters: ["*.jpg", "*.png"]
    onFileChosen: preview.source = file
    property var target: null

    function init() {
        target = EK.ejs().elementObj
        if (target && String(preview.source) === "")
            preview.source = target.source
    }
    fileKey: "source"
    chosenFile: preview.source
    function currentFile() { return target.source }

    Row {
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: 8 * dp
        spacing: 8 * dp
        BGUI.Button {
            text: "Open"
            size: page.size
            onClicked: page.showBrowser()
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
}
