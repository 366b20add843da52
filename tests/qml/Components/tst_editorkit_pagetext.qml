import QtQuick 2.15
import QtTest 1.2
import Velmo.Editor 1.0
import Velmo.Components 1.0

// Editor pages against the editor library and the page text in VAPI: what
// a page writes is text that loads again and shows what was typed.
Item {
    id: scene
    property real dp: 1
    width: 1000
    height: 800

    Item {
        id: stackView
        property int pops: 0
        function pop() { pops++ }
    }
    Item { id: holder; width: 900; height: 700 }

    readonly property string header: "import QtQuick 2.15\nimport Velmo.Components 1.0\n"
    property int selects: 0

    function load(body) {
        Ejs.JVAPI = VAPI
        var text = header + body
        VAPI.setSourceCode(text)
        Ejs.map = VAPI.parseAndGetMap(text)
        Ejs.dirmap = {}
        Ejs.propertyEdited = false
        Ejs.codeEdited = false
        scene.selects = 0
        Ejs.selectItem = function () { scene.selects++ }
        stackView.pops = 0
    }
    function select(typename, live) {
        for (var i = 0; i < Ejs.map.length; i++) {
            if (Ejs.map[i].typename === typename) {
                Ejs.element = i
                Ejs.elementObj = live
                return
            }
        }
        tc.fail("no " + typename + " in the page")
    }
    function findByName(root, name) {
        if (root.objectName === name)
            return root
        for (var i = 0; i < root.children.length; ++i) {
            var f = findByName(root.children[i], name)
            if (f)
                return f
        }
        return null
    }
    function collect(root, prop, out) {
        if (root[prop] !== undefined)
            out.push(root)
        for (var i = 0; i < root.children.length; ++i)
            collect(root.children[i], prop, out)
    }
    // The page text built as a scene; its first child is the edited item.
    function rebuilt() {
        var root = Qt.createQmlObject(VAPI.editedSourceCode(), holder)
        tc.verify(root, "the page text loads")
        return root.children[0]
    }

    TestCase {
        id: tc
        name: "PageText"
        when: windowShown

        function cleanup() {
            for (var i = holder.children.length - 1; i >= 0; --i)
                holder.children[i].destroy()
            wait(0)
        }

        function test_textRoundTrip_data() {
            return [
                { tag: "quotes, touch", text: "say \"hi\"", desktop: false },
                { tag: "backslash, desktop", text: "C:\\temp\\new", desktop: true },
                { tag: "line breaks, touch", text: "one\ntwo\n\tthree", desktop: false },
                { tag: "non-ASCII, desktop", text: "Grüße, 東京 😀", desktop: true },
                { tag: "markup stays text", text: "<b>bold</b> & <img src='x'>", desktop: false },
            ]
        }
        function test_textRoundTrip(data) {
            load("BasicRectangle {\n    BasicText {\n        text: 'old'\n        color: 'black'\n        font.pixelSize: 80\n    }\n}\n")
            var live = Qt.createQmlObject("import Velmo.Components 1.0; BasicText { text: 'old' }", holder)
            select("BasicText", live)
            tryCompare(live.editor, "status", Component.Ready)
            var page = live.editor.createObject(holder, { width: 800, height: 600, radEditor: data.desktop })
            page.init()
            var areas = []
            collect(page, "_textEdit", areas)
            areas[0].text = data.text
            var bars = []
            collect(page, "spinboxSizes", bars)
            bars[0].fontPixelSize = "44"
            bars[0].setColor("#80ff0000")
            mouseClick(findByName(page, "applyButton"))
            compare(Ejs.codeEdited, true)
            compare(Ejs.propertyEdited, true)
            var item = rebuilt()
            compare(item.text, data.text)
            compare(item.font.pixelSize, 44)
            verify(Qt.colorEqual(item.color, "#80ff0000"))
            compare(item.textFormat, Text.PlainText)
            if (data.desktop) {
                compare(live.text, data.text)
                compare(live.font.pixelSize, 44)
                compare(scene.selects, 1)
                compare(stackView.pops, 0)
            } else {
                compare(stackView.pops, 1)
            }
        }

        // The faults of writing numbers as typed: each of these made the
        // page fail to load or load the wrong value.
        function test_badNumberKeepsThePage_data() {
            return [
                { tag: "fraction", size: "40.5" },
                { tag: "unit", size: "3 days" },
                { tag: "comma", size: "25,77" },
                { tag: "empty", size: "" },
            ]
        }
        function test_badNumberKeepsThePage(data) {
            load("BasicRectangle {\n    BasicText {\n        text: 'old'\n        font.pixelSize: 80\n    }\n}\n")
            var before = VAPI.editedSourceCode()
            var live = Qt.createQmlObject("import Velmo.Components 1.0; BasicText { text: 'old' }", holder)
            select("BasicText", live)
            tryCompare(live.editor, "status", Component.Ready)
            var page = live.editor.createObject(holder, { width: 800, height: 600, radEditor: true })
            page.init()
            var bars = []
            collect(page, "spinboxSizes", bars)
            bars[0].fontPixelSize = data.size
            mouseClick(findByName(page, "applyButton"))
            compare(VAPI.editedSourceCode(), before)
            verify(page.message.length > 0)
            compare(live.font.pixelSize, 80)
            compare(rebuilt().font.pixelSize, 80)
        }

        function test_buttonScriptWritten() {
            load("BasicRectangle {\n    BasicButton {\n        text: 'Button'\n        option: 'default' // info, danger, success, primary\n        fontPixelSize: 48\n        onClicked: {\n        }\n    }\n}\n")
            var live = Qt.createQmlObject("import Velmo.Components 1.0; BasicButton {}", holder)
            select("BasicButton", live)
            tryCompare(live.editor, "status", Component.Ready)
            var page = live.editor.createObject(holder, { width: 800, height: 600, radEditor: true })
            page.init()
            compare(page.script, "{\n        }")
            page.buttonText = "Go \"now\""
            page.script = "{ text = 'clicked' }"
            mouseClick(findByName(page, "applyButton"))
            page.destroy()
            wait(0)
            var item = rebuilt()
            compare(item.text, "Go \"now\"")
            item.clicked()
            compare(item.text, "clicked")
            live.z = 10
            mouseClick(live)
            compare(live.text, "clicked")
        }

        function test_rectangleColoursAndWidth() {
            load("BasicRectangle {\n    BasicRectangle {\n        color: 'white'\n        width: 300\n        height: 300\n        border.width: 1\n        border.color: 'white'\n    }\n}\n")
            var live = Qt.createQmlObject("import Velmo.Components 1.0; BasicRectangle {}", holder)
            select("BasicRectangle", live)
            // The inner rectangle is numbered first.
            Ejs.element = 0
            tryCompare(live.editor, "status", Component.Ready)
            var page = live.editor.createObject(holder, { width: 800, height: 600 })
            page.init()
            page.sample.color = "#40102030"
            page.borderWidthText = "6px"
            mouseClick(findByName(page, "applyButton"))
            var item = rebuilt()
            verify(Qt.colorEqual(item.color, "#40102030"), String(item.color))
            compare(item.border.width, 6)
        }

        // A picture comes into "images" under a name of its own, and the
        // dirmap follows; the file another item names stays as it was.
        function test_imageIntoProject() {
            verify(VAPI.createProject("pageTextImages"))
            VAPI.setBaseFolder("pageTextImages")
            var base = VAPI.getBaseFolder()
            verify(VAPI.writeToFile("mine", "pick/logo.png"))
            verify(VAPI.writeToFile("theirs", "images/logo.png"))
            load("BasicRectangle {\n    BasicImage {\n        source: \"images/old.png\"\n    }\n    BasicImage {\n        source: \"images/logo.png\"\n    }\n}\n")
            Ejs.dirmap = { "images/old.png": 3, "images/logo.png": 1 }
            var live = Qt.createQmlObject("import Velmo.Components 1.0; BasicImage {}", holder)
            live.source = "file://" + base + "/images/old.png"
            select("BasicImage", live)
            tryCompare(live.editor, "status", Component.Ready)
            var page = live.editor.createObject(holder, { width: 800, height: 600, radEditor: true })
            page.init()
            page.previewSource = "file://" + base + "/pick/logo.png"
            mouseClick(findByName(page, "applyButton"))
            var text = VAPI.editedSourceCode()
            verify(text.indexOf("source: \"images/logo_1.png\"") > 0, text)
            verify(text.indexOf("source: \"images/logo.png\"") > 0, "the other item keeps its picture")
            compare(VAPI.readTextFile("images/logo.png"), "theirs")
            compare(VAPI.readTextFile("images/logo_1.png"), "mine")
            compare(Ejs.dirmap["images/logo_1.png"], 0)
            compare(Ejs.dirmap["images/logo.png"], 1)
            compare(Ejs.dirmap["images/old.png"], undefined, "no text names the old picture")
            compare(scene.selects, 1)
        }
    }
}
