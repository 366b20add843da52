import QtQuick 2.15
import Velmo.GUI 1.0 as BGUI
import "../editorkit.js" as EK

// What every component editor page has: the form it is shown in, the save
// contract and, unless the page lays out its own, the Apply button at the
// bottom right. A page writes its keys in write(live); live is true on the
// desktop form, where the selected item changes at once.
Item {
    id: frame
    property bool radEditor: false
    property string size: radEditor ? "base" : "large"
    // The frame's Apply button; a page with its own Apply row turns it off.
    property bool frameApply: true
    property string applyName: ""
    readonly property real applyHeight: frameApply ? applyItem.height : 0
    // Filters of the page's file browser; an empty list makes none.
    property var browserFilters: []
    signal fileChosen(var file)

    function write(live) {}
    // Desktop only: what the item does after its keys were set live.
    function refreshLive() {}
    function save() {
        write(false)
        EK.finish(false)
    }
    function saveRad() {
        write(true)
        refreshLive()
        EK.finish(true)
    }
    function apply() {
        return radEditor ? saveRad() : save()
    }
    function showBrowser() {
        browserLoader.item.show()
    }

    ApplyButton {
        id: applyItem
        visible: frame.frameApply
        enabled: frame.frameApply
        objectName: frame.applyName
        // Above the page's own fields, as the last item would be.
        z: 1
        size: frame.size
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 8 * dp
        onClicked: frame.apply()
    }
    Loader {
        id: browserLoader
        anchors.fill: parent
        z: 100
        active: frame.browserFilters.length > 0
        sourceComponent: BGUI.FileBrowser {
            radEditor: frame.radEditor
            folder: EK.projectFolderUrl()
            filters: frame.browserFilters
            onFileSelected: frame.fileChosen(file)
        }
    }
}
