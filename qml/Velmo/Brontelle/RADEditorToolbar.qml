import QtQuick 2.15
import Velmo.Editor 1.0
import Velmo.GUI 1.0 as BGUI
import "SharedVars.js" as SS

// The desktop editor's toolbar and what it does: a new project, saving the
// page here and to the cloud, playing it.
Rectangle {
    id: toolbar
    // The editor page: its state (editable, pinned, savedText, dirmapBase,
    // busy) and its message line.
    property Item page
    // The area a page text is test-built in before it is written.
    property Item scene
    // The line that shows the upload's progress.
    property Item status
    property Item newProjectDialog

    // Refuses what must not be written: an unread page, a text that no
    // longer builds, a project folder that changed under the page.
    function checkBeforeWrite(text) {
        if (!page.editable) {
            page.message("main.qml was not read: not saved", 5000)
            return false
        }
        if (!PageFiles.pinnedStill(VAPI, page.pinned)) {
            page.message("The project changed while editing: not saved", 5000)
            return false
        }
        var err = PageFiles.buildError(VAPI, text, scene, page.sceneUrl)
        if (err !== "") {
            page.message("Not saved: " + err, 10000)
            return false
        }
        return true
    }

    function saveLocal() {
        var text = VAPI.editedSourceCode()
        if (!checkBeforeWrite(text))
            return false
        var r = PageFiles.saveLocal(VAPI, text, "main.qml", Ejs.dirmap, page.dirmapBase)
        if (r.dirmap) {
            Ejs.dirmap = r.dirmap
            page.dirmapBase = PageFiles.copyMap(r.dirmap)
        }
        if (r.ok)
            page.savedText = text
        page.message(r.message, r.ok ? 1000 : 5000)
        return r.ok
    }

    function saveCloud() {
        if (page.busy)
            return
        var project = page.pinned ? page.pinned.project : ""
        var user = VAPI.getSSetting("userEmail")
        if (!saveLocal())
            return
        if (!(VAPI.getBSetting("shareFolder") && VAPI.isConnectedToNetwork())) {
            page.message("Saved local, net error!", 3000)
            return
        }
        page.busy = true
        status.text = "uploading ..."
        status.visible = true
        PageFiles.shareUp(VAPI, SS, project, user, timerTimeOut2, function (ok, msg) {
            page.busy = false
            if (ok)
                status.visible = false
            page.message(msg, ok ? 1000 : 5000)
        })
    }

    function play() {
        if (!page.editable)
            return
        if (!PageFiles.pinnedStill(VAPI, page.pinned)) {
            page.message("The project changed while editing: not played", 5000)
            return
        }
        VAPI.removeFile("main2.qml")
        VAPI.writeToFile(VAPI.editedSourceCode(), "main2.qml")
        SS.qmlFileName = "main2.qml"
        VAPI.trimComponentCache()
        stackView.push({ item: Qt.resolvedUrl("./PlayerPage.qml"), properties: { preview: true } })
    }

    height: 56 * dp
    color: "#F1F1F1"
    border.color: "darkgray"
    z: 7
    Row {
        x: 16 * dp
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8 * dp
        BGUI.Button {
            objectName: "newButton"
            text: "New"
            onClicked: toolbar.page.unlessUnsaved(function () { toolbar.newProjectDialog.open() })
        }
        BGUI.Button {
            objectName: "saveButton"
            text: "Save"
            faIcon: "fa-floppy-o"
            onClicked: toolbar.saveLocal()
        }
        BGUI.Button {
            objectName: "cloudSaveButton"
            text: "Save"
            visible: VAPI.getBSetting("shareFolder") && VAPI.iConnected
            faIcon: VAPI.iConnected ? "fa-cloud-upload" : ""
            onClicked: toolbar.saveCloud()
        }
    }
    BGUI.Button {
        objectName: "playButton"
        anchors.centerIn: parent
        text: "Play"
        faIcon: "fa-play"
        onClicked: toolbar.play()
    }
    BGUI.Button {
        objectName: "closeButton"
        anchors { right: parent.right; rightMargin: 16 * dp; verticalCenter: parent.verticalCenter }
        text: "Close"
        onClicked: toolbar.page.close()
    }

    Timer {
        id: timerTimeOut2
        interval: 10000
        repeat: false
        property var request: null
        onTriggered: if (request) request.abort()
    }

    Connections {
        target: VAPI
        function onUploadProgress(bytesReceived, bytesTotal) {
            var percent = bytesTotal > 0 ? Math.round(bytesReceived / bytesTotal * 100) : 0
            toolbar.status.text = "uploading... " + toolbar.page.uploadingName + " -" + percent + "%"
        }
        function onUploadingFile(fileString) {
            toolbar.page.uploadingName = fileString
        }
    }
}
