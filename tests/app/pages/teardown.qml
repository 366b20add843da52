import QtQuick 2.15

// Pages that still talk to VAPI while they are torn down at exit.
Item {
    id: root
    readonly property string mark: Qt.application.arguments[Qt.application.arguments.length - 1]

    Item {
        Component.onDestruction: VAPI.setSetting("teardownProbe", VAPI.getSSetting("version"))
    }
    Loader {
        sourceComponent: Item {
            Component.onDestruction: VAPI.getBSetting("shareFolder")
        }
    }
    Component.onDestruction: VAPI.writeToFile("ended with " + VAPI.getSSetting("teardownProbe"), "file://" + mark)
    Timer { interval: 200; running: true; onTriggered: Qt.quit() }
}
