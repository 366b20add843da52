import QtQuick 2.15
import "boards.js" as Boards

// The current weather at a place, from the forecast service.
Rectangle {
    id: root
    width: 360
    height: 360
    color: "transparent"

    property int element: -1
    property var editor
    property var preview: Component {
        Image {
            anchors.fill: parent
            anchors.margins: 4 * dp
            fillMode: Image.PreserveAspectFit
            source: "icons/weather.png"
        }
    }
    property string cPrototype: "Weather {\n    lat: 25.77\n    lon: -80.20\n}"

    property real lat: 25.77
    property real lon: -80.20
    property bool showIcon: true
    property bool showDescription: false
    property alias font: temperature.font
    property alias textItem: temperature
    property alias errorText: errorLine.text
    property alias iconSource: icon.source
    property alias descriptionText: description.text
    readonly property bool busy: _request !== null

    property int requestTimeoutMs: 30000
    readonly property int refreshMs: 600000

    property var weatherIconF: Boards.weatherIcons

    property var _request: null
    property bool _offLogged: false

    LoggingCategory { id: log; name: "velmo.components" }
    Timer { id: requestTimer }

    function evaluate(str) { return eval(str) }

    function iconFor(name) { return Boards.weatherIcon(weatherIconF, name) }

    function forecastRequest(la, lo) { return Boards.forecastRequest(VAPI, la, lo) }

    function getWeatherFromLatLon(la, lo, callback) {
        var req = forecastRequest(la, lo)
        if (!req) {
            if (!_offLogged)
                console.warn(log, "weather is off: weather/forecastUrl, weather/forecastKey or weather/headerKey is not configured")
            _offLogged = true
            return false
        }
        if (_request)
            return false
        _request = Boards.get(req.url, req.headers, requestTimeoutMs, requestTimer, function (ok, status, text, timedOut) {
            _request = null
            if (timedOut) {
                callback({ cod: 101, message: "o" })
                return
            }
            if (!ok) {
                callback({ cod: 101, message: "sv" })
                return
            }
            var r
            try {
                r = JSON.parse(text)
            } catch (e) {
                r = null
            }
            if (!r || typeof r !== "object") {
                callback({ cod: 101, message: "sv" })
                return
            }
            r.cod = 200
            callback(r)
        }, VAPI)
        return true
    }

    function setWeather(r) {
        if (r.cod === 200 && r.currently) {
            if (showIcon)
                icon.source = iconFor(r.currently.icon)
            var t = Boards.replyNumber(r.currently.temperature)
            // Without a number the temperature stays empty, as before any reply.
            temperature.text = isNaN(t) ? "" : Math.round(t) + "°F"
            description.text = r.currently.summary === undefined ? "" : String(r.currently.summary)
            errorLine.visible = false
        } else {
            errorLine.text = r.message === undefined ? "sv" : String(r.message)
            errorLine.visible = true
        }
    }

    function refresh() { return getWeatherFromLatLon(lat, lon, setWeather) }

    Row {
        anchors.fill: parent
        anchors.margins: 50
        spacing: 20
        Image {
            id: icon
            visible: root.showIcon
            width: (parent.width - parent.spacing * 2) / 3
            height: parent.height
            fillMode: Image.PreserveAspectFit
            source: ""
        }
        Text {
            id: temperature
            anchors.verticalCenter: parent.verticalCenter
            font.pixelSize: 50
            font.family: "Lora"
            textFormat: Text.PlainText
        }
        Text {
            id: description
            visible: root.showDescription
            anchors.verticalCenter: parent.verticalCenter
            width: (parent.width - parent.spacing * 2) / 3
            font.pixelSize: 23
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignRight
            textFormat: Text.PlainText
        }
    }
    Text {
        id: errorLine
        visible: false
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 5
        color: "red"
        font.pixelSize: 12
        textFormat: Text.PlainText
    }
    Timer {
        id: refreshTimer
        interval: root.refreshMs
        repeat: true
        onTriggered: root.refresh()
    }
    Component.onCompleted: {
        editor = Qt.createComponent("WeatherEditor.qml")
        refresh()
        refreshTimer.start()
    }
}
