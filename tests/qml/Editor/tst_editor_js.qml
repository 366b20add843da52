import QtQuick 2.15
import QtTest 1.2
import Velmo.Editor 1.0

// The editor script library over the real VAPI. The oracle: after every
// edit the text still builds, and every live map entry equals the entry a
// fresh parse of the edited text gives.
Item {
    id: holder
    width: 400
    height: 300

    TestCase {
        name: "EditorScript"

        readonly property string header: "import QtQuick 2.15\n"

        function load(body) {
            Ejs.JVAPI = VAPI
            var text = header + body
            VAPI.setSourceCode(text)
            Ejs.map = VAPI.parseAndGetMap(text)
            verify(Ejs.map.length > 0, "fixture does not parse")
        }

        // Selects the object whose type name starts where marker first occurs.
        function select(marker) {
            var at = VAPI.editedSourceCode().indexOf(marker)
            verify(at >= 0, "no " + marker)
            for (var i = 0; i < Ejs.map.length; i++) {
                if (Ejs.map[i].pfirst === at) {
                    Ejs.element = i
                    return i
                }
            }
            fail("no entry at " + marker)
        }

        function live() {
            var out = []
            for (var i = 0; i < Ejs.map.length; i++)
                if (typeof Ejs.map[i].pfirst === "number")
                    out.push(Ejs.map[i])
            // Numbering is post-order: closing braces come in text order.
            out.sort(function (a, b) { return a.plast - b.plast })
            return out
        }

        function checkOracle(what) {
            var text = VAPI.editedSourceCode()
            var built = Qt.createQmlObject(text, holder, "edited")
            verify(built !== null, what + ": does not build")
            built.destroy()
            var fresh = VAPI.parseAndGetMap(text)
            var mine = live()
            compare(mine.length, fresh.length, what + ": entries")
            for (var i = 0; i < fresh.length; i++) {
                var a = mine[i], b = fresh[i]
                var where = what + ": entry " + i + " (" + b.typename + ")"
                compare(a.typename, b.typename, where)
                compare(a.pfirst, b.pfirst, where + " pfirst")
                compare(a.pfirstL, b.pfirstL, where + " pfirstL")
                compare(a.plast, b.plast, where + " plast")
                compare(Object.keys(a.properties).sort(), Object.keys(b.properties).sort(), where + " keys")
                for (var k in b.properties) {
                    compare(a.properties[k].value, b.properties[k].value, where + " " + k + " value")
                    compare(a.properties[k].pfirst, b.properties[k].pfirst, where + " " + k + " pfirst")
                    compare(a.properties[k].plast, b.properties[k].plast, where + " " + k + " plast")
                }
            }
        }

        function run(steps, what) {
            for (var i = 0; i < steps.length; i++) {
                var s = steps[i]
                var step = what + " step " + i
                var before = VAPI.editedSourceCode()
                var count = Ejs.map.length
                select(s.sel)
                if (s.op === "add") {
                    var obj = VAPI.parseAndGetMap(s.src)[0]
                    Ejs.addObject(obj, s.src)
                    compare(Ejs.map.length, count + 1, step)
                    Ejs.element = Ejs.map.length - 1
                } else if (s.op === "remove") {
                    Ejs.removeElement()
                    compare(Ejs.map.length, count, step)
                } else if (s.refused) {
                    ignoreWarning(new RegExp("\"" + s.key.replace(/\s/g, "") + "\" not written"))
                    compare(Ejs.updateProperty(s.key, s.value), false, step)
                    compare(VAPI.editedSourceCode(), before, step + ": text changed")
                } else {
                    compare(Ejs.updateProperty(s.key, s.value), true, step)
                }
                checkOracle(step)
            }
        }

        function test_editSequences_data() {
            return [
                { tag: "existing property", body: "Rectangle {\n    width: 100\n    height: 50\n}\n",
                  steps: [{ sel: "Rectangle", key: "width", value: 42 }, { sel: "Rectangle", key: "height", value: 0.5 }],
                  expect: "Rectangle {\n    width: 42\n    height: 0.5\n}\n" },
                { tag: "value occurs in the name",
                  body: "Rectangle {\n    property int w: 5\n    width: w\n    Text { property string t: \"a\"; text: t }\n}\n",
                  steps: [{ sel: "Rectangle", key: "width", value: 30 }, { sel: "Text", key: "text", value: "\"b\"" }],
                  expect: "Rectangle {\n    property int w: 5\n    width: 30\n    Text { property string t: \"a\"; text: \"b\" }\n}\n" },
                { tag: "new property, closing brace on its own line", body: "Item {\n}\n",
                  steps: [{ sel: "Item", key: "width", value: 10 }],
                  expect: "Item {\nwidth : 10}\n" },
                { tag: "new property, one-line empty object", body: "Item { }\n",
                  steps: [{ sel: "Item", key: "width", value: 10 }, { sel: "Item", key: "height", value: 4 }],
                  expect: "Item { \nwidth : 10\nheight : 4}\n" },
                { tag: "new property after the last binding", body: "Rectangle {\n    width: 100\n    Text {}\n}\n",
                  steps: [{ sel: "Rectangle", key: "color", value: "\"red\"" }],
                  expect: "Rectangle {\n    width: 100\n    color : \"red\"\n    Text {}\n}\n" },
                { tag: "one-line object with semicolons", body: "Rectangle { x: 5; y: 3 }\n",
                  steps: [{ sel: "Rectangle", key: "x", value: 42 }, { sel: "Rectangle", key: "y", value: "7;" },
                          { sel: "Rectangle", key: "width", value: 9 }],
                  expect: "Rectangle { x: 42; y: 7\n width : 9 }\n" },
                { tag: "semicolon after blanks", body: "Rectangle { x: 5 ; y: 3 }\n",
                  steps: [{ sel: "Rectangle", key: "x", value: 6 }],
                  expect: "Rectangle { x: 6 ; y: 3 }\n" },
                { tag: "declarations without initialiser",
                  body: "Item {\n    property int foo\n    property int bar;\n    readonly property int baz: 1\n    signal fired\n}\n",
                  steps: [{ sel: "Item", key: "foo", value: 5 }, { sel: "Item", key: "bar", value: 6 },
                          { sel: "Item", key: "foo", value: 7 }, { sel: "Item", key: "fired", value: 1, refused: true }],
                  expect: "Item {\n    property int foo: 7\n    property int bar: 6;\n    readonly property int baz: 1\n    signal fired\n}\n" },
                { tag: "grouped key, dotted form", body: "Text {\n    font.pixelSize: 12\n    text: \"a\"\n}\n",
                  steps: [{ sel: "Text", key: " font.pixelSize ", value: 20 }, { sel: "Text", key: "font.bold", value: true }],
                  expect: "Text {\n    font.pixelSize: 20\n    text: \"a\"\n    font.bold : true\n}\n" },
                { tag: "grouped key, block form",
                  body: "Rectangle {\n    border { color: \"red\"; width: 2 }\n    Text {\n        font { pixelSize: 12 }\n    }\n}\n",
                  steps: [{ sel: "Rectangle", key: "border.color", value: "\"blue\"" },
                          { sel: "Text", key: "font.pixelSize", value: 20 },
                          { sel: "Text", key: "font.bold", value: "true" },
                          { sel: "Rectangle", key: "border", value: 1, refused: true }],
                  expect: "Rectangle {\n    border { color: \"blue\"; width: 2 }\n    Text {\n        font { pixelSize: 20\n bold : true }\n    }\n}\n" },
                { tag: "anchors block",
                  body: "Item {\n    Item {\n        anchors { left: parent.left; leftMargin: 4 }\n    }\n}\n",
                  steps: [{ sel: "Item {\n        anchors", key: "anchors.leftMargin", value: 8 },
                          { sel: "Item {\n        anchors", key: "anchors.topMargin", value: 2 }],
                  expect: "Item {\n    Item {\n        anchors { left: parent.left; leftMargin: 8\n topMargin : 2 }\n    }\n}\n" },
                { tag: "comments and strings that look like groups",
                  body: "Text {\n    // font { pixelSize: 1 }\n    text: \"font { pixelSize: 3\"\n}\n",
                  steps: [{ sel: "Text", key: "font.pixelSize", value: 20 }],
                  expect: "Text {\n    // font { pixelSize: 1 }\n    text: \"font { pixelSize: 3\"\n    font.pixelSize : 20\n}\n" },
                { tag: "functions, animations on a property and lists in the body",
                  body: "Rectangle {\n    function f() { return { a: 1 } }\n    Behavior on x { NumberAnimation {} }\n    states: [ State { name: \"s\" } ]\n    color: \"red\"\n    Text {}\n}\n",
                  steps: [{ sel: "Rectangle", key: "border.color", value: "\"blue\"" }, { sel: "Text", key: "x", value: 1 }],
                  expect: "Rectangle {\n    function f() { return { a: 1 } }\n    Behavior on x { NumberAnimation {} }\n    states: [ State { name: \"s\" } ]\n    color: \"red\"\n    border.color : \"blue\"\n    Text {\n    x : 1}\n}\n" },
                { tag: "nested object with the same key",
                  body: "Rectangle {\n    Rectangle { width: 5 }\n}\n",
                  steps: [{ sel: "Rectangle {\n    Rect", key: "width", value: 7 }, { sel: "Rectangle { width", key: "width", value: 6 }],
                  expect: "Rectangle {\n    Rectangle { width: 6 }\nwidth : 7}\n" },
                { tag: "handler keys",
                  body: "Rectangle {\n    width: 10\n    MouseArea { onClicked: console.log(\"a\") }\n}\n",
                  steps: [{ sel: "MouseArea", key: "onClicked", value: "{ codeEdited = true; missingFunction() }" },
                          { sel: "Rectangle", key: "onWidthChanged", value: "missingToo()" }],
                  expect: "Rectangle {\n    width: 10\n    onWidthChanged : missingToo()\n    MouseArea { onClicked: { codeEdited = true; missingFunction() } }\n}\n" },
                { tag: "object-valued keys and bad values",
                  body: "Item {\n    property Item foo: Item { }\n    states: [ State { name: \"a\" } ]\n    x: 1\n}\n",
                  steps: [{ sel: "Item", key: "foo", value: 5, refused: true },
                          { sel: "Item", key: "x", value: "5; y: 3", refused: true },
                          { sel: "Item", key: "x", value: "Rectangle { }", refused: true },
                          { sel: "Item", key: "x", value: "2 }", refused: true },
                          { sel: "Item", key: "x: 1; y", value: "2", refused: true },
                          { sel: "Item", key: "x", value: "(3)" }],
                  expect: "Item {\n    property Item foo: Item { }\n    states: [ State { name: \"a\" } ]\n    x: (3)\n}\n" },
                { tag: "addObject then edit the new object",
                  body: "Rectangle {\n    width: 100\n    Text { text: \"a\" }\n}\n",
                  steps: [{ sel: "Rectangle", op: "add", src: "\nRectangle { width: 10; color: \"red\" }\n" },
                          { sel: "Rectangle { width: 10", key: "width", value: 20 },
                          { sel: "Text", key: "text", value: "\"bb\"" }],
                  expect: "Rectangle {\n    width: 100\n    Text { text: \"bb\" }\n\nRectangle { width: 20; color: \"red\" }\n}\n" },
                { tag: "removeElement then edit a later object",
                  body: "Item {\n    Rectangle { width: 1 }\n    Rectangle { id: gone; Text { text: \"x\" } }\n    Rectangle { width: 3 }\n}\n",
                  steps: [{ sel: "Rectangle { id: gone", op: "remove" },
                          { sel: "Rectangle { width: 3", key: "width", value: 4 },
                          { sel: "Item", key: "height", value: 2 }],
                  expect: "Item {\n    Rectangle { width: 1 }\n    \n    Rectangle { width: 4 }\nheight : 2}\n" }
            ]
        }

        function test_editSequences(data) {
            Ejs.codeEdited = false
            load(data.body)
            run(data.steps, data.tag)
            compare(VAPI.editedSourceCode(), header + data.expect)
            // Handler texts are written, never run.
            compare(Ejs.codeEdited, false)
        }

        // The desktop page after a history step takes the map of the rebuilt
        // text; edits go on from there.
        function test_undoRedoBetweenEdits() {
            load("Rectangle {\n    width: 1\n    Text { text: \"a\"; x: 1 }\n}\n")
            VAPI.readSourceCode("no-such-page.qml")
            VAPI.setSourceCode(header + "Rectangle {\n    width: 1\n    Text { text: \"a\"; x: 1 }\n}\n")
            VAPI.saveEditingState()
            Ejs.map = VAPI.parseAndGetMap(VAPI.editedSourceCode())
            select("Rectangle")
            Ejs.updateProperty("width", 22)
            VAPI.saveEditingState()
            select("Text")
            Ejs.updateProperty("x", 33)
            VAPI.saveEditingState()
            checkOracle("before undo")

            VAPI.getBackwardSource()
            VAPI.generateEditor()
            Ejs.map = VAPI.getMap()
            select("Text")
            compare(Ejs.getProperty("x"), "1")
            Ejs.updateProperty("y", 4)
            checkOracle("after undo")
            VAPI.saveEditingState()

            VAPI.getBackwardSource()
            VAPI.getForwardSource()
            VAPI.generateEditor()
            Ejs.map = VAPI.getMap()
            select("Rectangle")
            compare(Ejs.getProperty("width"), "22")
            Ejs.updateProperty("width", 23)
            select("Text")
            Ejs.updateProperty("text", "\"c\"")
            checkOracle("after redo")
            compare(VAPI.editedSourceCode(), header + "Rectangle {\n    width: 23\n    Text { text: \"c\"; x: 1\n y : 4 }\n}\n")
        }

        // The selection's range stays what the caller set; updateProperty
        // works on its own copies.
        function test_selectionRangeIsLeftAlone() {
            load("Rectangle {\n    width: 1\n    height: 2\n}\n")
            select("Rectangle")
            Ejs.beg = Ejs.map[Ejs.element].pfirst
            Ejs.end = Ejs.map[Ejs.element].plast
            var b = Ejs.beg
            Ejs.updateProperty("height", 30)
            Ejs.updateProperty("color", "\"red\"")
            compare(Ejs.beg, b)
            compare(Ejs.end, Ejs.map[Ejs.element].plast - 1 - "\n    color : \"red\"".length)
        }

        function test_getProperty_data() {
            return [
                { tag: "plain", key: "width", value: "100" },
                { tag: "blanks around the key", key: " width ", value: "100" },
                { tag: "written semicolon kept in the value", key: "x", value: "5;" },
                { tag: "grouped block", key: "font.pixelSize", value: "12" },
                { tag: "declaration without initialiser", key: "foo", value: "" }
            ]
        }

        function test_getProperty(data) {
            load("Text {\n    width: 100\n    x: 5;\n    property int foo\n    font { pixelSize: 12 }\n}\n")
            select("Text")
            compare(Ejs.getProperty(data.key), data.value)
        }

        function test_getPropertyWithoutBindingIsAScriptError() {
            load("Text {\n    width: 100\n}\n")
            select("Text")
            var thrown = false
            try {
                Ejs.getProperty("source")
            } catch (e) {
                thrown = true
            }
            verify(thrown)
        }

        function test_updateMap_data() {
            return [
                { tag: "at an entry's pfirst", at: "Text", corr: 5, movesFirst: false },
                { tag: "before it", at: "\nText", corr: 5, movesFirst: true },
                { tag: "backwards", at: "\nText", corr: -1, movesFirst: true }
            ]
        }

        function test_updateMap(data) {
            load("Item {\nText { x: 1 }\n}\n")
            var text = select("Text") // index of the Text entry
            var e = Ejs.map[text]
            var first = e.pfirst, last = e.plast, px = e.properties.x.pfirst
            var at = VAPI.editedSourceCode().indexOf(data.at)
            Ejs.updateMap(at, data.corr)
            compare(e.pfirst, data.movesFirst ? first + data.corr : first)
            compare(e.plast, last + data.corr)
            compare(e.properties.x.pfirst, px + data.corr)
        }

        function test_dirmap_data() {
            return [
                { tag: "new file", before: {}, add: "images/a.png", expect: 0 },
                { tag: "changed file", before: { "images/a.png": 3 }, add: "images/a.png", expect: 4 },
                { tag: "changed file listed at 0", before: { "images/a.png": 0 }, add: "images/a.png", expect: 1 },
                { tag: "revision read as text", before: { "images/a.png": "2" }, add: "images/a.png", expect: 3 }
            ]
        }

        function test_dirmap(data) {
            Ejs.JVAPI = VAPI
            Ejs.dirmap = JSON.parse(JSON.stringify(data.before))
            Ejs.addFileToDirmap(data.add)
            compare(Ejs.dirmap[data.add], data.expect)
        }

        function test_removeFileFromDirmap_data() {
            return [
                { tag: "still named elsewhere, quoted", file: "\"images/a.png\"", kept: true },
                { tag: "no longer named", file: "\"images/b.png\"", kept: false },
                { tag: "bare name no longer named", file: "images/b.png", kept: false }
            ]
        }

        function test_removeFileFromDirmap(data) {
            load("Item {\n    Image { source: \"images/a.png\" }\n}\n")
            Ejs.dirmap = { "images/a.png": 0, "images/b.png": 2 }
            Ejs.removeFileFromDirmap(data.file)
            var name = data.file.replace(/"/g, "")
            compare(Ejs.dirmap.hasOwnProperty(name), data.kept)
        }

        Component {
            id: sceneMaker
            Item {
                property int element: 3
                width: 200
                height: 200
                Rectangle {
                    objectName: "hidden"
                    property int element: 0
                    visible: false
                    width: 100
                    height: 100
                    Rectangle { objectName: "insideHidden"; property int element: 4; width: 50; height: 50 }
                }
                Rectangle {
                    objectName: "shown"
                    property int element: 2
                    width: 100
                    height: 100
                    Rectangle { objectName: "unnumbered"; property int element: -1; width: 50; height: 50 }
                    Rectangle { objectName: "plain"; width: 50; height: 50 }
                    Rectangle { objectName: "inner"; property int element: 1; x: 10; y: 10; width: 20; height: 20 }
                }
            }
        }

        function names(list) {
            return list.map(function (i) { return i.objectName })
        }

        function test_hitTests() {
            var scene = sceneMaker.createObject(holder)
            Ejs.itemsAt = []
            Ejs.childrenIn(15, 15, scene, scene)
            compare(names(Ejs.itemsAt), ["shown", "inner"])
            Ejs.itemsAt = []
            Ejs.childrenIn(150, 150, scene, scene)
            compare(Ejs.itemsAt.length, 0)
            Ejs.itemsAt = []
            Ejs.childrenAll(scene)
            compare(names(Ejs.itemsAt), ["hidden", "insideHidden", "shown", "inner"])
            compare(Ejs.childrenByElement(scene, 1).objectName, "inner")
            compare(Ejs.childrenByElement(scene, 3), scene)
            compare(Ejs.childrenByElement(scene, 9), undefined)
            scene.destroy()
        }
    }
}
