import QtQuick 2.15

Item {
    id: root
    property int element: -1
    property var editor
    property var preview: previewComponent
    property string cPrototype: "AnalogClock {\n    width: 200\n    height: 200\n    color: 'transparent'\n    lightMode: true\n}"
    property color color: "transparent"
    property bool lightMode: true
    property int hours: 0
    property int minutes: 0
    property int seconds: 0
    property bool running: true
    // Where the time comes from; tests hand in a function giving a Date.
    property var timeSource: null

    readonly property real hourAngle: hours * 30 + minutes * 0.5
    readonly property real minuteAngle: minutes * 6
    readonly property real secondAngle: seconds * 6
    readonly property string _dark: lightMode ? "" : "Dark"
    readonly property real _d: Math.min(width, height)

    function timeChanged() {
        var t = typeof timeSource === "function" ? timeSource() : new Date()
        hours = t.getHours()
        minutes = t.getMinutes()
        seconds = t.getSeconds()
    }

    width: 200
    height: 200

    Rectangle {
        anchors.centerIn: parent
        width: root._d
        height: width
        radius: width / 2
        color: root.color
    }

    Image {
        id: dial
        objectName: "dial"
        anchors.centerIn: parent
        width: root._d
        height: root._d
        source: "icons/baseclock" + root._dark + ".png"
        fillMode: Image.PreserveAspectFit
        smooth: true
    }

    Image {
        id: hourHand
        objectName: "hourHand"
        source: "icons/hourneedle" + root._dark + ".png"
        width: dial.width / 24
        height: 2 * 0.9 * dial.width / 6 - 2
        x: dial.x + (dial.width - width) / 2
        y: dial.y + dial.height / 2 - height
        smooth: true
        transform: Rotation {
            objectName: "hourRotation"
            origin.x: hourHand.width / 2
            origin.y: hourHand.height
            angle: root.hourAngle
            Behavior on angle { SpringAnimation { spring: 2; damping: 0.2; modulus: 360 } }
        }
    }

    Image {
        id: minuteHand
        objectName: "minuteHand"
        source: "icons/minuteneedle" + root._dark + ".png"
        width: dial.width / 32
        height: 0.9 * dial.width / 2 - 3
        x: dial.x + (dial.width - width) / 2
        y: dial.y + dial.height / 2 - height
        smooth: true
        transform: Rotation {
            objectName: "minuteRotation"
            origin.x: minuteHand.width / 2
            origin.y: minuteHand.height
            angle: root.minuteAngle
            Behavior on angle { SpringAnimation { spring: 2; damping: 0.2; modulus: 360 } }
        }
    }

    Image {
        id: secondHand
        objectName: "secondHand"
        source: "icons/secondneedle" + root._dark + ".png"
        width: dial.width / 60
        height: 0.9 * dial.height / 2 - 3
        x: dial.x + (dial.width - width) / 2
        y: dial.y + dial.height / 2 - height
        smooth: true
        transform: Rotation {
            objectName: "secondRotation"
            origin.x: secondHand.width / 2
            origin.y: secondHand.height
            angle: root.secondAngle
            Behavior on angle { SpringAnimation { spring: 2; damping: 0.2; modulus: 360 } }
        }
    }

    Image {
        objectName: "knob"
        anchors.centerIn: dial
        width: dial.width / 20
        height: width
        source: "icons/knobclock" + root._dark + ".png"
        smooth: true
    }

    Timer {
        interval: 1000
        repeat: true
        running: root.running
        onTriggered: root.timeChanged()
    }

    Component {
        id: previewComponent
        Image {
            anchors.fill: parent
            anchors.margins: 4 * dp
            source: "icons/analogClock.png"
            fillMode: Image.PreserveAspectFit
        }
    }

    Component.onCompleted: editor = Qt.createComponent("AnalogClockEditor.qml")
}
