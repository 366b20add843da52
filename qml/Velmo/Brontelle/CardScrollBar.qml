import QtQuick 2.15

// The card grids' scroll bar: a handle only when the content is taller than
// the view; pressing and dragging places the content in proportion.
Item {
    id: bar
    property Flickable view
    width: 11 * dp

    readonly property real _ch: view ? view.contentHeight : 0
    readonly property real _vh: view ? view.height : 0
    readonly property bool _scrolls: _ch > _vh && _vh > 0

    function handleHeight() {
        return _scrolls ? Math.max(_vh / _ch * _vh, 20 * dp) : _vh
    }

    // Content position for a pointer at y on the bar, held within the range.
    function positionFor(y) {
        var p = (y - handle.height / 2) * _ch / _vh
        return Math.max(0, Math.min(p, _ch - _vh))
    }

    Rectangle {
        id: handle
        objectName: "scrollHandle"
        visible: bar._scrolls
        width: bar.width - 2 * dp
        x: 0
        y: bar._ch > 0 && view ? (view.contentY - view.originY) / bar._ch * bar._vh : 0
        height: bar.handleHeight()
        radius: width / 2
        color: "#5BC0DE"
    }

    MouseArea {
        anchors.fill: parent
        enabled: bar._scrolls
        function place(y) { view.contentY = bar.positionFor(y) + view.originY }
        onPressed: place(mouse.y)
        onPositionChanged: if (pressed) place(mouse.y)
    }
}
