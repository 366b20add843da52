import QtQuick 2.15
import QtQuick.Controls 1.4 as Controls
import Velmo.Editor 1.0
import Velmo.GUI 1.0 as BGUI
import "SharedVars.js" as SS

// The desktop drag-and-drop editor: the page's live, instrumented scene in
// the editor canvas, a palette of library components, a toolbar to create,
// save, upload and play the project, and the edit panel on the right.
Item {
    id: window
    objectName: "radEditorPage"
    width: parent ? parent.width : 1280
    height: parent ? parent.height : 800
    focus: true

    // Where the palette's component files and icons live.
    property string componentBase: "qrc:///Velmo/Components/"
    readonly property string editorFile: SS.localFileUrl(VAPI.baseFolder() + "/" + VAPI.editorVersion())
    readonly property string sceneUrl: SS.localFileUrl(VAPI.baseFolder()) + "/"
    readonly property var canvas: playerEditPage.item

    // The project folder this page opened; it writes nowhere else.
    property var pinned: null
    // The page text as last read or saved, to ask before throwing edits away.
    property string savedText: ""
    // False when main.qml could not be read: nothing is edited or saved then.
    property bool editable: false
    // The opened page does not build: the canvas is empty until it is mended.
    property bool broken: false
    // A cloud save is running: the page takes no input meanwhile.
    property bool busy: false
    property bool paused: false
    property string uploadingName: ""
    property var pendingDiscard: null
    // The file map as read or last saved, to tell the editors' changes apart.
    property var dirmapBase: ({})

    readonly property string template: "\n" +
        "                            import QtQuick 2.15\n" +
        "                            import Velmo.Components 1.0\n" +
        "\n" +
        "                            BasicRectangle {\n" +
        "                                id: root\n" +
        "                                width:1920\n" +
        "                                height:1080\n" +
        "                                color: 'white'\n" +
        "                                //gradient: Gradient {\n" +
        "                                        //GradientStop { position: 0; color: 'steelblue' }\n" +
        "                                        //GradientStop { position: 1; color: 'black' }\n" +
        "                                    //}\n" +
        "                            }"

    readonly property string importHeader: "import QtQuick 2.15\n" +
        "            import Velmo.Editor 1.0\n" +
        "            import Velmo.Components 1.0\n" +
        "            import Velmo.GUI 1.0 as BGUI\n" +
        "            import QtQuick.Controls 1.4\n" +
        "            import Velmo.Native 1.0\n" +
        "            import QtQuick.Layouts 1.15\n" +
        "            import QtQml 2.2\n" +
        "            "

    readonly property var categories: [
        { label: "Standard", items: ["BasicText", "BasicImage", "BasicVideo", "Slideshow", "BasicRectangle", "BasicButton", "BasicEdit"] },
        { label: "Misc", items: ["LiveText", "LiveImage", "KImage", "ShadedText:glowText.png", "ChromaVideo", "DigitalClock", "AnalogClock",
                                 "Weather", "WeatherForecast", "Fireworks", "Particles:fade-circle.png", "Schedule", "BasicCalendar:calendar.png"] },
        { label: "Social Media", items: ["Twitter", "Flickr", "Rss", "BasicWebView"] },
        { label: "Menu Board", items: ["CartaMenu", "Carousel", "MenuSlideshow", "MenuItem1:item1.png", "MenuItem2:item2.png",
                                       "MenuItem3:item3.png", "MenuItem4:item4.png", "GridOrganizer"] },
        { label: "Positioners", items: ["BasicRow:rowOrganizer.png", "BasicColumn:colOrganizer.png", "BasicGrid:gridOrganizer.png"] }
    ]
    // Types a slideshow creates itself; the palette does not offer them.
    readonly property var notInPalette: ["Slide"]

    signal built()

    function message(text, ms) {
        msgd.quitWithMessage(text, ms)
    }

    // ---- palette ------------------------------------------------------

    // The module's own type list: every component it ships (not its editor
    // pages) appears, in the categories above, the rest under "Misc".
    function moduleTypes() {
        var text = VAPI.readTextFile(componentBase.replace(/^qrc:\/*/, ":/") + "qmldir")
        var out = []
        var lines = String(text).split("\n")
        for (var i = 0; i < lines.length; i++) {
            var w = lines[i].trim().split(/\s+/)
            if (w.length === 3 && /^[A-Z]/.test(w[0]) && !/Editor$/.test(w[0]))
                out.push({ name: w[0], file: w[2] })
        }
        return out
    }

    function paletteModel() {
        var types = moduleTypes()
        var byName = {}
        for (var i = 0; i < types.length; i++)
            byName[types[i].name] = types[i].file
        var placed = {}
        for (var a = 0; a < categories.length; a++)
            for (var b = 0; b < categories[a].items.length; b++)
                placed[categories[a].items[b].split(":")[0]] = true
        var rows = []
        for (var c = 0; c < categories.length; c++) {
            var entries = []
            for (var k = 0; k < categories[c].items.length; k++) {
                var parts = categories[c].items[k].split(":")
                var name = parts[0]
                if (byName[name] === undefined || !componentFileExists(byName[name]))
                    continue
                var icon = parts.length > 1 ? parts[1] : name.charAt(0).toLowerCase() + name.substring(1) + ".png"
                entries.push({ label: "", name: name, file: componentBase + byName[name], icon: componentBase + "icons/" + icon })
            }
            if (categories[c].label === "Misc")
                for (var t = 0; t < types.length; t++) {
                    var n = types[t].name
                    if (placed[n] || notInPalette.indexOf(n) >= 0 || !componentFileExists(types[t].file))
                        continue
                    placed[n] = true
                    entries.push({ label: "", name: n, file: componentBase + types[t].file,
                                   icon: componentBase + "icons/" + n.charAt(0).toLowerCase() + n.substring(1) + ".png" })
                }
            if (entries.length > 0) {
                rows.push({ label: categories[c].label, name: "", file: "", icon: "" })
                rows = rows.concat(entries)
            }
        }
        return rows
    }

    function componentFileExists(file) {
        return VAPI.fileExist(componentBase.replace(/^qrc:\/*/, ":/").replace(/^file:\/\//, "") + file)
    }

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

    // ---- build and rebuild --------------------------------------------

    function newScene(esource) {
        return Qt.createQmlObject(esource, sceneArea, sceneUrl)
    }

    function emptyScene() {
        return Qt.createQmlObject("import QtQuick 2.15\nItem { width: 1920; height: 1080 }", sceneArea, sceneUrl)
    }

    function load() {
        VAPI.getFonts()
        window.forceActiveFocus()
        Ejs.attach(VAPI)
        pinned = PageFiles.pin(VAPI)
        clearSelection()
        if (Ejs.editorObj && Ejs.editorObj.parent === playerEditPage.item)
            Ejs.editorObj.destroy()
        Ejs.editorObj = undefined
        playerEditPage.source = ""
        editable = VAPI.readSourceCode("main.qml")
        broken = false
        if (!editable) {
            // Its empty text must never be written over the file.
            VAPI.setSourceCode("")
            savedText = ""
            Ejs.map = []
            message("main.qml can't be read: not opened for editing", 10000)
            return
        }
        savedText = VAPI.editedSourceCode()
        var scene = null
        try {
            scene = newScene(VAPI.generateEditor())
        } catch (e) {
            message(PageFiles.firstError(e), 10000)
        }
        if (!scene) {
            broken = true
            scene = emptyScene()
        }
        Ejs.editorObj = scene
        playerEditPage.setSource(editorFile, { myfill: scene })
        if (playerEditPage.item)
            scene.parent = playerEditPage.item
        scaleToFitScreen(scene)
        scene.state = "editing"
        Ejs.map = broken ? [] : VAPI.getMap()
        Ejs.dirmap = VAPI.dirmap()
        dirmapBase = PageFiles.copyMap(Ejs.dirmap)
        Ejs.selectItem = selectItem
        paused = false
        if (broken)
            panel.showAll()
        else
            selectItem(scene)
        built()
    }

    function reload(esource) {
        var old = Ejs.editorObj
        var x = old ? old.x : 0, y = old ? old.y : 0, s = old ? old.scale : 1
        var tr = old ? old.transform : []
        var scene = null
        try {
            scene = Qt.createQmlObject(esource, playerEditPage.item || sceneArea, sceneUrl)
        } catch (e) {
            message(PageFiles.firstError(e), 10000)
            return false
        }
        if (!scene)
            return false
        if (old)
            old.destroy()
        Ejs.editorObj = scene
        if (playerEditPage.item)
            playerEditPage.item.myfill = scene
        scene.transformOrigin = Item.TopLeft
        scene.x = x
        scene.y = y
        scene.scale = s
        scene.transform = tr
        scene.state = "editing"
        Ejs.map = VAPI.getMap()
        broken = false
        paused = false
        return true
    }

    function scaleToFitScreen(item) {
        if (!item || item.width <= 0 || item.height <= 0 || sceneArea.width <= 0 || sceneArea.height <= 0)
            return
        item.transform = []
        item.transformOrigin = Item.TopLeft
        item.scale = Math.min(sceneArea.width / item.width, sceneArea.height / item.height)
        item.x = 0
        item.y = 0
    }

    // ---- selection ----------------------------------------------------

    function isNumbered(item) {
        return item !== undefined && item !== null && item.element !== undefined && item.element !== -1
    }

    function hasEntry(item) {
        return isNumbered(item) && Ejs.isLive(Ejs.map[item.element])
    }

    function clearSelection() {
        Ejs.element = -1
        Ejs.elementObj = {}
        Ejs.editorUi = undefined
        Ejs.codeToEdit = ""
        Ejs.beg = 0
        Ejs.end = 0
        panel.clearEditor()
        panel.getPropertyToEdit()
        if (canvas)
            canvas.selectedRect.visible = false
    }

    function selectItem(item) {
        window.forceActiveFocus()
        if (item === undefined || item === null)
            return
        Ejs.element = item.element
        Ejs.elementObj = item
        if (item.editor !== undefined && item.editor !== null) {
            Ejs.editorUi = item.editor
            panel.loadEditor(item.editor)
        } else {
            Ejs.editorUi = undefined
            panel.clearEditor()
        }
        var e = Ejs.map[Ejs.element]
        if (Ejs.isLive(e)) {
            Ejs.beg = e.pfirst
            Ejs.end = e.plast
            Ejs.codeToEdit = VAPI.sourceCode(Ejs.beg, Ejs.end)
        } else {
            Ejs.beg = 0
            Ejs.end = 0
            Ejs.codeToEdit = ""
        }
        Ejs.codeEdited = false
        panel.showCode(Ejs.codeToEdit)
        panel.getPropertyToEdit()
        if (canvas)
            canvas.selectRect(item)
    }

    function selectParent() {
        var item = Ejs.elementObj
        if (item && item.parent && isNumbered(item.parent))
            selectItem(item.parent)
    }

    // Where an object sits in the tree of a map: its ordinal among its
    // siblings at every level, found from the text ranges.
    function treeOf(map) {
        var live = []
        for (var i = 0; i < map.length; i++)
            if (Ejs.isLive(map[i]))
                live.push(i)
        live.sort(function (a, b) { return map[a].pfirst - map[b].pfirst || map[b].plast - map[a].plast })
        var parentOf = {}, kids = { "-1": [] }
        var stack = []
        for (var k = 0; k < live.length; k++) {
            var n = live[k]
            while (stack.length > 0 && map[stack[stack.length - 1]].plast <= map[n].pfirst)
                stack.pop()
            var p = stack.length > 0 ? stack[stack.length - 1] : -1
            parentOf[n] = p
            kids[p].push(n)
            kids[n] = []
            stack.push(n)
        }
        return { parentOf: parentOf, kids: kids }
    }

    function addressOf(map, index) {
        var t = treeOf(map)
        if (t.parentOf[index] === undefined)
            return null
        var path = []
        for (var n = index; n !== -1; n = t.parentOf[n])
            path.unshift(t.kids[t.parentOf[n]].indexOf(n))
        return path
    }

    function atAddress(map, path) {
        var t = treeOf(map)
        var n = -1
        for (var i = 0; i < path.length; i++) {
            var list = t.kids[n]
            if (!list || path[i] >= list.length)
                return -1
            n = list[path[i]]
        }
        return n
    }

    // What identifies the selection across a rebuild, taken before it.
    function selectionMark() {
        var e = Ejs.map[Ejs.element]
        if (!hasEntry(Ejs.elementObj))
            return null
        return { element: Ejs.element, text: VAPI.sourceCode(e.pfirst, e.plast), typename: e.typename,
                 path: addressOf(Ejs.map, Ejs.element) }
    }

    // Selects the marked object in the new scene: the one object with the
    // same text, else the object at the same place in the tree with the
    // same type; failing both, nothing stays selected.
    function reselect(mark) {
        if (!mark) {
            clearSelection()
            return
        }
        var found = -1, best = -1
        for (var i = 0; i < Ejs.map.length; i++) {
            var e = Ejs.map[i]
            if (Ejs.isLive(e) && e.plast - e.pfirst === mark.text.length && VAPI.sourceCode(e.pfirst, e.plast) === mark.text) {
                if (best < 0 || Math.abs(i - mark.element) < Math.abs(best - mark.element))
                    best = i
            }
        }
        found = best
        if (found < 0 && mark.path) {
            var at = atAddress(Ejs.map, mark.path)
            if (at >= 0 && Ejs.map[at].typename === mark.typename)
                found = at
        }
        var item = found >= 0 ? Ejs.childrenByElement(Ejs.editorObj, found) : undefined
        if (item)
            selectItem(item)
        else
            clearSelection()
    }

    function rebuildKeepingSelection() {
        var mark = selectionMark()
        if (!reload(VAPI.generateEditor()))
            return false
        reselect(mark)
        return true
    }

    // ---- history ------------------------------------------------------

    function goBackward() {
        if (!editable)
            return
        window.forceActiveFocus()
        var mark = selectionMark()
        VAPI.getBackwardSource()
        if (reload(VAPI.generateEditor()))
            reselect(mark)
    }

    function goForward() {
        if (!editable)
            return
        window.forceActiveFocus()
        var mark = selectionMark()
        VAPI.getForwardSource()
        if (reload(VAPI.generateEditor()))
            reselect(mark)
    }

    // ---- creating items -----------------------------------------------

    // Creates a palette component as the last child of parent, its text
    // first: an item that no text and no map entry backs is never made.
    function createIn(parent, file, point, setup) {
        if (!editable || !hasEntry(parent))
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
            message("This component can't be added", 3000)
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
        Ejs.element = item.element
        Ejs.elementObj = item
        Ejs.updateProperty("x", px)
        Ejs.updateProperty("y", py)
        if (setup)
            setup(item)
        if (keepSlide) {
            Ejs.element = oldElement
            Ejs.elementObj = oldObj
            selectItem(oldObj)
        } else {
            selectItem(item)
        }
        VAPI.saveEditingState()
        return item
    }

    function dropFromPalette(file, canvasPoint) {
        if (Ejs.itemsAt.length === 0)
            return null
        var parent = Ejs.itemsAt[Ejs.itemsAt.length - 1]
        var p = canvas.mapToItem(parent, canvasPoint.x, canvasPoint.y)
        return createIn(parent, file, p)
    }

    function addAtSelection(file) {
        if (!hasEntry(Ejs.elementObj))
            return null
        return createIn(Ejs.elementObj, file, Qt.point(0, 0))
    }

    // A script literal that reads back as exactly s.
    function literal(s) {
        return JSON.stringify(String(s)).replace(/\u2028/g, "\\u2028").replace(/\u2029/g, "\\u2029")
    }

    function dropOutside(drop) {
        if (!editable || !hasEntry(Ejs.elementObj))
            return null
        if (drop.hasUrls && drop.urls.length > 0) {
            var url = String(drop.urls[0])
            return createIn(Ejs.elementObj, componentBase + "BasicImage.qml", Qt.point(0, 0), function (item) {
                var s = VAPI.copyFileToDir(url, "images")
                if (s !== "") {
                    item.source = url
                    Ejs.updateProperty("source", literal(s))
                    Ejs.addFileToDirmap(s)
                }
            })
        }
        if (drop.hasText) {
            var text = String(drop.text)
            return createIn(Ejs.elementObj, componentBase + "BasicText.qml", Qt.point(0, 0), function (item) {
                Ejs.updateProperty("text", literal(text))
                item.text = text
            })
        }
        return null
    }

    // ---- footer -------------------------------------------------------

    function visitBelow(root, f) {
        var kids = root.children
        for (var i = 0; i < kids.length; i++) {
            f(kids[i])
            visitBelow(kids[i], f)
        }
    }

    function pauseAll() {
        if (!Ejs.editorObj)
            return
        visitBelow(Ejs.editorObj, function (it) {
            if (typeof it.pause === "function")
                it.pause()
            else if (typeof it.stop === "function")
                it.stop()
        })
        paused = true
    }

    function resumeAll() {
        if (!Ejs.editorObj)
            return
        visitBelow(Ejs.editorObj, function (it) {
            if (typeof it.resume === "function")
                it.resume()
            else if (typeof it.start === "function")
                it.start()
            else if (typeof it.restart === "function")
                it.restart()
        })
        paused = false
    }

    function deleteSelected() {
        var item = Ejs.elementObj
        if (!editable || !hasEntry(item) || !item.parent || !hasEntry(item.parent))
            return
        var parent = item.parent
        Ejs.removeElement()
        item.destroy()
        selectItem(parent)
        VAPI.saveEditingState()
    }

    function showAll() {
        if (!Ejs.editorObj)
            return
        Ejs.itemsAt = [Ejs.editorObj]
        Ejs.childrenAll(Ejs.editorObj)
        showItemList(0, 0)
    }

    function getItemToEdit(mouse) {
        if (mouse.button === Qt.RightButton) {
            if (Ejs.itemsAt.length > 0)
                showItemList(mouse.x, mouse.y)
            return
        }
        if (Ejs.itemsAt.length > 0)
            selectItem(Ejs.itemsAt[Ejs.itemsAt.length - 1])
        else if (canvas)
            canvas.selectedRect.visible = false
    }

    function showItemList(x, y) {
        itemList.clear()
        for (var i = Ejs.itemsAt.length - 1; i >= 0; i--) {
            var it = Ejs.itemsAt[i]
            var e = Ejs.map[it.element]
            itemList.append({ typename: e && e.typename ? e.typename : "Item", index: i })
        }
        var mw = itMenu.width, mh = itMenu.height
        itMenu.x = (x + itSelector.width < mw) ? x : (x - mw > 0 ? x - mw : x)
        itMenu.y = (y + itSelector.height < mh) ? y : (y - mh > 0 ? y - mh : y)
        itSelector.visible = true
    }

    // ---- keys: copy and paste -----------------------------------------

    function copySelection() {
        VAPI.setClipboard(Ejs.codeToEdit)
        selectParent()
    }

    // Copied ids get names the page does not use yet.
    function freshIds(code) {
        var m = VAPI.parseAndGetMap(code)
        var edits = []
        for (var i = 0; i < m.length; i++) {
            var id = m[i].properties ? m[i].properties["id"] : undefined
            if (id && /^[A-Za-z_][A-Za-z0-9_]*$/.test(id.value))
                edits.push(id)
        }
        edits.sort(function (a, b) { return b.plast - a.plast })
        var used = VAPI.editedSourceCode() + code
        for (var k = 0; k < edits.length; k++) {
            var base = edits[k].value.replace(/_\d+$/, "")
            var n = 1, name
            do {
                name = base + "_" + n
                n++
            } while (new RegExp("\\b" + name + "\\b").test(used))
            used += " " + name
            var vb = edits[k].plast - edits[k].value.length
            code = code.substring(0, vb) + name + code.substring(edits[k].plast)
        }
        return code
    }

    function paste() {
        var parent = Ejs.elementObj
        if (!editable || !hasEntry(parent))
            return false
        var code = String(VAPI.getClipboard())
        if (/(^|[\n;{])\s*import\s/.test(code)) {
            message("Imports can't be pasted into an object", 3000)
            return false
        }
        if (VAPI.parseAndGetMap(code).length === 0) {
            message("The clipboard holds no object", 3000)
            return false
        }
        code = "\n" + freshIds(code.trim()) + "\n"
        var m = VAPI.parseAndGetMap(code)
        var corr = Ejs.map[Ejs.element].plast - 1
        var before = VAPI.editedSourceCode()
        var after = before.substring(0, corr) + code + before.substring(corr)
        var fresh = VAPI.parseAndGetMap(after)
        var liveCount = 0
        for (var i = 0; i < Ejs.map.length; i++)
            if (Ejs.isLive(Ejs.map[i]))
                liveCount++
        if (m.length === 0 || fresh.length !== liveCount + m.length) {
            message("The pasted text does not fit here", 3000)
            return false
        }
        var item = null
        try {
            item = Qt.createQmlObject(VAPI.generateEditor(importHeader + code, Ejs.map.length), parent, sceneUrl)
        } catch (e) {
            message(PageFiles.firstError(e), 10000)
            return false
        }
        if (!item)
            return false
        // The generation above replaced the parser's map of the page.
        for (var j = 0; j < m.length; j++)
            shiftEntry(m[j], corr)
        VAPI.replaceSourceCode(corr, corr, code)
        Ejs.updateMap(corr, code.length)
        for (var k = 0; k < m.length; k++)
            Ejs.map.push(m[k])
        Ejs.selectItem(item)
        VAPI.saveEditingState()
        return true
    }

    function shiftEntry(e, by) {
        e.pfirst += by
        e.pfirstL += by
        e.plast += by
        for (var k in e.properties) {
            e.properties[k].pfirst += by
            e.properties[k].plast += by
        }
    }

    // ---- toolbar ------------------------------------------------------

    function dirty() {
        return editable && VAPI.editedSourceCode() !== savedText
    }

    // Runs action now, or after the user agreed to drop unsaved edits.
    function unlessUnsaved(action) {
        if (!dirty()) {
            action()
            return
        }
        pendingDiscard = action
        discardDialog.visible = true
    }

    function checkNewProject(name) {
        name = String(name)
        if (!PageFiles.isPlainProjectName(name)) {
            newDialog.warning = "Not a valid project name"
            return false
        }
        if (VAPI.fileExist(VAPI.getWorkDirectory() + "/" + name + "/main.qml")
                || VAPI.getProjectList().indexOf(name) >= 0) {
            newDialog.warning = "Project Exist"
            return false
        }
        if (!VAPI.createProject(name)) {
            newDialog.warning = "Can't create the project"
            return false
        }
        VAPI.setSetting("lastProject", name)
        VAPI.setBaseFolder(name)
        VAPI.writeToFile(template, "main.qml")
        VAPI.createEditorFile()
        load()
        return true
    }

    // Refuses what must not be written: an unread page, a text that no
    // longer builds, a project folder that changed under the page.
    function checkBeforeWrite(text) {
        if (!editable) {
            message("main.qml was not read: not saved", 5000)
            return false
        }
        if (!PageFiles.pinnedStill(VAPI, pinned)) {
            message("The project changed while editing: not saved", 5000)
            return false
        }
        var err = PageFiles.buildError(VAPI, text, sceneArea, sceneUrl)
        if (err !== "") {
            message("Not saved: " + err, 10000)
            return false
        }
        return true
    }

    function saveLocal() {
        var text = VAPI.editedSourceCode()
        if (!checkBeforeWrite(text))
            return false
        var r = PageFiles.saveLocal(VAPI, text, "main.qml", Ejs.dirmap, dirmapBase)
        if (r.dirmap) {
            Ejs.dirmap = r.dirmap
            dirmapBase = PageFiles.copyMap(r.dirmap)
        }
        if (r.ok)
            savedText = text
        message(r.message, r.ok ? 1000 : 5000)
        return r.ok
    }

    function saveCloud() {
        if (busy)
            return
        var project = pinned ? pinned.project : ""
        var user = VAPI.getSSetting("userEmail")
        if (!saveLocal())
            return
        if (!(VAPI.getBSetting("shareFolder") && VAPI.isConnectedToNetwork())) {
            message("Saved local, net error!", 3000)
            return
        }
        busy = true
        statusText.text = "uploading ..."
        statusText.visible = true
        PageFiles.shareUp(VAPI, SS, project, user, timerTimeOut2, function (ok, msg) {
            busy = false
            if (ok)
                statusText.visible = false
            message(msg, ok ? 1000 : 5000)
        })
    }

    function play() {
        if (!editable)
            return
        if (!PageFiles.pinnedStill(VAPI, pinned)) {
            message("The project changed while editing: not played", 5000)
            return
        }
        VAPI.removeFile("main2.qml")
        VAPI.writeToFile(VAPI.editedSourceCode(), "main2.qml")
        SS.qmlFileName = "main2.qml"
        VAPI.trimComponentCache()
        stackView.push({ item: Qt.resolvedUrl("./PlayerPage.qml"), properties: { preview: true } })
    }

    function close() {
        if (busy)
            return
        if (itSelector.visible) {
            itSelector.visible = false
            return
        }
        unlessUnsaved(function () { stackView.pop() })
    }

    // ---- layout -------------------------------------------------------

    Keys.onPressed: {
        if (busy) {
            event.accepted = true
            return
        }
        var ctrl = event.modifiers & Qt.ControlModifier
        var shift = event.modifiers & Qt.ShiftModifier
        if (event.key === Qt.Key_Escape) {
            selectParent()
        } else if (ctrl && event.key === Qt.Key_C) {
            copySelection()
        } else if (ctrl && event.key === Qt.Key_V) {
            paste()
        } else if (ctrl && event.key === Qt.Key_Z && !shift) {
            goBackward()
        } else if (ctrl && (event.key === Qt.Key_Y || (event.key === Qt.Key_Z && shift))) {
            goForward()
        } else if (event.key === Qt.Key_Delete) {
            deleteSelected()
        } else {
            return
        }
        event.accepted = true
    }

    Rectangle {
        id: toolbar
        objectName: "toolbar"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 56 * dp
        color: "#F1F1F1"
        border.color: "darkgray"
        z: 7
        Row {
            x: 16 * dp
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8 * dp
            BGUI.Button {
                objectName: "newButton"
                text: "New"
                onClicked: unlessUnsaved(function () { newDialog.open() })
            }
            BGUI.Button {
                objectName: "saveButton"
                text: "Save"
                faIcon: "fa-floppy-o"
                onClicked: saveLocal()
            }
            BGUI.Button {
                objectName: "cloudSaveButton"
                text: "Save"
                visible: VAPI.getBSetting("shareFolder") && VAPI.iConnected
                faIcon: VAPI.iConnected ? "fa-cloud-upload" : ""
                onClicked: saveCloud()
            }
        }
        BGUI.Button {
            objectName: "playButton"
            anchors.centerIn: parent
            text: "Play"
            faIcon: "fa-play"
            onClicked: play()
        }
        BGUI.Button {
            objectName: "closeButton"
            anchors { right: parent.right; rightMargin: 16 * dp; verticalCenter: parent.verticalCenter }
            text: "Close"
            onClicked: window.close()
        }
    }

    Rectangle {
        id: palette
        objectName: "palette"
        anchors { left: parent.left; top: toolbar.bottom; bottom: parent.bottom }
        width: 96 * dp
        color: "#F1F1F1"
        border.color: "darkgray"
        z: 6
        Flickable {
            id: paletteFlick
            anchors.fill: parent
            anchors.rightMargin: 11 * dp
            contentHeight: paletteFlow.height + 8 * dp
            clip: true
            flickableDirection: Flickable.VerticalFlick
            Flow {
                id: paletteFlow
                x: 4 * dp
                y: 4 * dp
                width: palette.width - 8 * dp
                spacing: 4 * dp
                Repeater {
                    id: paletteRepeater
                    model: window.paletteModel()
                    delegate: Item {
                        objectName: modelData.label !== "" ? "label_" + modelData.label : "palette_" + modelData.name
                        width: modelData.label !== "" ? palette.width - 16 * dp : 36 * dp
                        height: modelData.label !== "" ? 20 * dp : 36 * dp
                        property string componentFile: modelData.file
                        Text {
                            visible: modelData.label !== ""
                            text: modelData.label
                            font.pixelSize: 12 * dp
                            font.bold: true
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Image {
                            visible: modelData.label === ""
                            anchors.fill: parent
                            source: modelData.icon
                            fillMode: Image.PreserveAspectFit
                            Text {
                                // Stands in while an icon is missing.
                                visible: parent.status !== Image.Ready
                                anchors.fill: parent
                                text: modelData.name
                                font.pixelSize: 8 * dp
                                wrapMode: Text.WrapAnywhere
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                            }
                        }
                        MouseArea {
                            enabled: modelData.label === ""
                            anchors.fill: parent
                            preventStealing: true
                            onPressed: {
                                dragIcon.source = modelData.icon
                                dragIcon.label = modelData.name
                                var p = mapToItem(window, mouse.x, mouse.y)
                                dragIcon.x = p.x - dragIcon.width / 2
                                dragIcon.y = p.y - dragIcon.height / 2
                                dragIcon.visible = true
                                Ejs.itemsAt = []
                            }
                            onPositionChanged: {
                                var p = mapToItem(window, mouse.x, mouse.y)
                                dragIcon.x = p.x - dragIcon.width / 2
                                dragIcon.y = p.y - dragIcon.height / 2
                                if (canvas) {
                                    var c = mapToItem(canvas, mouse.x, mouse.y)
                                    canvas.mouseMove(c.x, c.y)
                                }
                            }
                            onReleased: {
                                dragIcon.visible = false
                                var s = mapToItem(sceneArea, mouse.x, mouse.y)
                                if (canvas && s.x >= 0 && s.y >= 0 && s.x < sceneArea.width && s.y < sceneArea.height) {
                                    var c = mapToItem(canvas, mouse.x, mouse.y)
                                    window.dropFromPalette(modelData.file, Qt.point(c.x, c.y))
                                }
                            }
                            onDoubleClicked: window.addAtSelection(modelData.file)
                        }
                    }
                }
            }
        }
        Rectangle {
            id: paletteBar
            objectName: "paletteScrollBar"
            anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
            width: 11 * dp
            color: "transparent"
            visible: paletteFlick.contentHeight > paletteFlick.height
            readonly property real handleHeight: Math.max(20 * dp, height * paletteFlick.height / Math.max(1, paletteFlick.contentHeight))
            Rectangle {
                width: parent.width
                height: parent.handleHeight
                radius: width / 2
                color: "#5BC0DE"
                y: (paletteBar.height - height) * paletteFlick.contentY / Math.max(1, paletteFlick.contentHeight - paletteFlick.height)
            }
            MouseArea {
                anchors.fill: parent
                function follow(my) {
                    var range = paletteBar.height - paletteBar.handleHeight
                    var f = range > 0 ? (my - paletteBar.handleHeight / 2) / range : 0
                    f = Math.max(0, Math.min(1, f))
                    paletteFlick.contentY = f * (paletteFlick.contentHeight - paletteFlick.height)
                }
                onPressed: follow(mouse.y)
                onPositionChanged: follow(mouse.y)
            }
        }
    }

    Item {
        id: sceneArea
        objectName: "sceneArea"
        anchors { left: palette.right; top: toolbar.bottom; bottom: parent.bottom; right: panel.left; margins: 1 }
        clip: true
        Rectangle { anchors.fill: parent; color: "#d3d3d3" }

        Loader {
            id: playerEditPage
            objectName: "playerEditPage"
            width: sceneArea.width
            height: sceneArea.height
            onLoaded: {
                item.itemsToEdit.connect(window.getItemToEdit)
                item.itemSelected.connect(window.selectItem)
            }
        }

        Text {
            id: statusText
            objectName: "statusText"
            x: 0
            y: 0
            z: 10000
            font.italic: true
            font.pixelSize: 16 * dp
            style: Text.Raised
            styleColor: "grey"
            text: "Error loading... "
            visible: playerEditPage.status === Loader.Error
        }

        BGUI.CustomBuzyInd {
            id: msgd
            objectName: "msgd"
            anchors.centerIn: parent
            visible: false
            z: 10001
        }

        Rectangle {
            objectName: "connectionDot"
            z: 10000
            width: 10
            height: 10
            radius: 5
            anchors { top: parent.top; right: parent.right; margins: 5 }
            color: VAPI.iConnected ? "white" : "red"
        }

        Row {
            id: footer
            objectName: "footer"
            anchors { right: parent.right; bottom: parent.bottom; rightMargin: 16 * dp; bottomMargin: 4 * dp }
            spacing: 16 * dp
            z: 1000
            BGUI.ActionButton {
                objectName: "pauseButton"
                faIcon: window.paused ? "fa-play" : "fa-pause"
                iconColor: "darkred"
                iconSize: 24 * dp
                onClicked: window.paused ? window.resumeAll() : window.pauseAll()
            }
            BGUI.ActionButton {
                id: undoButton
                objectName: "undoButton"
                faIcon: "fa-undo"
                iconColor: "darkred"
                iconSize: 24 * dp
                enabled: false
                opacity: enabled ? 1 : 0.4
                onClicked: window.goBackward()
            }
            BGUI.ActionButton {
                id: redoButton
                objectName: "redoButton"
                faIcon: "fa-repeat"
                iconColor: "darkred"
                iconSize: 24 * dp
                enabled: false
                opacity: enabled ? 1 : 0.4
                onClicked: window.goForward()
            }
            BGUI.ActionButton {
                objectName: "showAllButton"
                faIcon: "fa-list-ul"
                iconColor: "darkred"
                iconSize: 24 * dp
                onClicked: window.showAll()
            }
            BGUI.ActionButton {
                objectName: "fitButton"
                faIcon: "fa-resize-full"
                iconColor: "darkred"
                iconSize: 24 * dp
                onClicked: window.scaleToFitScreen(Ejs.editorObj)
            }
            BGUI.ActionButton {
                objectName: "deleteButton"
                faIcon: "fa-trash-o"
                iconColor: "darkred"
                iconSize: 24 * dp
                onClicked: window.deleteSelected()
            }
        }

        MouseArea {
            id: itSelector
            objectName: "itSelector"
            anchors.fill: parent
            z: 999
            visible: false
            onClicked: visible = false
            onWheel: wheel.accepted = true
            ListModel { id: itemList }
            Rectangle {
                id: itMenu
                width: 250 * dp
                height: Math.min(itemListView.contentHeight + 8 * dp, 450 * dp, itSelector.height - 2 * footer.height - 4 * dp)
                color: "white"
                border.color: "lightgray"
                ListView {
                    id: itemListView
                    anchors.fill: parent
                    anchors.margins: 4 * dp
                    clip: true
                    model: itemList
                    delegate: Row {
                        height: 40 * dp
                        spacing: 4 * dp
                        readonly property var target: Ejs.itemsAt[model.index]
                        Item {
                            width: 76 * dp
                            height: parent.height
                            Loader {
                                anchors.fill: parent
                                sourceComponent: parent.parent.target && parent.parent.target.preview ? parent.parent.target.preview : null
                            }
                            MouseArea { anchors.fill: parent; onClicked: rowButton.clicked() }
                        }
                        BGUI.Button {
                            id: rowButton
                            objectName: "itemRow_" + model.typename
                            text: model.typename
                            onClicked: {
                                itSelector.visible = false
                                window.selectItem(Ejs.itemsAt[model.index])
                            }
                        }
                    }
                }
            }
        }

        DropArea {
            id: dropArea
            objectName: "dropArea"
            anchors.fill: parent
            z: -1
            onEntered: drag.accept(Qt.CopyAction)
            onDropped: {
                window.dropOutside(drop)
                drop.accept(Qt.CopyAction)
            }
        }
    }

    RADEditorPanel {
        id: panel
        objectName: "editPanel"
        page: window
        anchors { right: parent.right; top: toolbar.bottom; bottom: parent.bottom }
        width: 0.4 * window.width
        z: 5
    }

    Image {
        id: dragIcon
        objectName: "dragIcon"
        width: 36 * dp
        height: 36 * dp
        opacity: 0.63
        z: 99999
        visible: false
        fillMode: Image.PreserveAspectFit
        property string label: ""
    }

    Rectangle {
        id: newDialog
        objectName: "newDialog"
        anchors.centerIn: parent
        width: window.width / 3
        height: window.height / 3
        z: 10000
        radius: 5
        border.width: 2
        border.color: "gray"
        visible: false
        property alias warning: warningText.text
        function open() {
            warning = ""
            nameInput.text = "Project"
            visible = true
        }
        MouseArea { anchors.fill: parent }
        Column {
            anchors.centerIn: parent
            spacing: 12 * dp
            width: parent.width - 40 * dp
            Text { text: "New Project Name"; font.pixelSize: 16 * dp }
            BGUI.Input {
                id: nameInput
                objectName: "newNameInput"
                width: parent.width
                text: "Project"
            }
            Text {
                id: warningText
                objectName: "newWarning"
                color: "red"
                visible: text !== ""
            }
            Row {
                spacing: 8 * dp
                BGUI.Button {
                    objectName: "newCancel"
                    text: "Cancel"
                    onClicked: newDialog.visible = false
                }
                BGUI.Button {
                    objectName: "newAccept"
                    text: "Accept"
                    onClicked: {
                        if (window.checkNewProject(nameInput.text))
                            newDialog.visible = false
                    }
                }
            }
        }
    }

    Rectangle {
        id: discardDialog
        objectName: "discardDialog"
        anchors.centerIn: parent
        width: window.width / 3
        height: 140 * dp
        z: 10002
        radius: 5
        border.width: 2
        border.color: "gray"
        visible: false
        MouseArea { anchors.fill: parent }
        Column {
            anchors.centerIn: parent
            spacing: 12 * dp
            Text { text: "The page has unsaved changes. Discard them?"; font.pixelSize: 14 * dp }
            Row {
                spacing: 8 * dp
                BGUI.Button {
                    objectName: "discardCancel"
                    text: "Cancel"
                    onClicked: {
                        discardDialog.visible = false
                        window.pendingDiscard = null
                    }
                }
                BGUI.Button {
                    objectName: "discardAccept"
                    text: "Discard"
                    onClicked: {
                        discardDialog.visible = false
                        var a = window.pendingDiscard
                        window.pendingDiscard = null
                        if (a)
                            a()
                    }
                }
            }
        }
    }

    // Keeps the page modal while a cloud save runs.
    MouseArea {
        objectName: "busyShield"
        anchors.fill: parent
        z: 20000
        visible: window.busy
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onWheel: wheel.accepted = true
    }

    Timer {
        id: timerTimeOut2
        interval: 10000
        repeat: false
        property var request: null
        onTriggered: if (request) request.abort()
    }

    Connections {
        target: VAPI
        function onUploadProgress(bytesReceived, bytesTotal) {
            var percent = bytesTotal > 0 ? Math.round(bytesReceived / bytesTotal * 100) : 0
            statusText.text = "uploading... " + window.uploadingName + " -" + percent + "%"
        }
        function onUploadingFile(fileString) {
            window.uploadingName = fileString
        }
        function onNewerEditingState(ok) {
            redoButton.enabled = !ok
        }
        function onOlderEditingState(ok) {
            undoButton.enabled = !ok
        }
    }

    Component.onCompleted: {
        SS.attach(VAPI)
        Ejs.attach(VAPI)
        load()
    }
}
