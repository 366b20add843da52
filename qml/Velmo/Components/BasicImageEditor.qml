import QtQuick 2.15
import "frame"
import "editorkit.js" as EK

EditorPage {
    id: page
    frameApply: false
    browserFilters: EK.imageFilters
    onFileChosen: previewImage.source = file
    property alias previewSource: previewImage.source

    function init() {
        if (String(previewImage.source) === "")
            previewImage.source = EK.ejs().elementObj.source
    }

    fileKey: "source"
    chosenFile: previewImage.source

    Image {
        id: previewImage
        anchors.top: parent.top
        anchors.topMargin: 8 * dp
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width - 16 * dp
        height: Math.max(0, Math.min(parent.height - 16 * dp, parent.height - buttons.height - 24 * dp))
        fillMode: Image.PreserveAspectFit
        asynchronous: true
    }

    Row {
        id: buttons
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 8 * dp
        spacing: 8 * dp
        OpenButton { page: page; faIcon: "fa-folder-open" }
        ApplyButton {
            objectName: "applyButton"
            size: page.size
            onClicked: page.apply(page.radEditor)
        }
    }
}
