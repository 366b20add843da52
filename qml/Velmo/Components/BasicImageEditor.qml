import QtQuick 2.15
import Velmo.GUI 1.0 as BGUI
import "editorkit.js" as EK

Item {
    id: page
    property bool radEditor: false
    property string size: radEditor ? "base" : "large"
    property alias previewSource: previewImage.source

    function init() {
        if (String(previewImage.source) === "")
            previewImage.source = EK.ejs().elementObj.source
    }

    function apply(rad) {
        return EK.applyFileOnly(rad, "source", previewImage.source, EK.ejs().elementObj.source)
    }
    function save() { return apply(false) }
    function saveRad() { return apply(true) }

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
        BGUI.Button {
            text: "Open"
            faIcon: "fa-folder-open"
            size: page.size
            onClicked: browser.show()
        }
        BGUI.Button {
            objectName: "applyButton"
            text: "Apply"
            option: "success"
            size: page.size
            onClicked: page.radEditor ? page.saveRad() : page.save()
        }
    }

    BGUI.FileBrowser {
        id: browser
        anchors.fill: parent
        z: 10
        folder: EK.projectFolderUrl()
        filters: EK.imageFilters
        radEditor: page.radEditor
        onFileSelected: previewImage.source = file
    }
}
