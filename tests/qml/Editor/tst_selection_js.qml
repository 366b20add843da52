import QtQuick 2.15
import QtTest 1.2
import Velmo.Editor 1.0

// Tree addressing and finding the selection again, over maps the real
// parser gives. The parser numbers objects by their closing brace, so the
// order of a map is not the order of its tree.
Item {
    TestCase {
        name: "SelectionScript"

        readonly property string header: "import QtQuick 2.15\n"
        readonly property string tree: header +
            "Item {\n" +
            "    Rectangle { id: a }\n" +
            "    Rectangle { id: b\n" +
            "        Text { id: b0 }\n" +
            "        Item { id: b1\n" +
            "            Text { id: b10 }\n" +
            "        }\n" +
            "        Text { id: b2 }\n" +
            "    }\n" +
            "    Item{id:c}Item{id:d}\n" +
            "}\n"

        function reader(text) {
            return function (b, e) { return text.substring(b, e) }
        }

        // The entry whose object starts where marker first occurs.
        function entryAt(map, text, marker) {
            var at = text.indexOf(marker)
            verify(at >= 0, "no " + marker)
            for (var i = 0; i < map.length; i++)
                if (Ejs.isLive(map[i]) && map[i].pfirst === at)
                    return i
            fail("no entry at " + marker)
        }

        function addresses() {
            return [
                { tag: "the top", marker: "Item {\n", path: [0] },
                { tag: "first child", marker: "Rectangle { id: a", path: [0, 0] },
                { tag: "middle child", marker: "Rectangle { id: b", path: [0, 1] },
                { tag: "first child of a nested object", marker: "Text { id: b0", path: [0, 1, 0] },
                { tag: "nested two deep", marker: "Text { id: b10", path: [0, 1, 1, 0] },
                { tag: "last child of a nested object", marker: "Text { id: b2", path: [0, 1, 2] },
                { tag: "sibling ending where the next begins", marker: "Item{id:c", path: [0, 2] },
                { tag: "last child", marker: "Item{id:d", path: [0, 3] }
            ]
        }

        function test_addressOf_data() { return addresses() }
        function test_addressOf(data) {
            var map = VAPI.parseAndGetMap(tree)
            compare(Selection.addressOf(map, entryAt(map, tree, data.marker)), data.path)
        }

        function test_atAddress_data() { return addresses() }
        function test_atAddress(data) {
            var map = VAPI.parseAndGetMap(tree)
            compare(Selection.atAddress(map, data.path), entryAt(map, tree, data.marker))
        }

        function test_addressesThatNameNothing_data() {
            return [
                { tag: "past the last child", text: tree, path: [0, 4] },
                { tag: "past the last nested child", text: tree, path: [0, 1, 3] },
                { tag: "a second top", text: tree, path: [1] },
                { tag: "inside an object without children", text: tree, path: [0, 0, 0] },
                { tag: "the empty path", text: tree, path: [] },
                { tag: "an empty map", text: "", path: [0] }
            ]
        }
        function test_addressesThatNameNothing(data) {
            var map = VAPI.parseAndGetMap(data.text)
            compare(Selection.atAddress(map, data.path), -1)
        }

        function test_noAddressOutsideTheLiveTree_data() {
            return [
                { tag: "an empty map", text: "", index: 0 },
                { tag: "past the end of the map", text: tree, index: 9 },
                { tag: "a negative number", text: tree, index: -1 }
            ]
        }
        function test_noAddressOutsideTheLiveTree(data) {
            compare(Selection.addressOf(VAPI.parseAndGetMap(data.text), data.index), null)
        }

        // Editing keeps removed entries in place and appends new ones; the
        // tree follows the text, not the numbers.
        function test_addressesAfterEdits() {
            Ejs.JVAPI = VAPI
            VAPI.setSourceCode(tree)
            Ejs.map = VAPI.parseAndGetMap(tree)
            var b = entryAt(Ejs.map, tree, "Rectangle { id: b")
            var b0 = entryAt(Ejs.map, tree, "Text { id: b0")
            var b1 = entryAt(Ejs.map, tree, "Item { id: b1")
            var b10 = entryAt(Ejs.map, tree, "Text { id: b10")
            var b2 = entryAt(Ejs.map, tree, "Text { id: b2")

            Ejs.element = b0
            Ejs.removeElement()
            compare(Selection.addressOf(Ejs.map, b0), null)
            compare(Selection.addressOf(Ejs.map, b1), [0, 1, 0])
            compare(Selection.addressOf(Ejs.map, b10), [0, 1, 0, 0])
            compare(Selection.addressOf(Ejs.map, b2), [0, 1, 1])
            compare(Selection.atAddress(Ejs.map, [0, 1, 2]), -1)

            var src = "\nRectangle { id: added }\n"
            Ejs.element = b
            Ejs.addObject(VAPI.parseAndGetMap(src)[0], src)
            var added = Ejs.map.length - 1
            compare(Selection.addressOf(Ejs.map, added), [0, 1, 2])
            compare(Selection.atAddress(Ejs.map, [0, 1, 2]), added)
            compare(Selection.addressOf(Ejs.map, b), [0, 1])

            // Every live entry is found again at its own address.
            for (var i = 0; i < Ejs.map.length; i++)
                if (Ejs.isLive(Ejs.map[i]))
                    compare(Selection.atAddress(Ejs.map, Selection.addressOf(Ejs.map, i)), i, "entry " + i)
        }

        function test_mark() {
            var map = VAPI.parseAndGetMap(tree)
            var b1 = entryAt(map, tree, "Item { id: b1")
            var m = Selection.mark(map, b1, reader(tree))
            compare(m.element, b1)
            compare(m.text, "Item { id: b1\n            Text { id: b10 }\n        }")
            compare(m.typename, "Item")
            compare(m.path, [0, 1, 1])
        }

        // before: the text the mark is taken from, the object at `select`;
        // after: the rebuilt text; expect: where the found object starts
        // there, or null when nothing may be selected.
        function test_find_data() {
            var three = "Item {\n    Rectangle { width: 5 }\n    Rectangle { width: 5 }\n    Rectangle { width: 5 }\n}\n"
            return [
                { tag: "same text, renumbered by an object before it",
                  before: "Item {\n    Rectangle { id: r }\n    Text { id: t }\n}\n", select: "Text",
                  after: "Item {\n    Item { Item { } }\n    Rectangle { id: r }\n    Text { id: t }\n}\n", expect: "Text" },
                { tag: "same text, moved to another place",
                  before: "Item {\n    Rectangle { id: r }\n    Rectangle { id: s }\n}\n", select: "Rectangle { id: s",
                  after: "Item {\n    Rectangle { id: s }\n    Rectangle { id: r }\n}\n", expect: "Rectangle { id: s" },
                { tag: "several with the same text, the last selected",
                  before: three, select: "Rectangle { width: 5 }\n}", after: three, expect: "Rectangle { width: 5 }\n}" },
                { tag: "several with the same text, the first selected",
                  before: three, select: "Rectangle", after: three, expect: "Rectangle" },
                { tag: "several with the same text, a later object added",
                  before: three, select: "Rectangle { width: 5 }\n    Rectangle { width: 5 }\n}",
                  after: three.replace(/\n}\n$/, "\n    Text { }\n}\n"),
                  expect: "Rectangle { width: 5 }\n    Rectangle { width: 5 }\n    Text" },
                { tag: "own text changed, same place and type",
                  before: "Item {\n    Text { }\n    Rectangle { width: 5 }\n}\n", select: "Rectangle",
                  after: "Item {\n    Text { }\n    Rectangle { width: 7 }\n}\n", expect: "Rectangle" },
                { tag: "own text changed, nested",
                  before: "Item {\n    Item {\n        Text { text: \"a\" }\n    }\n}\n", select: "Text",
                  after: "Item {\n    Item {\n        Text { text: \"b\" }\n    }\n}\n", expect: "Text" },
                { tag: "own text changed, another type at its place",
                  before: "Item {\n    Text { }\n    Rectangle { width: 5 }\n}\n", select: "Rectangle",
                  after: "Item {\n    Text { }\n    Image { }\n}\n", expect: null },
                { tag: "own text changed, its place gone",
                  before: "Item {\n    Text { }\n    Rectangle { width: 5 }\n}\n", select: "Rectangle",
                  after: "Item {\n    Text { }\n}\n", expect: null },
                { tag: "the top, changed",
                  before: "Item {\n    width: 1\n    Text { }\n}\n", select: "Item",
                  after: "Item {\n    width: 2\n    Text { }\n}\n", expect: "Item" }
            ]
        }

        function test_find(data) {
            var before = header + data.before, after = header + data.after
            var oldMap = VAPI.parseAndGetMap(before)
            var m = Selection.mark(oldMap, entryAt(oldMap, before, data.select), reader(before))
            var newMap = VAPI.parseAndGetMap(after)
            var want = data.expect === null ? -1 : entryAt(newMap, after, data.expect)
            compare(Selection.find(newMap, m, reader(after)), want)
        }

        // A removed entry keeps its number but is no object any more.
        function test_findSkipsRemovedEntries() {
            var text = header + "Item {\n    Text { }\n    Rectangle { width: 5 }\n}\n"
            Ejs.JVAPI = VAPI
            VAPI.setSourceCode(text)
            Ejs.map = VAPI.parseAndGetMap(text)
            var r = entryAt(Ejs.map, text, "Rectangle")
            var m = Selection.mark(Ejs.map, r, VAPI.sourceCode)
            Ejs.element = r
            Ejs.removeElement()
            compare(Selection.find(Ejs.map, m, VAPI.sourceCode), -1)
        }
    }
}
