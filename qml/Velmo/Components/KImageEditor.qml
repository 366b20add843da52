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
        if (target)
            preview.source = target.source
    }
    fileKey: "source"
    chosenFile: preview.source
    function currentFile() { return target.source }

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
        anchors.bottom: parent.bottom
        anchors.bottomMargin: page.applyHeight + 16 * dp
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
}
