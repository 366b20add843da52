import QtQuick 2.15
import QtTest 1.2
import Velmo.Editor 1.0

// The editor canvas as the editor pages load it (the copy in the project
// folder), driven by pointer events.
Item {
    id: holder
    width: 800
    height: 600

    TestCase {
        id: tc
        name: "EditorCanvas"
        when: windowShown

        property var canvas: null
        property var scene: null
        readonly property string page: "import QtQuick 2.15\n" +
            "Rectangle {\n    width: 400\n    height: 300\n" +
            "    Rectangle {\n        objectName: \"box\"\n        x: 20; y: 30\n        width: 100\n        height: 50\n    }\n" +
            "    Row {\n        x: 200\n        y: 100\n        spacing: 5\n" +
            "        Rectangle { objectName: \"cell\"; width: 40; height: 40; z: 3 }\n" +
            "        Rectangle { width: 40; height: 40 }\n    }\n}\n"

        SignalSpy { id: clicks; signalName: "itemsToEdit" }
        SignalSpy { id: selected; signalName: "itemSelected" }

        function init() {
            Ejs.JVAPI = VAPI
            verify(VAPI.createProject("CanvasTest") || VAPI.getProjectList().indexOf("CanvasTest") >= 0)
            VAPI.setBaseFolder("CanvasTest")
            verify(VAPI.writeToFile(page, "main.qml"))
            VAPI.readSourceCode("main.qml")
            VAPI.createEditorFile()
            var c = Qt.createComponent("file://" + VAPI.getBaseFolder() + "/" + VAPI.editorVersion())
            compare(c.status, Component.Ready, c.errorString())
            scene = Qt.createQmlObject(VAPI.generateEditor(), holder, "file://" + VAPI.getBaseFolder() + "/")
            canvas = c.createObject(holder, { width: holder.width, height: holder.height, myfill: scene })
            scene.parent = canvas
            Ejs.map = VAPI.getMap()
            clicks.target = canvas
            selected.target = canvas
            clicks.clear()
            selected.clear()
        }

        function cleanup() {
            if (canvas)
                canvas.destroy()
            if (scene)
                scene.destroy()
            canvas = null
            scene = null
        }

        // What the editor pages do when the user picks an item.
        function pick(name) {
            var item = name === "" ? scene : findChild(scene, name)
            verify(item)
            Ejs.element = item.element
            Ejs.elementObj = item
            canvas.selectRect(item)
            return item
        }

        function centreOf(item) {
            var p = item.mapToItem(canvas, item.width / 2, item.height / 2)
            return Qt.point(Math.round(p.x), Math.round(p.y))
        }

        function test_wheelZoom_data() {
            return [
                { tag: "two notches up, two down", notches: [120, 120, -120, -120], scale: 0.9801 },
                { tag: "strong turn down stops at the minimum", notches: [-1200], scale: 0.1 },
                { tag: "stronger turn down", notches: [-2400], scale: 0.1 },
                { tag: "recovers from the minimum", notches: [-2400, 120], scale: 0.11 },
                { tag: "many notches up stop at the maximum", notches: [1200, 1200, 1200, 1200, 1200, 1200, 1200], scale: 10 }
            ]
        }

        function test_wheelZoom(data) {
            for (var i = 0; i < data.notches.length; i++)
                mouseWheel(canvas, 300, 300, 0, data.notches[i])
            fuzzyCompare(scene.scale, data.scale, 1e-9)
            compare(scene.transformOrigin, Item.TopLeft)
        }

        function test_pinchClamp_data() {
            return [
                { tag: "inside the range", start: 1, pinch: 2, scale: 2 },
                { tag: "below", start: 0.5, pinch: 0.01, scale: 0.1 },
                { tag: "above", start: 4, pinch: 5, scale: 10 }
            ]
        }

        function test_pinchClamp(data) {
            scene.scale = data.start
            canvas.beginPinch(Qt.point(100, 50))
            var fixed = scene.mapToItem(canvas, canvas.pinchPoint.x, canvas.pinchPoint.y)
            canvas.updatePinch(data.pinch)
            fuzzyCompare(scene.scale, data.scale, 1e-9)
            // The scene point under the pinch's start stays there.
            var now = scene.mapToItem(canvas, canvas.pinchPoint.x, canvas.pinchPoint.y)
            fuzzyCompare(now.x, fixed.x, 1e-6)
            fuzzyCompare(now.y, fixed.y, 1e-6)
        }

        function test_dragMovesByWholePixelsAndWritesOnce() {
            scene.transformOrigin = Item.TopLeft
            scene.scale = 1.25
            var box = pick("box")
            var p = centreOf(box)
            mousePress(canvas, p.x, p.y)
            // 13 pointer pixels are 10.4 scene pixels.
            mouseMove(canvas, p.x + 6, p.y + 2)
            mouseMove(canvas, p.x + 13, p.y + 5)
            mouseRelease(canvas, p.x + 13, p.y + 5)
            compare(box.x, 30)
            compare(box.y, 34)
            var moved = page.replace("x: 20; y: 30", "x: 30; y: 34")
            compare(VAPI.editedSourceCode(), moved)
            compare(selected.count, 1)
            compare(clicks.count, 0)
            // One history state: one step back is the text read.
            compare(VAPI.getBackwardSource(), page)
        }

        function test_clickWritesNothing() {
            var box = pick("box")
            var p = centreOf(box)
            var older = []
            var record = function (ok) { older.push(ok) }
            VAPI.olderEditingState.connect(record)
            mouseClick(canvas, p.x, p.y)
            VAPI.olderEditingState.disconnect(record)
            compare(VAPI.editedSourceCode(), page)
            compare(older.length, 0, "a history state was pushed")
            compare(selected.count, 0)
            // The click falls through to the hit test.
            compare(clicks.count, 1)
            compare(Ejs.itemsAt[Ejs.itemsAt.length - 1], box)
        }

        // The box is x 20, y 30, 100 by 50; each handle is dragged by
        // (-10, -6) in two moves.
        function test_resizeHandles_data() {
            return [
                { tag: "top left keeps the bottom right corner", handle: "handleTopLeft",
                  geometry: [10, 24, 110, 56], written: [["x: 20; y: 30", "x: 10; y: 24"], ["width: 100", "width: 110"], ["height: 50", "height: 56"]] },
                { tag: "top right keeps the bottom left corner", handle: "handleTopRight",
                  geometry: [20, 24, 90, 56], written: [["y: 30", "y: 24"], ["width: 100", "width: 90"], ["height: 50", "height: 56"]] },
                { tag: "bottom left keeps the top right corner", handle: "handleBottomLeft",
                  geometry: [10, 30, 110, 44], written: [["x: 20", "x: 10"], ["width: 100", "width: 110"], ["height: 50", "height: 44"]] },
                { tag: "bottom right keeps the top left corner", handle: "handleBottomRight",
                  geometry: [20, 30, 90, 44], written: [["width: 100", "width: 90"], ["height: 50", "height: 44"]] }
            ]
        }

        function test_resizeHandles(data) {
            var box = pick("box")
            var handle = findChild(canvas.selectedRect, data.handle)
            var p = handle.mapToItem(canvas, handle.width / 2, handle.height / 2)
            p = Qt.point(Math.round(p.x), Math.round(p.y))
            mousePress(canvas, p.x, p.y)
            mouseMove(canvas, p.x - 4, p.y - 3)
            mouseMove(canvas, p.x - 10, p.y - 6)
            mouseRelease(canvas, p.x - 10, p.y - 6)
            compare([box.x, box.y, box.width, box.height], data.geometry)
            var text = page
            for (var i = 0; i < data.written.length; i++)
                text = text.replace(data.written[i][0], data.written[i][1])
            compare(VAPI.editedSourceCode(), text)
            compare(selected.count, 1)
            compare(VAPI.getBackwardSource(), page)
        }

        function test_pressOnAHandleWritesNothing() {
            pick("box")
            var handle = findChild(canvas.selectedRect, "handleBottomRight")
            var older = 0
            var record = function () { older++ }
            VAPI.olderEditingState.connect(record)
            mouseClick(handle, handle.width / 2, handle.height / 2)
            VAPI.olderEditingState.disconnect(record)
            compare(VAPI.editedSourceCode(), page)
            compare(older, 0)
        }

        // Containers that place their children: the selection goes to the
        // first ancestor that does not.
        function test_selectionHost_data() {
            return [
                { tag: "plain parent", scene: "Item { objectName: \"host\"; Item { objectName: \"it\" } }" },
                { tag: "row", scene: "Item { objectName: \"host\"; Row { Item { objectName: \"it\" } } }" },
                { tag: "grid", scene: "Item { objectName: \"host\"; Grid { Item { objectName: \"it\" } } }" },
                { tag: "row inside a column", scene: "Item { objectName: \"host\"; Column { Row { Item { objectName: \"it\" } } } }" },
                { tag: "column layout", scene: "Item { objectName: \"host\"; ColumnLayout { Item { objectName: \"it\" } } }" },
                { tag: "list view content is a plain parent",
                  scene: "Item { ListView { width: 10; height: 10; model: 1; delegate: Item { objectName: \"it\"; width: 5; height: 5 } } }",
                  hostIsParent: true }
            ]
        }

        function test_selectionHost(data) {
            var root = Qt.createQmlObject("import QtQuick 2.15\nimport QtQuick.Layouts 1.15\n" + data.scene, holder, "host")
            wait(0)
            var it = findChild(root, "it")
            verify(it)
            var host = data.hostIsParent ? it.parent : findChild(root, "host") || root
            compare(canvas.getParent(it), host)
            root.destroy()
        }

        function test_selectionInsideAPositioner() {
            var cell = pick("cell")
            var rect = canvas.selectedRect
            compare(rect.parent, cell.parent.parent)
            compare(rect.z, 4)
            verify(rect.visible)
            var a = cell.mapToItem(canvas, 0, 0)
            var b = rect.mapToItem(canvas, 0, 0)
            compare(b.x, a.x)
            compare(b.y, a.y)
            compare(rect.width, cell.width)
        }

        function test_pressOnTheRootPans() {
            pick("")
            var before = scene.x
            mousePress(canvas, 350, 250)
            for (var i = 1; i <= 6; i++)
                mouseMove(canvas, 350 + 10 * i, 250)
            mouseRelease(canvas, 410, 250)
            verify(scene.x > before + 30, "the scene did not pan: " + scene.x)
            compare(VAPI.editedSourceCode(), page)
            compare(selected.count, 0)
        }

        function test_hoverSelectsTheInnermost() {
            var p = centreOf(findChild(scene, "box"))
            canvas.mouseMove(p.x, p.y)
            verify(canvas.selectedRect.visible)
            compare(canvas.selectedRect.parent, scene)
            compare(Ejs.itemsAt.map(function (i) { return i.element }), [scene.element, findChild(scene, "box").element])
        }
    }
}
