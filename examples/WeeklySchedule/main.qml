import QtQuick 2.15
import Velmo.Components 1.0

// A menu board that follows the week: breakfast until 11:00, lunch until
// 17:00, dinner in the evening.
Rectangle {
    id: screen
    width: 1920
    height: 1080
    color: "black"

    property date now: new Date()
    Timer {
        interval: 1000
        running: true
        repeat: true
        onTriggered: screen.now = new Date()
    }

    Schedule {
        id: schedule
        anchors.fill: parent
        schedules: [
        [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2],
        [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2],
        [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2],
        [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2],
        [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2],
        [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2],
        [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2]
        ]

        Slide {
            tagColor: "ivory"
            Rectangle { anchors.fill: parent; color: "#f6d365" }
            Text {
                anchors.centerIn: parent
                text: "Breakfast\nCoffee, pastries, eggs"
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: 110
                color: "#3e2723"
            }
        }
        Slide {
            tagColor: "lightcoral"
            Rectangle { anchors.fill: parent; color: "#84fab0" }
            Text {
                anchors.centerIn: parent
                text: "Lunch\nSoups, salads, sandwiches"
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: 110
                color: "#1b5e20"
            }
        }
        Slide {
            tagColor: "mediumseagreen"
            Rectangle { anchors.fill: parent; color: "#30cfd0" }
            Text {
                anchors.centerIn: parent
                text: "Dinner\nGrill, pasta, desserts"
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: 110
                color: "#0d1b2a"
            }
        }
    }

    Text {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 40
        text: Qt.formatTime(screen.now, "hh:mm")
        font.pixelSize: 80
        color: "white"
        style: Text.Outline
        styleColor: "black"
    }
}
