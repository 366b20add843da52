import QtQuick 2.15
import QtQuick.Controls 1.4 as Controls
import Velmo.GUI 1.0 as BGUI
import "SharedVars.js" as SS

// The project browser: store demos, local projects, the account's cloud projects.
Rectangle {
    id: page
    objectName: "projectsPage"
    color: "#F1F1F1"

    property var storeProjects: ({})
    property string ufile: ""
    property string selectedCategory: "all"
    property string tab: "store"
    property bool useCache: false
    // A synchronous download, install or listing is running: actions are
    // ignored meanwhile and a back request waits for it to end.
    property bool working: false
    property bool backPending: false
    property bool gone: false
    property bool storeReading: false
    property int requestTimeout: 30000
    readonly property string controlSize: VAPI.isDevice() ? "large" : "base"
    readonly property real listWidth: Math.min(page.width - 16 * dp, 900 * dp)

    // Columns for a grid of width w: as many 250 dp cards with 12 dp gaps as
    // needed to fill it, then the card width that shares the row out.
    function cardWidthFor(w) {
        var n = Math.max(1, Math.ceil(w / (250 * dp + 12 * dp)))
        return Math.floor((w + 12 * dp) / n - 12 * dp)
    }

    function progressText(file, received, total) {
        if (total > 0) {
            var pct = Math.max(0, Math.min(100, Math.round(received / total * 100)))
            return "Downloading... " + file + " " + pct + "%"
        }
        // Length unknown: what has arrived so far.
        if (received > 0)
            return "Downloading... " + file + " " + received + " bytes"
        return "Downloading... " + file + " 0%"
    }

    function projectFolder(name) {
        return VAPI.getWorkDirectory() + "/" + name
    }

    function localExists(name) {
        return VAPI.getProjectList().indexOf(name) >= 0
    }

    function goBack() {
        if (confirm.visible) {
            confirm.answer(false)
            return
        }
        if (working) {
            backPending = true
            return
        }
        stackView.pop()
    }

    // Runs a synchronous call with the busy flag held; a back request that
    // came meanwhile is carried out afterwards.
    function exclusive(f) {
        if (working)
            return false
        working = true
        try {
            f()
        } finally {
            working = false
        }
        if (backPending && !gone) {
            backPending = false
            stackView.pop()
        }
        return true
    }

    function choose(name) {
        VAPI.setSetting("lastProject", name)
        if (working)
            backPending = true
        else
            stackView.pop()
    }

    // A list just shown may have no rows made yet: they are made now, so
    // that the keys land on the current row, not on the bare list.
    function enterList(list) {
        if (list.count === 0)
            return
        list.forceLayout()
        if (list.currentIndex < 0)
            list.currentIndex = 0
        list.forceActiveFocus()
    }

    function showBusy(text) {
        busy.runWithMessage(text)
    }

    // ---- store ----

    function openStore() {
        tab = "store"
        if (storeModel.count > 0 || working || storeReading)
            return
        busy.runWithMessage(busy.msg)
        if (!VAPI.isConnectedToNetwork()) {
            busy.quitWithMessage("...error connecting")
            return
        }
        timeOut.interval = requestTimeout
        storeReading = true
        SS.firebaseGet("Store/Projects", function (ok, r) {
            // The page may be gone by the time the reply comes.
            try {
                if (page.gone)
                    return
            } catch (e) {
                return
            }
            storeReading = false
            if (!ok) {
                busy.quitWithMessage("...error connecting")
                return
            }
            storeProjects = (r !== null && typeof r === "object") ? r : {}
            categoryModel.clear()
            categoryModel.append({ text: "all" })
            for (var c in storeProjects)
                categoryModel.append({ text: c })
            storeView.categoryBox.currentIndex = 0
            selectedCategory = "all"
            rebuildStore()
            busy.visible = false
            busy.running = false
        }, timeOut)
    }

    function rebuildStore() {
        storeModel.clear()
        for (var c in storeProjects) {
            if (selectedCategory !== "all" && selectedCategory !== c)
                continue
            var projects = storeProjects[c]
            if (projects === null || typeof projects !== "object")
                continue
            for (var name in projects) {
                var e = projects[name]
                if (e === null || typeof e !== "object" || typeof e.Folder !== "string")
                    continue
                storeModel.append({ Project: name + ".zip", Folder: e.Folder, Name: name })
            }
        }
    }

    function installStore(index) {
        if (working || index < 0 || index >= storeModel.count)
            return
        var e = storeModel.get(index)
        var entry = { Project: e.Project, Folder: e.Folder, Name: e.Name }
        var back = storeView.grid.currentItem ? storeView.grid.currentItem : storeButton
        if (localExists(entry.Name))
            confirm.ask("Replace the local project " + entry.Name + "?", "Replace",
                        function () { doInstallStore(entry) }, back)
        else
            doInstallStore(entry)
    }

    function doInstallStore(entry) {
        exclusive(function () {
            busy.runWithMessage("Downloading Project.. ")
            var ok = VAPI.downloadDemoProject(entry.Folder, entry.Project)
            if (gone)
                return
            if (ok && VAPI.fileExist(projectFolder(entry.Name) + "/main.qml")) {
                busy.visible = false
                choose(entry.Name)
            } else {
                failDownload()
            }
        })
    }

    function failDownload() {
        var why = VAPI.lastDownloadError()
        busy.quitWithMessage("Error Downloading" + (why !== "" ? "\n" + why : ""), 3000)
    }

    // ---- local ----

    function openLocal() {
        tab = "local"
    }

    function fillLocal() {
        localModel.clear()
        var names = VAPI.getProjectList()
        for (var i = 0; i < names.length; i++)
            localModel.append({ Project: names[i], sel: 0 })
    }

    function deleteLocal(index) {
        if (working || index < 0 || index >= localModel.count)
            return
        var name = localModel.get(index).Project
        confirm.ask("Delete the local project " + name + "?", "Delete",
                    function () { doDeleteLocal(name) }, localView.list)
    }

    function doDeleteLocal(name) {
        var removed = VAPI.removeProject(name)
        var current = VAPI.getSSetting("lastProject") === name
        if (removed) {
            for (var i = 0; i < localModel.count; i++) {
                if (localModel.get(i).Project === name) {
                    localModel.remove(i)
                    break
                }
            }
            if (current)
                VAPI.setSetting("lastProject", "")
            return
        }
        // What is left may still play; only a project without its page lets go.
        if (current && !VAPI.fileExist(projectFolder(name) + "/main.qml"))
            VAPI.setSetting("lastProject", "")
        busy.quitWithMessage("Could not delete " + name, 3000)
    }

    // ---- cloud ----

    function openCloud() {
        tab = "cloud"
        if (cloudModel.count > 0 || useCache || working)
            return
        var email = VAPI.getSSetting("userEmail")
        if (email === "") {
            busy.quitWithMessage("Sign in to see your cloud projects", 3000)
            return
        }
        busy.runWithMessage(busy.msg)
        if (!VAPI.isConnectedToNetwork()) {
            busy.quitWithMessage("...error connecting")
            return
        }
        exclusive(function () {
            var list = VAPI.getCloudProjectList(email + "/ShareFolder")
            if (gone)
                return
            if (!VAPI.lastListingOk()) {
                busy.quitWithMessage("...error connecting")
                return
            }
            for (var i = 0; i < list.length; i++)
                cloudModel.append({ Project: list[i].name, Folder: list[i].folder, Name: list[i].name })
            useCache = true
            busy.visible = false
            busy.running = false
        })
    }

    function downloadCloud(index) {
        if (working || index < 0 || index >= cloudModel.count)
            return
        var name = cloudModel.get(index).Name
        if (localExists(name))
            confirm.ask("Replace the local project " + name + "?", "Replace",
                        function () { doDownloadCloud(name) }, cloudView.list)
        else
            doDownloadCloud(name)
    }

    function doDownloadCloud(name) {
        exclusive(function () {
            busy.runWithMessage("Downloading Project: " + name)
            var ok = VAPI.downloadProject(name)
            if (gone)
                return
            if (ok && VAPI.fileExist(projectFolder(name) + "/main.qml")) {
                busy.visible = false
                choose(name)
            } else {
                failDownload()
            }
        })
    }

    // The lists, for whoever looks at what the page shows.
    property alias categories: categoryModel
    property alias storeList: storeModel
    property alias localProjects: localModel
    property alias cloudProjects: cloudModel

    ListModel { id: categoryModel; ListElement { text: "all" } }
    ListModel { id: storeModel }
    ListModel { id: localModel }
    ListModel { id: cloudModel }

    Timer {
        id: timeOut
        interval: 30000
        repeat: false
        property var request: null
        onTriggered: if (request) request.abort()
    }

    Connections {
        target: VAPI
        function onDownloadingFile(fileString) { page.ufile = fileString }
        function onDownloadProgress(bytesReceived, bytesTotal) {
            busy.msg = page.progressText(page.ufile, bytesReceived, bytesTotal)
        }
    }

    // ---- header ----

    Rectangle {
        id: header
        width: parent.width
        height: 56 * dp
        color: "lightgray"

        Row {
            anchors.left: parent.left
            anchors.leftMargin: 8 * dp
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8 * dp
            BGUI.Button {
                id: storeButton
                objectName: "storeButton"
                text: "Store"
                size: page.controlSize
                option: page.tab === "store" ? "info" : "default"
                // A click takes the focus, so that the keys drive the tab shown.
                onClicked: if (activeFocus) page.openStore(); else forceActiveFocus()
                onActiveFocusChanged: if (activeFocus) page.openStore()
                KeyNavigation.right: localButton
                Keys.onDownPressed: {
                    if (storeModel.count > 0) {
                        storeView.grid.currentIndex = 0
                        storeView.grid.forceActiveFocus()
                    }
                }
            }
            BGUI.Button {
                id: localButton
                objectName: "localButton"
                text: "Local"
                size: page.controlSize
                option: page.tab === "local" ? "info" : "default"
                // A click takes the focus, so that the keys drive the tab shown.
                onClicked: if (activeFocus) page.openLocal(); else forceActiveFocus()
                onActiveFocusChanged: if (activeFocus) page.openLocal()
                KeyNavigation.right: cloudButton
                Keys.onDownPressed: page.enterList(localView.list)
            }
            BGUI.Button {
                id: cloudButton
                objectName: "cloudButton"
                text: "Cloud"
                size: page.controlSize
                option: page.tab === "cloud" ? "info" : "default"
                // A click takes the focus, so that the keys drive the tab shown.
                onClicked: if (activeFocus) page.openCloud(); else forceActiveFocus()
                onActiveFocusChanged: if (activeFocus) page.openCloud()
                KeyNavigation.right: backButton
                Keys.onDownPressed: page.enterList(cloudView.list)
            }
        }

        BGUI.ActionButton {
            id: backButton
            objectName: "backButton"
            anchors.right: parent.right
            anchors.rightMargin: 16 * dp
            anchors.verticalCenter: parent.verticalCenter
            width: 40 * dp
            height: 40 * dp
            size: page.controlSize
            faIcon: "fa-arrow-circle-left"
            iconSize: 24 * dp
            iconColor: "white"
            KeyNavigation.right: storeButton
            KeyNavigation.down: storeButton
            onClicked: page.goBack()
        }
    }

    ProjectsStoreView {
        id: storeView
        host: page
        categories: categoryModel
        projects: storeModel
        upTarget: storeButton
        anchors { top: header.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
    }

    ProjectsLocalView {
        id: localView
        host: page
        projects: localModel
        edgeTarget: localButton
        anchors { top: header.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
    }

    ProjectsCloudView {
        id: cloudView
        host: page
        projects: cloudModel
        edgeTarget: cloudButton
        anchors { top: header.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
    }

    BGUI.CustomBuzyInd {
        id: busy
        objectName: "busy"
        anchors.centerIn: parent
        width: page.width * 0.3
        height: width / 2
        z: 100
        visible: false
        running: false
        msg: "Please wait..."
        textFormat: Text.PlainText
    }

    ConfirmDialog {
        id: confirm
    }

    Keys.onPressed: {
        if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back) {
            event.accepted = true
            page.goBack()
        }
    }

    Component.onCompleted: {
        SS.attach(VAPI)
        storeButton.forceActiveFocus()
        fillLocal()
    }
    Component.onDestruction: gone = true
}
