import QtQuick 2.15
import QtQuick.Window 2.15

// Writes whether the window has become active, then quits.
Item {
    id: root
    readonly property string mark: Qt.application.arguments[Qt.application.arguments.length - 1]
    Timer {
        interval: 1500
        running: true
        onTriggered: {
            VAPI.writeToFile(root.Window.window && root.Window.window.active ? "active" : "inactive", "file://" + root.mark)
            Qt.quit()
        }
    }
}
