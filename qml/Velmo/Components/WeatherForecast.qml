import QtQuick 2.15
import "boards.js" as Boards

// The coming days at a place: weekday, icon and temperature range.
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
            source: "icons/weatherForecast.png"
        }
    }
    property string cPrototype: "WeatherForecast {\n    lat: 25.77\n    lon: -80.20\n    days: 3\n    isVertical: true\n    width: 360\n    height: 360\n}"

    property real lat: 25.77
    property real lon: -80.20
    property int days: 3
    property bool isVertical: true
    property color textColor: "white"
    property int textPixelSize: 50
    property var day: ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat']
    property alias cells: cellRepeater
    readonly property bool busy: _request !== null

    property int requestTimeoutMs: 10000
    readonly property int refreshMs: 600000

    property var weatherIconF: Boards.weatherIcons

    property var _request: null
    property bool _offLogged: false
    property bool _completed: false

    LoggingCategory { id: log; name: "velmo.components" }
    Timer { id: requestTimer }

    function evaluate(str) { return eval(str) }

    function iconFor(name) { return Boards.weatherIcon(weatherIconF, name) }

    function forecastRequest(la, lo) { return Boards.forecastRequest(VAPI, la, lo) }

    function getWeatherFromLatLon(la, lo, callback) {
        var req = forecastRequest(la, lo)
        if (!req) {
            if (!_offLogged)
                console.warn(log, "weather forecast is off: weather/forecastUrl, weather/forecastKey or weather/headerKey is not configured")
            _offLogged = true
            return false
        }
        if (_request)
            return false
        _request = Boards.get(req.url, req.headers, requestTimeoutMs, requestTimer, function (ok, status, text, timedOut) {
            _request = null
            if (timedOut) {
                callback({ cod: 101, message: "nc" })
                return
            }
            var r = null
            if (ok) {
                try {
                    r = JSON.parse(text)
                } catch (e) {
                    r = null
                }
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

    // Weekday of a day stamp at the place: the reply's offset when it gives one.
    function weekdayOf(time, offsetHours) {
        if (offsetHours === undefined || offsetHours === null || isNaN(Number(offsetHours)))
            return day[new Date(time * 1000).getDay()]
        return day[new Date((time + Number(offsetHours) * 3600) * 1000).getUTCDay()]
    }

    function setForecast(r) {
        if (r.cod !== 200 || !r.daily || !r.daily.data)
            return
        var data = r.daily.data
        for (var i = 0; i < days && i < data.length; ++i) {
            var cell = cellRepeater.itemAt(i)
            if (!cell)
                continue
            var d = data[i] || {}
            var lo = Boards.replyNumber(d.temperatureMin)
            var hi = Boards.replyNumber(d.temperatureMax)
            var time = Boards.replyNumber(d.time)
            // A day without numbers keeps its placeholder cell.
            if (isNaN(lo) || isNaN(hi) || isNaN(time))
                continue
            cell.iconSource = iconFor(d.icon)
            cell.rangeText = Math.round(lo) + " - " + Math.round(hi) + "°"
            cell.dayText = weekdayOf(time, r.offset)
        }
    }

    function getWeather() {
        for (var i = 0; i < cellRepeater.count; ++i) {
            var cell = cellRepeater.itemAt(i)
            if (cell) {
                cell.iconSource = weatherIconF["unkwow"]
                cell.rangeText = ""
                cell.dayText = ""
            }
        }
        return getWeatherFromLatLon(lat, lon, setForecast)
    }

    onDaysChanged: if (_completed) getWeather()

    Grid {
        width: root.width
        rowSpacing: 20
        columnSpacing: 20
        columns: root.isVertical ? 1 : 30
        rows: root.isVertical ? 30 : 1
        Repeater {
            id: cellRepeater
            model: Math.max(0, root.days)
            Grid {
                property alias iconSource: dayIcon.source
                property alias dayText: dayName.text
                property alias rangeText: range.text
                spacing: 6
                columns: root.isVertical ? 2 : 1
                Image {
                    id: dayIcon
                    width: root.textPixelSize * 1.6
                    height: width
                    fillMode: Image.PreserveAspectFit
                    source: root.weatherIconF["unkwow"]
                }
                Column {
                    Text {
                        id: dayName
                        color: root.textColor
                        font.pixelSize: root.textPixelSize
                        font.family: "Lora"
                        textFormat: Text.PlainText
                    }
                    Text {
                        id: range
                        color: root.textColor
                        font.pixelSize: root.textPixelSize * 3 / 5
                        textFormat: Text.PlainText
                    }
                }
            }
        }
    }
    Timer {
        id: refreshTimer
        interval: root.refreshMs
        repeat: true
        onTriggered: root.getWeather()
    }
    Component.onCompleted: {
        editor = Qt.createComponent("WeatherForecastEditor.qml")
        _completed = true
        getWeather()
        refreshTimer.start()
    }
}
