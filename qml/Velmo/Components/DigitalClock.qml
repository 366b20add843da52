import QtQuick 2.15

Rectangle {
    id: root
    property int element: -1
    property var editor
    property var preview: previewComponent
    property string cPrototype: "DigitalClock {\n    textColor: 'white'\n    pixelSize: 80\n    format: 'h:mm AP'\n    itemText.style: Text.Raised\n    itemText.styleColor: 'black'\n    color: 'transparent'\n}"
    property string format: "h:mm AP"
    property color textColor: "white"
    property int pixelSize: 80
    property alias font: itemText.font
    property alias itemText: itemText
    // Where the time comes from; tests hand in a function giving a Date.
    property var timeSource: null

    function evaluate(str) { eval(str) }

    function currentTime() {
        return typeof timeSource === "function" ? timeSource() : new Date()
    }
    function timeChanged() {
        itemText.text = currentTime().toLocaleTimeString(Qt.locale(), format)
    }

    color: "transparent"
    width: itemText.implicitWidth
    height: itemText.implicitHeight

    onFormatChanged: timeChanged()

    Text {
        id: itemText
        anchors.centerIn: parent
        color: root.textColor
        font.pixelSize: root.pixelSize
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        textFormat: Text.PlainText
        style: Text.Raised
        styleColor: "black"
    }

    Timer {
        interval: 1000
        repeat: true
        running: true
        onTriggered: root.timeChanged()
    }

    Component {
        id: previewComponent
        Image {
            anchors.fill: parent
            anchors.margins: 4 * dp
            source: "icons/digitalClock.png"
            fillMode: Image.PreserveAspectFit
        }
    }

    Component.onCompleted: {
        editor = Qt.createComponent("DigitalClockEditor.qml")
        timeChanged()
    }
}
