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
            "    Rectangle {\n        id: first\n        objectName: \"first\"\n        x: 100\n        y: 100\n        width: 600\n        height: 400\n        color: 'red'\n    }\n}\n"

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
    }
}
