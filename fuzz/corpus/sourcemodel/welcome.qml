import QtQuick 2.15

// A small screen to show that the player works: a clock over a slow gradient.
Rectangle {
    id: screen
    width: 1920
    height: 1080
    gradient: Gradient {
        GradientStop { position: 0.0; color: "#0f2027" }
        GradientStop { position: 1.0; color: "#2c5364" }
    }

    property date now: new Date()
    Timer {
        interval: 1000
        running: true
        repeat: true
        onTriggered: screen.now = new Date()
    }

    Text {
        id: title
        anchors.horizontalCenter: parent.horizontalCenter
        y: parent.height * 0.25
        text: "Welcome"
        color: "white"
        font.pixelSize: parent.height / 8
    }
    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: title.bottom
        anchors.topMargin: parent.height / 20
        text: Qt.formatTime(screen.now, "hh:mm:ss")
        color: "#ffd54f"
        font.pixelSize: parent.height / 5
    }
    Rectangle {
        width: parent.width * 0.6
        height: parent.height / 100
        radius: height / 2
        color: "#80ffffff"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: parent.height / 10
        Rectangle {
            height: parent.height
            radius: parent.radius
            color: "#ffd54f"
            width: parent.width * screen.now.getSeconds() / 59
        }
    }
}
