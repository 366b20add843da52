import QtQuick 2.15

// Lays its children out in equal cells, sizing them as well as placing them.
Rectangle {
    id: root
    property int element: -1
    property var editor
    property var preview: previewComponent
    property string cPrototype: "BasicGrid {\n    width: 700\n    height: 100\n    spacing: 10\n    hMargin: 20\n    vMargin: 20\n    cols: 2\n}"
    property real spacing: 10
    property real hMargin: 20
    property real vMargin: 20
    property real rowSpacing: -1
    property real columnSpacing: -1
    property int cols: 2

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
        // Fewer than one column would divide by zero; one is the least.
        var k = Math.max(1, cols)
        var cs = columnSpacing === -1 ? spacing : columnSpacing
        var rs = rowSpacing === -1 ? spacing : rowSpacing
        var rows = Math.ceil(n / k)
        var w = (width - cs * (k - 1) - 2 * hMargin) / k
        var h = (height - rs * (rows - 1) - 2 * vMargin) / rows
        for (var j = 0; j < n; ++j) {
            var c = items[j]
            var row = Math.floor(j / k)
            var col = j % k
            c.width = w
            c.height = h
            c.x = hMargin + (w + cs) * col
            c.y = vMargin + (h + rs) * row
        }
    }

    onWidthChanged: organize(null)
    onHeightChanged: organize(null)
    onHMarginChanged: organize(null)
    onVMarginChanged: organize(null)
    onSpacingChanged: organize(null)
    onChildrenChanged: organize(null)
    onColsChanged: organize(null)
    onRowSpacingChanged: organize(null)
    onColumnSpacingChanged: organize(null)

    Component {
        id: previewComponent
        Image {
            anchors.fill: parent
            anchors.margins: 4 * dp
        }
    }

    Component.onCompleted: organize(null)
}
