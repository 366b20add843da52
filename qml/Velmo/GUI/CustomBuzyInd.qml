import QtQuick 2.15
import QtQuick.Controls 2.15 as QQC2

// Spinner with a message box; closes itself after a result message.
Row {
    id: root
    property alias msg: message.text
    property alias running: spinner.running
    property alias textFormat: message.textFormat
    // The hide timer, for callers and tests that look at its state.
    readonly property alias hideTimer: hideTimer

    height: 64 * dp
    spacing: 0
    // Given more width than its content (a page's share of its width), the
    // content stands in the middle of it.
    leftPadding: Math.max(0, (width - (spinner.visible ? spinner.width : 0) - (box.visible ? box.width : 0)) / 2)

    function runWithMessage(m) {
        // A hide timer left from an earlier quitWithMessage would otherwise
        // hide this new message early.
        hideTimer.stop()
        msg = m
        spinner.running = true
        root.visible = true
    }

    function quitWithMessage(m, interval) {
        spinner.running = false
        msg = m
        root.visible = true
        if (interval !== undefined && interval !== null)
            hideTimer.interval = interval
        hideTimer.restart()
    }

    Timer {
        id: hideTimer
        interval: 4000
        repeat: false
        onTriggered: {
            root.visible = false
            spinner.running = false
        }
    }

    QQC2.BusyIndicator {
        id: spinner
        // A stopped spinner takes no room, so that a result message stands
        // where the indicator is centred.
        visible: running
        width: root.height
        height: root.height
    }

    Rectangle {
        id: box
        anchors.verticalCenter: parent.verticalCenter
        visible: message.text !== ""
        width: message.implicitWidth + 20 * dp
        height: message.implicitHeight + 10
        color: "white"
        border.width: 1
        border.color: "gray"
        Text {
            id: message
            anchors.centerIn: parent
            color: "#339ae8"
            font.italic: true
            font.pixelSize: 16 * dp
            style: Text.Raised
        }
        MouseArea {
            anchors.fill: parent
            onClicked: if (!spinner.running) root.visible = false
        }
    }
}
