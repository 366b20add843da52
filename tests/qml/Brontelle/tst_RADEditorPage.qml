import QtQuick 2.15
import QtTest 1.2
import Velmo.Editor 1.0

// The desktop editor page over the real VAPI in a temporary work folder,
// driven by pointer and keys where a user would be.
Item {
    id: stackView
    width: 1600
    height: 900

    property int pops: 0
    property var pushed: []
    function push(what) { pushed.push(what) }
    function pop() { pops++ }

    TestCase {
        id: tc
        name: "DesktopEditor"
        when: windowShown

        property var page: null
        readonly property string fixtures: Qt.resolvedUrl("fixtures/")
        readonly property string work: VAPI.getWorkDirectory()
        readonly property string pageText: "import QtQuick 2.15\nimport \"" + fixtures + "\"\n\n" +
            "Rectangle {\n    id: root\n    width: 1920\n    height: 1080\n    color: 'white'\n" +
            "    Rectangle {\n        id: first\n        objectName: \"first\"\n        x: 10\n        y: 10\n        width: 300\n        height: 200\n        color: 'red'\n    }\n" +
            "    Rectangle {\n        id: second\n        objectName: \"second\"\n        x: 600\n        y: 400\n        width: 300\n        height: 200\n        color: 'green'\n" +
            "        Rectangle { objectName: \"inner\"; width: 50; height: 50 }\n    }\n}\n"

        SignalSpy { id: olderSpy; target: VAPI; signalName: "olderEditingState" }
        SignalSpy { id: newerSpy; target: VAPI; signalName: "newerEditingState" }

        function writeProject(name, text) {
            VAPI.createProject(name)
            verify(VAPI.writeToFile(text, "file://" + work + "/" + name + "/main.qml"))
        }

        function open(text) {
            Ejs.JVAPI = VAPI
            writeProject("Desk", text === undefined ? pageText : text)
            VAPI.setSetting("lastProject", "Desk")
            VAPI.setBaseFolder("Desk")
            VAPI.createEditorFile()
            VAPI.clearComponentCache()
            olderSpy.clear()
            newerSpy.clear()
            var c = Qt.createComponent("qrc:/Velmo/Brontelle/RADEditorPage.qml")
            compare(c.status, Component.Ready, c.errorString())
            page = c.createObject(stackView, { componentBase: fixtures })
            verify(page)
            return page
        }

        function cleanup() {
            if (page)
                page.destroy()
            page = null
            pops = 0
            pushed = []
            wait(20)
            VAPI.removeProject("Desk")
            VAPI.removeProject("Other")
        }

        function item(name) {
            var it = name === "" ? Ejs.editorObj : findChild(Ejs.editorObj, name)
            verify(it, "item " + name)
            return it
        }

        function select(name) {
            page.selectItem(item(name))
            compare(Ejs.elementObj, item(name))
        }

        function live() {
            var out = []
            for (var i = 0; i < Ejs.map.length; i++)
                if (Ejs.isLive(Ejs.map[i]))
                    out.push(Ejs.map[i])
            out.sort(function (a, b) { return a.plast - b.plast })
            return out
        }

        // The map agrees with a fresh parse of the text, every entry's
        // number belongs to one live item, and the text builds.
        function checkOracle(what) {
            var text = VAPI.editedSourceCode()
            var built = Qt.createQmlObject(text, stackView, "file://" + work + "/Desk/")
            verify(built !== null, what + ": does not build")
            built.destroy()
            var fresh = VAPI.parseAndGetMap(text)
            var mine = live()
            compare(mine.length, fresh.length, what + ": entries")
            for (var i = 0; i < fresh.length; i++) {
                compare(mine[i].typename, fresh[i].typename, what + " typename " + i)
                compare(mine[i].pfirst, fresh[i].pfirst, what + " pfirst " + i)
                compare(mine[i].plast, fresh[i].plast, what + " plast " + i)
                compare(Object.keys(mine[i].properties).sort(), Object.keys(fresh[i].properties).sort(), what + " keys " + i)
                for (var k in fresh[i].properties)
                    compare(mine[i].properties[k].value, fresh[i].properties[k].value, what + " " + k)
            }
            for (var n = 0; n < Ejs.map.length; n++)
                if (Ejs.isLive(Ejs.map[n]))
                    verify(Ejs.childrenByElement(Ejs.editorObj, n) !== undefined, what + ": no item numbered " + n)
        }

        function textOf(item) {
            var e = Ejs.map[item.element]
            return VAPI.sourceCode(e.pfirst, e.plast)
        }

        function paletteIcon(name) {
            var icon = findChild(page, "palette_" + name)
            verify(icon, "palette entry " + name)
            return icon
        }

        // A palette drag by the pointer onto a point of the scene area.
        function dragFromPalette(name, sceneX, sceneY) {
            var icon = paletteIcon(name)
            var area = findChild(page, "sceneArea")
            var to = area.mapToItem(icon, sceneX, sceneY)
            mousePress(icon, 18, 18)
            for (var i = 1; i <= 5; i++)
                mouseMove(icon, 18 + (to.x - 18) * i / 5, 18 + (to.y - 18) * i / 5)
            mouseRelease(icon, to.x, to.y)
        }

        function sceneAreaPointOf(it) {
            var area = findChild(page, "sceneArea")
            return it.mapToItem(area, it.width / 2, it.height / 2)
        }

        function test_historyDisabledOnOpen() {
            open()
            compare(findChild(page, "undoButton").enabled, false)
            compare(findChild(page, "redoButton").enabled, false)
            compare(olderSpy.count > 0 && olderSpy.signalArguments[olderSpy.count - 1][0], true)
            compare(newerSpy.count > 0 && newerSpy.signalArguments[newerSpy.count - 1][0], true)
            verify(findChild(page, "canvas") !== null || page.canvas !== null)
        }

        function test_paletteOffersTheModulesComponents() {
            open()
            // Known to the module (fixtures' qmldir) and present: offered.
            paletteIcon("BasicText")
            paletteIcon("BasicImage")
            paletteIcon("DigitalClock")
            paletteIcon("NoPrototype")
            verify(findChild(page, "palette_BasicTextEditor") === null, "editor pages are no components")
            verify(findChild(page, "palette_BasicVideo") === null, "a component the module lacks")
        }

        function test_twoDropsGetConsecutiveNumbers() {
            open()
            var n = Ejs.map.length
            var p = sceneAreaPointOf(item("second"))
            dragFromPalette("BasicText", p.x, p.y)
            verify(Ejs.elementObj.element === n, "first drop numbered " + n)
            compare(Ejs.elementObj.parent, item("second"))
            var q = sceneAreaPointOf(item("first"))
            dragFromPalette("BasicRectangle", q.x, q.y)
            compare(Ejs.elementObj.element, n + 1)
            compare(Ejs.elementObj.parent, item("first"))
            checkOracle("after two drops")
            verify(textOf(item("first")).indexOf("BasicRectangle {") > 0)
            // Undo takes the last drop back out of the text.
            keyClick(Qt.Key_Z, Qt.ControlModifier)
            verify(VAPI.editedSourceCode().indexOf("BasicRectangle {") < 0)
            checkOracle("after undo")
        }

        // The library's own components, in a project made with "New".
        function test_libraryComponentsDropIntoANewProject_data() {
            return [
                { tag: "text", name: "BasicText" },
                { tag: "image", name: "BasicImage" },
                { tag: "clock", name: "DigitalClock" },
                { tag: "row", name: "BasicRow" }
            ]
        }
        function test_libraryComponentsDropIntoANewProject(row) {
            if (!VAPI.fileExist(":/Velmo/Components/" + row.name + ".qml"))
                return
            open()
            VAPI.removeProject("Fresh")
            var lib = page.componentBase
            page.componentBase = "qrc:///Velmo/Components/"
            verify(page.checkNewProject("Fresh"))
            verify(!page.broken, "the template builds with the library")
            var n = Ejs.map.length
            var icon = findChild(page, "palette_" + row.name)
            verify(icon !== null, "offered by the palette")
            // Under its own category's label, with its own picture.
            var img = null
            for (var i = 0; i < icon.children.length; i++)
                if (icon.children[i].source !== undefined)
                    img = icon.children[i]
            tryCompare(img, "status", Image.Ready)
            var p = sceneAreaPointOf(Ejs.editorObj)
            dragFromPalette(row.name, p.x, p.y)
            compare(Ejs.elementObj.element, n)
            compare(Ejs.elementObj.parent, Ejs.editorObj)
            checkOracle("after dropping " + row.name)
            verify(page.saveLocal())
            compare(VAPI.readTextFile("main.qml"), VAPI.editedSourceCode())
            page.componentBase = lib
            VAPI.removeProject("Fresh")
        }

        // A page written without the library's import, as the sample is:
        // a drop adds the import once, so that Save keeps what the canvas shows.
        function test_libraryDropAddsItsImport() {
            var text = "import QtQuick 2.15\n// a comment\nRectangle {\n    width: 1920\n    height: 1080\n}\n"
            open(text)
            page.componentBase = "qrc:///Velmo/Components/"
            var p = sceneAreaPointOf(Ejs.editorObj)
            dragFromPalette("BasicRectangle", p.x, p.y)
            verify(Ejs.elementObj.parent === Ejs.editorObj, "dropped")
            var once = VAPI.editedSourceCode()
            compare(once.indexOf("import QtQuick 2.15\nimport Velmo.Components 1.0\n// a comment\nRectangle {"), 0, once)
            checkOracle("after the drop")
            dragFromPalette("BasicRectangle", p.x + 20, p.y + 20)
            var twice = VAPI.editedSourceCode()
            compare(twice.split("import Velmo.Components").length, 2, "imported once")
            verify(page.saveLocal())
            compare(findChild(page, "msgd").msg, "Saved local")
            compare(VAPI.readTextFile("main.qml"), twice)
            keyClick(Qt.Key_Z, Qt.ControlModifier)
            keyClick(Qt.Key_Z, Qt.ControlModifier)
            compare(VAPI.editedSourceCode(), text, "undone, import and all")
            checkOracle("after undo")
            // A pasted library object too.
            select("")
            VAPI.setClipboard("BasicRectangle { color: 'red' }")
            keyClick(Qt.Key_V, Qt.ControlModifier)
            compare(VAPI.editedSourceCode().indexOf("import QtQuick 2.15\nimport Velmo.Components 1.0\n"), 0)
            checkOracle("after the paste")
        }

        function test_componentWithoutPrototypeCreatesNothing() {
            open()
            select("first")
            var before = VAPI.editedSourceCode()
            var kids = item("first").children.length
            page.addAtSelection(fixtures + "NoPrototype.qml")
            compare(VAPI.editedSourceCode(), before)
            compare(item("first").children.length, kids)
        }

        function test_deleteOnRootDoesNothing() {
            open()
            select("")
            var before = VAPI.editedSourceCode()
            keyClick(Qt.Key_Delete)
            compare(VAPI.editedSourceCode(), before)
            verify(Ejs.editorObj)
            select("first")
            keyClick(Qt.Key_Delete)
            verify(VAPI.editedSourceCode().indexOf("\"first\"") < 0)
            compare(Ejs.elementObj, Ejs.editorObj, "the parent is selected")
            checkOracle("after delete")
        }

        function test_newRefusesNames_data() {
            return [
                { tag: "existing project", name: "Other", warning: "Project Exist" },
                { tag: "path", name: "a/b", warning: "Not a valid project name" },
                { tag: "parent", name: "..", warning: "Not a valid project name" },
                { tag: "backslash", name: "a\\b", warning: "Not a valid project name" },
                { tag: "empty", name: "", warning: "Not a valid project name" },
                { tag: "control character", name: "a\tb", warning: "Not a valid project name" }
            ]
        }
        function test_newRefusesNames(row) {
            writeProject("Other", "import QtQuick 2.15\nItem {}\n")
            open()
            var projects = VAPI.getProjectList().slice().sort()
            verify(!page.checkNewProject(row.name))
            compare(findChild(page, "newWarning").text, row.warning)
            compare(VAPI.getProjectList().slice().sort(), projects)
            compare(VAPI.getBaseProjectName(), "Desk")
            compare(VAPI.readTextFile("file://" + work + "/Other/main.qml"), "import QtQuick 2.15\nItem {}\n")
        }

        function test_newWritesTheTemplate() {
            open()
            verify(page.checkNewProject("Fresh"))
            compare(VAPI.getBaseProjectName(), "Fresh")
            compare(page.template.length, 628)
            compare(VAPI.readTextFile("main.qml"), page.template)
            VAPI.removeProject("Fresh")
        }

        function test_saveRaisesTheRevision_data() {
            return [
                { tag: "listed", dirmap: "main.qml 3\nimages/a.png 2\n", expected: "4" },
                { tag: "missing entry", dirmap: "images/a.png 2\n", expected: "1" },
                { tag: "no file map", dirmap: null, expected: "1" }
            ]
        }
        function test_saveRaisesTheRevision(row) {
            writeProject("Desk", pageText)
            VAPI.removeFile("file://" + work + "/Desk/dirmap")
            if (row.dirmap !== null)
                verify(VAPI.writeToFile(row.dirmap, "file://" + work + "/Desk/dirmap"))
            open()
            select("first")
            Ejs.updateProperty("x", 77)
            verify(page.saveLocal())
            compare(String(VAPI.dirmap()["main.qml"]), row.expected)
            compare(VAPI.readTextFile("main.qml"), VAPI.editedSourceCode())
            if (row.dirmap !== null && row.dirmap.indexOf("images") >= 0)
                compare(String(VAPI.dirmap()["images/a.png"]), "2")
            compare(findChild(page, "msgd").msg, "Saved local")
        }

        function test_saveReadsTheFileMapAgain() {
            verify(VAPI.createProject("Desk"))
            verify(VAPI.writeToFile("main.qml 1\n", "file://" + work + "/Desk/dirmap"))
            open()
            // Another writer (a component editor's picker, a share-down) adds a file.
            verify(VAPI.writeToFile("main.qml 1\nimages/b.png 0\n", "file://" + work + "/Desk/dirmap"))
            verify(page.saveLocal())
            compare(String(VAPI.dirmap()["main.qml"]), "2")
            compare(String(VAPI.dirmap()["images/b.png"]), "0")
        }

        function test_saveRefusesAPageThatDoesNotBuild_data() {
            return [
                { tag: "syntax", text: "import QtQuick 2.15\nRectangle {\n width: \n" },
                { tag: "unknown type", text: "import QtQuick 2.15\nRectangle {\n Nothing { }\n}\n" },
                { tag: "no object", text: "import QtQuick 2.15\n" },
                { tag: "unknown property", text: "import QtQuick 2.15\nRectangle {\n nosuch: 1\n}\n" },
                { tag: "wrong literal type", text: "import QtQuick 2.15\nRectangle {\n width: 'wide'\n}\n" },
                { tag: "unknown module", text: "import Nowhere 1.0\nRectangle {\n}\n" }
            ]
        }
        function test_saveRefusesAPageThatDoesNotBuild(row) {
            open()
            var before = VAPI.readTextFile("main.qml")
            var dm = VAPI.readTextFile("dirmap")
            VAPI.setSourceCode(row.text)
            verify(!page.saveLocal())
            compare(VAPI.readTextFile("main.qml"), before)
            compare(VAPI.readTextFile("dirmap"), dm)
            verify(findChild(page, "msgd").msg.indexOf("Not saved") === 0, findChild(page, "msgd").msg)
        }

        function test_brokenPageOpensForMending() {
            open("import QtQuick 2.15\nRectangle {\n    width: 100\n    Nothing { }\n}\n")
            verify(page.broken)
            verify(Ejs.editorObj, "an empty canvas")
            var pane = findChild(page, "codePane")
            compare(pane.text, VAPI.editedSourceCode())
            compare(Ejs.beg, 0)
            compare(Ejs.end, pane.text.length)
            verify(!page.saveLocal())
            var mended = "import QtQuick 2.15\nRectangle {\n    objectName: \"mended\"\n    width: 100\n}\n"
            pane.text = mended
            verify(findChild(page, "editPanel").apply())
            verify(!page.broken)
            verify(Ejs.editorObj.objectName === "mended")
            compare(Ejs.elementObj, Ejs.editorObj, "the mended page's root is selected")
            verify(page.saveLocal())
            compare(VAPI.readTextFile("main.qml"), mended)
        }

        function test_unreadablePageIsNotEdited() {
            verify(VAPI.createProject("Desk"))
            VAPI.removeFile("file://" + work + "/Desk/main.qml")
            // A folder where the page should be: there, but not readable.
            var c = Qt.createComponent("qrc:/Velmo/Brontelle/RADEditorPage.qml")
            Ejs.JVAPI = VAPI
            VAPI.setSetting("lastProject", "Desk")
            VAPI.setBaseFolder("Desk")
            // createProject refuses nested names; make the folder directly.
            VAPI.writeToFile("x", "file://" + work + "/Desk/main.qml/keep")
            verify(VAPI.fileExist("file://" + work + "/Desk/main.qml/keep"))
            VAPI.createEditorFile()
            page = c.createObject(stackView, { componentBase: fixtures })
            verify(!page.editable)
            verify(!page.saveLocal())
            page.play()
            compare(pushed.length, 0)
            verify(VAPI.fileExist("file://" + work + "/Desk/main.qml/keep"), "nothing written over it")
            VAPI.setClipboard("Rectangle { }")
            verify(!page.paste())
            verify(!findChild(page, "editPanel").apply())
        }

        function test_outsideDropReadsBack_data() {
            return [
                { tag: "quotes", text: "say \"hi\" and 'bye'" },
                { tag: "backslashes", text: "C:\\dir\\n\\file" },
                { tag: "line break", text: "one\ntwo" },
                { tag: "closing brace and comment", text: "} // not code" }
            ]
        }
        function test_outsideDropReadsBack(row) {
            open()
            select("first")
            var it = page.dropOutside({ hasUrls: false, urls: [], hasText: true, text: row.text })
            verify(it)
            compare(it.text, row.text)
            checkOracle("after the drop")
            page.rebuildKeepingSelection()
            var again = Ejs.childrenByElement(Ejs.editorObj, Ejs.element)
            verify(again)
            compare(again.text, row.text)
        }

        function test_outsideFileDrop() {
            open()
            select("first")
            var src = work + "/pic \"1\".png"
            verify(VAPI.writeToFile("not really a png", "file://" + src))
            var it = page.dropOutside({ hasUrls: true, urls: ["file://" + src], hasText: false })
            verify(it)
            checkOracle("after the file drop")
            var name = Ejs.getProperty("source")
            verify(name.indexOf("images/") >= 0, name)
            compare(Ejs.dirmap[JSON.parse(name)], 0)
            verify(VAPI.fileExist(JSON.parse(name)))
            // Saved with the page, beside what another writer added meanwhile.
            var dm = VAPI.dirmap()
            dm["images/other.png"] = 4
            verify(VAPI.updateDirmapFile(dm))
            verify(page.saveLocal())
            compare(String(VAPI.dirmap()[JSON.parse(name)]), "0")
            compare(String(VAPI.dirmap()["images/other.png"]), "4")
            compare(String(VAPI.dirmap()["main.qml"]), "1")
        }

        function test_indent_data() {
            return [
                { tag: "two levels and blank lines", text: "Item {\n\n  Rectangle {\n\t Text { }\n     color: 'red'\n\n}\n}\n",
                  expected: "Item {\n    Rectangle {\n        Text { }\n        color: 'red'\n    }\n}\n" },
                { tag: "extra closing brace first", text: "}\nItem {\nx: 1\n}", expected: "}\nItem {\nx: 1\n}\n" },
                { tag: "blank-only lines vanish", text: "Item {\n   \n\r\n}", expected: "Item {\n}\n" }
            ]
        }
        function test_indent(row) {
            open()
            compare(findChild(page, "editPanel").indent(row.text), row.expected)
        }

        function rowOf(name) {
            var panel = findChild(page, "editPanel")
            panel.codeShown = false
            wait(0)
            // Rows of an earlier selection may linger until deleted.
            var r = null
            tryVerify(function () {
                var kids = findChild(page, "propertyRows").contentItem.children
                for (var i = 0; i < kids.length; i++)
                    if (kids[i].objectName === "row_" + name && kids[i].owner === Ejs.element)
                        r = kids[i]
                return r !== null
            }, 2000, "row " + name)
            return findChild(r, "value")
        }

        function editRow(name, value) {
            var field = rowOf(name)
            field.forceActiveFocus()
            field.selectAll()
            field.text = value
            keyClick(Qt.Key_Return)
        }

        function test_propertyTableWrites() {
            open()
            select("first")
            var states = olderSpy.count
            editRow("width", "200")
            compare(item("first").width, 200)
            verify(textOf(item("first")).indexOf("width: 200") > 0)
            // One Enter, one state: a single undo restores the old text.
            page.forceActiveFocus()
            wait(10)
            keyClick(Qt.Key_Z, Qt.ControlModifier)
            verify(VAPI.editedSourceCode().indexOf("width: 300\n        height: 200\n        color: 'red'") > 0)
            keyClick(Qt.Key_Z, Qt.ControlModifier)
            compare(VAPI.editedSourceCode(), pageText, "the oldest state")
        }

        function test_rowLeftUnchangedWritesNothing() {
            open()
            select("first")
            var field = rowOf("x")
            field.forceActiveFocus()
            // The item moves on the canvas while the row has focus.
            item("first").x = 55
            Ejs.updateProperty("x", 55)
            VAPI.saveEditingState()
            var text = VAPI.editedSourceCode()
            page.forceActiveFocus()
            compare(VAPI.editedSourceCode(), text, "the stale value is not written back")
            compare(item("first").x, 55)
        }

        function test_idRowAppliesNothing() {
            open()
            select("first")
            var before = VAPI.editedSourceCode()
            editRow("id", "other")
            compare(VAPI.editedSourceCode(), before)
        }

        function test_handlerRowIsWrittenNotRun_data() {
            return [
                { tag: "signal handler", name: "onWidthChanged", value: "opacity = 0.5", runsOnBuild: false },
                { tag: "block handler", name: "onHeightChanged", value: "{ opacity = 0.5; rotation = 1 }", runsOnBuild: false },
                { tag: "attached handler", name: "Component.onCompleted", value: "opacity = 0.5", runsOnBuild: true }
            ]
        }
        function test_handlerRowIsWrittenNotRun(row) {
            open()
            select("first")
            var panel = findChild(page, "editPanel")
            panel.codeShown = false
            findChild(page, "newPropertyName").text = row.name
            var v = findChild(page, "newPropertyValue")
            v.text = row.value
            v.forceActiveFocus()
            keyClick(Qt.Key_Return)
            verify(VAPI.editedSourceCode().indexOf(row.name + " : " + row.value) > 0, "written")
            compare(Ejs.elementObj.objectName, "first", "the same object stays selected after the rebuild")
            compare(Ejs.elementObj.opacity, row.runsOnBuild ? 0.5 : 1, "run only by the scene it is bound in")
            if (!row.runsOnBuild) {
                Ejs.elementObj.width = 123
                Ejs.elementObj.height = 77
                compare(Ejs.elementObj.opacity, 0.5, "bound by the rebuild")
            }
            checkOracle("after the handler row")
        }

        function test_newPropertyRow() {
            open()
            select("first")
            var panel = findChild(page, "editPanel")
            verify(!panel.addProperty("width", "5"), "an existing name")
            verify(panel.addProperty("opacity", "0.5"))
            compare(item("first").opacity, 0.5)
            verify(textOf(item("first")).indexOf("color: 'red'\n        opacity : 0.5") > 0, textOf(item("first")))
            checkOracle("after the new property")
        }

        function test_copyAndPaste() {
            open()
            select("first")
            keyClick(Qt.Key_C, Qt.ControlModifier)
            compare(VAPI.getClipboard(), textOf(item("first")))
            compare(Ejs.elementObj, Ejs.editorObj, "the numbered parent is selected")
            select("second")
            var n = Ejs.map.length
            keyClick(Qt.Key_V, Qt.ControlModifier)
            compare(Ejs.elementObj.element, n)
            compare(Ejs.elementObj.parent, item("second"))
            checkOracle("after the paste")
            var text = VAPI.editedSourceCode()
            verify(text.indexOf("id: first_1") > 0, "a fresh id")
            verify(text.indexOf("\n        Rectangle {\n        id: first_1") > 0 || text.indexOf("\nRectangle {\n        id: first_1") > 0, text)
            // The paste is a state of its own.
            keyClick(Qt.Key_Z, Qt.ControlModifier)
            compare(VAPI.editedSourceCode(), pageText)
            keyClick(Qt.Key_Y, Qt.ControlModifier)
            compare(VAPI.editedSourceCode(), text)
        }

        function test_pasteRefused_data() {
            return [
                { tag: "imports", clip: "import QtQuick 2.15\nRectangle { }", message: "Imports can't be pasted into an object" },
                { tag: "does not parse", clip: "Rectangle { width: ", message: "The clipboard holds no object" },
                { tag: "no object", clip: "width: 5", message: "The clipboard holds no object" },
                { tag: "unknown type", clip: "Nothing { }" },
                { tag: "two objects", clip: "Rectangle { width: 5 }\nText { Rectangle { } }",
                  message: "The clipboard holds 2 objects: copy one object to paste it" }
            ]
        }
        function test_pasteRefused(row) {
            open()
            select("second")
            VAPI.setClipboard(row.clip)
            var before = VAPI.editedSourceCode()
            var n = Ejs.map.length
            var kids = item("second").children.length
            keyClick(Qt.Key_V, Qt.ControlModifier)
            compare(VAPI.editedSourceCode(), before)
            compare(Ejs.map.length, n)
            compare(item("second").children.length, kids)
            if (row.message !== undefined)
                compare(findChild(page, "msgd").msg, row.message)
            checkOracle("after a refused paste")
        }

        function test_copyOnRootChangesNothing() {
            open()
            select("")
            keyClick(Qt.Key_C, Qt.ControlModifier)
            compare(Ejs.elementObj, Ejs.editorObj)
            var n = Ejs.map.length
            VAPI.setClipboard("Rectangle { width: 5 }")
            keyClick(Qt.Key_V, Qt.ControlModifier)
            compare(Ejs.elementObj.parent, Ejs.editorObj, "pasted into the root, which is numbered")
            checkOracle("after pasting into the root")
            // Escape on the root goes nowhere.
            select("")
            keyClick(Qt.Key_Escape)
            compare(Ejs.elementObj, Ejs.editorObj)
        }

        function test_selectionFollowsRebuilds() {
            open()
            // An object before the selected one comes and goes with undo/redo.
            select("first")
            keyClick(Qt.Key_Delete)
            select("second")
            var n0 = Ejs.element
            keyClick(Qt.Key_Z, Qt.ControlModifier)
            verify(VAPI.editedSourceCode().indexOf("\"first\"") > 0)
            compare(Ejs.elementObj.objectName, "second", "after undo")
            editRow("width", "111")
            compare(item("second").width, 111)
            verify(textOf(item("second")).indexOf("width: 111") > 0)
            compare(item("first").width, 300)
            keyClick(Qt.Key_Z, Qt.ControlModifier)
            keyClick(Qt.Key_Y, Qt.ControlModifier)
            compare(Ejs.elementObj.objectName, "second", "after redo")
            checkOracle("after undo and redo")
        }

        // Undo and redo of a deletion change the live scene itself: an object
        // written in literal values comes back into it; one with an id, which
        // the rest of the page may name, comes back through a rebuild.
        function test_deletionStepsInTheScene_data() {
            return [
                { tag: "literal object", name: "inner", parent: "second", inScene: true, width: 50 },
                { tag: "object with an id", name: "first", parent: "", inScene: false, width: 300 },
                { tag: "binding to the page", name: "follower", parent: "", inScene: false, width: 480,
                  text: pageText.replace(/\}\n$/, "    Rectangle { objectName: \"follower\"; y: 700; width: root.width / 4; height: 100 }\n}\n") }
            ]
        }
        function test_deletionStepsInTheScene(row) {
            var text = row.text || pageText
            open(text)
            var area = findChild(page, "sceneArea")
            var at = sceneAreaPointOf(item(row.name))
            mouseClick(area, at.x, at.y)
            compare(Ejs.elementObj, item(row.name))
            keyClick(Qt.Key_Delete)
            var deleted = VAPI.editedSourceCode()
            verify(deleted.indexOf("\"" + row.name + "\"") < 0, deleted)
            var scene = Ejs.editorObj
            keyClick(Qt.Key_Z, Qt.ControlModifier)
            compare(VAPI.editedSourceCode(), text)
            var back = item(row.name)
            compare(back.parent, item(row.parent))
            compare(back.width, row.width, "as the page shows it")
            compare(Ejs.editorObj === scene, row.inScene, "the scene kept")
            checkOracle("after undo")
            // Back in its place among its siblings, so it paints as before.
            var kids = item("").children
            var order = []
            for (var i = 0; i < kids.length; i++)
                if (kids[i].objectName === "first" || kids[i].objectName === "second")
                    order.push(kids[i].objectName)
            compare(order, ["first", "second"])
            // Redo takes it out again; selected, it leaves no selection behind.
            at = sceneAreaPointOf(back)
            mouseClick(area, at.x, at.y)
            compare(Ejs.elementObj, back)
            scene = Ejs.editorObj
            keyClick(Qt.Key_Y, Qt.ControlModifier)
            compare(VAPI.editedSourceCode(), deleted)
            verify(Ejs.editorObj === scene, "the scene kept on redo")
            verify(!findChild(Ejs.editorObj, row.name), "taken out")
            compare(Ejs.element, -1)
            compare(findChild(page, "codePane").text, "")
            checkOracle("after redo")
        }

        function test_objectPutBackKeepsItsPlace_data() {
            return [ { tag: "first", name: "a" }, { tag: "middle", name: "b" }, { tag: "last", name: "c" } ]
        }
        function test_objectPutBackKeepsItsPlace(row) {
            var text = "import QtQuick 2.15\n\nRectangle {\n    width: 1920\n    height: 1080\n" +
                "    Rectangle { objectName: \"a\"; x: 0; width: 400; height: 400; color: 'red' }\n" +
                "    Rectangle { objectName: \"b\"; x: 300; width: 400; height: 400; color: 'green' }\n" +
                "    Rectangle {\n        objectName: \"c\"\n        x: 600\n        width: 400\n        height: 400\n" +
                "        Text { text: 'it\\'s \"here\"'; font { pixelSize: 40 } }\n    }\n}\n"
            open(text)
            var area = findChild(page, "sceneArea")
            var it = item(row.name)
            // A click on the part no later sibling covers.
            var at = it.mapToItem(area, row.name === "c" ? it.width - 20 : 20, it.height - 20)
            mouseClick(area, at.x, at.y)
            compare(Ejs.elementObj, it)
            keyClick(Qt.Key_Delete)
            var scene = Ejs.editorObj
            keyClick(Qt.Key_Z, Qt.ControlModifier)
            compare(VAPI.editedSourceCode(), text)
            verify(Ejs.editorObj === scene, "put back into the scene")
            var kids = item("").children, order = []
            for (var i = 0; i < kids.length; i++)
                if (["a", "b", "c"].indexOf(kids[i].objectName) >= 0)
                    order.push(kids[i].objectName)
            compare(order, ["a", "b", "c"])
            checkOracle("after undo")
            // What the scene shows there again is the restored object.
            it = item(row.name)
            at = it.mapToItem(area, row.name === "c" ? it.width - 20 : 20, it.height - 20)
            mouseClick(area, at.x, at.y)
            compare(Ejs.elementObj.objectName === "" ? Ejs.elementObj.parent.objectName : Ejs.elementObj.objectName, row.name)
            if (row.name === "c")
                compare(findChild(item("c"), "").text, "it's \"here\"")
        }

        // An Apply that left a literal object literal is undone and redone in
        // the scene, the object renewed in its place and still selected.
        function test_applyStepsInTheScene() {
            open()
            var area = findChild(page, "sceneArea")
            var at = sceneAreaPointOf(item("inner"))
            mouseClick(area, at.x, at.y)
            compare(Ejs.elementObj, item("inner"))
            var pane = findChild(page, "codePane")
            pane.text = pane.text.replace("width: 50", "width: 80; color: 'blue'")
            mouseClick(findChild(page, "applyButton"))
            var applied = VAPI.editedSourceCode()
            compare(item("inner").width, 80)
            var scene = Ejs.editorObj
            keyClick(Qt.Key_Z, Qt.ControlModifier)
            compare(VAPI.editedSourceCode(), pageText)
            verify(Ejs.editorObj === scene, "undone in the scene")
            compare(Ejs.elementObj, item("inner"), "still selected")
            compare(item("inner").width, 50)
            verify(Qt.colorEqual(item("inner").color, "white"), "its colour as built")
            compare(pane.text, VAPI.sourceCode(Ejs.map[Ejs.element].pfirst, Ejs.map[Ejs.element].plast))
            checkOracle("after undo")
            keyClick(Qt.Key_Y, Qt.ControlModifier)
            compare(VAPI.editedSourceCode(), applied)
            verify(Ejs.editorObj === scene, "redone in the scene")
            compare(item("inner").width, 80)
            verify(Qt.colorEqual(item("inner").color, "blue"))
            compare(item("inner").parent, item("second"))
            checkOracle("after redo")
        }

        function test_codeApplyPushesAState() {
            open()
            select("first")
            var pane = findChild(page, "codePane")
            pane.text = pane.text.replace("color: 'red'", "color: 'blue'")
            verify(findChild(page, "editPanel").apply())
            compare(Ejs.elementObj.objectName, "first")
            compare(String(item("first").color), "#0000ff")
            keyClick(Qt.Key_Z, Qt.ControlModifier)
            compare(VAPI.editedSourceCode(), pageText)
            // A rejected text leaves text and scene as they were.
            select("first")
            var before = VAPI.editedSourceCode()
            pane.text = "Rectangle { Nothing { } }"
            verify(!findChild(page, "editPanel").apply())
            compare(VAPI.editedSourceCode(), before)
            checkOracle("after a refused apply")
        }

        // The new item shows the values its prototype wrote into the text,
        // not its file's own defaults.
        function test_addedItemShowsItsPrototype() {
            open()
            select("first")
            page.addAtSelection(fixtures + "BasicRectangle.qml")
            var added = Ejs.elementObj
            verify(Qt.colorEqual(added.color, "lightblue"), String(added.color))
            verify(VAPI.editedSourceCode().indexOf("color: 'lightblue'") >= 0)
        }

        function test_pauseAndResumeAll() {
            open()
            select("first")
            page.addAtSelection(fixtures + "DigitalClock.qml")
            var clock = Ejs.elementObj
            var pause = findChild(page, "pauseButton")
            mouseClick(pause)
            compare(clock.calls, "p")
            mouseClick(pause)
            compare(clock.calls, "pr")
        }

        function test_closeAsksBeforeDroppingEdits() {
            open()
            page.close()
            compare(pops, 1, "nothing to lose")
            select("first")
            Ejs.updateProperty("x", 1)
            page.close()
            compare(pops, 1)
            verify(findChild(page, "discardDialog").visible)
            mouseClick(findChild(page, "discardCancel"))
            compare(pops, 1)
            page.close()
            mouseClick(findChild(page, "discardAccept"))
            compare(pops, 2)
        }

        function test_columnDividerStaysInside() {
            open()
            var panel = findChild(page, "editPanel")
            panel.codeShown = false
            wait(0)
            var d = findChild(page, "columnDivider")
            mousePress(d, 2, 2)
            mouseMove(d, -5000, 2)
            mouseRelease(d, -5000, 2)
            verify(panel.propColumnWidth >= 0)
            mousePress(d, 2, 2)
            mouseMove(d, 5000, 2)
            mouseRelease(d, 5000, 2)
            verify(d.x + d.width <= findChild(page, "propertyTable").width, "still inside")
        }

        function test_playIsAPinnedPreview() {
            open()
            select("first")
            Ejs.updateProperty("x", 42)
            page.play()
            compare(pushed.length, 1)
            compare(pushed[0].properties.preview, true)
            compare(VAPI.readTextFile("main2.qml"), VAPI.editedSourceCode())
            // Meanwhile the base folder moves to another project.
            writeProject("Other", "import QtQuick 2.15\nItem {}\n")
            VAPI.setBaseFolder("Other")
            page.play()
            compare(pushed.length, 1, "no preview of another project")
            verify(!VAPI.fileExist("file://" + work + "/Other/main2.qml"))
            verify(!page.saveLocal())
            compare(VAPI.readTextFile("file://" + work + "/Other/main.qml"), "import QtQuick 2.15\nItem {}\n")
            verify(!VAPI.fileExist("file://" + work + "/Other/dirmap"))
            VAPI.setBaseFolder("Desk")
        }
    }
}
