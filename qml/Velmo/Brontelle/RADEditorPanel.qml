import QtQuick 2.15
import Velmo.Editor 1.0
import Velmo.GUI 1.0 as BGUI
import Velmo.Native 1.0

// The desktop editor's right-hand side: navigator, the selected
// component's own editor, and below a divider the code pane or the
// property table.
Rectangle {
    id: panel
    color: "#F1F1F1"

    property var page
    property alias codeText: codePane.text
    property alias itemId: propertyArea.itemId
    property alias parentId: propertyArea.parentId
    property alias propColumnWidth: propertyArea.propColumnWidth
    property bool codeShown: true
    property real dividerRatio: 0.55
    // Rows of the property table: name, value and the element they belong to.
    property var rows: []

    function clearEditor() {
        editorLoader.sourceComponent = undefined
    }

    function loadEditor(c) {
        editorLoader.sourceComponent = undefined
        editorLoader.sourceComponent = c
    }

    // The pane holds the whole page rather than the selected object.
    property bool wholeShown: false

    function showCode(s) {
        codePane.text = s
        wholeShown = false
    }

    function showAll() {
        codePane.text = VAPI.editedSourceCode()
        wholeShown = true
        Ejs.beg = 0
        Ejs.end = codePane.text.length
        codeShown = true
    }

    function getPropertyToEdit() {
        var e = Ejs.map[Ejs.element]
        if (!page || !page.hasEntry(Ejs.elementObj)) {
            rows = []
            itemId = "Item"
            parentId = ""
            return
        }
        var list = []
        for (var k in e.properties)
            list.push({ name: k, value: String(e.properties[k].value), owner: Ejs.element })
        rows = list
        itemId = e.typename ? e.typename : "Item"
        var p = Ejs.elementObj.parent
        var pe = p && p.element !== undefined ? Ejs.map[p.element] : undefined
        parentId = pe ? (pe.typename ? pe.typename : "Parent") : ""
    }

    function indent(s) {
        var lines = String(s).replace(/\t/g, "    ").split("\n")
        var level = 0
        var out = ""
        for (var i = 0; i < lines.length; i++) {
            var line = lines[i]
            if (line === "")
                continue
            var net = (line.match(/\{/g) || []).length - (line.match(/\}/g) || []).length
            if (net < 0)
                level += net
            var m = line.search(/[^ \r\n]/)
            if (m < 0)
                continue
            out += new Array(Math.max(0, level) * 4 + 1).join(" ") + line.substring(m) + "\n"
            if (net > 0)
                level += net
        }
        return out
    }

    function apply() {
        if (!page.editable || (!wholeShown && !page.hasEntry(Ejs.elementObj)))
            return false
        var t = codePane.text
        var coid = t.substring(0, t.lastIndexOf("}") + 1)
        var esc = VAPI.editedSourceCode()
        var whole = Ejs.beg === 0 && Ejs.end >= esc.length
        VAPI.replaceSourceCode(Ejs.beg, Ejs.end, t)
        if (!page.reload(VAPI.generateEditor())) {
            // The old scene and map stay; so does the text they belong to.
            VAPI.setSourceCode(esc)
            return false
        }
        VAPI.saveEditingState()
        var found = -1
        for (var i = 0; i < Ejs.map.length && coid !== ""; i++) {
            var e = Ejs.map[i]
            if (Ejs.isLive(e) && VAPI.sourceCode(e.pfirst, e.plast) === coid) {
                found = i
                break
            }
        }
        var item = found >= 0 ? Ejs.childrenByElement(Ejs.editorObj, found) : undefined
        // A whole page (imports and all) matches no object: its root stands for it.
        if (!item && whole && page.hasEntry(Ejs.editorObj))
            item = Ejs.editorObj
        if (item)
            page.selectItem(item)
        else
            page.reselect(null)
        return true
    }

    function search(down) {
        var q = searchInput.text
        if (q === "")
            return
        var t = codePane.text
        var at = down ? t.indexOf(q, codePane.cursorPosition) : t.lastIndexOf(q, codePane.selectionStart - 1)
        if (at < 0 || (!down && codePane.selectionStart - 1 < 0))
            return
        codePane.cursorPosition = at
        codePane.moveCursorSelection(at + q.length)
    }

    function isHandler(name) {
        return /(^|\.)on[A-Z]/.test(name)
    }

    // One row's value applied to the object the row was made for; only a
    // changed value is applied, once.
    function applyRow(owner, name, before, value) {
        if (!page.editable || name === "id" || value === before)
            return false
        if (Ejs.element !== owner || !page.hasEntry(Ejs.elementObj))
            return false
        return setProperty(name, value)
    }

    function setProperty(name, value) {
        var item = Ejs.elementObj
        if (isHandler(name)) {
            // Handler code is written, never run here; the rebuild binds it.
            if (!Ejs.updateProperty(name, value)) {
                page.message("Not written: " + name, 3000)
                return false
            }
            VAPI.saveEditingState()
            page.rebuildKeepingSelection()
            return true
        }
        // A value the text refuses never reaches the live item either.
        if (!Ejs.canUpdateProperty(name, value)) {
            page.message("Not written: " + name, 3000)
            return false
        }
        var sep = name === "onClicked" ? ": " : "= "
        try {
            if (typeof item.evaluate === "function")
                item.evaluate(name + sep + value)
            else
                (new Function("o", "o." + name + " = (" + value + ");"))(item)
        } catch (e) {
            page.message(String(e), 5000)
            return false
        }
        if (!Ejs.updateProperty(name, value)) {
            page.message("Not written: " + name, 3000)
            return false
        }
        page.selectItem(item)
        VAPI.saveEditingState()
        return true
    }

    function addProperty(name, value) {
        var e = Ejs.map[Ejs.element]
        if (!page.editable || !page.hasEntry(Ejs.elementObj) || name === "" || value === "")
            return false
        if (e.properties.hasOwnProperty(name))
            return false
        if (!setProperty(name, value))
            return false
        newName.text = ""
        newValue.text = ""
        return true
    }

    // Dragging the splitter changes the panel's width.
    Rectangle {
        id: panelSplitter
        objectName: "panelSplitter"
        anchors { right: parent.left; top: parent.top; bottom: parent.bottom }
        width: 5 * dp
        color: "lightgray"
        z: 6
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.SplitHCursor
            property real x0: 0
            property real w0: 0
            onPressed: {
                x0 = mapToItem(null, mouse.x, 0).x
                w0 = panel.width
            }
            onPositionChanged: {
                var dx = mapToItem(null, mouse.x, 0).x - x0
                panel.width = Math.max(0, Math.min(page.width - 5 * dp, w0 - dx))
            }
        }
    }

    Rectangle {
        id: navigator
        objectName: "navigator"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: navRow.height + 6 * dp
        color: "white"
        border.color: "lightgray"
        Row {
            id: navRow
            x: 3 * dp
            y: 3 * dp
            spacing: 6 * dp
            BGUI.Button {
                id: parentButton
                objectName: "parentButton"
                size: "small"
                text: panel.parentId
                visible: panel.parentId !== ""
                onClicked: page.selectParent()
            }
            Text {
                objectName: "itemIdText"
                anchors.verticalCenter: parent.verticalCenter
                text: ">> " + panel.itemId
                color: "maroon"
            }
        }
        BGUI.ActionButton {
            objectName: "switchButton"
            anchors { right: parent.right; rightMargin: 20 * dp; verticalCenter: parent.verticalCenter }
            iconSize: 15 * dp
            faIcon: panel.codeShown ? "fa-list" : "fa-pencil"
            onClicked: panel.codeShown = !panel.codeShown
        }
    }

    Item {
        id: editorArea
        anchors { left: parent.left; right: parent.right; top: navigator.bottom; bottom: divider.top }
        clip: true
        Loader {
            id: editorLoader
            objectName: "editorLoader"
            anchors.fill: parent
            onLoaded: {
                if (item.radEditor !== undefined)
                    item.radEditor = true
                if (typeof item.init === "function")
                    item.init()
            }
        }
    }

    Rectangle {
        id: divider
        objectName: "divider"
        anchors { left: parent.left; right: parent.right }
        readonly property real area: panel.height - navigator.height
        y: navigator.height + panel.dividerRatio * area
        height: 5 * dp
        color: "lightgray"
        z: 6
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.SplitVCursor
            onPositionChanged: {
                var y = divider.mapToItem(panel, 0, mouse.y).y - navigator.height
                panel.dividerRatio = Math.max(0, Math.min(1, y / Math.max(1, divider.area - divider.height)))
            }
        }
    }

    Rectangle {
        id: propertyArea
        objectName: "propertyArea"
        anchors { left: parent.left; right: parent.right; top: divider.bottom; bottom: parent.bottom }
        color: "#F1F1F1"
        clip: true
        property string itemId: "Item"
        property string parentId: ""
        property real propColumnWidth: 150 * dp

        Item {
            anchors.fill: parent
            visible: panel.codeShown
            BGUI.QMLTextArea {
                id: codePane
                objectName: "codePane"
                lineNumbers: false
                anchors { left: parent.left; right: parent.right; top: parent.top; bottom: codeBar.top }
            }
            Item {
                id: codeBar
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                height: 36 * dp
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    x: 4 * dp
                    spacing: 4 * dp
                    BGUI.Input {
                        id: searchInput
                        objectName: "searchInput"
                        width: 100 * dp
                        size: "small"
                        onAccepted: panel.search(true)
                    }
                    BGUI.Button { objectName: "searchDown"; size: "small"; faIcon: "fa-arrow-down"; onClicked: panel.search(true) }
                    BGUI.Button { objectName: "searchUp"; size: "small"; faIcon: "fa-arrow-up"; onClicked: panel.search(false) }
                }
                Row {
                    anchors { right: parent.right; rightMargin: 4 * dp; verticalCenter: parent.verticalCenter }
                    spacing: 8 * dp
                    layoutDirection: Qt.RightToLeft
                    BGUI.Button { objectName: "applyButton"; size: "small"; option: "success"; text: "Apply"; onClicked: panel.apply() }
                    BGUI.Button { objectName: "indentButton"; size: "small"; option: "info"; text: "indent"; onClicked: codePane.text = panel.indent(codePane.text) }
                    BGUI.Button { objectName: "allButton"; size: "small"; option: "info"; text: "all"; onClicked: panel.showAll() }
                }
            }
        }

        Rectangle {
            id: table
            objectName: "propertyTable"
            anchors.fill: parent
            visible: !panel.codeShown
            color: "white"
            QMLSyntaxHighlighter { id: rowHighlighter }

            Item {
                id: header
                anchors { left: parent.left; right: parent.right; top: parent.top }
                height: 28 * dp
                TextInput {
                    id: newName
                    objectName: "newPropertyName"
                    x: 4 * dp
                    width: propertyArea.propColumnWidth - 8 * dp
                    anchors.verticalCenter: parent.verticalCenter
                    clip: true
                    selectByMouse: true
                    Text { visible: parent.text === "" && !parent.activeFocus; text: "name"; color: "gray" }
                }
                Rectangle {
                    id: columnDivider
                    objectName: "columnDivider"
                    x: propertyArea.propColumnWidth
                    width: 5 * dp
                    height: parent.height
                    radius: width
                    color: "lightgray"
                    z: 6
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.SplitHCursor
                        onPositionChanged: {
                            var x = columnDivider.mapToItem(header, mouse.x, 0).x
                            // Kept inside the table so that it can always be grabbed again.
                            propertyArea.propColumnWidth = Math.max(20 * dp, Math.min(header.width - 20 * dp, x))
                        }
                    }
                }
                TextInput {
                    id: newValue
                    objectName: "newPropertyValue"
                    x: propertyArea.propColumnWidth + 15
                    width: parent.width - x - 4 * dp
                    anchors.verticalCenter: parent.verticalCenter
                    clip: true
                    selectByMouse: true
                    Text { visible: parent.text === "" && !parent.activeFocus; text: "value"; color: "gray" }
                    Keys.onReturnPressed: { panel.addProperty(newName.text.trim(), newValue.text.trim()); event.accepted = true }
                    Keys.onEnterPressed: { panel.addProperty(newName.text.trim(), newValue.text.trim()); event.accepted = true }
                }
            }

            ListView {
                id: rowsView
                objectName: "propertyRows"
                anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom }
                clip: true
                spacing: 0
                model: panel.rows
                delegate: Item {
                    id: row
                    objectName: "row_" + modelData.name
                    width: rowsView.width
                    height: 24 * dp
                    property int owner: modelData.owner
                    property string rowName: modelData.name
                    // The value this row last showed or wrote.
                    property string shown: modelData.value
                    function commit() {
                        var v = valueField.text
                        if (v === row.shown)
                            return
                        var ownerNow = row.owner, name = row.rowName, before = row.shown
                        row.shown = v
                        panel.applyRow(ownerNow, name, before, v)
                    }
                    TextEdit {
                        objectName: "name"
                        x: 4 * dp
                        width: propertyArea.propColumnWidth - 4 * dp
                        readOnly: true
                        clip: true
                        text: modelData.name
                        anchors.verticalCenter: parent.verticalCenter
                        Component.onCompleted: rowHighlighter.setHighlighter(this)
                    }
                    TextEdit {
                        id: valueField
                        objectName: "value"
                        x: propertyArea.propColumnWidth + 15
                        width: row.width - x - 4 * dp
                        clip: true
                        selectByMouse: true
                        wrapMode: TextEdit.NoWrap
                        text: modelData.value
                        readOnly: modelData.name === "id"
                        anchors.verticalCenter: parent.verticalCenter
                        Component.onCompleted: rowHighlighter.setHighlighter(this)
                        onEditingFinished: row.commit()
                        Keys.onReturnPressed: { row.commit(); event.accepted = true }
                        Keys.onEnterPressed: { row.commit(); event.accepted = true }
                    }
                }
            }
        }
    }
}
