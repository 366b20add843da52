import QtQuick 2.15
import Velmo.GUI 1.0 as BGUI
import "../editorkit.js" as EK

// What every component editor page has: the form it is shown in, the save
// contract and, unless the page lays out its own, the Apply button at the
// bottom right. A page writes its keys in write(live); live is true on the
// desktop form, where the selected item changes at once. A write that
// returns false refused the fields: the page stays as it is.
PageBase {
    id: frame
    // The frame's Apply button; a page with its own Apply row turns it off.
    property bool frameApply: true
    property string applyName: "applyButton"
    readonly property real applyHeight: frameApplyButton ? frameApplyButton.height : 0
    // Filters of the page's file browser; an empty list makes none.
    property var browserFilters: []
    signal fileChosen(var file)
    // A page whose only setting is a file names its key and the file chosen;
    // Apply then follows the file rule alone.
    property string fileKey: ""
    property var chosenFile
    function currentFile() { return EK.ejs().elementObj[fileKey] }

    function write(live) {}
    // Desktop only: what the item does after its keys were set live.
    function refreshLive() {}
    function save() {
        if (fileKey !== "")
            return EK.applyFileOnly(false, fileKey, chosenFile, currentFile())
        var w = write(false)
        if (w === false)
            return false
        if (w === 0)
            EK.finishUnchanged(false)
        else
            EK.finish(false)
        return true
    }
    function saveRad() {
        if (fileKey !== "")
            return EK.applyFileOnly(true, fileKey, chosenFile, currentFile())
        var w = write(true)
        if (w === false)
            return false
        if (w === 0)
            return true
        refreshLive()
        EK.finish(true)
        return true
    }
    function apply(rad) {
        return rad ? saveRad() : save()
    }
    function showBrowser() {
        fileBrowser.show()
    }

    // Made once the page is complete, so that the page's own items come
    // first among the children and these lie on top, as the last ones do.
    property Item frameApplyButton: null
    property Item fileBrowser: null
    Component.onCompleted: {
        if (frameApply)
            frameApplyButton = applyComponent.createObject(frame)
        if (browserFilters.length > 0)
            fileBrowser = browserComponent.createObject(frame)
    }

    Component {
        id: applyComponent
        ApplyButton {
            objectName: frame.applyName
            size: frame.size
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 8 * dp
            onClicked: frame.apply(frame.radEditor)
        }
    }
    Component {
        id: browserComponent
        BGUI.FileBrowser {
            anchors.fill: parent
            z: 100
            radEditor: frame.radEditor
            folder: EK.projectFolderUrl()
            filters: frame.browserFilters
            onFileSelected: frame.fileChosen(file)
        }
    }
}
