import QtQuick 2.15

// Priced pictures in a grid; now and then some of them pop out.
Grid {
    id: root
    width: 900
    height: 800
    columns: 2
    rows: 2

    property int element: -1
    property var editor: null
    property var preview: Component {
        Image {
            anchors.fill: parent
            anchors.margins: 4
            fillMode: Image.PreserveAspectFit
            source: "icons/gridOrganizer.png"
        }
    }
    property string cPrototype: "GridOrganizer {\n    width: 900\n    height: 800\n    columns: 2\n    rows: 2\n    model: [{img: 'icons/noImage.png', name: '900', price: '14.00'}, {img: 'icons/noImage.png', name: '900', price: '14.00'}, {img: 'icons/noImage.png', name: '900', price: '14.00'}, {img: 'icons/noImage.png', name: '900', price: '14.00'}]\n    x: 0\n    y: 0\n}"

    property alias model: cells.model
    property alias cells: cells
    property bool animated: false
    property alias popTimer: popTimer
    readonly property int popIntervalMs: 15000

    function evaluate(str) { return eval(str) }
    function start() { popTimer.start() }
    function stop() { popTimer.stop() }

    function popOut() {
        var count = cells.count
        var n = Math.random() * count
        for (var k = 0; k < n; ++k) {
            var cell = cells.itemAt(Math.floor(Math.random() * count))
            if (cell)
                cell.stickOut(k * 250)
        }
    }

    Timer {
        id: popTimer
        interval: root.popIntervalMs
        repeat: true
        onTriggered: root.popOut()
    }

    Repeater {
        id: cells
        model: [{ img: "icons/noImage.png", name: "900", price: "14.00" }, { img: "icons/noImage.png", name: "900", price: "14.00" },
                { img: "icons/noImage.png", name: "900", price: "14.00" }, { img: "icons/noImage.png", name: "900", price: "14.00" }]
        Item {
            id: cell
            objectName: "gridCell"
            property var entry: modelData
            property alias picture: picture
            property alias popping: stick.running
            width: root.width / Math.max(1, root.columns)
            height: root.height / Math.max(1, root.rows)
            z: stick.running ? 1 : 0
            function stickOut(offset) {
                stick.offset = offset
                stick.restart()
            }
            SequentialAnimation {
                id: stick
                property int offset: 0
                PauseAnimation { duration: stick.offset }
                NumberAnimation { target: cell; property: "scale"; from: 1; to: 1.5; duration: 300 }
                PauseAnimation { duration: 1000 }
                NumberAnimation { target: cell; property: "scale"; to: 1.0; duration: 300 }
            }
            Image {
                id: picture
                anchors.centerIn: parent
                width: parent.width
                height: parent.height
                fillMode: Image.PreserveAspectFit
                source: cell.entry.img === undefined ? "" : VAPI.resolveUrl(String(cell.entry.img))
                Image {
                    x: (parent.width - parent.paintedWidth) / 2 + 69
                    y: (parent.height - parent.paintedHeight) / 2 + 1
                    source: "icons/stamp.png"
                    width: 90
                    height: 90
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 19.75
                        text: cell.entry.price === undefined ? "" : String(cell.entry.price)
                        textFormat: Text.PlainText
                        font.pixelSize: 26
                        font.family: typeof lobster !== "undefined" ? lobster.name : "Lobster Two"
                        color: "white"
                    }
                }
            }
        }
    }
    Component.onCompleted: {
        editor = Qt.createComponent("GridOrgnanizerEditor.qml")
        if (animated)
            popTimer.start()
    }
}
