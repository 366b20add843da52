import QtQuick 2.15
import QtTest 1.2
import Velmo.GUI 1.0 as BGUI

Item {
    id: scene
    property real dp: 2
    width: 900
    height: 700

    Component { id: codeC; BGUI.QMLTextArea { width: 400; height: 300 } }

    TestCase {
        name: "Inputs"
        when: windowShown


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
            mouseClick(code)
            verify(code.activeFocus, "a click gives the code the focus")
            code.cursorPosition = code.text.length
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
            mouseClick(code)
            code.cursorPosition = 11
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
            // Hidden, the gutter builds no numbers at all: a long page would
            // otherwise make one item per line for nothing.
            code.lineNumbers = false
            verify(!findByName(code, "lineNumberColumn").parent.visible)
            compare(findNumbers(code).length, 0)
            code.lineNumbers = true
            tryVerify(function () { return findNumbers(code).length === 3 })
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
    }
}
