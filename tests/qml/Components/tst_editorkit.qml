import QtQuick 2.15
import QtTest 1.2
import Velmo.Components 1.0
import "qrc:///Velmo/Components/editorkit.js" as EK
import "qrc:///Velmo/Components/editorseam.js" as Seam

Item {
    id: scene
    property real dp: 1
    width: 1000
    height: 800

    // The touch form leaves a page through the root window's stack.
    Item {
        id: stackView
        property int pops: 0
        function pop() { pops++ }
    }

    Item { id: holder; width: 900; height: 700 }

    // Stands in for the editor library: records what a page asks of it.
    function recorder(item, typename, source) {
        var props = {}
        for (var k in source)
            props[k] = { value: source[k], pfirst: 0, plast: 0 }
        var r = {
            calls: [],
            elementObj: item,
            element: 0,
            map: [{ typename: typename, pfirst: 0, pfirstL: 0, plast: 0, properties: props }],
            propertyEdited: false,
            codeEdited: false,
            dirmap: {},
            getProperty: function (key) { return r.map[0].properties[key].value },
            updateProperty: function (key, value) {
                r.calls.push({ fn: "updateProperty", key: key, value: value, edited: r.propertyEdited || r.codeEdited })
                if (!r.map[0].properties[key])
                    r.map[0].properties[key] = { pfirst: 0, plast: 0 }
                r.map[0].properties[key].value = String(value)
            },
            addFileToDirmap: function (f) { r.calls.push({ fn: "addFileToDirmap", key: f }); r.dirmap[f] = 0 },
            removeFileFromDirmap: function (f) { r.calls.push({ fn: "removeFileFromDirmap", key: f }) },
            selectItem: function (o) { r.calls.push({ fn: "selectItem", edited: r.propertyEdited && r.codeEdited, same: o === item }) }
        }
        return r
    }
    function writes(r) {
        var out = []
        for (var i = 0; i < r.calls.length; ++i)
            if (r.calls[i].fn === "updateProperty")
                out.push(r.calls[i].key + "=" + r.calls[i].value)
        return out
    }
    function count(r, fn) {
        var n = 0
        for (var i = 0; i < r.calls.length; ++i)
            if (r.calls[i].fn === fn)
                n++
        return n
    }
    function make(type, props) {
        var o = Qt.createQmlObject("import QtQuick 2.15; import Velmo.Components 1.0; " + type + " {}", holder)
        for (var k in props)
            o[k] = props[k]
        return o
    }
    function findByName(root, name) {
        if (!root)
            return null
        if (root.objectName === name)
            return root
        var kids = root.children
        for (var i = 0; kids && i < kids.length; ++i) {
            var f = findByName(kids[i], name)
            if (f)
                return f
        }
        return null
    }

    property int saves: 0

    // The text tool bar of a page, and the field of a list row by its role.
    function bar(page) {
        var found = []
        collectIn(page, "spinboxSizes", found)
        return found[0]
    }
    function rowField(page, row, role) {
        var found = []
        collectIn(page, "role", found)
        for (var i = 0; i < found.length; ++i)
            if (found[i].row === row && found[i].role === role)
                return found[i]
        if (role === "shown")
            return findByName(page, "visibleBox" + row)
        return null
    }
    function collectIn(root, prop, out) {
        if (root[prop] !== undefined)
            out.push(root)
        for (var i = 0; i < root.children.length; ++i)
            collectIn(root.children[i], prop, out)
    }

    TestCase {
        name: "ComponentProtocol"
        when: windowShown

        function cleanup() {
            Seam.ejs = null
            Seam.onSaveEditingState = null
            for (var i = holder.children.length - 1; i >= 0; --i)
                holder.children[i].destroy()
            wait(0)
        }

        function test_protocol_data() {
            return [
                { tag: "BasicText", editor: true, page: "BasicTextEditor.qml", evaluate: true, controls: [] },
                { tag: "BasicImage", editor: true, page: "BasicImageEditor.qml", evaluate: true, controls: [] },
                { tag: "BasicVideo", editor: true, page: "BasicVideoEditor.qml", evaluate: false, controls: ["play", "pause", "stop", "seek"] },
                { tag: "BasicRectangle", editor: true, page: "BasicRectangleEditor.qml", evaluate: true, controls: [] },
                { tag: "BasicButton", editor: true, page: "BasicButtonEditor.qml", evaluate: true, controls: [] },
                { tag: "BasicEdit", editor: false, evaluate: true, controls: [] },
                { tag: "BasicRow", editor: false, evaluate: false, controls: [] },
                { tag: "BasicColumn", editor: false, evaluate: false, controls: [] },
                { tag: "BasicGrid", editor: false, evaluate: false, controls: [] },
                { tag: "DigitalClock", editor: true, page: "DigitalClockEditor.qml", evaluate: true, controls: [] },
                { tag: "AnalogClock", editor: true, page: "AnalogClockEditor.qml", evaluate: false, controls: [] },
                { tag: "BasicCalendar", editor: true, page: "BasicCalendarEditor.qml", evaluate: false, controls: [] },
            ]
        }
        function test_protocol(data) {
            var type = data.tag
            var item = make(type, {})
            verify(item, "created from import Velmo.Components 1.0")
            compare(item.element, -1)
            if (data.editor) {
                verify(item.editor !== undefined && item.editor !== null, "has an editor page")
                compare(String(item.editor.url).split("/").pop(), data.page)
                tryCompare(item.editor, "status", Component.Ready)
                Seam.ejs = recorder(item, type, {})
                var page = item.editor.createObject(holder, { width: 600, height: 500 })
                verify(page, "editor page created")
                compare(page.radEditor, false)
                compare(page.size, "large")
                page.radEditor = true
                compare(page.size, "base")
                compare(typeof page.init, "function")
                compare(typeof page.save, "function")
                compare(typeof page.saveRad, "function")
                var apply = findByName(page, "applyButton")
                verify(apply, "Apply button")
                compare(apply.text, "Apply")
                compare(apply.option, "success")
                page.destroy()
            } else {
                compare(item.editor, undefined)
            }
            compare(typeof item.evaluate, data.evaluate ? "function" : "undefined")
            for (var i = 0; i < data.controls.length; ++i)
                compare(typeof item[data.controls[i]], "function", data.controls[i])
            // Resume-all leaves a paused video paused: it offers none of these.
            if (type === "BasicVideo") {
                compare(typeof item.resume, "undefined")
                compare(typeof item.start, "undefined")
                compare(typeof item.restart, "undefined")
            }

            var map = VAPI.parseAndGetMap(item.cPrototype)
            compare(map.length, 1, "one numbered object")
            compare(map[0].typename, type)
            verify(Object.keys(map[0].properties).length > 0, "typical bindings")
            verify(item.cPrototype.indexOf("id:") < 0, "no id")
            var made = Qt.createQmlObject("import QtQuick 2.15; import Velmo.Components 1.0;\n" + item.cPrototype + "\n", holder)
            verify(String(made).indexOf(type + "_QMLTYPE") === 0, String(made))
            made.destroy()
        }

        function test_previewFillsItsParent_data() {
            return [
                { tag: "BasicText", margin: 0 },
                { tag: "BasicImage", margin: 4 },
                { tag: "BasicRectangle", margin: 4 },
                { tag: "DigitalClock", margin: 4 },
                { tag: "AnalogClock", margin: 4 },
                { tag: "BasicRow", margin: 4 },
            ]
        }
        function test_previewFillsItsParent(data) {
            var item = make(data.tag, {})
            var box = Qt.createQmlObject("import QtQuick 2.15; Item { width: 100; height: 80 }", holder)
            var p = item.preview.createObject(box)
            verify(p)
            compare(p.width, 100 - 2 * data.margin)
            compare(p.height, 80 - 2 * data.margin)
            compare(p.element, undefined, "previews are not numbered")
        }

        function test_stringText_data() {
            return [
                { tag: "plain", s: "Basic Text" },
                { tag: "double quotes", s: "say \"hi\"" },
                { tag: "single quote", s: "it's" },
                { tag: "backslash", s: "C:\\path\\n" },
                { tag: "line breaks", s: "two\nlines\r\nand\ttab" },
                { tag: "non-ASCII", s: "Grüße – 東京 😀 ñ" },
                { tag: "line separator", s: "a\u2028b" },
                { tag: "empty", s: "" },
                { tag: "looks like code", s: "\" + Qt.quit() + \"" },
            ]
        }
        function test_stringText(data) {
            var lit = EK.stringText(data.s)
            compare(lit.charAt(0), "\"")
            for (var i = 0; i < lit.length; ++i)
                verify(lit.charCodeAt(i) >= 0x20 && lit.charCodeAt(i) < 0x7f, "ASCII only: " + lit)
            var o = Qt.createQmlObject("import QtQml 2.15; QtObject { property string v: " + lit + " }", holder)
            compare(o.v, data.s)
            var t = Qt.createQmlObject("import Velmo.Components 1.0; BasicText { text: " + lit + " }", holder)
            compare(t.text, data.s)
        }

        function test_colorText_data() {
            return [
                { tag: "opaque", c: "#123456", text: "\"#123456\"" },
                { tag: "named", c: "white", text: "\"#ffffff\"" },
                { tag: "half alpha", c: "#80ff0000", text: "\"#80ff0000\"" },
                { tag: "transparent", c: "transparent", text: "\"#00000000\"" },
                { tag: "rgba", c: Qt.rgba(0, 0, 1, 64 / 255), text: "\"#400000ff\"" },
            ]
        }
        function test_colorText(data) {
            var text = EK.colorText(data.c)
            compare(text, data.text)
            var o = Qt.createQmlObject("import QtQuick 2.15; QtObject { property color v: " + text + " }", holder)
            verify(Qt.colorEqual(o.v, data.c), String(o.v))
        }

        function test_numbers_data() {
            return [
                { tag: "integer", text: "40", o: { integer: true }, ok: true, out: "40" },
                { tag: "blanks around", text: "  12 ", o: { integer: true }, ok: true, out: "12" },
                { tag: "fraction for an integer key", text: "40.5", o: { integer: true }, ok: false },
                { tag: "fraction for a real key", text: "0.25", o: {}, ok: true, out: "0.25" },
                { tag: "leading dot", text: ".5", o: {}, ok: true, out: "0.5" },
                { tag: "exponent", text: "1e3", o: { integer: true }, ok: true, out: "1000" },
                { tag: "unit after the number", text: "3 days", o: {}, ok: false },
                { tag: "comma", text: "25,77", o: {}, ok: false },
                { tag: "empty", text: "", o: {}, ok: false },
                { tag: "hex", text: "0x10", o: {}, ok: false },
                { tag: "Infinity", text: "Infinity", o: {}, ok: false },
                { tag: "NaN", text: "NaN", o: {}, ok: false },
                { tag: "huge", text: "1e999", o: {}, ok: false },
                { tag: "minus zero", text: "-0", o: {}, ok: true, out: "0" },
                { tag: "clamped high", text: "500", o: { integer: true, min: 1, max: 100 }, ok: true, out: "100" },
                { tag: "clamped low", text: "-3", o: { integer: true, min: 0 }, ok: true, out: "0" },
                { tag: "leading digits", text: "12px", o: { integer: true, leadingDigits: true }, ok: true, out: "12" },
                { tag: "no leading digits", text: "px", o: { integer: true, leadingDigits: true }, ok: false },
            ]
        }
        function test_numbers(data) {
            var r = EK.checkNumber(data.text, data.o)
            compare(r.ok, data.ok)
            if (data.ok) {
                compare(r.text, data.out)
                var o = Qt.createQmlObject("import QtQml 2.15; QtObject { property int i; property real v: " + r.text + " }", holder)
                compare(o.v, Number(data.out))
            } else {
                verify(r.message.length > 0, "the page says why")
            }
            compare(EK.integerText(37.42), "37")
        }

        // Every editor page, touch and desktop: writes in the page's order,
        // then the flags, then pop (touch) or select-and-save (desktop).
        function test_applyContract_data() {
            var rows = []
            var pages = [
                { name: "BasicText", props: { text: "old" }, source: { text: "'old'" },
                  edit: function (p) {
                      findChildByType(p, "area").text = "say \"hi\"\nnow"
                      var bar = findChildByType(p, "bar")
                      bar.fontPixelSize = "44"
                      bar.setColor("#80ff0000")
                  },
                  keys: ["text", "color", "font.family", "font.pixelSize"],
                  values: { "text": "\"say \\\"hi\\\"\\nnow\"", "color": "\"#80ff0000\"", "font.pixelSize": "44" },
                  live: { "text": "say \"hi\"\nnow", "font.pixelSize": 44 } },
                { name: "BasicRectangle", props: { color: "red" }, source: {},
                  edit: function (p) { p.borderWidthText = "7px"; p.sample.color = "#4000ff00" },
                  keys: ["color", "border.color", "border.width"],
                  values: { "color": "\"#4000ff00\"", "border.color": "\"#ffffff\"", "border.width": "7" },
                  live: { "border.width": 7 } },
                { name: "BasicButton", props: { text: "Go", option: "info" }, source: { onClicked: "{\n    }" },
                  edit: function (p) { p.buttonText = "Stop"; p.script = "{ console.log(1) }" },
                  keys: ["text", "option", "onClicked"],
                  values: { "text": "\"Stop\"", "option": "\"info\"", "onClicked": "{ console.log(1) }" },
                  live: { "text": "Stop", "option": "info" } },
                { name: "DigitalClock", props: { textColor: "yellow" }, source: {},
                  edit: function (p) { findChildByType(p, "bar").fontPixelSize = "90" },
                  keys: ["textColor", "font.family", "font.pixelSize"],
                  values: { "textColor": "\"#ffff00\"", "font.pixelSize": "90" },
                  live: { "font.pixelSize": 90 } },
                { name: "AnalogClock", props: { color: "#80000000", lightMode: false }, source: {},
                  edit: function (p) { },
                  keys: ["color", "lightMode"],
                  values: { "color": "\"#80000000\"", "lightMode": "false" },
                  live: { "lightMode": false } },
                { name: "BasicCalendar", props: {}, source: {},
                  edit: function (p) { findChildByType(p, "weekBar").fontPixelSize = "20" },
                  keys: ["dayOfWeekColor", "dayOfWeekFont.family", "dayOfWeekFont.pixelSize",
                         "dayColor", "dayFont.family", "dayFont.pixelSize"],
                  values: { "dayOfWeekColor": "\"#000000\"", "dayOfWeekFont.pixelSize": "20", "dayFont.pixelSize": "32" },
                  live: { "dayOfWeekFont.pixelSize": 20 } },
                { name: "ShadedText", props: {}, source: {},
                  edit: function (p) { findChildByType(p, "area").text = "Hi \"you\""; scene.bar(p).fontPixelSize = "50" },
                  keys: ["textItem.text", "textItem.color", "textItem.font.family", "textItem.font.pixelSize"],
                  values: { "textItem.text": "\"Hi \\\"you\\\"\"", "textItem.font.pixelSize": "50" },
                  live: { "textItem.text": "Hi \"you\"", "textItem.font.pixelSize": 50 } },
                { name: "LiveText", props: {}, source: {},
                  edit: function (p) { findChildByType(p, "area").text = "Hi"; scene.bar(p).fontPixelSize = "60" },
                  keys: ["text", "color", "font.family", "font.pixelSize", "animation"],
                  values: { "text": "\"Hi\"", "font.pixelSize": "60" },
                  live: { "text": "Hi", "font.pixelSize": 60 } },
                // Menu lists write only what changed, in the page's order.
                { name: "CartaMenu", props: {},
                  source: { model: "[{details: '', name: 'A', price: '1'}]", title: "'T'" },
                  edit: function (p) {
                      var title = findByName(p, "titleField")
                      mouseClick(title)
                      title.text = "Lunch"
                      scene.bar(p).fontPixelSize = "90"
                      var name = scene.rowField(p, 0, "name")
                      mouseClick(name)
                      name.text = "Soup"
                      scene.bar(p).fontPixelSize = "44"
                      mouseClick(scene.rowField(p, 0, "price"))
                      scene.bar(p).setColor("#112233")
                  },
                  keys: ["model", "title", "nameFont.pixelSize", "priceColor", "titleFont.pixelSize"],
                  values: { "model": "[{\"details\":\"\",\"name\":\"Soup\",\"price\":\"1\"}]", "title": "\"Lunch\"",
                            "nameFont.pixelSize": "44", "priceColor": "\"#112233\"", "titleFont.pixelSize": "90" },
                  live: { "title": "Lunch", "nameFont.pixelSize": 44, "titleFont.pixelSize": 90, "priceColor": "#112233",
                          "model.0.name": "Soup" } },
                { name: "MenuSlideshow", props: {},
                  source: { model0: "[{img: 'icons/noImage.png', details: 'd', name: 'A', price: '1', visible: true, color: 'black'},"
                                    + " {img: 'icons/noImage.png', details: '', name: 'B', price: '2', visible: true, color: 'black'}]",
                            model: "[]", title: "'T'" },
                  edit: function (p) { mouseClick(scene.rowField(p, 1, "shown")) },
                  keys: ["model0", "model"],
                  values: { "model": "[{\"img\":\"icons/noImage.png\",\"details\":\"d\",\"name\":\"A\",\"price\":\"1\",\"visible\":true,\"color\":\"black\"}]" },
                  live: { "model.length": 1, "model0.length": 2, "model0.1.visible": false } },
                { name: "MenuSlideshow title", type: "MenuSlideshow", props: { title: "T" },
                  source: { model0: "[{img: 'icons/noImage.png', details: 'd', name: 'A', price: '1', visible: true, color: 'black'}]",
                            model: "[]", title: "'T'" },
                  edit: function (p) { findByName(p, "titleField").text = "Menu's" },
                  keys: ["title"], values: { "title": "\"Menu's\"" }, live: { "title": "Menu's" } },
                { name: "Carousel", props: {},
                  source: { model: "[{img: 'icons/noImage.png', name: 'Pie', price: '3'}]" },
                  edit: function (p) { scene.rowField(p, 0, "price").text = "$14" },
                  keys: ["model"],
                  values: { "model": "[{\"img\":\"icons/noImage.png\",\"name\":\"Pie\",\"price\":\"$14\"}]" },
                  live: { "model.0.price": "$14" } },
                { name: "GridOrganizer", props: {},
                  source: { model: "[{img: 'icons/noImage.png', name: '900', price: '14.00'}]" },
                  edit: function (p) { scene.rowField(p, 0, "price").text = "15" },
                  keys: ["model"],
                  values: { "model": "[{\"img\":\"icons/noImage.png\",\"name\":\"900\",\"price\":\"15\"}]" },
                  live: { "model.0.price": "15" } },
                // Cards write their texts on every Apply, after a new picture.
                { name: "MenuItem1", props: { name: "Pasta", about: "x" },
                  source: { image: "\"images/old.png\"", name: "'Pasta'", about: "'x'" },
                  project: true,
                  edit: function (p) {
                      p.fileBrowser.fileSelected("file://" + VAPI.getBaseFolder() + "/src/pic.png")
                      findByName(p, "nameField").text = "Pie"
                  },
                  keys: ["image", "name", "about"],
                  values: { "image": "\"images/pic.png\"", "name": "\"Pie\"", "about": "\"x\"" },
                  live: { "name": "Pie", "about": "x" }, file: "images/pic.png" },
                { name: "MenuItem2", props: {}, source: {},
                  edit: function (p) { findByName(p, "nameField").text = "Cake"; scene.bar(p).fontPixelSize = "61" },
                  keys: ["name", "textItem.color", "textItem.font.family", "textItem.font.pixelSize"],
                  values: { "name": "\"Cake\"", "textItem.font.pixelSize": "61" },
                  live: { "name": "Cake", "textItem.font.pixelSize": 61 } },
                { name: "MenuItem3", props: {}, source: {},
                  edit: function (p) { findByName(p, "numberField").text = "7"; findByName(p, "caloriesField").text = "250" },
                  keys: ["name", "number", "calories"],
                  values: { "name": "\"DINNER\"", "number": "\"7\"", "calories": "\"250\"" },
                  live: { "number": "7", "calories": "250" } },
                { name: "MenuItem4", props: {}, source: {},
                  edit: function (p) { scene.bar(p).setColor("#80ff0000"); scene.bar(p).fontPixelSize = "33" },
                  keys: ["name", "textItem.color", "textItem.font.family", "textItem.font.pixelSize"],
                  values: { "textItem.color": "\"#80ff0000\"", "textItem.font.pixelSize": "33" },
                  live: { "textItem.color": "#80ff0000", "textItem.font.pixelSize": 33 } },
            ]
            for (var i = 0; i < pages.length; ++i) {
                for (var d = 0; d < 2; ++d) {
                    var row = {}
                    for (var k in pages[i])
                        row[k] = pages[i][k]
                    row.desktop = d === 1
                    row.tag = pages[i].name + (row.desktop ? " desktop" : " touch")
                    rows.push(row)
                }
            }
            return rows
        }
        function findChildByType(page, which) {
            // Controls reached by what they hold.
            var want = { area: "_textEdit", bar: "spinboxSizes", weekBar: "spinboxSizes" }[which]
            var found = []
            collect(page, want, found)
            return found[0]
        }
        function collect(root, prop, out) {
            if (root[prop] !== undefined)
                out.push(root)
            for (var i = 0; i < root.children.length; ++i)
                collect(root.children[i], prop, out)
        }
        function readPath(obj, key) {
            var parts = key.split(".")
            var v = obj
            for (var i = 0; i < parts.length; ++i)
                v = v[parts[i]]
            return v
        }
        function test_applyContract(data) {
            if (data.project) {
                var project = "contract" + data.tag.replace(/[^a-z0-9]/gi, "")
                verify(VAPI.createProject(project))
                VAPI.setBaseFolder(project)
                verify(VAPI.writeToFile("the new picture", "src/pic.png"))
            }
            var type = data.type || data.name
            var item = make(type, data.props)
            tryCompare(item.editor, "status", Component.Ready)
            var r = recorder(item, type, data.source)
            Seam.ejs = r
            scene.saves = 0
            Seam.onSaveEditingState = function () { scene.saves++ }
            stackView.pops = 0
            var page = item.editor.createObject(holder, { width: 800, height: 600 })
            if (data.desktop)
                page.radEditor = true
            page.init()
            // List rows are made when the page is laid out.
            waitForRendering(page)
            data.edit(page)
            mouseClick(findByName(page, "applyButton"))

            var w = writes(r)
            compare(w.length, data.keys.length, w.join(" | "))
            for (var i = 0; i < data.keys.length; ++i) {
                var key = w[i].substring(0, w[i].indexOf("="))
                compare(key, data.keys[i])
                if (data.values[key] !== undefined)
                    compare(w[i].substring(key.length + 1), data.values[key])
                verify(!r.calls[i].edited, "flags only after the writes")
            }
            compare(r.propertyEdited, true)
            compare(r.codeEdited, true)
            if (data.desktop) {
                compare(stackView.pops, 0, "the desktop page stays")
                compare(count(r, "selectItem"), 1)
                compare(scene.saves, 1, "one editing state")
                for (var key2 in data.live) {
                    var got = readPath(item, key2)
                    if (typeof data.live[key2] === "string" && data.live[key2].charAt(0) === "#")
                        verify(Qt.colorEqual(got, data.live[key2]), key2 + ": " + got)
                    else if (typeof data.live[key2] === "number")
                        compare(got, data.live[key2], key2)
                    else
                        compare(String(got), String(data.live[key2]), key2)
                }
            } else {
                compare(stackView.pops, 1, "the touch page leaves")
                compare(count(r, "selectItem"), 0)
                compare(scene.saves, 0)
            }
            if (data.file) {
                compare(r.dirmap[data.file], 0, "the picture enters the file map")
                compare(VAPI.readTextFile(data.file), "the new picture")
            }
            page.destroy()
        }

        // A number the page cannot write keeps the old value: nothing is
        // written, the page stays and says why.
        function test_applyRefusesBadNumbers_data() {
            return [
                { tag: "text size fraction", name: "BasicText", bar: "bar", size: "40.5" },
                { tag: "text size with unit", name: "BasicText", bar: "bar", size: "3 days" },
                { tag: "text size empty", name: "BasicText", bar: "bar", size: "" },
                { tag: "clock size comma", name: "DigitalClock", bar: "bar", size: "25,77" },
                { tag: "calendar size fraction", name: "BasicCalendar", bar: "weekBar", size: "2.5" },
                { tag: "shaded text size fraction", name: "ShadedText", bar: "bar", size: "40.5" },
                { tag: "live text size with unit", name: "LiveText", bar: "bar", size: "3 days" },
                { tag: "border width none", name: "BasicRectangle", border: "wide" },
            ]
        }
        function test_applyRefusesBadNumbers(data) {
            for (var d = 0; d < 2; ++d) {
                var item = make(data.name, {})
                tryCompare(item.editor, "status", Component.Ready)
                var r = recorder(item, data.name, {})
                Seam.ejs = r
                stackView.pops = 0
                var page = item.editor.createObject(holder, { width: 800, height: 600 })
                page.radEditor = d === 1
                page.init()
                var before = item.font ? item.font.pixelSize : 0
                if (data.border !== undefined)
                    page.borderWidthText = data.border
                else
                    findChildByType(page, data.bar).fontPixelSize = data.size
                mouseClick(findByName(page, "applyButton"))
                compare(writes(r).length, 0)
                compare(r.propertyEdited, false)
                compare(stackView.pops, 0)
                verify(page.message.length > 0, "the page says why")
                if (item.font)
                    compare(item.font.pixelSize, before, "the live item keeps its size")
                page.destroy()
            }
        }

        function test_webViewEditorApply() {
            var fake = Qt.createQmlObject("import QtQuick 2.15; Item { property url url: 'https://old.example/' }", holder)
            var c = Qt.createComponent("qrc:///Velmo/Components/BasicWebViewEditor.qml")
            compare(c.status, Component.Ready, c.errorString())
            for (var d = 0; d < 2; ++d) {
                var r = recorder(fake, "BasicWebView", {})
                Seam.ejs = r
                stackView.pops = 0
                scene.saves = 0
                Seam.onSaveEditingState = function () { scene.saves++ }
                var page = c.createObject(holder, { width: 600, height: 400, radEditor: d === 1 })
                page.init()
                compare(page.urlText, "https://old.example/")
                page.urlText = "https://new.example/a?b=\"c\""
                mouseClick(findByName(page, "applyButton"))
                compare(writes(r), ["url=\"https://new.example/a?b=\\\"c\\\"\""])
                compare(r.codeEdited, true)
                compare(stackView.pops, d === 1 ? 0 : 1)
                compare(scene.saves, d === 1 ? 1 : 0)
                page.destroy()
            }
        }

        // One click after several desktop Applies runs only the last script.
        function test_buttonApplyReplacesHandler() {
            var item = make("BasicButton", {})
            tryCompare(item.editor, "status", Component.Ready)
            var r = recorder(item, "BasicButton", { onClicked: "{\n    }" })
            Seam.ejs = r
            var scripts = ["{ text = text + 'a' }", "{ text = text + 'b' }", "{ text = text + 'c' }"]
            for (var i = 0; i < scripts.length; ++i) {
                var page = item.editor.createObject(holder, { width: 600, height: 400, radEditor: true })
                page.init()
                page.buttonText = "T"
                page.script = scripts[i]
                mouseClick(findByName(page, "applyButton"))
                page.destroy()
            }
            compare(item.text, "T")
            mouseClick(item)
            compare(item.text, "Tc")
            mouseClick(item)
            compare(item.text, "Tcc")
            compare(r.map[0].properties["onClicked"].value, "{ text = text + 'c' }")
        }

        // A click script that does not parse: nothing is written, the page
        // stays and says why, the live button keeps its text.
        function test_buttonScriptThatDoesNotParse() {
            for (var d = 0; d < 2; ++d) {
                var item = make("BasicButton", { text: "Go" })
                tryCompare(item.editor, "status", Component.Ready)
                var r = recorder(item, "BasicButton", { onClicked: "{\n    }" })
                Seam.ejs = r
                stackView.pops = 0
                var page = item.editor.createObject(holder, { width: 600, height: 400, radEditor: d === 1 })
                page.init()
                page.buttonText = "Stop"
                page.script = "{ text = ( }"
                mouseClick(findByName(page, "applyButton"))
                compare(writes(r).length, 0)
                compare(r.codeEdited, false)
                compare(stackView.pops, 0)
                verify(findByName(page, "message").text.length > 0)
                compare(item.text, "Go")
                page.destroy()
            }
        }

        function test_buttonOptionRestylesAtOnce() {
            var item = make("BasicButton", {})
            tryCompare(item.editor, "status", Component.Ready)
            var r = recorder(item, "BasicButton", { onClicked: "{}" })
            Seam.ejs = r
            var page = item.editor.createObject(holder, { width: 600, height: 400 })
            page.init()
            var box = null
            var found = []
            collect(page, "typeFont", found)
            box = found[0]
            box.currentIndex = 4
            box.activated(4)
            compare(item.option, "danger")
            compare(writes(r).length, 0, "nothing written before Apply")
        }

        // Text that a user types is shown as it is typed, never as markup.
        function test_typedTextIsPlain_data() {
            return [
                { tag: "BasicText", type: "BasicText" },
                { tag: "DigitalClock", type: "DigitalClock" },
                { tag: "BasicButton", type: "BasicButton" },
            ]
        }
        function test_typedTextIsPlain(data) {
            var item = make(data.type, {})
            if (data.type === "BasicButton") {
                var labels = []
                collect(item, "textFormat", labels)
                verify(labels.length > 0)
                for (var i = 0; i < labels.length; ++i)
                    compare(labels[i].textFormat, Text.PlainText)
                return
            }
            var t = data.type === "DigitalClock" ? item.itemText : item
            compare(t.textFormat, Text.PlainText)
            if (data.type === "BasicText") {
                item.text = "<b>x</b><img src='http://127.0.0.1:9/x.png'>"
                compare(item.lineCount, 1)
                verify(item.contentWidth > 200, "markup shown as characters")
            }
        }

        function test_wordWrap() {
            var t = make("BasicText", { width: 300, text: "one two three four five six seven" })
            compare(t.wrapMode, Text.NoWrap)
            compare(t.lineCount, 1)
            t.wordWrap = true
            verify(t.lineCount > 1)
        }

        function test_positionerGeometry_data() {
            return [
                { tag: "row of two", type: "BasicRow", w: 700, h: 100, n: 2, props: {},
                  cells: [[20, 20, 325, 60], [355, 20, 325, 60]] },
                { tag: "row of three, spacing 0", type: "BasicRow", w: 700, h: 100, n: 3, props: { spacing: 0, hMargin: 50 },
                  cells: [[50, 20, 200, 60], [250, 20, 200, 60], [450, 20, 200, 60]] },
                { tag: "column of two", type: "BasicColumn", w: 300, h: 500, n: 2, props: {},
                  cells: [[20, 20, 260, 225], [20, 255, 260, 225]] },
                { tag: "grid of three in two columns", type: "BasicGrid", w: 700, h: 300, n: 3, props: {},
                  cells: [[20, 20, 325, 125], [355, 20, 325, 125], [20, 155, 325, 125]] },
                { tag: "grid with own spacings", type: "BasicGrid", w: 700, h: 300, n: 4,
                  props: { columnSpacing: 60, rowSpacing: 0 },
                  cells: [[20, 20, 300, 130], [380, 20, 300, 130], [20, 150, 300, 130], [380, 150, 300, 130]] },
                { tag: "grid, no columns", type: "BasicGrid", w: 300, h: 300, n: 2, props: { cols: 0 },
                  cells: [[20, 20, 260, 125], [20, 155, 260, 125]] },
                { tag: "hidden child keeps its cell", type: "BasicRow", w: 700, h: 100, n: 2, props: {}, hide: 0,
                  cells: [[20, 20, 325, 60], [355, 20, 325, 60]] },
                { tag: "selection rectangle left out", type: "BasicRow", w: 700, h: 100, n: 2, props: {}, select: true,
                  cells: [[20, 20, 325, 60], [355, 20, 325, 60]] },
                { tag: "no children", type: "BasicColumn", w: 300, h: 300, n: 0, props: {}, cells: [] },
            ]
        }
        function test_positionerGeometry(data) {
            var p = make(data.type, {})
            p.width = data.w
            p.height = data.h
            for (var k in data.props)
                p[k] = data.props[k]
            var sel = null
            if (data.select)
                sel = Qt.createQmlObject("import QtQuick 2.15; Rectangle { property bool iAmRectSelect: true; x: 5; y: 6; width: 7; height: 8 }", p)
            var kids = []
            for (var i = 0; i < data.n; ++i)
                kids.push(Qt.createQmlObject("import QtQuick 2.15; Rectangle { x: 1; y: 2; width: 3; height: 4 }", p))
            if (data.hide !== undefined)
                kids[data.hide].visible = false
            for (var j = 0; j < data.cells.length; ++j) {
                var c = data.cells[j]
                compare(kids[j].x, c[0], "x of " + j)
                compare(kids[j].y, c[1], "y of " + j)
                compare(kids[j].width, c[2], "width of " + j)
                compare(kids[j].height, c[3], "height of " + j)
            }
            if (sel) {
                compare(sel.x, 5)
                compare(sel.width, 7)
                // Moving the selection does not move any child.
                sel.x = 50
                compare(kids[0].x, data.cells[0][0])
            }
            // A child's own geometry is replaced by the next layout.
            if (data.n > 0) {
                kids[0].width = 1
                p.spacing = p.spacing
                p.width = p.width + 0
                p.hMargin = p.hMargin + 1
                p.hMargin = p.hMargin - 1
                compare(kids[0].width, data.cells[0][2])
            }
        }

        // Files come into "images" under a name of their own; nothing that
        // the project names there is replaced.
        function test_fileRule_data() {
            return [
                { tag: "new file, touch", desktop: false, pick: "src/pic.png", preset: false,
                  written: "\"images/pic.png\"", file: "images/pic.png" },
                { tag: "new file, desktop", desktop: true, pick: "src/pic.png", preset: false,
                  written: "\"images/pic.png\"", file: "images/pic.png" },
                { tag: "same name already in images", desktop: true, pick: "src/pic.png", preset: true,
                  written: "\"images/pic_1.png\"", file: "images/pic_1.png" },
                { tag: "file from images itself", desktop: false, pick: "images/pic.png", preset: true,
                  written: "\"images/pic.png\"", file: "images/pic.png" },
                { tag: "same as the item's", desktop: true, pick: "same", preset: false, written: "" },
                { tag: "no source binding", desktop: false, pick: "src/pic.png", preset: false, written: "",
                  unbound: true },
            ]
        }
        function test_fileRule(data) {
            verify(VAPI.createProject("fileRule_" + data.tag.replace(/[^a-z]/gi, "")))
            VAPI.setBaseFolder("fileRule_" + data.tag.replace(/[^a-z]/gi, ""))
            var base = VAPI.getBaseFolder()
            verify(VAPI.writeToFile("the new picture", "src/pic.png"))
            if (data.preset)
                verify(VAPI.writeToFile("the picture others use", "images/pic.png"))
            var item = make("BasicImage", { source: "file://" + base + "/images/old.png" })
            tryCompare(item.editor, "status", Component.Ready)
            var r = recorder(item, "BasicImage", data.unbound ? {} : { source: "\"images/old.png\"" })
            Seam.ejs = r
            stackView.pops = 0
            scene.saves = 0
            Seam.onSaveEditingState = function () { scene.saves++ }
            var page = item.editor.createObject(holder, { width: 600, height: 400, radEditor: data.desktop })
            page.init()
            var chosen = data.pick === "same" ? String(item.source) : "file://" + base + "/" + data.pick
            page.previewSource = chosen
            mouseClick(findByName(page, "applyButton"))
            var w = writes(r)
            if (data.written === "") {
                compare(w.length, 0)
                compare(r.codeEdited, false)
                if (data.unbound)
                    verify(!VAPI.fileExist("images/pic.png"), "nothing copied")
            } else {
                compare(w, ["source=" + data.written])
                compare(r.dirmap[data.file], 0)
                compare(count(r, "removeFileFromDirmap"), 1)
                compare(r.calls[r.calls.length - (data.desktop ? 2 : 1)].key, "\"images/old.png\"")
                compare(VAPI.readTextFile(data.file), data.preset && data.pick === "src/pic.png"
                        ? "the new picture" : (data.preset ? "the picture others use" : "the new picture"))
                if (data.preset)
                    compare(VAPI.readTextFile("images/pic.png"), "the picture others use")
                compare(r.codeEdited, true)
                if (data.desktop)
                    compare(String(item.source), chosen, "the live item shows the chosen file")
            }
            if (data.desktop) {
                compare(stackView.pops, 0)
                compare(scene.saves, data.pick === "same" ? 0 : 1)
            } else {
                compare(stackView.pops, 1, "the touch page leaves in every case")
            }
        }

        // Every picture the components name is in the module.
        function test_icons_data() {
            var names = [
                "AddStamp.png",
                "BottomRib.png",
                "BottomRib2.png",
                "NumberStamp.png",
                "TopRib.png",
                "ai01.png",
                "ai02.png",
                "analogClock.png",
                "animPreview.png",
                "baseclock.png",
                "baseclockDark.png",
                "basicButton.png",
                "basicEdit.png",
                "basicImage.png",
                "basicRectangle.png",
                "basicText.png",
                "basicVideo.png",
                "basicWebView.png",
                "calendar.png",
                "carousel.png",
                "cartaMenu.png",
                "chromaVideo.png",
                "colOrganizer.png",
                "digitalClock.png",
                "fade-circle.png",
                "fireworks.png",
                "flickr.png",
                "glowText.png",
                "gridOrganizer.png",
                "hourneedle.png",
                "hourneedleDark.png",
                "item1.png",
                "item2.png",
                "item3.png",
                "item4.png",
                "kImage.png",
                "knobclock.png",
                "knobclockDark.png",
                "liveImage.png",
                "liveText.png",
                "menuSlideshow.png",
                "minuteneedle.png",
                "minuteneedleDark.png",
                "noImage.png",
                "rowOrganizer.png",
                "rss.png",
                "schedule.png",
                "secondneedle.png",
                "secondneedleDark.png",
                "shadows.png",
                "slide.png",
                "slideshow.png",
                "stamp.png",
                "star.png",
                "titleBg1.png",
                "twitter.png",
                "videoIcon.png",
                "weather-clear-day.png",
                "weather-clear-night.png",
                "weather-cloudy.png",
                "weather-fog.png",
                "weather-partly-cloudy-day.png",
                "weather-partly-cloudy-night.png",
                "weather-rain.png",
                "weather-sleet.png",
                "weather-snow.png",
                "weather-thunderstorm.png",
                "weather-unknown.png",
                "weather-windy.png",
                "weather.png",
                "weatherForecast.png"
            ]
            var rows = []
            for (var i = 0; i < names.length; ++i)
                rows.push({ tag: names[i] })
            return rows
        }
        function test_icons(data) {
            var img = Qt.createQmlObject("import QtQuick 2.15; Image { source: 'qrc:///Velmo/Components/icons/%1' }".arg(data.tag), holder)
            tryCompare(img, "status", Image.Ready)
            verify(img.sourceSize.width > 0 && img.sourceSize.height >= 16)
        }

        function test_iconLicence() {
            verify(VAPI.readTextFile(":/Velmo/Components/icons/licences/adwaita-icon-theme").length > 100)
        }

        // List rows keep names that are already the project's or the
        // library's; only a newly chosen file is copied, once.
        function test_rowFile_data() {
            return [
                { tag: "project name", value: "images/a.png", out: "images/a.png", copies: 0 },
                { tag: "library picture", value: "icons/noImage.png", out: "icons/noImage.png", copies: 0 },
                { tag: "library file URL", value: "file::/Velmo/Components/icons/noImage.png", out: "icons/noImage.png", copies: 0 },
                { tag: "web address", value: "https://example.org/x.png", out: "https://example.org/x.png", copies: 0 },
                { tag: "file in images", value: "BASE/images/a.png", out: "images/a.png", copies: 0 },
                { tag: "file elsewhere", value: "BASE/src/a.png", out: "images/a_1.png", copies: 1 },
                { tag: "empty", value: "", out: "", copies: 0 },
            ]
        }
        function test_rowFile(data) {
            VAPI.createProject("rowFile")
            VAPI.setBaseFolder("rowFile")
            var base = VAPI.getBaseFolder()
            verify(VAPI.writeToFile("in images", "images/a.png"))
            verify(VAPI.writeToFile("elsewhere", "src/a.png"))
            var value = data.value.replace("BASE", "file://" + base)
            compare(EK.rowFile(value), data.out)
            compare(VAPI.readTextFile("images/a.png"), "in images")
            if (data.copies)
                compare(VAPI.readTextFile(data.out), "elsewhere")
            VAPI.removeFile("images/a_1.png")
        }

        function test_filters() {
            compare(EK.imageFilters, ["*.jpg", "*.png", "*.jpeg", "*.svg", "*.JPG", "*.PNG", "*.JPEG", "*.SVG"])
            compare(EK.videoFilters, ["*.mov", "*.mp4", "*.mpg", "*.avi", "*.MOV", "*.MP4", "*.MPG", "*.AVI"])
            compare(EK.chromaVideoFilters, ["*.mov", "*.mp4", "*.mpg", "*.avi"])
            compare(EK.pictureFilters, ["*.jpg", "*.png"])
        }
    }
}
