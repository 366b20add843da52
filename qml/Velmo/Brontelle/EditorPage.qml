import QtQuick 2.15
import QtQuick.Controls 1.4 as Controls
import Velmo.GUI 1.0 as BGUI
import Velmo.Editor 1.0
import "SharedVars.js" as SS

// The tap-driven editor of devices: the instrumented scene in the canvas, a
// list of the numbered items under a tap, and saving. Property pages are
// pushed on top; coming back after a code edit rebuilds the scene.
Rectangle {
    id: page
    objectName: "touchEditorPage"
    color: "#F1F1F1"
    clip: true
    focus: true

    readonly property string editorFile: "file:///" + VAPI.baseFolder() + "/" + VAPI.editorVersion()
    readonly property string baseUrl: "file:///" + VAPI.baseFolder() + "/"
    property string progress: ""
    property string ufile: ""
    // False when main.qml is there but could not be read: nothing is
    // offered for editing or saving over it.
    property bool readable: false
    // The text as last read or written: anything else is unsaved.
    property string savedText: ""
    property var itemsList: []
    property var firstScene: null
    // The file map as read or last saved: what the editors changed since.
    property var baseDirmap: ({})
    property string lastMessage: ""

    function unsaved() {
        return readable && VAPI.editedSourceCode() !== savedText
    }

    Connections {
        target: VAPI
        function onUploadProgress(bytesReceived, bytesTotal) {
            var pct = bytesTotal > 0 ? Math.round(bytesReceived / bytesTotal * 100) : 0
            page.progress = " " + pct
            page.showStatus("uploading ..." + page.ufile + page.progress + "%")
        }
        function onUploadingFile(fileString) { page.ufile = fileString }
    }

    function showStatus(s) {
        lastMessage = s
        statusText.text = s
        statusText.visible = true
    }

    function hideStatus() {
        statusText.visible = false
    }

    function scaleToFitScreen(item) {
        if (!item || item.width <= 0 || item.height <= 0 || sceneArea.width <= 0 || sceneArea.height <= 0)
            return
        item.transform = []
        item.transformOrigin = Item.TopLeft
        var s = Math.min(sceneArea.width / item.width, sceneArea.height / item.height)
        item.scale = s
        item.x = (sceneArea.width - item.width * s) / 2
        item.y = (sceneArea.height - item.height * s) / 2
    }

    function build() {
        Ejs.attach(VAPI)
        VAPI.getFonts()
        page.forceActiveFocus()
        readable = VAPI.readSourceCode("main.qml")
        if (!readable) {
            showStatus("Can't read main.qml: it is not opened for editing")
            return
        }
        savedText = VAPI.editedSourceCode()
        Ejs.codeEdited = false
        Ejs.propertyEdited = false
        var scene
        try {
            scene = Qt.createQmlObject(VAPI.generateEditor(), playerEditPage, baseUrl)
        } catch (e) {
            showStatus("The page does not build: " + PageFiles.firstError(e))
            return
        }
        Ejs.editorObj = scene
        firstScene = scene
        playerEditPage.setSource(editorFile, { myfill: scene })
        Ejs.map = VAPI.getMap()
        Ejs.dirmap = VAPI.dirmap()
        baseDirmap = PageFiles.copyMap(Ejs.dirmap)
    }

    // Builds the new scene before the old one goes: a text the engine
    // rejects keeps the old scene and says why.
    function setEditor() {
        var canvas = playerEditPage.item
        if (!canvas || !readable)
            return false
        var text = VAPI.editedSourceCode()
        var scene
        try {
            scene = Qt.createQmlObject(VAPI.generateEditor(text), canvas, baseUrl)
        } catch (e) {
            showStatus("Not rebuilt, the old scene stays: " + PageFiles.firstError(e))
            return false
        }
        var old = Ejs.editorObj
        Ejs.editorObj = scene
        canvas.myfill = scene
        if (old)
            old.destroy()
        scaleToFitScreen(scene)
        scene.state = "editing"
        Ejs.map = VAPI.parseAndGetMap(text)
        // The scene matches the text now.
        Ejs.codeEdited = false
        hideStatus()
        return true
    }

    function onActivated() {
        page.forceActiveFocus()
        if (Ejs.codeEdited)
            setEditor()
    }

    Controls.Stack.onStatusChanged: {
        if (Controls.Stack.status === Controls.Stack.Active)
            onActivated()
    }

    function getItemToEdit() {
        if (Ejs.itemsAt.length === 0)
            return
        var list = []
        for (var k = Ejs.itemsAt.length - 1; k >= 0; k--) {
            var it = Ejs.itemsAt[k]
            var e = Ejs.map[it.element]
            list.push({ name: e && e.typename !== undefined ? e.typename : "", preview: it.preview, item: it })
        }
        itemsList = list
        itSelector.visible = true
    }

    function showAll() {
        if (!Ejs.editorObj)
            return
        Ejs.itemsAt = [Ejs.editorObj]
        Ejs.childrenAll(Ejs.editorObj)
        getItemToEdit()
    }

    function pushOwn(file) {
        var c = Qt.createComponent(Qt.resolvedUrl(file))
        if (c.status !== Component.Ready) {
            console.warn("page not available: " + file + " " + c.errorString())
            return false
        }
        stackView.push(c)
        return true
    }

    function openRow(k) {
        var item = itemsList[k].item
        Ejs.editorUi = item.editor
        Ejs.element = item.element
        Ejs.elementObj = item
        itSelector.visible = false
        pushOwn("PropertyEditor.qml")
    }

    // Parses and builds the text before anything is written.
    function saveLocal() {
        if (!readable) {
            showStatus("Not saved: main.qml could not be read")
            return false
        }
        var text = VAPI.editedSourceCode()
        var err = PageFiles.buildError(VAPI, text, page, baseUrl)
        if (err !== "") {
            showStatus("Not saved, the page does not build: " + err)
            return false
        }
        var r = PageFiles.saveLocal(VAPI, text, "main.qml", Ejs.dirmap, baseDirmap)
        if (r.ok) {
            savedText = text
            Ejs.dirmap = r.dirmap
            baseDirmap = PageFiles.copyMap(r.dirmap)
        }
        showStatus(r.message)
        if (r.ok)
            hideLater.restart()
        return r.ok
    }

    function saveCloud() {
        if (!saveLocal())
            return false
        // A project that is not shared has nothing more to do.
        if (!VAPI.getBSetting("shareFolder")) {
            closePage()
            return true
        }
        if (!VAPI.isConnectedToNetwork()) {
            showStatus("Saved local, net error!")
            return false
        }
        hideLater.stop()
        showStatus("uploading ...")
        var project = VAPI.getSSetting("lastProject")
        PageFiles.shareUp(VAPI, SS, project, VAPI.getSSetting("userEmail"), timerTimeOut2, updateCallback)
        return true
    }

    // Closes the page only when the cloud has the new revision.
    function updateCallback(success, message) {
        showStatus(message)
        if (success)
            closePage()
    }

    function stopProbe() {
        probeTimer.stop()
        testTimeOut.stop()
        var r = testTimeOut.request
        testTimeOut.request = null
        if (r)
            r.abort()
    }

    function closePage() {
        stopProbe()
        stackView.pop()
    }

    function back() {
        if (itSelector.visible) {
            itSelector.visible = false
            return
        }
        if (confirm.visible)
            return
        if (unsaved())
            confirm.ask("Throw the unsaved changes away?", "Discard", closePage, page)
        else
            closePage()
    }

    Keys.onEscapePressed: back()
    Keys.onBackPressed: back()

    // The probe's address is configuration; without one the page leaves the
    // connection state to the heartbeat.
    function getTestPage() {
        var url = VAPI.configValue("editor/probeUrl")
        if (url === "")
            return null
        var older = testTimeOut.request
        testTimeOut.request = null
        if (older)
            older.abort()
        var req = new XMLHttpRequest()
        testTimeOut.request = req
        VAPI.iConnected = false
        req.onreadystatechange = function () {
            if (req.readyState !== XMLHttpRequest.DONE)
                return
            // An aborted probe has been answered already.
            if (testTimeOut.request !== req)
                return
            testTimeOut.stop()
            testTimeOut.request = null
            VAPI.iConnected = (req.status === 200)
        }
        req.open("GET", url)
        testTimeOut.restart()
        req.send()
        return req
    }

    Timer {
        id: probeTimer
        interval: 10000
        repeat: true
        running: true
        triggeredOnStart: true
        onTriggered: page.getTestPage()
    }

    Timer {
        id: testTimeOut
        objectName: "probeTimeOut"
        interval: 4000
        repeat: false
        property var request: null
        onTriggered: {
            var r = request
            request = null
            if (r)
                r.abort()
            VAPI.iConnected = false
        }
    }

    Timer {
        id: timerTimeOut2
        interval: 10000
        repeat: false
        property var request: null
        onTriggered: {
            if (request)
                request.abort()
        }
    }

    Timer {
        id: hideLater
        interval: 1500
        onTriggered: page.hideStatus()
    }

    Item {
        id: sceneArea
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: footer.top
        // The page gets its size from the stack after it is built; a
        // turned screen fits the scene again.
        onWidthChanged: page.scaleToFitScreen(Ejs.editorObj)
        onHeightChanged: page.scaleToFitScreen(Ejs.editorObj)

        Loader {
            id: playerEditPage
            objectName: "playerEditPage"
            anchors.fill: parent
            onLoaded: {
                item.itemsToEdit.connect(page.getItemToEdit)
                var scene = page.firstScene
                if (!scene)
                    return
                scene.parent = item
                page.scaleToFitScreen(scene)
                scene.state = "editing"
            }
        }
    }

    Text {
        id: statusText
        objectName: "statusText"
        x: 0
        y: 0
        z: 10000
        width: page.width
        wrapMode: Text.WordWrap
        text: "Error loading... "
        font.italic: true
        font.pixelSize: 16 * dp
        style: Text.Raised
        visible: playerEditPage.status === Loader.Error
    }

    Rectangle {
        id: itSelector
        objectName: "itemSelector"
        anchors.fill: parent
        color: "transparent"
        z: 999
        visible: false

        MouseArea {
            anchors.fill: parent
            onClicked: itSelector.visible = false
            onWheel: wheel.accepted = true
        }

        Rectangle {
            id: menu
            anchors.centerIn: parent
            width: 250 * dp
            height: Math.min(list.contentHeight + 8 * dp, 450 * dp, page.height - 2 * footer.height - 4 * dp)
            color: "#F1F1F1"
            border.color: "lightGray"
            border.width: 0.5
            radius: 4 * dp

            ListView {
                id: list
                objectName: "itemList"
                anchors.fill: parent
                anchors.margins: 4 * dp
                clip: true
                spacing: 8 * dp
                model: page.itemsList
                delegate: Row {
                    spacing: 4 * dp
                    Item {
                        width: 76 * dp
                        height: row.height
                        Loader {
                            anchors.fill: parent
                            sourceComponent: modelData.preview ? modelData.preview : null
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: page.openRow(index)
                        }
                    }
                    BGUI.Button {
                        id: row
                        objectName: "itemRow" + index
                        size: "large"
                        option: "info"
                        // A long type name is cut short with an ellipsis inside the menu.
                        readonly property real room: list.width - 76 * dp - 4 * dp
                        readonly property string fullName: modelData.name
                        textFormat: Text.PlainText
                        text: nameMetrics.elidedText
                        onClicked: page.openRow(index)
                        TextMetrics {
                            id: nameMetrics
                            font.pixelSize: bs["font-size-large"] * dp
                            text: row.fullName
                            elide: Text.ElideRight
                            elideWidth: row.room - 2 * bs["padding-large-horizontal"] * dp - 2 * dp
                        }
                    }
                }
            }
        }
    }

    Rectangle {
        id: footer
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        color: "lightgray"
        z: 999
        height: buttons.height + 10 * dp

        Row {
            id: buttons
            anchors.centerIn: parent
            spacing: 8 * dp
            BGUI.Button {
                objectName: "allButton"
                text: "All"
                faIcon: "fa-list-ul"
                size: "large"
                option: "primary"
                onClicked: page.showAll()
            }
            BGUI.Button {
                objectName: "saveButton"
                text: "Save"
                size: "large"
                option: "primary"
                onClicked: page.saveLocal()
            }
            BGUI.Button {
                objectName: "cloudSaveButton"
                text: "Save"
                faIcon: VAPI.getBSetting("shareFolder") && VAPI.iConnected ? "fa-cloud-upload" : ""
                size: "large"
                option: "primary"
                onClicked: page.saveCloud()
            }
            Item { width: 48 * dp; height: 1 }
            BGUI.Button {
                objectName: "backButton"
                text: "Back"
                size: "large"
                option: "primary"
                onClicked: page.back()
            }
        }
    }

    Rectangle {
        objectName: "connectionDot"
        width: 10
        height: 10
        radius: 5
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 5
        z: 10000
        color: VAPI.iConnected ? "white" : "red"
    }

    ConfirmDialog {
        id: confirm
    }

    Component.onCompleted: build()
    Component.onDestruction: stopProbe()
}
