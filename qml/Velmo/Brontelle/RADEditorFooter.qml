import QtQuick 2.15
import Velmo.Editor 1.0
import Velmo.GUI 1.0 as BGUI

// The buttons under the desktop editor's scene: pause, undo and redo, the
// object list, fit to the area, delete.
Row {
    id: footer
    // The editor page (its selection, rebuild and paused state), what acts
    // on its objects, and the object list.
    property Item page
    property QtObject edits
    property Item chooser

    // A step back or forth in the page's editing history, keeping the
    // selection where it can. A step that changed literal values of one
    // object sets them on the live item; one that took an object out, put a
    // literal one back or left one object literal does so in the scene; any
    // other rebuilds it.
    function step(fetch) {
        if (!page.editable)
            return
        page.forceActiveFocus()
        var before = VAPI.editedSourceCode()
        fetch()
        var after = VAPI.editedSourceCode()
        if (!page.broken && History.applyInPlace(VAPI, before, after)) {
            if (page.hasEntry(Ejs.elementObj))
                page.selectItem(Ejs.elementObj)
            return
        }
        // The mark is read from the text it was made for, before anything
        // below changes the map.
        VAPI.setSourceCode(before)
        var mark = page.selectionMark()
        VAPI.setSourceCode(after)
        var done = page.broken ? null : History.applyObjectStep(VAPI, before, after, function (text, parent) {
            return Qt.createQmlObject(text, parent, page.sceneUrl)
        })
        if (done) {
            if (done.removed) {
                // A replaced object stays selected in its new form.
                var gone = false
                for (var it = Ejs.elementObj; it && !gone; it = it.parent)
                    gone = it === done.removed
                var renewed = Ejs.elementObj === done.removed ? done.added : null
                done.removed.destroy()
                if (renewed) {
                    page.selectItem(renewed)
                    return
                }
                if (gone || !page.hasEntry(Ejs.elementObj)) {
                    page.clearSelection()
                    return
                }
            }
            page.selectItem(Ejs.elementObj)
            return
        }
        if (page.reload(VAPI.generateEditor()))
            page.reselect(mark)
    }

    function goBackward() {
        step(VAPI.getBackwardSource)
    }

    function goForward() {
        step(VAPI.getForwardSource)
    }

    function pauseAll() {
        if (!Ejs.editorObj)
            return
        Scene.pauseAll(Ejs.editorObj)
        page.paused = true
    }

    function resumeAll() {
        if (!Ejs.editorObj)
            return
        Scene.resumeAll(Ejs.editorObj)
        page.paused = false
    }

    function showAll() {
        if (!Ejs.editorObj)
            return
        Ejs.itemsAt = [Ejs.editorObj]
        Ejs.childrenAll(Ejs.editorObj)
        chooser.show(0, 0)
    }
    spacing: 16 * dp
    BGUI.ActionButton {
        objectName: "pauseButton"
        faIcon: footer.page.paused ? "fa-play" : "fa-pause"
        iconColor: "darkred"
        iconSize: 24 * dp
        onClicked: footer.page.paused ? footer.resumeAll() : footer.pauseAll()
    }
    BGUI.ActionButton {
        id: undoButton
        objectName: "undoButton"
        faIcon: "fa-undo"
        iconColor: "darkred"
        iconSize: 24 * dp
        enabled: false
        opacity: enabled ? 1 : 0.4
        onClicked: footer.goBackward()
    }
    BGUI.ActionButton {
        id: redoButton
        objectName: "redoButton"
        faIcon: "fa-repeat"
        iconColor: "darkred"
        iconSize: 24 * dp
        enabled: false
        opacity: enabled ? 1 : 0.4
        onClicked: footer.goForward()
    }
    BGUI.ActionButton {
        objectName: "showAllButton"
        faIcon: "fa-list-ul"
        iconColor: "darkred"
        iconSize: 24 * dp
        onClicked: footer.showAll()
    }
    BGUI.ActionButton {
        objectName: "fitButton"
        faIcon: "fa-resize-full"
        iconColor: "darkred"
        iconSize: 24 * dp
        onClicked: footer.page.scaleToFitScreen(Ejs.editorObj)
    }
    BGUI.ActionButton {
        objectName: "deleteButton"
        faIcon: "fa-trash-o"
        iconColor: "darkred"
        iconSize: 24 * dp
        onClicked: footer.edits.deleteSelected()
    }

    Connections {
        target: VAPI
        function onNewerEditingState(ok) {
            redoButton.enabled = !ok
        }
        function onOlderEditingState(ok) {
            undoButton.enabled = !ok
        }
    }
}
