import QtQuick 2.15
import QtTest 1.2
import QtQuick.Window 2.15
import Velmo.Editor 1.0

// The desktop editor reached the way users reach it: the program's root
// page, Home, the "Edit" button or the start action; then the mouse picks an
// item and the keys act on the page, not on the code pane.
Item {
    id: host
    width: 1600
    height: 900

    Loader { id: root; anchors.fill: parent; active: false; source: "qrc:/Velmo/Brontelle/main.qml" }

    TestCase {
        name: "EditorRoad"
        when: windowShown
        readonly property string work: VAPI.getWorkDirectory()
        readonly property string pageText: "import QtQuick 2.15\n\n" +
            "Rectangle {\n    id: root\n    width: 1920\n    height: 1080\n    color: 'white'\n" +
            "    Rectangle {\n        id: first\n        objectName: \"first\"\n        x: 100\n        y: 100\n        width: 600\n        height: 400\n        color: 'red'\n    }\n" +
            "    Rectangle {\n        id: odd\n        objectName: \"odd\"\n        x: 1000 / 3\n        y: 2000 / 3\n        width: 1920 / 3.3\n        height: 1080 / 7\n        color: 'blue'\n    }\n" +
            "    Rectangle {\n        id: tiny\n        objectName: \"tiny\"\n        x: 1500\n        y: 300\n        width: 10\n        height: 7\n        color: 'black'\n    }\n}\n"

        function init() {
            CloudSim.reset()
            VAPI.createProject("Road")
            verify(VAPI.writeToFile(pageText, "file://" + work + "/Road/main.qml"))
        }

        function cleanup() {
            root.active = false
            wait(20)
            VAPI.removeProject("Road")
        }

        function start(doOnStart) {
            VAPI.setSetting("userEmail", "me@x.org")
            VAPI.setSetting("playerUID", "p_1234567")
            VAPI.setSetting("lastProject", "Road")
            VAPI.setSetting("doOnStart", doOnStart)
            VAPI.setSetting("shareFolder", false)
            VAPI.setBaseFolder("Road")
            root.active = true
            tryVerify(function () { return root.status === Loader.Ready }, 5000)
            return root.item
        }

        function editorOf(stack) {
            tryVerify(function () { return stack.currentItem && stack.currentItem.objectName === "radEditorPage" }, 5000,
                      "the editor is the current page")
            tryVerify(function () { return !stack.busy }, 3000)
            var page = stack.currentItem
            tryVerify(function () { return Ejs.editorObj && findChild(Ejs.editorObj, "first") !== null }, 5000)
            return page
        }

        function writePage(text) {
            verify(VAPI.writeToFile(text, "file://" + work + "/Road/main.qml"))
        }

        // The editor by Home and its "Edit" button.
        function openEditor() {
            var stack = start("")
            tryVerify(function () { return stack.currentItem && stack.currentItem.objectName === "mainPage" }, 5000)
            mouseClick(findChild(stack.currentItem, "editButton"))
            return editorOf(stack)
        }

        function clickItem(name) {
            var it = findChild(Ejs.editorObj, name)
            verify(it, name)
            mouseClick(it, it.width / 2, it.height / 2)
            tryCompare(Ejs, "elementObj", it)
            return it
        }

        function typeText(s) {
            for (var i = 0; i < s.length; i++)
                keyClick(s.charAt(i))
        }

        function save(page) {
            mouseClick(findChild(page, "saveButton"))
            return VAPI.readTextFile("main.qml")
        }

        // The value a saved text gives key in the object with this id.
        function savedValue(text, id, key) {
            var from = text.indexOf("id: " + id + "\n")
            verify(from >= 0, id)
            var m = new RegExp("\\n\\s*" + key.replace(".", "\\.") + "\\s*:\\s*([^\\n]*)").exec(text.substring(from))
            verify(m, key + " of " + id)
            return m[1]
        }

        function test_keysReachThePage_data() {
            return [
                { tag: "Home, Edit", doOnStart: "" },
                { tag: "start action edit", doOnStart: "edit" }
            ]
        }
        function test_keysReachThePage(row) {
            var stack = start(row.doOnStart)
            if (row.doOnStart === "") {
                tryVerify(function () { return stack.currentItem && stack.currentItem.objectName === "mainPage" }, 5000)
                var edit = findChild(stack.currentItem, "editButton")
                verify(edit && edit.visible, "Edit on Home")
                mouseClick(edit)
            }
            var page = editorOf(stack)
            var first = findChild(Ejs.editorObj, "first")
            var code = findChild(page, "codePane")
            var opened = code.text
            keyClick(Qt.Key_W)
            compare(code.text, opened, "a key pressed on opening stays out of the code pane")
            mouseClick(first, first.width / 2, first.height / 2)
            tryCompare(Ejs, "elementObj", first)
            var shown = code.text
            verify(shown.indexOf("id: first") >= 0, shown)

            keyClick(Qt.Key_W)
            compare(code.text, shown, "a typed letter stays out of the code pane")
            keyClick(Qt.Key_Delete)
            verify(VAPI.editedSourceCode().indexOf("id: first") < 0, "Del deletes the selected item")
            compare(Ejs.elementObj, Ejs.editorObj)
            keyClick(Qt.Key_Z, Qt.ControlModifier)
            compare(VAPI.editedSourceCode(), pageText, "Ctrl+Z takes the deletion back")
        }

        // What the canvas shows after a property row is what Save writes.
        function test_propertyRowSceneMatchesTheSave_data() {
            return [
                { tag: "refused", value: "'blue'; rotation = 20", color: "red", rotation: 0, saved: "'red'" },
                { tag: "written", value: "'blue'", color: "blue", rotation: 0, saved: "'blue'" }
            ]
        }
        function test_propertyRowSceneMatchesTheSave(row) {
            var page = openEditor()
            var first = clickItem("first")
            mouseClick(findChild(page, "switchButton"))
            var table = findChild(page, "propertyTable")
            tryVerify(function () { return table.visible })
            var field = findChild(findChild(table, "row_color"), "value")
            verify(field, "the color row")
            mouseClick(field, 2, field.height / 2)
            keyClick(Qt.Key_A, Qt.ControlModifier)
            typeText(row.value)
            compare(field.text, row.value)
            keyClick(Qt.Key_Return)
            var msg = findChild(page, "msgd").msg
            if (row.tag === "refused")
                compare(msg, "Not written: color")
            verify(Qt.colorEqual(first.color, row.color), "canvas colour " + first.color)
            compare(first.rotation, row.rotation)
            var text = save(page)
            compare(savedValue(text, "first", "color"), row.saved)
            verify(text.indexOf("rotation") < 0, "no rotation written")
        }

        function test_undoThatRemovesTheSelection() {
            var page = openEditor()
            clickItem("first")
            keyClick(Qt.Key_C, Qt.ControlModifier)
            keyClick(Qt.Key_V, Qt.ControlModifier)
            var pasted = Ejs.elementObj
            verify(pasted !== findChild(Ejs.editorObj, "first") && pasted.objectName === "first", "the pasted copy is selected")
            var code = findChild(page, "codePane")
            verify(code.text.indexOf("first_1") >= 0, code.text)
            keyClick(Qt.Key_Z, Qt.ControlModifier)
            compare(VAPI.editedSourceCode(), pageText, "the paste undone")
            compare(code.text, "", "no text of a selection that is gone")
            var redo = findChild(page, "redoButton")
            verify(redo.enabled)
            mouseClick(findChild(page, "applyButton"))
            compare(VAPI.editedSourceCode(), pageText, "Apply without a selection changes nothing")
            verify(redo.enabled, "and pushes no state")
            compare(save(page), pageText)
        }

        function test_saveDoesNotRunThePage() {
            VAPI.setSetting("pageRuns", "")
            writePage("import QtQuick 2.15\n\nRectangle {\n    id: root\n    width: 1920\n    height: 1080\n" +
                      "    Component.onCompleted: VAPI.setSetting('pageRuns', VAPI.getSSetting('pageRuns') + 'x')\n" +
                      "    Rectangle {\n        id: first\n        objectName: \"first\"\n        width: 600\n        height: 400\n    }\n}\n")
            var page = openEditor()
            var runs = VAPI.getSSetting("pageRuns")
            verify(runs.length >= 1, "the scene ran it " + runs.length)
            clickItem("first")
            save(page)
            save(page)
            compare(findChild(page, "msgd").msg, "Saved local")
            compare(VAPI.getSSetting("pageRuns"), runs, "two saves ran it no more")
            VAPI.setSetting("pageRuns", "")
        }

        // Drags by the pointer, in steps, by (dx, dy) screen pixels from a
        // point of an item.
        function drag(it, x, y, dx, dy) {
            mousePress(it, x, y)
            for (var i = 1; i <= 4; i++)
                mouseMove(it, x + dx * i / 4, y + dy * i / 4)
            mouseRelease(it, x + dx, y + dy)
        }

        function test_moveAndResizeWriteWholePixels_data() {
            return [
                { tag: "move", handle: "", keys: ["x", "y"] },
                { tag: "bottom right", handle: "handleBottomRight", keys: ["width", "height"] },
                { tag: "top left", handle: "handleTopLeft", keys: ["x", "y", "width", "height"] }
            ]
        }
        function test_moveAndResizeWriteWholePixels(row) {
            var page = openEditor()
            var odd = clickItem("odd")
            var before = { x: odd.x, y: odd.y, width: odd.width, height: odd.height }
            var rect = findChild(page.canvas, "selectionRect")
            var grip = row.handle === "" ? rect : findChild(rect, row.handle)
            drag(grip, grip.width / 2, grip.height / 2, 37, 23)
            var text = save(page)
            for (var i = 0; i < row.keys.length; i++) {
                var k = row.keys[i]
                verify(odd[k] !== before[k], k + " changed")
                var v = savedValue(text, "odd", k)
                verify(/^-?[0-9]+$/.test(v), k + " written as " + v)
                compare(odd[k], Number(v), k + " on the canvas as saved")
            }
        }

        // The live map against a fresh parse of the text, and the live items
        // against a fresh build of it.
        function checkSceneIsText(what) {
            var text = VAPI.editedSourceCode()
            var fresh = VAPI.parseAndGetMap(text)
            var mine = []
            for (var i = 0; i < Ejs.map.length; i++)
                if (Ejs.isLive(Ejs.map[i]))
                    mine.push(Ejs.map[i])
            mine.sort(function (a, b) { return a.plast - b.plast })
            compare(mine.length, fresh.length, what + ": entries")
            for (var n = 0; n < fresh.length; n++) {
                compare(mine[n].pfirst, fresh[n].pfirst, what + " pfirst " + n)
                compare(mine[n].plast, fresh[n].plast, what + " plast " + n)
                for (var k in fresh[n].properties) {
                    compare(mine[n].properties[k].value, fresh[n].properties[k].value, what + " " + k)
                    compare(mine[n].properties[k].plast, fresh[n].properties[k].plast, what + " end of " + k)
                }
            }
            var built = Qt.createQmlObject(text, host, "file://" + work + "/Road/")
            var names = ["first", "odd", "tiny"]
            for (var j = 0; j < names.length; j++) {
                var a = findChild(Ejs.editorObj, names[j]), b = findChild(built, names[j])
                var keys = ["x", "y", "width", "height", "z"]
                for (var q = 0; q < keys.length; q++)
                    compare(a[keys[q]], b[keys[q]], what + ": " + names[j] + "." + keys[q])
                verify(Qt.colorEqual(a.color, b.color), what + ": " + names[j] + ".color")
            }
            built.destroy()
        }

        function editRow(page, name, value) {
            var panel = findChild(page, "editPanel")
            if (panel.codeShown)
                mouseClick(findChild(page, "switchButton"))
            var field = findChild(findChild(findChild(page, "propertyTable"), "row_" + name), "value")
            verify(field, "the row " + name)
            mouseClick(field, 2, field.height / 2)
            keyClick(Qt.Key_A, Qt.ControlModifier)
            typeText(value)
            keyClick(Qt.Key_Return)
        }

        // Undo and redo give the text back byte for byte and a scene that
        // is that text; a change of literal values keeps the scene's items.
        function test_undoAndRedoKeepSceneAndText_data() {
            return [
                { tag: "move", edit: "move", inPlace: true },
                { tag: "resize", edit: "resize", inPlace: true },
                { tag: "literal row", edit: "row", name: "color", value: "'blue'", inPlace: true },
                { tag: "binding row", edit: "row", name: "width", value: "parent.width / 4", inPlace: false },
                { tag: "new key row", edit: "row", name: "z", value: "3", inPlace: false },
                { tag: "paste", edit: "paste", inPlace: false }
            ]
        }
        function test_undoAndRedoKeepSceneAndText(row) {
            var page = openEditor()
            var first = clickItem("first")
            var opened = VAPI.editedSourceCode()
            if (row.edit === "move") {
                drag(first, first.width / 2, first.height / 2, 31, 17)
            } else if (row.edit === "resize") {
                var h = findChild(findChild(page.canvas, "selectionRect"), "handleBottomRight")
                drag(h, h.width / 2, h.height / 2, 25, 15)
            } else if (row.edit === "row") {
                if (row.name === "z") {
                    var panel = findChild(page, "editPanel")
                    mouseClick(findChild(page, "switchButton"))
                    mouseClick(findChild(page, "newPropertyName"))
                    typeText("z")
                    mouseClick(findChild(page, "newPropertyValue"))
                    typeText(row.value)
                    keyClick(Qt.Key_Return)
                } else {
                    editRow(page, row.name, row.value)
                }
            } else {
                keyClick(Qt.Key_C, Qt.ControlModifier)
                clickItem("first")
                keyClick(Qt.Key_V, Qt.ControlModifier)
            }
            var edited = VAPI.editedSourceCode()
            verify(edited !== opened, "the edit changed the text")
            var scene = Ejs.editorObj
            keyClick(Qt.Key_Z, Qt.ControlModifier)
            compare(VAPI.editedSourceCode(), opened, "undo")
            compare(Ejs.editorObj === scene, row.inPlace, "the scene kept")
            checkSceneIsText("after undo")
            scene = Ejs.editorObj
            keyClick(Qt.Key_Y, Qt.ControlModifier)
            compare(VAPI.editedSourceCode(), edited, "redo")
            compare(Ejs.editorObj === scene, row.inPlace, "the scene kept")
            checkSceneIsText("after redo")
            compare(save(page), edited)
        }

        function test_dragInTheMiddleOfATinyItemMovesIt() {
            var page = openEditor()
            var tiny = clickItem("tiny")
            drag(tiny, tiny.width / 2, tiny.height / 2, 40, 30)
            compare(tiny.width, 10)
            compare(tiny.height, 7)
            verify(tiny.x > 1500 && tiny.y > 300, "moved to " + tiny.x + ", " + tiny.y)
            var code = findChild(page, "codePane").text
            verify(code.indexOf("x: " + tiny.x) > 0, "the code pane follows the move: " + code)
            var text = save(page)
            compare(savedValue(text, "tiny", "width"), "10")
            compare(savedValue(text, "tiny", "height"), "7")
            compare(savedValue(text, "tiny", "x"), String(tiny.x))
        }
    }
}
