import QtQuick 2.15
import QtTest 1.2
import Velmo.Editor 1.0
import "qrc:///Velmo/Components/editorseam.js" as Seam

// Editor pages over objects whose text lacks a binding the page reads,
// binds it to another property, or holds a script that does not parse:
// nothing is lost, and an edit is written whole or not at all.
Item {
    id: holder
    property real dp: 1
    width: 1000
    height: 800

    Item {
        id: stackView
        property int pops: 0
        function pop() { pops++ }
    }

    TestCase {
        id: tc
        name: "EditorSources"
        when: windowShown

        property var scene: null
        property int projectNo: 0
        property int selects: 0
        property int saves: 0
        readonly property string header: "import QtQuick 2.15\nimport Velmo.Components 1.0\n"
        readonly property string dishes: "property var dishes: [{img: 'icons/noImage.png', name: 'Pie', price: '3', details: 'Warm', visible: true, color: 'black'}, {img: 'icons/noImage.png', name: 'Tea', price: '1', details: '', visible: true, color: 'black'}]\n    property string dishName: 'Pie'\n"

        function init() {
            var name = "Sources" + (++projectNo)
            verify(VAPI.createProject(name))
            VAPI.setBaseFolder(name)
            Ejs.JVAPI = VAPI
            Ejs.dirmap = { "main.qml": 2 }
            Ejs.propertyEdited = false
            Ejs.codeEdited = false
            selects = 0
            saves = 0
            Ejs.selectItem = function () { tc.selects++ }
            Seam.onSaveEditingState = function () { tc.saves++ }
            stackView.pops = 0
        }
        function cleanup() {
            Seam.onSaveEditingState = null
            if (scene)
                scene.destroy()
            scene = null
            wait(0)
        }

        // Builds the page text and selects its first object of typeName.
        function load(body, typeName) {
            var text = header + "Item {\n    " + dishes + "    " + body + "\n}\n"
            VAPI.setSourceCode(text)
            Ejs.map = VAPI.parseAndGetMap(text)
            scene = Qt.createQmlObject(text, holder, "scene")
            verify(scene)
            for (var i = 0; i < Ejs.map.length; i++) {
                if (Ejs.map[i].typename === typeName) {
                    Ejs.element = i
                    Ejs.elementObj = scene.children[0]
                    tryCompare(Ejs.elementObj.editor, "status", Component.Ready)
                    return Ejs.elementObj
                }
            }
            fail("no " + typeName)
        }
        function open(item, rad) {
            var page = item.editor.createObject(holder, { radEditor: rad, width: 800, height: 600 })
            verify(page, item.editor.errorString())
            page.init()
            waitForRendering(page)
            return page
        }
        function rebuilt() {
            var built = Qt.createQmlObject(VAPI.editedSourceCode(), holder, "rebuilt")
            verify(built, "the edited text builds")
            return built.children[0]
        }
        function fields(root, out) {
            if (root.role !== undefined && root.row !== undefined)
                out.push(root)
            for (var i = 0; i < root.children.length; ++i)
                fields(root.children[i], out)
            return out
        }
        function rowField(page, row, role) {
            var all = fields(page, [])
            for (var i = 0; i < all.length; ++i)
                if (all[i].row === row && all[i].role === role)
                    return all[i]
            return null
        }
        function typeInto(field, text) {
            mouseClick(field)
            field.text = text
        }

        function test_sources_data() {
            var lists = [
                { type: "CartaMenu", key: "model", rows: 3, role: "name" },
                { type: "MenuSlideshow", key: "model0", rows: 3, role: "name" },
                { type: "Carousel", key: "model", rows: 3, role: "price" },
                { type: "GridOrganizer", key: "model", rows: 4, role: "price" },
            ]
            var rows = []
            for (var i = 0; i < lists.length; ++i) {
                var l = lists[i]
                var titled = l.type === "CartaMenu" || l.type === "MenuSlideshow"
                var plain = l.type + (titled ? " {\n        title: \"Specials\"\n    }" : " {\n        width: 900\n    }")
                rows.push({ tag: l.type + " without " + l.key, type: l.type, body: plain, outcome: "unchanged",
                            opened: { rows: l.rows, title: titled ? "Specials" : undefined } })
                rows.push({ tag: l.type + " without " + l.key + ", a row changed", type: l.type, body: plain,
                            outcome: "written", role: l.role, typed: "Soup's",
                            built: { key: l.key, rows: l.rows, first: "Soup's", title: titled ? "Specials" : undefined } })
                var bound = l.type + " {\n        " + l.key + ": dishes\n" + (l.key === "model0" ? "        model: dishes\n" : "") + "    }"
                rows.push({ tag: l.type + " bound to dishes", type: l.type, body: bound, outcome: "unchanged",
                            opened: { rows: 2 } })
                rows.push({ tag: l.type + " bound to dishes, a row changed", type: l.type, body: bound,
                            outcome: "refused", role: l.role, typed: "Soup" })
            }
            rows.push({ tag: "MenuItem1 name bound", type: "MenuItem1", body: "MenuItem1 {\n        name: dishName\n    }",
                        outcome: "written", keeps: "name: dishName", built: { name: "Pie" } })
            rows.push({ tag: "MenuItem4 without bindings", type: "MenuItem4", body: "MenuItem4 {\n    }",
                        outcome: "written", built: { name: "name" } })
            rows.push({ tag: "BasicButton script does not parse", type: "BasicButton",
                        body: "BasicButton {\n        text: 'Go'\n        onClicked: {\n        }\n    }",
                        outcome: "refused", script: "{ text = ( }", buttonText: "Stop" })
            // Parses as a script, but would end the handler and add bindings.
            rows.push({ tag: "BasicButton script adds bindings", type: "BasicButton",
                        body: "BasicButton {\n        text: 'Go'\n        onClicked: {\n        }\n    }",
                        outcome: "refused", script: "{ }\n    width: 5\n    onPressed: { }", buttonText: "Stop" })
            rows.push({ tag: "BasicButton without a handler", type: "BasicButton", body: "BasicButton {\n        text: 'Go'\n    }",
                        outcome: "written", script: "{ text = 'clicked' }", built: { text: "Go", clicks: "clicked" } })
            var out = []
            for (var r = 0; r < rows.length; ++r) {
                for (var d = 0; d < 2; ++d) {
                    var row = {}
                    for (var k in rows[r])
                        row[k] = rows[r][k]
                    row.rad = d === 1
                    row.tag = rows[r].tag + (row.rad ? ", desktop" : ", touch")
                    out.push(row)
                }
            }
            return out
        }
        function test_sources(row) {
            var live = load(row.body, row.type)
            var before = VAPI.editedSourceCode()
            var liveCount = live.model0 !== undefined ? live.model0.length : (live.model !== undefined ? live.model.length : 0)
            var page = open(live, row.rad)
            if (row.opened) {
                compare(page.rows.count, row.opened.rows, "the page opens with the item's rows")
                compare(liveCount, row.opened.rows)
                if (row.opened.title !== undefined)
                    compare(page.titleText, row.opened.title)
            }
            if (row.role)
                typeInto(rowField(page, 0, row.role), row.typed)
            if (row.script !== undefined)
                page.script = row.script
            if (row.buttonText !== undefined)
                page.buttonText = row.buttonText
            mouseClick(findChild(page, "applyButton"))

            if (row.outcome !== "written") {
                compare(VAPI.editedSourceCode(), before, "the text stays as it was")
                compare(JSON.stringify(Ejs.dirmap), JSON.stringify({ "main.qml": 2 }))
                compare(Ejs.codeEdited, false)
                compare(Ejs.propertyEdited, false)
                compare(selects, 0)
                compare(saves, 0, "no editing state")
            }
            if (row.outcome === "unchanged") {
                compare(stackView.pops, row.rad ? 0 : 1)
                var again = rebuilt()
                var n = again.model0 !== undefined ? again.model0.length : again.model.length
                compare(n, liveCount, "the board keeps its items")
                if (row.opened.title !== undefined)
                    compare(again.title, row.opened.title)
            } else if (row.outcome === "refused") {
                compare(stackView.pops, 0, "the page stays")
                verify(findChild(page, "message").text.length > 0, "the page says why")
                compare(findChild(page, "message").visible, true)
                if (row.buttonText !== undefined)
                    compare(live.text, "Go", "the live button keeps its text")
            } else {
                compare(Ejs.codeEdited, true)
                compare(stackView.pops, row.rad ? 0 : 1)
                if (row.rad)
                    compare(saves, 1)
                var text = VAPI.editedSourceCode()
                if (row.keeps)
                    verify(text.indexOf(row.keeps) > 0, text)
                verify(text.indexOf("title : \"\"") < 0 && text.indexOf(": []") < 0, "nothing emptied: " + text)
                var built = rebuilt()
                var b = row.built
                if (b.key) {
                    compare(built[b.key].length, b.rows)
                    compare(built[b.key][0][row.role], b.first)
                }
                if (b.title !== undefined)
                    compare(built.title, b.title)
                if (b.name !== undefined)
                    compare(built.name, b.name)
                if (b.text !== undefined)
                    compare(built.text, b.text)
                if (b.clicks !== undefined) {
                    built.clicked()
                    compare(built.text, b.clicks)
                }
            }
            page.destroy()
        }

        // After Apply the live button still emits clicked, and one click
        // runs the last applied script once, in place of the one it was
        // built with.
        function test_appliedHandlerKeepsTheButtonHearing() {
            var live = load("BasicButton {\n        text: 'T'\n        onClicked: text = text + 'o'\n    }", "BasicButton")
            var spy = Qt.createQmlObject("import QtTest 1.2; SignalSpy { signalName: 'clicked' }", holder)
            spy.target = live
            mouseClick(live)
            compare(live.text, "To")
            compare(spy.count, 1)
            live.text = "T"
            var scripts = ["{ text = text + 'a' }", "{ text = text + 'b' }"]
            for (var i = 0; i < scripts.length; ++i) {
                var page = open(live, true)
                page.script = scripts[i]
                mouseClick(findChild(page, "applyButton"))
                page.destroy()
                wait(0)
            }
            mouseClick(live)
            compare(spy.count, 2, "clicked still fires")
            compare(live.text, "Tb")
            spy.destroy()
        }

        // Touch forms at 1 dp: every input of a row lies inside it, and a
        // price shows whole.
        function test_touchRowsHoldTheirFields() {
            var m = load("MenuSlideshow {\n    }", "MenuSlideshow")
            var page = open(m, false)
            var all = fields(page, [])
            verify(all.length > 0)
            for (var i = 0; i < all.length; ++i) {
                var f = all[i]
                var delegate = f
                while (delegate.parent && delegate.parent.parent && delegate.parent !== page && delegate.radius === undefined)
                    delegate = delegate.parent
                var p = f.mapToItem(delegate, 0, 0)
                verify(p.y >= 0 && p.y + f.height <= delegate.height + 0.5,
                       f.role + " of row " + f.row + " at " + p.y + "+" + f.height + " in " + delegate.height)
                if (f.role === "price")
                    verify(f._textInput.contentWidth <= f._textInput.width, "the price " + f.text + " shows whole")
            }
            page.destroy()
            var c = load("Carousel {\n    }", "Carousel")
            var cpage = open(c, false)
            var price = rowField(cpage, 0, "price")
            compare(price.text, "$14")
            verify(price._textInput.contentWidth <= price._textInput.width, price._textInput.contentWidth + " > " + price._textInput.width)
        }
    }
}
