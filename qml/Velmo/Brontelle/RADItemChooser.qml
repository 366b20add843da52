import QtQuick 2.15
import Velmo.Editor 1.0
import Velmo.GUI 1.0 as BGUI

// The list of objects under a point (or of all objects) to pick one from;
// a click beside it closes it.
MouseArea {
    id: itSelector
    property Item page
    // Height kept free below the list (the footer's buttons).
    property real reserve: 0

    // Lists Ejs.itemsAt, topmost first, in a menu at (x, y) of the area.
    function show(x, y) {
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

    visible: false
    onClicked: visible = false
    onWheel: wheel.accepted = true
    ListModel { id: itemList }
    Rectangle {
        id: itMenu
        width: 250 * dp
        height: Math.min(itemListView.contentHeight + 8 * dp, 450 * dp, itSelector.height - 2 * itSelector.reserve - 4 * dp)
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
                        itSelector.page.selectItem(Ejs.itemsAt[model.index])
                    }
                }
            }
        }
    }
}
