import QtQuick 2.15
import QtQuick.Controls 1.4
import QtTest 1.2
import Velmo.Editor 1.0

// The touch editor pages on the device form, driven by touch taps.
Item {
    id: root
    width: 1000
    height: 700

    // The home page stays below, as in the program.
    StackView {
        id: stackView
        anchors.fill: parent
        initialItem: Item {}
    }

    TestCase {
        id: tc
        name: "TouchEditorPages"
        when: windowShown

        property var page: null
        readonly property string project: "TouchEditorTest"
        readonly property string text0: "import QtQuick 2.15\nimport Velmo.Components 1.0\n\n" +
            "BasicRectangle {\n    objectName: \"rootRect\"\n    width: 800\n    height: 600\n    color: \"white\"\n" +
            "    BasicRectangle {\n        objectName: \"box\"\n        x: 100\n        y: 100\n        width: 400\n        height: 300\n        color: \"blue\"\n" +
            "        BasicText {\n            objectName: \"label\"\n            x: 50\n            y: 50\n            width: 200\n            height: 60\n            text: \"Hello\"\n        }\n" +
            "    }\n}\n"

        function initTestCase() {
            TestSupport.setFormFactor(1, 1)
            Ejs.attach(VAPI)
        }

        function cleanupTestCase() {
            TestSupport.setFormFactor(-1, -1)
        }

        function writeProject(text, dirmapText) {
            verify(VAPI.createProject(project) || VAPI.getProjectList().indexOf(project) >= 0)
            VAPI.setBaseFolder(project)
            VAPI.removeFile("main.qml")
            verify(VAPI.writeToFile(text, "main.qml"))
            verify(VAPI.updateDirmapFile(dirmapText === undefined ? ({}) : dirmapText))
            VAPI.createEditorFile()
        }

        function openPage() {
            var c = Qt.createComponent("qrc:/Velmo/Brontelle/EditorPage.qml")
            compare(c.status, Component.Ready, c.errorString())
            stackView.push(c)
            page = stackView.currentItem
            verify(page)
            tryVerify(function () { return stackView.busy === false })
            return page
        }

        function init() {
            writeProject(text0)
        }

        function cleanup() {
            while (stackView.depth > 1)
                stackView.pop({ immediate: true })
            page = null
            wait(20)
        }

        function canvas() {
            return findChild(page, "playerEditPage").item
        }

        function scene() {
            return Ejs.editorObj
        }

        function sceneItem(name) {
            return name === "rootRect" ? scene() : findChild(scene(), name)
        }

        // A one-finger tap at (x, y) of item.
        function tap(item, x, y) {
            if (x === undefined) {
                x = item.width / 2
                y = item.height / 2
            }
            touchEvent(item).press(0, item, x, y).commit()
            touchEvent(item).release(0, item, x, y).commit()
            wait(10)
        }

        // The first text area of a component editor.
        function findEditable(item) {
            if (item._textEdit !== undefined)
                return item
            for (var i = 0; i < item.children.length; i++) {
                var r = findEditable(item.children[i])
                if (r)
                    return r
            }
            return null
        }

        function tapButton(container, name) {
            var b = findChild(container, name)
            verify(b, name)
            verify(b.visible, name + " hidden")
            tap(b)
        }

        function tapOn(name, dx, dy) {
            var item = sceneItem(name)
            var p = item.mapToItem(canvas(), dx, dy)
            tap(canvas(), p.x, p.y)
        }

        // Long type names end in an ellipsis inside the 250 dp menu.
        function test_listRowsFitTheMenu() {
            openPage()
            tapButton(page, "allButton")
            var list = findChild(page, "itemList")
            tryVerify(function () { return list.count === 3 && findChild(page, "itemRow2") !== null })
            var cut = 0
            for (var i = 0; i < list.count; i++) {
                var b = findChild(page, "itemRow" + i)
                var right = b.mapToItem(list, b.width, 0).x
                verify(right <= list.width + 0.5, b.fullName + " ends at " + right + " of " + list.width)
                if (b.text !== b.fullName) {
                    verify(/\u2026$/.test(b.text), b.text)
                    cut++
                }
            }
            verify(cut > 0, "BasicRectangle is cut short")
        }

        function pickRow(name, dx, dy, row) {
            tapOn(name, dx, dy)
            var list = findChild(page, "itemSelector")
            verify(list.visible)
            var rowButton = findChild(page, "itemRow" + row)
            tryVerify(function () { return rowButton = findChild(page, "itemRow" + row) })
            tap(rowButton)
            tryCompare(stackView, "depth", 3)
            tryVerify(function () { return stackView.busy === false })
            return stackView.currentItem
        }

        function openPropertyCode(key) {
            var editor = pickRow("label", 10, 10, 0)
            tapButton(editor, "propsButton")
            tapButton(editor, "property_" + key)
            tryCompare(stackView, "depth", 4)
            tryVerify(function () { return stackView.busy === false })
            return stackView.currentItem
        }

        function backToScene() {
            while (stackView.depth > 2) {
                var d = stackView.depth
                tapButton(stackView.currentItem, "backButton")
                tryCompare(stackView, "depth", d - 1)
                tryVerify(function () { return stackView.busy === false })
            }
        }

        // The page is sized by the stack after it is built.
        function test_sceneFitsAndCentres() {
            openPage()
            var area = findChild(page, "playerEditPage")
            var s = Math.min(area.width / 800, area.height / 600)
            verify(area.width > 0 && area.height > 0)
            fuzzyCompare(scene().scale, s, 1e-9)
            fuzzyCompare(scene().x, (area.width - 800 * s) / 2, 1e-6)
            fuzzyCompare(scene().y, (area.height - 600 * s) / 2, 1e-6)
        }

        function test_tapListsInnermostFirst_data() {
            return [
                { tag: "label in box in root", at: "label", dx: 10, dy: 10,
                  names: ["BasicText", "BasicRectangle", "BasicRectangle"], items: ["label", "box", "rootRect"] },
                { tag: "box beside the label", at: "box", dx: 5, dy: 5,
                  names: ["BasicRectangle", "BasicRectangle"], items: ["box", "rootRect"] },
                { tag: "root alone", at: "rootRect", dx: 5, dy: 5, names: ["BasicRectangle"], items: ["rootRect"] }
            ]
        }

        function test_tapListsInnermostFirst(data) {
            openPage()
            tapOn(data.at, data.dx, data.dy)
            verify(findChild(page, "itemSelector").visible)
            var names = page.itemsList.map(function (r) { return r.name })
            compare(names, data.names)
            for (var i = 0; i < data.items.length; i++)
                compare(page.itemsList[i].item, sceneItem(data.items[i]), "row " + i)
            // The first row opens the innermost item.
            tap(findChild(page, "itemRow0"))
            tryCompare(stackView, "depth", 3)
            compare(Ejs.elementObj, sceneItem(data.items[0]))
            compare(Ejs.element, sceneItem(data.items[0]).element)
        }

        function test_codeEditShowsInScene_data() {
            return [
                { tag: "property editor", via: "property", key: "text", code: "text: \"World\"", item: "label", value: "World",
                  prop: "text" },
                { tag: "component editor", via: "component", item: "label", prop: "text", value: "From the editor" },
                { tag: "object text", via: "object", item: "box", prop: "color", value: "#ff0000",
                  from: "color: \"blue\"", to: "color: \"red\"" }
            ]
        }

        function test_codeEditShowsInScene(data) {
            openPage()
            var before = scene()
            var element = sceneItem(data.item).element
            if (data.via === "property") {
                var code = openPropertyCode(data.key)
                var area = findChild(code, "codeArea")
                compare(area.text, "text: \"Hello\"")
                area.text = data.code
                tapButton(code, "applyButton")
                tryCompare(stackView, "depth", 3)
                // The map is read again: its value is the new one.
                compare(Ejs.map[Ejs.element].properties.text.value, "\"World\"")
                backToScene()
            } else if (data.via === "component") {
                var form = findChild(pickRow("label", 10, 10, 0), "editorTab").item
                verify(form)
                var field = findEditable(form)
                compare(field.text, "Hello")
                field.text = data.value
                tapButton(form, "applyButton")
                tryCompare(stackView, "depth", 2)
            } else {
                var editor = pickRow("box", 5, 5, 0)
                tapButton(editor, "codeButton")
                var ca = findChild(editor, "codeArea")
                verify(ca.text.indexOf(data.from) >= 0)
                ca.text = ca.text.replace(data.from, data.to)
                // A second tap at once on the same spot would be a double tap.
                wait(Qt.styleHints.mouseDoubleClickInterval + 50)
                tapButton(editor, "codeButton")
                compare(editor.message, "")
                tryCompare(stackView, "depth", 2)
            }
            tryVerify(function () { return scene() !== before })
            var v = sceneItem(data.item)[data.prop]
            compare(String(v), data.value)
            compare(sceneItem(data.item).element, element)
        }

        // After free text the map is read again, so a later editor write
        // replaces what the text holds now.
        function test_freeTextApplyReparsesMap_data() {
            return [
                { tag: "value changed", via: "property", code: "text: \"Hi\"", key: "text", value: "\"Again\"",
                  has: "text: \"Again\"", hasNot: "Hi" },
                { tag: "binding added in the object", via: "object", from: "text: \"Hello\"", to: "text: \"Hello\"\n            opacity: 0.5",
                  key: "opacity", value: "0.7", has: "opacity: 0.7", hasNot: "0.5" }
            ]
        }

        function test_freeTextApplyReparsesMap(data) {
            openPage()
            if (data.via === "property") {
                var code = openPropertyCode("text")
                findChild(code, "codeArea").text = data.code
                tapButton(code, "applyButton")
                tryCompare(stackView, "depth", 3)
            } else {
                var editor = pickRow("label", 10, 10, 0)
                tapButton(editor, "codeButton")
                var ca = findChild(editor, "codeArea")
                ca.text = ca.text.replace(data.from, data.to)
                wait(Qt.styleHints.mouseDoubleClickInterval + 50)
                tapButton(editor, "codeButton")
                tryCompare(stackView, "depth", 2)
            }
            verify(Ejs.updateProperty(data.key, data.value))
            var t = VAPI.editedSourceCode()
            verify(t.indexOf(data.has) >= 0, t)
            verify(t.indexOf(data.hasNot) < 0, t)
            compare(VAPI.parseAndGetMap(t).length, 3)
        }

        function test_noEditKeepsScene_data() {
            return [
                { tag: "editor page only", code: false },
                { tag: "property code without apply", code: true }
            ]
        }

        function test_noEditKeepsScene(data) {
            openPage()
            var before = scene()
            var label = sceneItem("label")
            if (data.code)
                openPropertyCode("text")
            else
                pickRow("label", 10, 10, 0)
            backToScene()
            compare(scene(), before)
            compare(sceneItem("label"), label)
            compare(VAPI.editedSourceCode(), text0)
        }

        function test_badCodeKeepsSceneAndText_data() {
            return [
                { tag: "unbalanced", code: "text: \"World\" }" },
                { tag: "unterminated string", code: "text: \"World" },
                { tag: "no such property", code: "nosuchProperty: 3" },
                { tag: "unknown type", code: "text: \"a\"\n NoSuchType { }" }
            ]
        }

        function test_badCodeKeepsSceneAndText(data) {
            openPage()
            var before = scene()
            var code = openPropertyCode("text")
            var area = findChild(code, "codeArea")
            area.text = data.code
            tapButton(code, "applyButton")
            // Still on the code page, which says why.
            compare(stackView.depth, 4)
            verify(findChild(code, "codeMessage").visible)
            compare(VAPI.editedSourceCode(), text0)
            area.text = "text: \"Hello\""
            backToScene()
            compare(scene(), before)
            compare(sceneItem("label").text, "Hello")
        }

        // A text that no longer builds (written past the pages) keeps the
        // old scene on return, says why, and is never saved.
        function test_failedRebuildKeepsSceneAndFile() {
            openPage()
            var before = scene()
            var at = text0.indexOf("color: \"blue\"")
            VAPI.replaceSourceCode(at, at + "color: \"blue\"".length, "color: blue blue")
            Ejs.codeEdited = true
            page.onActivated()
            compare(scene(), before)
            verify(findChild(page, "statusText").visible)
            verify(page.lastMessage.indexOf("Not rebuilt") === 0, page.lastMessage)
            tapButton(page, "saveButton")
            verify(page.lastMessage.indexOf("Not saved") === 0, page.lastMessage)
            VAPI.readSourceCode("main.qml")
            compare(VAPI.editedSourceCode(), text0)
        }

        function test_saveRevision_data() {
            return [
                { tag: "no entry counts as 0", dirmap: {}, rev: 1 },
                { tag: "entry raised", dirmap: { "main.qml": 4 }, rev: 5 },
                { tag: "unreadable entry counts as 0", dirmap: { "main.qml": "x" }, rev: 1 }
            ]
        }

        function test_saveRevision(data) {
            writeProject(text0, data.dirmap)
            openPage()
            var code = openPropertyCode("text")
            findChild(code, "codeArea").text = "text: \"Saved\""
            tapButton(code, "applyButton")
            backToScene()
            tapButton(page, "saveButton")
            compare(page.lastMessage, "Saved local")
            compare(Number(VAPI.dirmap()["main.qml"]), data.rev)
            VAPI.readSourceCode("main.qml")
            verify(VAPI.editedSourceCode().indexOf("text: \"Saved\"") >= 0)
            // Saved: Back leaves at once.
            tapButton(page, "backButton")
            tryCompare(stackView, "depth", 1)
        }

        function test_backAsksBeforeDroppingText() {
            openPage()
            var code = openPropertyCode("text")
            findChild(code, "codeArea").text = "text: \"Unsaved\""
            tapButton(code, "applyButton")
            backToScene()
            tapButton(page, "backButton")
            var dialog = findChild(page, "confirmDialog")
            verify(dialog.visible)
            compare(stackView.depth, 2)
            dialog.answer(false)
            compare(stackView.depth, 2)
            keyClick(Qt.Key_Escape)
            verify(dialog.visible)
            dialog.answer(false)
            // The device's back key.
            keyClick(Qt.Key_Back)
            verify(dialog.visible)
            compare(stackView.depth, 2)
            dialog.answer(true)
            tryCompare(stackView, "depth", 1)
            VAPI.readSourceCode("main.qml")
            compare(VAPI.editedSourceCode(), text0)
        }

        // main.qml is there but cannot be read (a folder of that name).
        function test_unreadablePageNotOpenedNorSaved() {
            var other = "TouchEditorUnreadable"
            verify(VAPI.createProject(other) || VAPI.getProjectList().indexOf(other) >= 0)
            VAPI.setBaseFolder(other)
            VAPI.removeFile("main.qml")
            VAPI.createEditorFile()
            verify(VAPI.copyFileToDir(VAPI.editorVersion(), "main.qml") !== "")
            openPage()
            verify(!page.readable)
            compare(findChild(page, "playerEditPage").status, Loader.Null)
            tapButton(page, "saveButton")
            verify(page.lastMessage.indexOf("Not saved") === 0, page.lastMessage)
            verify(VAPI.fileExist("main.qml/" + VAPI.editorVersion()))
        }
    }
}
