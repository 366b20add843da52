import QtQuick 2.15

// Lays its children out in equal cells along one axis, sizing them as well
// as placing them.
Rectangle {
    id: root
    property int element: -1
    property var editor
    property var preview: previewComponent
    property string cPrototype
    // Cells stand one below the other instead of side by side.
    property bool vertical: false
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
        var step = vertical ? (height - spacing * (n - 1) - 2 * vMargin) / n
                            : (width - spacing * (n - 1) - 2 * hMargin) / n
        for (var j = 0; j < n; ++j) {
            var c = items[j]
            if (vertical) {
                c.height = step
                c.width = width - 2 * hMargin
                c.y = vMargin + (step + spacing) * j
                c.x = hMargin
            } else {
                c.width = step
                c.height = height - 2 * vMargin
                c.x = hMargin + (step + spacing) * j
                c.y = vMargin
            }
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
