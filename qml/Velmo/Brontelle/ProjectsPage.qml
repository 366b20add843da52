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
            categoryBox.currentIndex = 0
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
        var back = storeGrid.currentItem ? storeGrid.currentItem : storeButton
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
                    function () { doDeleteLocal(name) }, localList)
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
                        function () { doDownloadCloud(name) }, cloudList)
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
                onClicked: page.openStore()
                onActiveFocusChanged: if (activeFocus) page.openStore()
                KeyNavigation.right: localButton
                Keys.onDownPressed: {
                    if (storeModel.count > 0) {
                        storeGrid.currentIndex = 0
                        storeGrid.forceActiveFocus()
                    }
                }
            }
            BGUI.Button {
                id: localButton
                objectName: "localButton"
                text: "Local"
                size: page.controlSize
                option: page.tab === "local" ? "info" : "default"
                onClicked: page.openLocal()
                onActiveFocusChanged: if (activeFocus) page.openLocal()
                KeyNavigation.right: cloudButton
                Keys.onDownPressed: if (localModel.count > 0) localList.forceActiveFocus()
            }
            BGUI.Button {
                id: cloudButton
                objectName: "cloudButton"
                text: "Cloud"
                size: page.controlSize
                option: page.tab === "cloud" ? "info" : "default"
                onClicked: page.openCloud()
                onActiveFocusChanged: if (activeFocus) page.openCloud()
                KeyNavigation.right: backButton
                Keys.onDownPressed: if (cloudModel.count > 0) cloudList.forceActiveFocus()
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

    // ---- store view ----

    Item {
        id: categoryBar
        anchors.top: header.bottom
        width: parent.width
        visible: page.tab === "store" && !(VAPI.isDevice() && !VAPI.haveTouch())
        height: visible ? categoryBox.height + 8 * dp : 0
        BGUI.ComboBox {
            id: categoryBox
            objectName: "categoryBox"
            anchors.left: parent.left
            anchors.leftMargin: 8 * dp
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(implicitWidth, 160 * dp)
            size: page.controlSize
            model: categoryModel
            textRole: "text"
            textFormat: Text.PlainText
            onCurrentTextChanged: {
                if (currentText === "" || currentText === page.selectedCategory)
                    return
                page.selectedCategory = currentText
                page.rebuildStore()
            }
        }
    }

    Rectangle {
        id: storeArea
        anchors.top: categoryBar.bottom
        anchors.topMargin: 4 * dp
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        color: "#F1F1F1"
        visible: page.tab === "store"
        clip: true

        readonly property real cardWidth: page.cardWidthFor(width - scrollBar.width)
        readonly property real pictureHeight: (cardWidth - 2) * 0.5625

        GridView {
            id: storeGrid
            objectName: "storeGrid"
            x: 0
            y: 0
            // One spacing more than the area, so that the last column fits.
            width: parent.width - scrollBar.width + 12 * dp
            height: parent.height
            cellWidth: storeArea.cardWidth + 12 * dp
            cellHeight: storeArea.pictureHeight + 40 * dp + 12 * dp
            boundsBehavior: Flickable.StopAtBounds
            model: storeModel
            delegate: FocusScope {
                id: cell
                width: storeGrid.cellWidth
                height: storeGrid.cellHeight
                Rectangle {
                    id: card
                    objectName: "storeCard"
                    property string name: model.Name
                    width: storeArea.cardWidth
                    height: storeArea.pictureHeight + 40 * dp
                    color: "white"
                    radius: 3 * dp
                    clip: true
                    focus: true
                    border.color: activeFocus ? "lightblue" : "lightgray"
                    border.width: activeFocus ? 3 * dp : 1
                    onActiveFocusChanged: if (activeFocus) storeGrid.positionViewAtIndex(index, GridView.Beginning)
                    Keys.onReturnPressed: page.installStore(index)
                    Keys.onEnterPressed: page.installStore(index)
                    Keys.onUpPressed: storeButton.forceActiveFocus()

                    Text {
                        id: title
                        anchors.top: parent.top
                        anchors.topMargin: 5 * dp
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.leftMargin: 10 * dp
                        anchors.rightMargin: 10 * dp
                        text: model.Name
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignHCenter
                        elide: Text.ElideRight
                        font.pointSize: 11
                        color: "gray"
                    }
                    Rectangle {
                        id: line
                        anchors.top: title.bottom
                        anchors.topMargin: 5 * dp
                        width: parent.width
                        height: 1
                        color: "lightGray"
                    }
                    Item {
                        id: pictureArea
                        anchors.top: line.bottom
                        anchors.topMargin: 5
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        anchors.leftMargin: card.activeFocus ? 3 * dp : 1
                        anchors.rightMargin: card.activeFocus ? 3 * dp : 1
                        anchors.bottomMargin: card.activeFocus ? 3 * dp : 2
                        readonly property string url: VAPI.getDownloadUrl("VELMO/store/screenshots/" + model.Name + ".jpg")
                        // The picture decoded at 3 by 3 pixels: a blurred wash behind it.
                        Image {
                            anchors.fill: parent
                            visible: picture.status === Image.Ready && !picture.failed
                            source: visible ? pictureArea.url : ""
                            sourceSize.width: 3
                            sourceSize.height: 3
                            smooth: true
                            asynchronous: true
                        }
                        Image {
                            id: picture
                            objectName: "storePicture"
                            property bool failed: false
                            anchors.fill: parent
                            fillMode: Image.PreserveAspectFit
                            asynchronous: true
                            source: failed ? "qrc:///Velmo/Components/icons/weather-unknown.png" : pictureArea.url
                            onStatusChanged: if (status === Image.Error && !failed) failed = true
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: {
                                card.forceActiveFocus()
                                page.installStore(index)
                            }
                        }
                    }
                }
            }
        }

        CardScrollBar {
            id: scrollBar
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            view: storeGrid
        }
    }

    // ---- local list ----

    Rectangle {
        anchors.fill: localList
        anchors.margins: -8 * dp
        anchors.bottomMargin: localList.height - Math.min(localList.contentHeight, localList.height) - 8 * dp
        visible: localList.visible
        color: "white"
        radius: 4 * dp
        border.color: "lightgray"
    }

    ListView {
        id: localList
        objectName: "localList"
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        anchors.margins: 16 * dp
        anchors.horizontalCenter: parent.horizontalCenter
        width: page.listWidth
        spacing: 8 * dp
        clip: true
        maximumFlickVelocity: 700
        visible: page.tab === "local"
        model: localModel
        highlightMoveDuration: 0
        highlight: Rectangle {
            color: "#e4dfdf"
            radius: 5 * dp
            border.color: "lightblue"
            border.width: 3 * dp
            x: -3 * dp
            width: localList.width + 6 * dp
        }
        delegate: FocusScope {
            id: row
            width: localList.width
            height: openLocal.height
            Row {
                spacing: 4 * dp
                BGUI.Button {
                    id: openLocal
                    objectName: "openLocal"
                    width: localList.width - deleteLocal.width - 8 * dp
                    text: model.Project
                    textFormat: Text.PlainText
                    option: "info"
                    size: "large"
                    focus: model.sel === 0
                    onClicked: if (!page.working) page.choose(model.Project)
                }
                BGUI.Button {
                    id: deleteLocal
                    objectName: "deleteLocal"
                    faIcon: "fa-times"
                    option: "danger"
                    size: "large"
                    focus: model.sel === 1
                    onClicked: page.deleteLocal(index)
                }
            }
        }
        Keys.onRightPressed: toggleSel()
        Keys.onLeftPressed: toggleSel()
        Keys.onDownPressed: {
            if (currentIndex >= count - 1)
                localButton.forceActiveFocus()
            else
                incrementCurrentIndex()
        }
        Keys.onUpPressed: {
            if (currentIndex <= 0)
                localButton.forceActiveFocus()
            else
                decrementCurrentIndex()
        }
        function toggleSel() {
            if (currentIndex < 0)
                return
            localModel.setProperty(currentIndex, "sel", (localModel.get(currentIndex).sel + 1) % 2)
        }
    }

    // ---- cloud list ----

    Rectangle {
        anchors.fill: cloudList
        anchors.margins: -8 * dp
        anchors.bottomMargin: cloudList.height - Math.min(cloudList.contentHeight, cloudList.height) - 8 * dp
        visible: cloudList.visible
        color: "white"
        radius: 4 * dp
        border.color: "lightgray"
    }

    ListView {
        id: cloudList
        objectName: "cloudList"
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        anchors.margins: 18 * dp
        anchors.horizontalCenter: parent.horizontalCenter
        width: page.listWidth
        spacing: 8 * dp
        clip: true
        maximumFlickVelocity: 700
        visible: page.tab === "cloud"
        model: cloudModel
        highlightMoveDuration: 0
        highlight: Rectangle {
            color: "#e4dfdf"
            radius: 5 * dp
            border.color: "lightblue"
            border.width: 3 * dp
            x: -3 * dp
            width: cloudList.width + 6 * dp
        }
        delegate: BGUI.Button {
            objectName: "cloudProject"
            width: cloudList.width - 8 * dp
            text: model.Name
            textFormat: Text.PlainText
            faIcon: "fa-cloud-download"
            option: "info"
            size: "large"
            focus: true
            onClicked: page.downloadCloud(index)
        }
        Keys.onDownPressed: {
            if (currentIndex >= count - 1)
                cloudButton.forceActiveFocus()
            else
                incrementCurrentIndex()
        }
        Keys.onUpPressed: {
            if (currentIndex <= 0)
                cloudButton.forceActiveFocus()
            else
                decrementCurrentIndex()
        }
    }

    BGUI.CustomBuzyInd {
        id: busy
        objectName: "busy"
        anchors.centerIn: parent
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
