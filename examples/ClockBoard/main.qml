import QtQuick 2.15
import Velmo.Components 1.0

// A clock-and-text board: the time as text and on a dial, today's month,
// and a row of notices.
BasicRectangle {
    width: 1920
    height: 1080
    color: "#1b2631"
    border.width: 0

    BasicText {
        x: 80
        y: 50
        text: "Good day, and welcome"
        color: "#f5f5f5"
        font.pixelSize: 90
    }
    DigitalClock {
        x: 80
        y: 190
        textColor: "#ffd54f"
        pixelSize: 200
        format: "h:mm AP"
        itemText.style: Text.Raised
        itemText.styleColor: "black"
        color: "transparent"
    }
    BasicText {
        x: 90
        y: 460
        width: 760
        wordWrap: true
        text: "Opening hours: 8 AM to 6 PM.\nThe café on the ground floor serves \"lunch\" from noon."
        color: "#b0bec5"
        font.pixelSize: 40
    }
    AnalogClock {
        x: 1440
        y: 40
        width: 380
        height: 380
        color: "#33ffffff"
        lightMode: true
    }
    BasicCalendar {
        x: 1000
        y: 440
        width: 840
        height: 420
        selectedDayColor: "orange"
        selectedDayFont.bold: true
        selectedDayFont.pixelSize: 40
        dayColor: "white"
        dayOfWeekColor: "#ffd54f"
        dayOfWeekFont.pixelSize: 32
        dayFont.pixelSize: 32
    }
    BasicRow {
        x: 80
        y: 900
        width: 1760
        height: 140
        color: "#263238"
        spacing: 20
        hMargin: 20
        vMargin: 20
        BasicRectangle {
            color: "#00897b"
            BasicText { anchors.centerIn: parent; text: "Meeting room 1: free"; color: "white"; font.pixelSize: 36 }
        }
        BasicRectangle {
            color: "#5e35b1"
            BasicText { anchors.centerIn: parent; text: "Room 2: team meeting"; color: "white"; font.pixelSize: 36 }
        }
        BasicRectangle {
            color: "#c62828"
            BasicText { anchors.centerIn: parent; text: "Fire drill on Friday"; color: "white"; font.pixelSize: 36 }
        }
    }
}
