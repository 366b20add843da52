import QtQuick 2.15
import QtQuick.Controls 1.4 as Controls
import Velmo.Editor 1.0
import Velmo.GUI 1.0 as BGUI
import "SharedVars.js" as SS

// The desktop drag-and-drop editor: the page's live, instrumented scene in
// the editor canvas, a palette of library components, a toolbar to create,
// save, upload and play the project, and the edit panel on the right.
Item {
    id: window
    objectName: "radEditorPage"
    width: parent ? parent.width : 1280
    height: parent ? parent.height : 800
    focus: true

    // Where the palette's component files and icons live.
    property string componentBase: "qrc:///Velmo/Components/"
    readonly property string editorFile: SS.localFileUrl(VAPI.baseFolder() + "/" + VAPI.editorVersion())
    readonly property string sceneUrl: SS.localFileUrl(VAPI.baseFolder()) + "/"
    readonly property var canvas: playerEditPage.item

    // The project folder this page opened; it writes nowhere else.
    property var pinned: null
    // The page text as last read or saved, to ask before throwing edits away.
    property string savedText: ""
    // False when main.qml could not be read: nothing is edited or saved then.
    property bool editable: false
    // The opened page does not build: the canvas is empty until it is mended.
    property bool broken: false
    // A cloud save is running: the page takes no input meanwhile.
    property bool busy: false
    property bool paused: false
    property string uploadingName: ""
    // The file map as read or last saved, to tell the editors' changes apart.
    property var dirmapBase: ({})

    readonly property string template: "\n" +
        "                            import QtQuick 2.15\n" +
        "                            import Velmo.Components 1.0\n" +
        "\n" +
        "                            BasicRectangle {\n" +
        "                                id: root\n" +
        "                                width:1920\n" +
        "                                height:1080\n" +
        "                                color: 'white'\n" +
        "                                //gradient: Gradient {\n" +
        "                                        //GradientStop { position: 0; color: 'steelblue' }\n" +
        "                                        //GradientStop { position: 1; color: 'black' }\n" +
        "                                    //}\n" +
        "                            }"

    signal built()

    // Built before the stack shows it; the keys belong to the page each time it comes up.
    Controls.Stack.onStatusChanged: if (Controls.Stack.status === Controls.Stack.Active) window.forceActiveFocus()

    function message(text, ms) {
        msgd.quitWithMessage(text, ms)
    }

    // ---- build and rebuild --------------------------------------------

    // Built through the session's scene cache: a text built before (undo,
    // redo) is created again without compiling it again.
    function newScene(esource, parent) {
        return VAPI.createScene(esource, parent || sceneArea, sceneUrl, window)
    }

    function emptyScene() {
        return Qt.createQmlObject("import QtQuick 2.15\nItem { width: 1920; height: 1080 }", sceneArea, sceneUrl)
    }

    function load() {
        VAPI.getFonts()
        window.forceActiveFocus()
        Ejs.attach(VAPI)
        VAPI.dropScenes()
        pinned = PageFiles.pin(VAPI)
        clearSelection()
        if (Ejs.editorObj && Ejs.editorObj.parent === playerEditPage.item)
            Ejs.editorObj.destroy()
        Ejs.editorObj = undefined
        playerEditPage.source = ""
        editable = VAPI.readSourceCode("main.qml")
        broken = false
        if (!editable) {
            // Its empty text must never be written over the file.
            VAPI.setSourceCode("")
            savedText = ""
            Ejs.map = []
            message("main.qml can't be read: not opened for editing", 10000)
            return
        }
        savedText = VAPI.editedSourceCode()
        var scene = null
        try {
            scene = newScene(VAPI.generateEditor())
        } catch (e) {
            message(PageFiles.firstError(e), 10000)
        }
        if (!scene) {
            broken = true
            scene = emptyScene()
        }
        Ejs.editorObj = scene
        playerEditPage.setSource(editorFile, { myfill: scene })
        if (playerEditPage.item)
            scene.parent = playerEditPage.item
        scaleToFitScreen(scene)
        scene.state = "editing"
        Ejs.map = broken ? [] : VAPI.getMap()
        Ejs.dirmap = VAPI.dirmap()
        dirmapBase = PageFiles.copyMap(Ejs.dirmap)
        Ejs.selectItem = selectItem
        paused = false
        if (broken)
            panel.showAll()
        else
            selectItem(scene)
        built()
    }

    function reload(esource) {
        var old = Ejs.editorObj
        var x = old ? old.x : 0, y = old ? old.y : 0, s = old ? old.scale : 1
        var tr = old ? old.transform : []
        var scene = null
        try {
            scene = newScene(esource, playerEditPage.item)
        } catch (e) {
            message(PageFiles.firstError(e), 10000)
            return false
        }
        if (!scene)
            return false
        if (old)
            old.destroy()
        Ejs.editorObj = scene
        if (playerEditPage.item)
            playerEditPage.item.myfill = scene
        scene.transformOrigin = Item.TopLeft
        scene.x = x
        scene.y = y
        scene.scale = s
        scene.transform = tr
        scene.state = "editing"
        Ejs.map = VAPI.getMap()
        broken = false
        paused = false
        return true
    }

    function scaleToFitScreen(item) {
        if (!item || item.width <= 0 || item.height <= 0 || sceneArea.width <= 0 || sceneArea.height <= 0)
            return
        item.transform = []
        item.transformOrigin = Item.TopLeft
        item.scale = Math.min(sceneArea.width / item.width, sceneArea.height / item.height)
        item.x = 0
        item.y = 0
    }

    // ---- selection ----------------------------------------------------

    function isNumbered(item) {
        return item !== undefined && item !== null && item.element !== undefined && item.element !== -1
    }

    function hasEntry(item) {
        return isNumbered(item) && Ejs.isLive(Ejs.map[item.element])
    }

    function clearSelection() {
        Ejs.element = -1
        Ejs.elementObj = {}
        Ejs.editorUi = undefined
        Ejs.codeToEdit = ""
        Ejs.beg = 0
        Ejs.end = 0
        panel.clearEditor()
        panel.showCode("")
        panel.getPropertyToEdit()
        if (canvas)
            canvas.selectedRect.visible = false
    }

    function selectItem(item) {
        window.forceActiveFocus()
        if (item === undefined || item === null)
            return
        Ejs.element = item.element
        Ejs.elementObj = item
        if (item.editor !== undefined && item.editor !== null) {
            Ejs.editorUi = item.editor
            panel.loadEditor(item.editor)
        } else {
            Ejs.editorUi = undefined
            panel.clearEditor()
        }
        var e = Ejs.map[Ejs.element]
        if (Ejs.isLive(e)) {
            Ejs.beg = e.pfirst
            Ejs.end = e.plast
            Ejs.codeToEdit = VAPI.sourceCode(Ejs.beg, Ejs.end)
        } else {
            Ejs.beg = 0
            Ejs.end = 0
            Ejs.codeToEdit = ""
        }
        Ejs.codeEdited = false
        panel.showCode(Ejs.codeToEdit)
        panel.getPropertyToEdit()
        if (canvas)
            canvas.selectRect(item)
    }

    function selectParent() {
        var item = Ejs.elementObj
        if (item && item.parent && isNumbered(item.parent))
            selectItem(item.parent)
    }

    // What identifies the selection across a rebuild, taken before it.
    function selectionMark() {
        if (!hasEntry(Ejs.elementObj))
            return null
        return Selection.mark(Ejs.map, Ejs.element, VAPI.sourceCode)
    }

    // Selects the marked object in the new scene: the one object with the
    // same text, else the object at the same place in the tree with the
    // same type; failing both, nothing stays selected.
    function reselect(mark) {
        if (!mark) {
            clearSelection()
            return
        }
        var found = Selection.find(Ejs.map, mark, VAPI.sourceCode)
        var item = found >= 0 ? Ejs.childrenByElement(Ejs.editorObj, found) : undefined
        if (item)
            selectItem(item)
        else
            clearSelection()
    }

    function rebuildKeepingSelection() {
        var mark = selectionMark()
        if (!reload(VAPI.generateEditor()))
            return false
        reselect(mark)
        return true
    }

    // ---- objects: create, delete, copy and paste -----------------------

    function addAtSelection(file) { return edits.addAtSelection(file) }
    function dropOutside(drop) { return edits.dropOutside(drop) }
    function paste() { return edits.paste() }

    // ---- the object list ----------------------------------------------

    function getItemToEdit(mouse) {
        if (mouse.button === Qt.RightButton) {
            if (Ejs.itemsAt.length > 0)
                itSelector.show(mouse.x, mouse.y)
            return
        }
        if (Ejs.itemsAt.length > 0)
            selectItem(Ejs.itemsAt[Ejs.itemsAt.length - 1])
        else if (canvas)
            canvas.selectedRect.visible = false
    }

    // ---- toolbar ------------------------------------------------------

    // Runs action now, or after the user agreed to drop unsaved edits.
    function unlessUnsaved(action) {
        discardDialog.unlessUnsaved(action)
    }

    function checkNewProject(name) { return newDialog.create(name) }
    function saveLocal() { return toolbar.saveLocal() }
    function saveCloud() { toolbar.saveCloud() }
    function play() { toolbar.play() }

    function close() {
        if (busy)
            return
        if (itSelector.visible) {
            itSelector.visible = false
            return
        }
        unlessUnsaved(function () { stackView.pop() })
    }

    // ---- layout -------------------------------------------------------

    Keys.onPressed: {
        if (busy) {
            event.accepted = true
            return
        }
        var ctrl = event.modifiers & Qt.ControlModifier
        var shift = event.modifiers & Qt.ShiftModifier
        if (event.key === Qt.Key_Escape) {
            selectParent()
        } else if (ctrl && event.key === Qt.Key_C) {
            edits.copySelection()
        } else if (ctrl && event.key === Qt.Key_V) {
            paste()
        } else if (ctrl && event.key === Qt.Key_Z && !shift) {
            footer.goBackward()
        } else if (ctrl && (event.key === Qt.Key_Y || (event.key === Qt.Key_Z && shift))) {
            footer.goForward()
        } else if (event.key === Qt.Key_Delete) {
            edits.deleteSelected()
        } else {
            return
        }
        event.accepted = true
    }

    RADEditorEdits {
        id: edits
        page: window
    }

    RADEditorToolbar {
        id: toolbar
        objectName: "toolbar"
        page: window
        scene: sceneArea
        status: statusText
        newProjectDialog: newDialog
        anchors { left: parent.left; right: parent.right; top: parent.top }
        z: 7
    }

    RADEditorPalette {
        id: palette
        objectName: "palette"
        page: window
        scene: sceneArea
        dragImage: dragIcon
        edits: edits
        componentBase: window.componentBase
        anchors { left: parent.left; top: toolbar.bottom; bottom: parent.bottom }
        z: 6
    }

    Item {
        id: sceneArea
        objectName: "sceneArea"
        anchors { left: palette.right; top: toolbar.bottom; bottom: parent.bottom; right: panel.left; margins: 1 }
        clip: true
        Rectangle { anchors.fill: parent; color: "#d3d3d3" }

        Loader {
            id: playerEditPage
            objectName: "playerEditPage"
            width: sceneArea.width
            height: sceneArea.height
            onLoaded: {
                item.itemsToEdit.connect(window.getItemToEdit)
                item.itemSelected.connect(window.selectItem)
            }
        }

        Text {
            id: statusText
            objectName: "statusText"
            x: 0
            y: 0
            z: 10000
            font.italic: true
            font.pixelSize: 16 * dp
            style: Text.Raised
            styleColor: "grey"
            text: "Error loading... "
            visible: playerEditPage.status === Loader.Error
        }

        BGUI.CustomBuzyInd {
            id: msgd
            objectName: "msgd"
            anchors.centerIn: parent
            visible: false
            z: 10001
        }

        Rectangle {
            objectName: "connectionDot"
            z: 10000
            width: 10
            height: 10
            radius: 5
            anchors { top: parent.top; right: parent.right; margins: 5 }
            color: VAPI.iConnected ? "white" : "red"
        }

        RADEditorFooter {
            id: footer
            objectName: "footer"
            page: window
            edits: edits
            chooser: itSelector
            anchors { right: parent.right; bottom: parent.bottom; rightMargin: 16 * dp; bottomMargin: 4 * dp }
            z: 1000
        }

        RADItemChooser {
            id: itSelector
            objectName: "itSelector"
            page: window
            reserve: footer.height
            anchors.fill: parent
            z: 999
            visible: false
        }

        DropArea {
            id: dropArea
            objectName: "dropArea"
            anchors.fill: parent
            z: -1
            onEntered: drag.accept(Qt.CopyAction)
            onDropped: {
                window.dropOutside(drop)
                drop.accept(Qt.CopyAction)
            }
        }
    }

    RADEditorPanel {
        id: panel
        objectName: "editPanel"
        page: window
        anchors { right: parent.right; top: toolbar.bottom; bottom: parent.bottom }
        width: 0.4 * window.width
        z: 5
    }

    Image {
        id: dragIcon
        objectName: "dragIcon"
        width: 36 * dp
        height: 36 * dp
        opacity: 0.63
        z: 99999
        visible: false
        fillMode: Image.PreserveAspectFit
        property string label: ""
    }

    RADNewDialog {
        id: newDialog
        objectName: "newDialog"
        page: window
        anchors.centerIn: parent
        z: 10000
    }

    RADDiscardDialog {
        id: discardDialog
        objectName: "discardDialog"
        page: window
        anchors.centerIn: parent
        z: 10002
    }

    // Keeps the page modal while a cloud save runs.
    MouseArea {
        objectName: "busyShield"
        anchors.fill: parent
        z: 20000
        visible: window.busy
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onWheel: wheel.accepted = true
    }

    Component.onCompleted: {
        SS.attach(VAPI)
        Ejs.attach(VAPI)
        load()
    }
    // What the session compiled holds the project's own types: let them go
    // with the page, so that the next build reads the files again.
    Component.onDestruction: VAPI.dropScenes()
}
