import QtQuick 2.15
import QtTest 1.2
import Velmo.Editor 1.0

// Copy and paste as page text over the real VAPI: what a paste would
// insert, applied the way the desktop page applies it, must leave a page
// that builds, whose map equals a fresh parse, with the copy as the last
// child of the selected object.
Item {
    id: holder

    TestCase {
        name: "ClipboardScript"

        readonly property string header: "import QtQuick 2.15\n"
        readonly property string page: header +
            "Rectangle {\n" +
            "    id: first\n" +
            "    width: 100\n" +
            "    Rectangle { id: first_1; width: 5 }\n" +
            "    Text { id: label; text: \"first\" }\n" +
            "}\n"

        function load(text) {
            Ejs.JVAPI = VAPI
            VAPI.setSourceCode(text)
            Ejs.map = VAPI.parseAndGetMap(text)
            verify(Ejs.map.length > 0, "fixture does not parse")
        }

        function entryAt(marker) {
            var at = VAPI.editedSourceCode().indexOf(marker)
            verify(at >= 0, "no " + marker)
            for (var i = 0; i < Ejs.map.length; i++)
                if (Ejs.isLive(Ejs.map[i]) && Ejs.map[i].pfirst === at)
                    return i
            fail("no entry at " + marker)
        }

        function snapshot() {
            return { text: VAPI.editedSourceCode(), map: JSON.stringify(Ejs.map) }
        }

        function live() {
            var out = []
            for (var i = 0; i < Ejs.map.length; i++)
                if (Ejs.isLive(Ejs.map[i]))
                    out.push(Ejs.map[i])
            out.sort(function (a, b) { return a.plast - b.plast })
            return out
        }

        function checkOracle(what) {
            var text = VAPI.editedSourceCode()
            var built = Qt.createQmlObject(text, holder, "pasted")
            verify(built !== null, what + ": does not build")
            built.destroy()
            var fresh = VAPI.parseAndGetMap(text)
            var mine = live()
            compare(mine.length, fresh.length, what + ": entries")
            for (var i = 0; i < fresh.length; i++) {
                compare(mine[i].typename, fresh[i].typename, what + " typename " + i)
                compare(mine[i].pfirst, fresh[i].pfirst, what + " pfirst " + i)
                compare(mine[i].pfirstL, fresh[i].pfirstL, what + " pfirstL " + i)
                compare(mine[i].plast, fresh[i].plast, what + " plast " + i)
                compare(Object.keys(mine[i].properties).sort(), Object.keys(fresh[i].properties).sort(), what + " keys " + i)
                for (var k in fresh[i].properties)
                    compare(mine[i].properties[k].value, fresh[i].properties[k].value, what + " " + k)
            }
        }

        // What the desktop page does with a prepared paste once the new
        // item is built.
        function apply(p) {
            for (var j = 0; j < p.entries.length; j++)
                Ejs.moveEntry(p.entries[j], p.at)
            VAPI.replaceSourceCode(p.at, p.at, p.code)
            Ejs.updateMap(p.at, p.code.length)
            for (var k = 0; k < p.entries.length; k++)
                Ejs.map.push(p.entries[k])
        }

        function test_literalReadsBack_data() {
            return [
                { tag: "empty", s: "" },
                { tag: "plain", s: "Hello" },
                { tag: "double quotes", s: "say \"hi\"" },
                { tag: "single quotes", s: "it's" },
                { tag: "backslash", s: "C:\\temp\\new" },
                { tag: "line feed, return and tab", s: "a\nb\r\nc\td" },
                { tag: "line and paragraph separators", s: "a\u2028b\u2029c" },
                { tag: "beyond ASCII", s: "Grüße € \ud83d\ude00" },
                { tag: "a path", s: "images/my file.png" },
                { tag: "a number", s: 5 }
            ]
        }

        // Written into a page as a binding, the literal gives back the
        // string itself, both to the engine and to the parser.
        function test_literalReadsBack(data) {
            var lit = Clipboard.literal(data.s)
            var text = header + "Text { text: " + lit + " }\n"
            var t = Qt.createQmlObject(text, holder, "literal")
            verify(t !== null)
            compare(t.text, String(data.s))
            t.destroy()
            compare(VAPI.parseAndGetMap(text)[0].properties.text.value, lit)
        }

        function test_freshIds_data() {
            return [
                { tag: "no id", body: page, clip: "Rectangle { width: 1 }", expect: "Rectangle { width: 1 }" },
                { tag: "an id the page uses", body: page, clip: "Text { id: label }", expect: "Text { id: label_1 }" },
                { tag: "the next free number", body: page, clip: "Rectangle { id: first }", expect: "Rectangle { id: first_2 }" },
                { tag: "a copy of a copy", body: page, clip: "Rectangle { id: first_1 }", expect: "Rectangle { id: first_2 }" },
                { tag: "names that only contain the candidate",
                  body: header + "Item {\n    id: box\n    Item { id: box_10 }\n    Item { id: mybox_1 }\n}\n",
                  clip: "Item { id: box }", expect: "Item { id: box_1 }" },
                { tag: "nested ids, each its own name", body: page,
                  clip: "Rectangle { id: first\n    Text { id: label }\n}", expect: "Rectangle { id: first_2\n    Text { id: label_1 }\n}" },
                { tag: "two ids of one base in the copy", body: page,
                  clip: "Item { id: label; Item { id: label_1 } }", expect: "Item { id: label_3; Item { id: label_2 } }" },
                { tag: "sibling ids", body: page,
                  clip: "Item { Item { id: label } Item { id: first } }", expect: "Item { Item { id: label_1 } Item { id: first_2 } }" },
                { tag: "ids before a semicolon or a comment", body: page,
                  clip: "Item { id: label ; Item { id: first /* copy */; x: 1 } }",
                  expect: "Item { id: label_1 ; Item { id: first_2 /* copy */; x: 1 } }" },
                { tag: "the id's name elsewhere stays", body: page,
                  clip: "Text { id: label; text: \"label\"; objectName: \"label\" }",
                  expect: "Text { id: label_1; text: \"label\"; objectName: \"label\" }" }
            ]
        }

        function test_freshIds(data) {
            load(data.body)
            var before = snapshot()
            compare(Clipboard.freshIds(VAPI, data.clip), data.expect)
            compare(snapshot(), before, "the page is left alone")
        }

        function test_refused_data() {
            return [
                { tag: "nothing", clip: "", message: "The clipboard holds no object" },
                { tag: "blanks", clip: "  \n\t ", message: "The clipboard holds no object" },
                { tag: "plain words", clip: "hello world", message: "The clipboard holds no object" },
                { tag: "a binding", clip: "width: 5", message: "The clipboard holds no object" },
                { tag: "an unclosed object", clip: "Rectangle { width: 5", message: "The clipboard holds no object" },
                { tag: "a whole page", clip: "import QtQuick 2.15\nItem { }", message: "Imports can't be pasted into an object" },
                { tag: "an import after blanks", clip: "\n    import QtQuick 2.15\n    Item { }",
                  message: "Imports can't be pasted into an object" },
                { tag: "a pragma", clip: "pragma Singleton\nItem { }", message: "The pasted text does not fit here" },
                // The wording for several objects is the page's to choose.
                { tag: "two objects", clip: "Rectangle { }\nText { }", message: /^The clipboard holds / },
                { tag: "three objects on one line", clip: "Item { } Item { } Item { }", message: /^The clipboard holds / }
            ]
        }

        // A refused paste reports why and changes nothing.
        function test_refused(data) {
            load(page)
            var before = snapshot()
            var p = Clipboard.prepare(VAPI, data.clip, Ejs.map, entryAt("Rectangle {\n"))
            compare(p.ok, false)
            if (data.message instanceof RegExp)
                verify(data.message.test(p.message), p.message)
            else
                compare(p.message, data.message)
            compare(snapshot(), before)
        }

        // into: where the selected object starts; expect: the inserted text
        // between the line feeds that frame it; count: its objects.
        function test_paste_data() {
            return [
                { tag: "one object into the top", into: "Rectangle {\n", clip: "Rectangle { width: 10 }",
                  expect: "Rectangle { width: 10 }", count: 1 },
                { tag: "into a one-line object", into: "Rectangle { id: first_1", clip: "Text { }",
                  expect: "Text { }", count: 1 },
                { tag: "into an object that holds nothing", into: "Text { id: label", clip: "Rectangle { color: \"red\" }",
                  expect: "Rectangle { color: \"red\" }", count: 1 },
                { tag: "nested objects", into: "Rectangle {\n", clip: "Rectangle {\n    Text { text: \"x\" }\n    Item { Item { } }\n}",
                  expect: "Rectangle {\n    Text { text: \"x\" }\n    Item { Item { } }\n}", count: 4 },
                { tag: "blanks around", into: "Rectangle {\n", clip: "\n\n   Item { }  \n\t", expect: "Item { }", count: 1 },
                { tag: "a line comment after it", into: "Rectangle { id: first_1", clip: "Item { } // note",
                  expect: "Item { } // note", count: 1 },
                { tag: "the copied object's ids renamed", into: "Text { id: label",
                  clip: "Rectangle {\n    id: first\n    width: 100\n}", expect: "Rectangle {\n    id: first_2\n    width: 100\n}", count: 1 },
                { tag: "words that begin with import", into: "Rectangle {\n",
                  clip: "Text {\n    property int importance: 1\n    text: \"import this\"\n}",
                  expect: "Text {\n    property int importance: 1\n    text: \"import this\"\n}", count: 1 }
            ]
        }

        function test_paste(data) {
            load(page)
            var target = entryAt(data.into)
            var before = snapshot()
            var pathBefore = Selection.addressOf(Ejs.map, target)
            var childrenBefore = 0
            while (Selection.atAddress(Ejs.map, pathBefore.concat([childrenBefore])) >= 0)
                childrenBefore++

            var p = Clipboard.prepare(VAPI, data.clip, Ejs.map, target)
            verify(p.ok, p.message)
            compare(snapshot(), before, "prepare changes nothing")
            compare(p.code, "\n" + data.expect + "\n")
            compare(p.entries.length, data.count)
            compare(VAPI.sourceCode(p.at, p.at + 1), "}", "inserted before the selected object's closing brace")
            for (var i = 0; i < p.entries.length; i++)
                compare(p.code.substring(p.entries[i].pfirst, p.entries[i].pfirst + p.entries[i].typename.length),
                        p.entries[i].typename, "entry " + i + " counts from the code's start")

            var n = Ejs.map.length
            apply(p)
            checkOracle(data.tag)
            // The copy's top object is the selected object's new last child.
            var top = -1
            for (var k = n; k < Ejs.map.length; k++)
                if (top < 0 || Ejs.map[k].plast - Ejs.map[k].pfirst > Ejs.map[top].plast - Ejs.map[top].pfirst)
                    top = k
            compare(Selection.addressOf(Ejs.map, top), pathBefore.concat([childrenBefore]))
            compare(VAPI.sourceCode(Ejs.map[top].pfirst, Ejs.map[top].plast), data.expect.replace(/\s*\/\/.*$/, ""))
        }

        // Copy, then paste into another object, twice: each copy gets ids of
        // its own and the page still builds.
        function test_pasteTheSameCopyTwice() {
            load(page)
            var src = entryAt("Text { id: label")
            var copied = VAPI.sourceCode(Ejs.map[src].pfirst, Ejs.map[src].plast)
            for (var round = 1; round <= 2; round++) {
                var p = Clipboard.prepare(VAPI, copied, Ejs.map, entryAt("Rectangle { id: first_1"))
                verify(p.ok, p.message)
                apply(p)
                checkOracle("round " + round)
                verify(VAPI.editedSourceCode().indexOf("id: label_" + round + ";") > 0, "round " + round)
            }
        }
    }
}
