import QtQuick 2.15
import QtTest 1.2
import Velmo.GUI 1.0 as BGUI

Item {
    id: scene
    property real dp: 2
    width: 900
    height: 700

    Component { id: inputC; BGUI.Input { width: 300 } }
    Component { id: textAreaC; BGUI.TextArea { width: 300 } }
    Component { id: codeC; BGUI.QMLTextArea { width: 400; height: 300 } }
    Component { id: toolBarC; BGUI.TextToolBar { width: 800 } }
    Component { id: comboC; BGUI.ComboBox {} }
    Component { id: spyC; SignalSpy {} }
    Component { id: textC; Text {} }
    Rectangle { id: elsewhere; x: 600; y: 600; width: 50; height: 50; focus: false }

    TestCase {
        name: "Inputs"
        when: windowShown

        function test_inputAccepted_data() {
            return [
                { tag: "Return, trigger on", trigger: true, action: "return", count: 1 },
                { tag: "Enter, trigger on", trigger: true, action: "enter", count: 1 },
                { tag: "Return, trigger off", trigger: false, action: "return", count: 1 },
                { tag: "leave by click, trigger on", trigger: true, action: "leave", count: 1 },
                { tag: "leave by click, trigger off", trigger: false, action: "leave", count: 0 },
                { tag: "Return, handler moves focus", trigger: true, action: "returnMoves", count: 1 },
            ]
        }
        function test_inputAccepted(data) {
            var input = createTemporaryObject(inputC, scene, { triggerAceptedWhenEditFinish: data.trigger })
            var spy = createTemporaryObject(spyC, scene, { target: input, signalName: "accepted" })
            if (data.action === "returnMoves")
                input.accepted.connect(function () { elsewhere.forceActiveFocus() })
            mouseClick(input._textInput)
            verify(input._textInput.activeFocus)
            keyClick("a")
            if (data.action === "return" || data.action === "returnMoves")
                keyClick(Qt.Key_Return)
            else if (data.action === "enter")
                keyClick(Qt.Key_Enter)
            else
                elsewhere.forceActiveFocus()
            wait(20)
            compare(spy.count, data.count)
            // A later Return is a new one and counts again.
            if (data.action === "return") {
                input._textInput.forceActiveFocus()
                keyClick(Qt.Key_Return)
                wait(20)
                compare(spy.count, 2)
            }
        }

        function test_inputStartEditingAndKeys() {
            var input = createTemporaryObject(inputC, scene)
            var spy = createTemporaryObject(spyC, scene, { target: input, signalName: "startEditing" })
            input.forceActiveFocus()
            compare(input.activeFocus, true)
            compare(spy.count, 0)
            keyClick(Qt.Key_Return)
            verify(input._textInput.activeFocus, "Return on the frame gives the field the focus")
            compare(spy.count, 1)
        }

        function test_inputHeightAndFrame_data() {
            return [
                { tag: "base", size: "base", padV: 6, padH: 12, font: 14 },
                { tag: "small", size: "small", padV: 5, padH: 10, font: 12 },
                { tag: "xlarge", size: "xlarge", padV: 10, padH: 16, font: 21 },
            ]
        }
        function test_inputHeightAndFrame(data) {
            var props = data.size === "base" ? {} : { size: data.size }
            var input = createTemporaryObject(inputC, scene, props)
            var field = input._textInput
            fuzzyCompare(input.height, 1 * 2 + 2 * data.padV * 2 + field.height, 0.01)
            fuzzyCompare(field.width, 300 - 2 * (2 + data.padH * 2), 0.01)
            compare(field.font.pixelSize, data.font * 2)
            compare(String(field.color), String(bs["input-color"]))
        }

        function test_textAreaHeight_data() {
            return [
                { tag: "3 rows, empty", row: 3, text: "" },
                { tag: "5 rows, long text", row: 5, text: "one\ntwo\nthree\nfour\nfive\nsix\nseven\neight" },
            ]
        }
        function test_textAreaHeight(data) {
            var area = createTemporaryObject(textAreaC, scene, { row: data.row, text: data.text })
            var line = createTemporaryObject(textC, scene, { text: "", "font.pixelSize": 28 }).implicitHeight
            fuzzyCompare(area.height, 2 + 2 * 6 * 2 + data.row * line, 0.01)
            verify(area.textDocument !== undefined && area.textDocument !== null)
        }

        function test_textAreaKeepsCursorVisible() {
            var area = createTemporaryObject(textAreaC, scene, { row: 2 })
            area._textEdit.forceActiveFocus()
            for (var i = 0; i < 8; ++i) {
                keyClick("x")
                keyClick(Qt.Key_Return)
            }
            var flick = area._textEdit.parent.parent
            var r = area._textEdit.cursorRectangle
            verify(flick.contentY > 0, "scrolled")
            verify(r.y + r.height <= flick.contentY + flick.height + 0.5, "cursor bottom visible")
            area._textEdit.cursorPosition = 0
            compare(flick.contentY, 0)
        }

        // Text before, cursor at the end, what is typed or pasted, text after.
        function test_autoIndent_data() {
            return [
                { tag: "open brace after 4 blanks", before: "    Item {", type: "\n", after: "    Item {\n        " },
                { tag: "close brace after 4 blanks", before: "    }", type: "\n", after: "    }\n" },
                { tag: "plain line keeps indent", before: "    x: 1", type: "\n", after: "    x: 1\n    " },
                { tag: "first line, no newline before", before: "Rectangle {", type: "\n", after: "Rectangle {\n    " },
                { tag: "more closing, no blanks", before: "}}", type: "\n", after: "}}\n" },
                { tag: "empty previous line", before: "a\n", type: "\n", after: "a\n\n" },
                { tag: "only blanks give no lead", before: "Item {\n      ", type: "\n", after: "Item {\n      \n" },
                { tag: "second line counts its own braces", before: "A {\n    B { }", type: "\n", after: "A {\n    B { }\n    " },
                { tag: "no newline typed", before: "Item {", type: "x", after: "Item {x" },
                { tag: "paste ending in newline", before: "", type: "  Row {\n", paste: true, after: "  Row {\n      " },
            ]
        }
        function test_autoIndent(data) {
            var code = createTemporaryObject(codeC, scene)
            code.text = data.before
            code.cursorPosition = code.text.length
            code.forceActiveFocus()
            var editor = findByName(code, "codeEditor")
            if (data.paste) {
                editor.insert(code.cursorPosition, data.type)
            } else if (data.type === "\n") {
                keyClick(Qt.Key_Return)
            } else {
                keyClick(data.type)
            }
            compare(code.text, data.after)
            compare(code.cursorPosition, data.after.length)
        }

        function test_autoIndentIgnoresDeletion() {
            var code = createTemporaryObject(codeC, scene)
            code.text = "    Item {\nfoo"
            code.cursorPosition = 11
            code.forceActiveFocus()
            keyClick(Qt.Key_Backspace)
            compare(code.text, "    Item {foo")
            keyClick(Qt.Key_Delete)
            compare(code.text, "    Item {oo")
        }

        function test_codeAreaBasics() {
            var code = createTemporaryObject(codeC, scene, { width: undefined, height: undefined })
            compare(code.implicitWidth, 320)
            compare(code.implicitHeight, 240)
            compare(code.clip, true)
            code.text = "a\nb\nc"
            tryVerify(function () { return findNumbers(code).length === 3 })
            compare(findNumbers(code)[2].text, "3")
            code.lineNumbers = false
            verify(!findNumbers(code)[0].parent.parent.visible)
        }
        function findByName(item, name) {
            if (item.objectName === name)
                return item
            for (var i = 0; i < item.children.length; ++i) {
                var found = findByName(item.children[i], name)
                if (found)
                    return found
            }
            return null
        }
        function findNumbers(code) {
            var col = findByName(code, "lineNumberColumn")
            var out = []
            for (var i = 0; i < col.children.length; ++i)
                if (col.children[i].text !== undefined)
                    out.push(col.children[i])
            return out
        }

        function test_toolBarFamilies() {
            var bar = createTemporaryObject(toolBarC, scene)
            var combo = bar.children[0]
            combo.model = ["Sans", "Serif"]
            bar.setFontFamily("Serif")
            compare(bar.fontFamily, "Serif")
            bar.setFontFamily("Lobster Two")
            compare(combo.model[0], "Lobster Two")
            compare(combo.model.length, 3)
            compare(bar.fontFamily, "Lobster Two")
            bar.setFontFamily("Sans")
            bar.setFontFamily("Lobster Two")
            compare(combo.model.length, 3, "an entry already listed is selected, not added again")
            compare(combo.currentIndex, 0)
            bar.setFont(Qt.font({ family: "Serif", pixelSize: 33 }))
            compare(bar.fontFamily, "Serif")
            compare(bar.fontPixelSize, "33")
        }

        function test_toolBarLabelColour_data() {
            return [
                { tag: "dark grey 0.2", colour: Qt.rgba(0.2, 0.2, 0.2, 1), text: "white" },
                { tag: "yellow, mean 2/3", colour: "yellow", text: "black" },
                { tag: "black", colour: "black", text: "white" },
                { tag: "white", colour: "white", text: "black" },
                { tag: "mean just below 0.5", colour: Qt.rgba(127 / 255, 127 / 255, 127 / 255, 1), text: "white" },
                { tag: "mean just above 0.5", colour: Qt.rgba(128 / 255, 128 / 255, 128 / 255, 1), text: "black" },
            ]
        }
        function test_toolBarLabelColour(data) {
            var bar = createTemporaryObject(toolBarC, scene)
            bar.setColor(data.colour)
            var label = bar.children[2]
            compare(String(label.textColor), String(Qt.lighter(data.text, 1.0)))
            compare(String(bar.textColor), String(Qt.lighter(data.colour, 1.0)))
            compare(label.text, String(Qt.lighter(data.colour, 1.0)))
        }

        function test_toolBarInitFromTextObj() {
            var bar = createTemporaryObject(toolBarC, scene)
            var t = createTemporaryObject(textC, scene, { color: "red", "font.family": "Serif", "font.pixelSize": 41 })
            bar.initFromTextObj(t)
            compare(bar.fontFamily, "Serif")
            compare(bar.fontPixelSize, "41")
            compare(String(bar.textColor), "#ff0000")
            compare(bar.spinboxSizes.width, 80 * 2)
        }

        function test_comboBoxPopup() {
            var c = createTemporaryObject(comboC, scene, { model: ["One", "A much longer entry", "Three"], x: 20, y: 20 })
            mouseClick(c)
            tryCompare(c.popup, "opened", true)
            var list = c.popup.contentItem
            tryCompare(list, "count", 3)
            fuzzyCompare(c.popup.y, c.height - 2, 0.01)
            tryVerify(function () { return c.popup.width > c.width }, 1000, "as wide as its widest entry")
            fuzzyCompare(c.popup.height, list.contentHeight + 2 * c.popup.padding, 1)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            tryCompare(c.popup, "visible", false)
            compare(c.currentText, "A much longer entry")
            compare(list.count, 0, "the list is filled only while open")
        }

        function test_comboBoxSize() {
            var c = createTemporaryObject(comboC, scene, { model: ["One", "Two"] })
            var label = c.contentItem
            fuzzyCompare(c.implicitHeight, 2 * 6 * 2 + label.implicitHeight, 0.01)
            fuzzyCompare(c.implicitWidth, 3 * 12 * 2 + label.implicitWidth + c.iconImplicitWidth + 4 * 2, 0.01)
            compare(c.indicator.text, faIcons["fa-angle-down"])
            fuzzyCompare(c.indicator.font.pixelSize, c.height * 3 / 4, 0.01)
        }
    }
}
