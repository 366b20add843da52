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

    OpenPicture { id: preview }
    BGUI.Button {
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 8 * dp
        size: page.size
        faIcon: page.target && page.target.running ? "fa-stop" : "fa-play"
        onClicked: if (page.target) page.target.running ? page.target.stop() : page.target.start()
    }
}
