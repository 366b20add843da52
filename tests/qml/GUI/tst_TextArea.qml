import QtQuick 2.15
import QtTest 1.2
import Velmo.GUI 1.0 as BGUI

Item {
    id: scene
    property real dp: 2
    width: 900
    height: 700

    Component { id: textAreaC; BGUI.TextArea { width: 300 } }
    Component { id: textC; Text {} }

    TestCase {
        name: "Inputs"
        when: windowShown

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

        // Below the last line and on the frame's padding a press gives the focus.
        function test_textAreaClickBelowTheTextFocuses_data() {
            return [
                { tag: "below the last line", y: 0.7 },
                { tag: "bottom padding", y: -3 }
            ]
        }
        function test_textAreaClickBelowTheTextFocuses(data) {
            var area = createTemporaryObject(textAreaC, scene, { row: 5, text: "one" })
            var edit = area._textEdit
            verify(!edit.activeFocus)
            var y = data.y > 0 ? area.height * data.y : area.height + data.y
            mouseClick(area, area.width / 2, y)
            verify(edit.activeFocus, "focused by a click at " + y)
            keyClick("x")
            compare(area.text, "onex")
        }

        function test_textAreaKeepsCursorVisible() {
            var area = createTemporaryObject(textAreaC, scene, { row: 2 })
            mouseClick(area)
            verify(area._textEdit.activeFocus)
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
    }
}
