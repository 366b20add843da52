import QtQuick 2.15
import Velmo.Editor 1.0

// What the desktop editor does to the objects of its page: creating one
// from the palette or a drop, deleting, copying and pasting. Each changes
// the page text first, then the scene, and records an editing state.
QtObject {
    id: edits
    // The editor page: its state (editable, componentBase, sceneUrl, canvas),
    // its selection and its message line.
    property Item page

    readonly property string importHeader: "import QtQuick 2.15\n" +
        "            import Velmo.Editor 1.0\n" +
        "            import Velmo.Components 1.0\n" +
        "            import Velmo.GUI 1.0 as BGUI\n" +
        "            import QtQuick.Controls 1.4\n" +
        "            import Velmo.Native 1.0\n" +
        "            import QtQuick.Layouts 1.15\n" +
        "            import QtQml 2.2\n" +
        "            "

    property var loadedComponents: ({})
    function componentFor(file) {
        var c = loadedComponents[file]
        if (c === undefined) {
            c = Qt.createComponent(file)
            loadedComponents[file] = c
        }
        if (c.status !== Component.Ready) {
            console.warn("palette: " + file + ": " + c.errorString())
            return null
        }
        return c
    }

    // ---- creating items -----------------------------------------------

    // Creates a palette component as the last child of parent, its text
    // first: an item that no text and no map entry backs is never made.
    // A new item is made from its file, whose defaults may differ from the
    // prototype written into the text: the prototype's literal values are
    // put on the item, so the canvas shows what Save keeps.
    function showPrototype(item, entry) {
        var props = entry.properties || {}
        for (var key in props) {
            var value = History.expression(String(props[key].value))
            if (key === "id" || !History.literalPattern.test(value))
                continue
            try {
                (new Function("o", "o." + key + " = " + value + ";"))(item)
            } catch (e) {
                console.warn("could not show", key, "of the new item:", e)
            }
        }
    }

    // A library component needs its module imported. A page written
    // without the import (a hand-written page, the sample) would otherwise
    // hold an object it cannot build, which Save refuses. The line goes
    // after the page's last import.
    function isLibraryFile(file) {
        var f = String(file)
        return f.indexOf("qrc:///Velmo/Components/") === 0 || f.indexOf("qrc:/Velmo/Components/") === 0
    }

    function usesLibrary(entries) {
        for (var i = 0; i < entries.length; i++)
            if (/^[A-Z]\w*$/.test(entries[i].typename || "") && VAPI.fileExist(":/Velmo/Components/" + entries[i].typename + ".qml"))
                return true
        return false
    }

    function ensureLibraryImport() {
        var headEnd = Ejs.headEnd()
        if (headEnd < 0)
            return
        var head = VAPI.sourceCode(0, headEnd)
        if (/(^|\n)[ \t]*import[ \t]+Velmo\.Components([ \t;]|$)/m.test(head))
            return
        var lines = /(^|\n)[ \t]*import[^\n]*\n/g, at = 0, m
        while ((m = lines.exec(head)) !== null)
            at = m.index + m[0].length
        var line = "import Velmo.Components 1.0\n"
        VAPI.replaceSourceCode(at, at, line)
        Ejs.shiftAfterEdit(at, line.length)
    }

    function createIn(parent, file, point, setup) {
        if (!page.editable || !page.hasEntry(parent))
            return null
        var c = componentFor(file)
        if (!c)
            return null
        var px = Math.round(point.x), py = Math.round(point.y)
        var number = Ejs.map.length
        // A probe reads the prototype; the real item follows the text.
        var probe = c.createObject(null, { visible: false })
        if (!probe)
            return null
        var proto = probe.cPrototype
        probe.destroy()
        if (typeof proto !== "string" || proto === "") {
            page.message("This component can't be added", 3000)
            return null
        }
        var prototype = "\n" + proto + "\n"
        var objmap = VAPI.parseAndGetMap(prototype)
        if (objmap.length === 0)
            return null
        var keepSlide = parent.isSlide === true
        var oldElement = Ejs.element, oldObj = Ejs.elementObj
        Ejs.element = parent.element
        Ejs.addObject(objmap[0], prototype, true)
        var item = c.createObject(parent, { element: number, x: px, y: py })
        if (!item) {
            // Take the text back out: no entry without its item.
            Ejs.element = number
            Ejs.removeElement()
            Ejs.element = oldElement
            return null
        }
        if (isLibraryFile(file))
            ensureLibraryImport()
        showPrototype(item, objmap[0])
        Ejs.element = item.element
        Ejs.elementObj = item
        Ejs.updateProperty("x", px)
        Ejs.updateProperty("y", py)
        if (setup)
            setup(item)
        if (keepSlide) {
            Ejs.element = oldElement
            Ejs.elementObj = oldObj
            page.selectItem(oldObj)
        } else {
            page.selectItem(item)
        }
        VAPI.saveEditingState()
        return item
    }

    function dropFromPalette(file, canvasPoint) {
        if (Ejs.itemsAt.length === 0)
            return null
        var parent = Ejs.itemsAt[Ejs.itemsAt.length - 1]
        var p = page.canvas.mapToItem(parent, canvasPoint.x, canvasPoint.y)
        return createIn(parent, file, p)
    }

    function addAtSelection(file) {
        if (!page.hasEntry(Ejs.elementObj))
            return null
        return createIn(Ejs.elementObj, file, Qt.point(0, 0))
    }

    function dropOutside(drop) {
        if (!page.editable || !page.hasEntry(Ejs.elementObj))
            return null
        if (drop.hasUrls && drop.urls.length > 0) {
            var url = String(drop.urls[0])
            return createIn(Ejs.elementObj, page.componentBase + "BasicImage.qml", Qt.point(0, 0), function (item) {
                var s = VAPI.copyFileToDir(url, "images")
                if (s !== "") {
                    item.source = url
                    Ejs.updateProperty("source", Clipboard.literal(s))
                    Ejs.addFileToDirmap(s)
                }
            })
        }
        if (drop.hasText) {
            var text = String(drop.text)
            return createIn(Ejs.elementObj, page.componentBase + "BasicText.qml", Qt.point(0, 0), function (item) {
                Ejs.updateProperty("text", Clipboard.literal(text))
                item.text = text
            })
        }
        return null
    }

    function deleteSelected() {
        var item = Ejs.elementObj
        if (!page.editable || !page.hasEntry(item) || !item.parent || !page.hasEntry(item.parent))
            return
        var parent = item.parent
        Ejs.removeElement()
        item.destroy()
        page.selectItem(parent)
        VAPI.saveEditingState()
    }

    // ---- copy and paste ------------------------------------------------

    function copySelection() {
        VAPI.setClipboard(Ejs.codeToEdit)
        page.selectParent()
    }

    function paste() {
        var parent = Ejs.elementObj
        if (!page.editable || !page.hasEntry(parent))
            return false
        var p = Clipboard.prepare(VAPI, VAPI.getClipboard(), Ejs.map, Ejs.element)
        if (!p.ok) {
            page.message(p.message, 3000)
            return false
        }
        var item = null
        try {
            item = Qt.createQmlObject(VAPI.generateEditor(importHeader + p.code, Ejs.map.length), parent, page.sceneUrl)
        } catch (e) {
            page.message(PageFiles.firstError(e), 10000)
            return false
        }
        if (!item)
            return false
        // The generation above replaced the parser's map of the page.
        for (var j = 0; j < p.entries.length; j++)
            Ejs.moveEntry(p.entries[j], p.at)
        VAPI.replaceSourceCode(p.at, p.at, p.code)
        Ejs.updateMap(p.at, p.code.length)
        for (var k = 0; k < p.entries.length; k++)
            Ejs.map.push(p.entries[k])
        if (usesLibrary(p.entries))
            ensureLibraryImport()
        Ejs.selectItem(item)
        VAPI.saveEditingState()
        return true
    }
}
