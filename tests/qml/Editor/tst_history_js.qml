import QtQuick 2.15
import QtTest 1.2
import Velmo.Editor 1.0

// The editor's scenes built through VAPI.createScene, as a script's
// createQmlObject builds them, and what a history step may do in place.
Item {
    id: host
    width: 800
    height: 600
    property int seen: 42

    TestCase {
        name: "SceneBuilds"
        readonly property url base: Qt.resolvedUrl("./")

        function cleanup() {
            VAPI.dropScenes()
        }

        function test_sceneIsBuiltLikeAScriptObject() {
            var text = "import QtQuick 2.15\nItem { property int outer: seen; width: parent ? parent.width / 2 : -1 }"
            var a = VAPI.createScene(text, host, base, host)
            var b = VAPI.createScene(text, host, base, host)
            verify(a && b && a !== b, "two objects of one text")
            // Parented before its bindings first ran; names resolve as in the caller.
            compare(a.parent, host)
            compare(a.width, 400)
            compare(b.width, 400)
            compare(a.outer, 42)
            var before = host.children.length
            a.destroy()
            b.destroy()
            wait(0)
            compare(host.children.length, before - 2, "destroy() takes them away")
        }

        function test_sceneThatDoesNotBuildThrows_data() {
            return [
                { tag: "syntax", text: "import QtQuick 2.15\nItem {\n  width: \n}", line: "4: " },
                { tag: "unknown type", text: "import QtQuick 2.15\nItem {\n  Nothing { }\n}", line: "3: " },
                { tag: "again, from what was kept", text: "import QtQuick 2.15\nItem {\n  Nothing { }\n}", line: "3: " }
            ]
        }
        function test_sceneThatDoesNotBuildThrows(row) {
            var thrown = ""
            try {
                VAPI.createScene(row.text, host, base, host)
            } catch (e) {
                thrown = String(e.message)
            }
            verify(thrown.indexOf(row.line) === 0, thrown)
        }

        function test_keptScenesAreBounded() {
            // More texts than are kept: the oldest goes, the newest build.
            for (var i = 0; i < 12; i++) {
                var o = VAPI.createScene("import QtQuick 2.15\nItem { width: " + i + " }", host, base, host)
                compare(o.width, i)
                o.destroy()
            }
        }
    }

    TestCase {
        name: "LiteralObjects"

        function test_literalOnly_data() {
            return [
                { tag: "values", text: "Rectangle { x: 1; y: -2.5; visible: true; color: 'red' }", ok: true },
                { tag: "groups and children", text: "Item {\n  font { pixelSize: 12 }\n  Text { text: \"it's\" }\n}", ok: true },
                { tag: "escaped quotes", text: "Text { text: 'it\\'s \"here\"' }", ok: true },
                { tag: "dotted key", text: "Text { font.bold: true }", ok: true },
                { tag: "id", text: "Item { id: box }", ok: false },
                { tag: "binding", text: "Item { width: parent.width }", ok: false },
                { tag: "handler", text: "Item { Component.onCompleted: go() }", ok: false },
                { tag: "declaration", text: "Item { property int n: 3 }", ok: false },
                { tag: "comment", text: "Item { x: 1 // one\n}", ok: false },
                { tag: "list", text: "Item { states: [ State { } ] }", ok: false }
            ]
        }
        function test_literalOnly(row) {
            compare(History.literalOnly(row.text), row.ok)
        }
    }
}
