import QtQuick 2.15
import QtQuick.Window 2.15

// Renders a project's main.qml once and saves it as a picture. A copy with
// the two paths filled in is run by qmlscene (scripts/demo-cloud.sh).
Window {
    id: win
    width: 1280
    height: 720
    visible: true
    readonly property string source: "@SOURCE@"
    readonly property string target: "@TARGET@"

    Item {
        id: frame
        anchors.fill: parent
        Loader {
            id: loader
            source: win.source
            // The scene keeps its own size and is fitted into the window.
            readonly property real fit: item && item.width > 0 && item.height > 0
                                        ? Math.min(frame.width / item.width, frame.height / item.height) : 1
            onLoaded: {
                item.transformOrigin = Item.TopLeft
                item.scale = Qt.binding(function () { return loader.fit })
                item.x = Qt.binding(function () { return (frame.width - item.width * loader.fit) / 2 })
                item.y = Qt.binding(function () { return (frame.height - item.height * loader.fit) / 2 })
            }
        }
    }
    Timer {
        interval: 1500
        running: true
        onTriggered: {
            if (loader.status !== Loader.Ready) {
                console.error("snapshot: cannot load " + win.source)
                Qt.exit(1)
                return
            }
            frame.grabToImage(function (result) {
                Qt.exit(result.saveToFile(win.target) ? 0 : 1)
            })
        }
    }
}
