import QtQuick 2.15

// Lays its children out in equal cells, sizing them as well as placing them.
Rectangle {
    id: root
    property int element: -1
    property var editor
    property var preview: previewComponent
    property string cPrototype: "BasicColumn {\n    width: 700\n    height: 100\n    spacing: 10\n    hMargin: 20\n    vMargin: 20\n}"
    property real spacing: 10
    property real hMargin: 20
    property real vMargin: 20

    color: "white"
    width: 700
    height: 100

    // The editor's selection rectangle is not a cell.
    function _cells() {
        var items = []
        for (var i = 0; i < children.length; ++i) {
            if (children[i].iAmRectSelect === undefined)
                items.push(children[i])
        }
        return items
    }

    function organize(newItem) {
        var items = _cells()
        var n = items.length
        if (n === 0)
            return
        var h = (height - spacing * (n - 1) - 2 * vMargin) / n
        for (var j = 0; j < n; ++j) {
            var c = items[j]
            c.height = h
            c.width = width - 2 * hMargin
            c.y = vMargin + (h + spacing) * j
            c.x = hMargin
        }
    }

    onWidthChanged: organize(null)
    onHeightChanged: organize(null)
    onHMarginChanged: organize(null)
    onVMarginChanged: organize(null)
    onSpacingChanged: organize(null)
    onChildrenChanged: organize(null)

    Component {
        id: previewComponent
        Image {
            anchors.fill: parent
            anchors.margins: 4 * dp
        }
    }

    Component.onCompleted: organize(null)
}
