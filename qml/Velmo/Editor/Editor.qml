import QtQuick 2.15
import Velmo.Editor 1.0

// The editor canvas: holds the instrumented scene, zooms and pans it, reports
// the numbered items under a click and moves or resizes the selected item,
// writing what changed back to the page text and the editing history.
Item {
    id: editorRoot

    signal itemsToEdit(var mouse)
    signal itemSelected(var item)

    property var myfill
    property alias selectedRect: selection
    property real scale0: 1
    property real x0: 0
    property real y0: 0

    // The pinch's range holds for the wheel too, so no turn can make the
    // scale zero or negative.
    readonly property real minimumScale: 0.1
    readonly property real maximumScale: 10
    property point pinchPoint: Qt.point(0, 0)

    function clampScale(s) {
        return Math.min(maximumScale, Math.max(minimumScale, s))
    }

    function mouseMove(x, y) {
        Ejs.itemsAt = []
        Ejs.childrenIn(x, y, editorRoot, editorRoot.parent)
        if (Ejs.itemsAt.length > 0)
            selectRect(Ejs.itemsAt[Ejs.itemsAt.length - 1])
    }

    // Positioners and layouts move their children: positioners are known by
    // their populate transition (also before their first layout pass, when
    // Positioner.index is still -1), layouts by their spacing and direction.
    function placesChildren(p) {
        return !!p && (p.populate !== undefined
                       || (p.layoutDirection !== undefined && (p.spacing !== undefined || p.rowSpacing !== undefined)))
    }

    function getParent(item) {
        if (item.Positioner.index === -1 && !placesChildren(item.parent))
            return item.parent
        return getParent(item.parent)
    }

    // Position of item in host's coordinates; the items in between are
    // positioners and layouts, which only move their children.
    function offsetIn(item, host, axis) {
        var v = 0
        for (var p = item; p && p !== host; p = p.parent)
            v += p[axis]
        return v
    }

    function selectRect(item) {
        var host = getParent(item)
        selection.visible = true
        selection.z = item.z + 1
        selection.parent = host
        selection.x = Qt.binding(function () { return offsetIn(item, host, "x") })
        selection.y = Qt.binding(function () { return offsetIn(item, host, "y") })
        selection.width = Qt.binding(function () { return item.width })
        selection.height = Qt.binding(function () { return item.height })
        selection.scale = Qt.binding(function () { return item.scale })
        selection.rotation = Qt.binding(function () { return item.rotation })
        selection.transformOrigin = Qt.binding(function () { return item.transformOrigin })
    }

    function beginPinch(center) {
        scale0 = myfill.scale
        x0 = myfill.x
        y0 = myfill.y
        myfill.transformOrigin = Item.TopLeft
        pinchPoint = pinchArea.mapToItem(myfill, center.x, center.y)
    }

    // Zooms about the scene point under the pinch's start, within the range.
    function updatePinch(pinchScale) {
        var s = clampScale(pinchScale * scale0)
        var f = s / scale0
        myfill.x = x0 + pinchPoint.x * scale0 * (1 - f)
        myfill.y = y0 + pinchPoint.y * scale0 * (1 - f)
        myfill.scale = s
    }

    function wheelBy(angleY) {
        var s = myfill.scale
        myfill.transformOrigin = Item.TopLeft
        myfill.scale = clampScale(s + s * angleY / 120 / 10)
    }

    function geometry(item) {
        return { x: item.x, y: item.y, width: item.width, height: item.height }
    }

    // Writes the keys whose values differ from before and pushes one history
    // state; a press without movement changes nothing. Returns whether it wrote.
    function writeBack(keys, before, announce) {
        var item = Ejs.elementObj
        var changed = keys.filter(function (k) { return item[k] !== before[k] })
        if (changed.length === 0)
            return false
        // Whole pixels, as a move writes them, whatever the item started at.
        for (var i = 0; i < changed.length; i++) {
            item[changed[i]] = Math.round(item[changed[i]])
            Ejs.updateProperty(changed[i], item[changed[i]])
        }
        if (announce)
            itemSelected(item)
        VAPI.saveEditingState()
        return true
    }

    property var pressGeometry: ({})

    function resizeBy(dx, dy, mx, my, mw, mh) {
        var item = Ejs.elementObj
        item.y += my * dy
        item.x += mx * dx
        item.height += mh * dy
        item.width += mw * dx
    }

    Component.onCompleted: Ejs.attach(VAPI)

    PinchArea {
        id: pinchArea
        anchors.fill: parent
        pinch.minimumScale: editorRoot.minimumScale
        pinch.maximumScale: editorRoot.maximumScale
        onPinchStarted: editorRoot.beginPinch(pinch.startCenter)
        onPinchUpdated: editorRoot.updatePinch(pinch.scale)

        MouseArea {
            id: dragArea
            objectName: "dragArea"
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            drag.target: editorRoot.myfill
            onWheel: {
                if (editorRoot.myfill)
                    editorRoot.wheelBy(wheel.angleDelta.y)
            }
            onClicked: {
                Ejs.itemsAt = []
                Ejs.childrenIn(mouse.x, mouse.y, editorRoot, pinchArea)
                editorRoot.itemsToEdit(mouse)
            }
        }
    }

    Rectangle {
        id: selection
        objectName: "selectionRect"
        property bool iAmRectSelect: true
        property real sinv: editorRoot.myfill ? editorRoot.myfill.scale : 1
        z: 1
        color: "transparent"
        visible: false
        border.color: "lavender"
        border.width: 3.0 / sinv
        // On an item too small to leave its middle free the handles sit
        // outside its corners, so that a drag on it still moves it.
        readonly property real handleSize: 10 / sinv
        readonly property bool roomy: width >= 3 * handleSize && height >= 3 * handleSize
        readonly property real handleMargin: roomy ? -3 / sinv : -handleSize

        MouseArea {
            id: bodyArea
            anchors.fill: parent
            cursorShape: Qt.SizeAllCursor
            propagateComposedEvents: true
            property real x0: 0
            property real y0: 0
            property bool moved: true

            // The scene root has no numbered parent and is never moved.
            function movable() {
                var item = Ejs.elementObj
                return !!item && !!item.parent && item.parent.element !== undefined
            }

            onPressed: {
                if (!movable()) {
                    mouse.accepted = false
                    return
                }
                x0 = mouse.x
                y0 = mouse.y
                moved = false
                editorRoot.pressGeometry = editorRoot.geometry(Ejs.elementObj)
            }
            onPositionChanged: {
                if (!movable())
                    return
                var dy = Math.round(mouse.y - y0)
                var dx = Math.round(mouse.x - x0)
                if (dx === 0 && dy === 0)
                    return
                Ejs.elementObj.y += dy
                Ejs.elementObj.x += dx
                moved = true
            }
            // A move announces itself on release; a click need not follow.
            onReleased: {
                if (movable())
                    editorRoot.writeBack(["x", "y"], editorRoot.pressGeometry, true)
            }
            onClicked: {
                if (moved) {
                    moved = false
                } else {
                    // Falls through to the hit test below.
                    mouse.accepted = false
                }
            }
        }

        Rectangle {
            objectName: "handleTopLeft"
            width: selection.handleSize
            height: selection.handleSize
            color: "lightslategrey"
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.leftMargin: selection.handleMargin
            anchors.topMargin: selection.handleMargin
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.SizeFDiagCursor
                property real x0: 0
                property real y0: 0
                onPressed: {
                    x0 = mouse.x
                    y0 = mouse.y
                    editorRoot.pressGeometry = editorRoot.geometry(Ejs.elementObj)
                }
                onPositionChanged: editorRoot.resizeBy(Math.round(mouse.x - x0), Math.round(mouse.y - y0), 1, 1, -1, -1)
                onReleased: editorRoot.writeBack(["x", "y", "width", "height"], editorRoot.pressGeometry, true)
            }
        }

        Rectangle {
            objectName: "handleTopRight"
            width: selection.handleSize
            height: selection.handleSize
            color: "lightslategrey"
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.rightMargin: selection.handleMargin
            anchors.topMargin: selection.handleMargin
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.SizeBDiagCursor
                property real x0: 0
                property real y0: 0
                onPressed: {
                    x0 = mouse.x
                    y0 = mouse.y
                    editorRoot.pressGeometry = editorRoot.geometry(Ejs.elementObj)
                }
                onPositionChanged: editorRoot.resizeBy(Math.round(mouse.x - x0), Math.round(mouse.y - y0), 0, 1, 1, -1)
                onReleased: editorRoot.writeBack(["y", "width", "height"], editorRoot.pressGeometry, true)
            }
        }

        Rectangle {
            objectName: "handleBottomLeft"
            width: selection.handleSize
            height: selection.handleSize
            color: "lightslategrey"
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            anchors.leftMargin: selection.handleMargin
            anchors.bottomMargin: selection.handleMargin
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.SizeBDiagCursor
                property real x0: 0
                property real y0: 0
                onPressed: {
                    x0 = mouse.x
                    y0 = mouse.y
                    editorRoot.pressGeometry = editorRoot.geometry(Ejs.elementObj)
                }
                onPositionChanged: editorRoot.resizeBy(Math.round(mouse.x - x0), Math.round(mouse.y - y0), 1, 0, -1, 1)
                onReleased: editorRoot.writeBack(["x", "width", "height"], editorRoot.pressGeometry, true)
            }
        }

        Rectangle {
            objectName: "handleBottomRight"
            width: selection.handleSize
            height: selection.handleSize
            color: "lightslategrey"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.rightMargin: selection.handleMargin
            anchors.bottomMargin: selection.handleMargin
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.SizeFDiagCursor
                property real x0: 0
                property real y0: 0
                onPressed: {
                    x0 = mouse.x
                    y0 = mouse.y
                    editorRoot.pressGeometry = editorRoot.geometry(Ejs.elementObj)
                }
                onPositionChanged: editorRoot.resizeBy(Math.round(mouse.x - x0), Math.round(mouse.y - y0), 0, 0, 1, 1)
                onReleased: editorRoot.writeBack(["width", "height"], editorRoot.pressGeometry, true)
            }
        }
    }
}
