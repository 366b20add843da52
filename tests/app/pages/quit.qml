import QtQuick 2.15

Item {
    Timer { interval: 200; running: true; onTriggered: Qt.quit() }
}
