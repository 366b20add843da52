import QtQuick 2.15
import QtTest 1.2
import Velmo.Components 1.0
import "feedsim.js" as FeedSim
import "qrc:/Velmo/Components/boards.js" as Boards

// The weather components against the stand-in's forecast route.
TestCase {
    id: tc
    name: "Weather"
    when: windowShown
    visible: true
    width: 800
    height: 600

    Component { id: weatherComp; Weather {} }
    Component { id: forecastComp; WeatherForecast {} }

    Component { id: ownerComp; Item { property alias timer: ownTimer; Timer { id: ownTimer } } }

    function feeds(body) { FeedSim.feeds(tc, CloudSim.baseUrl, body) }

    function init() {
        CloudSim.reset()
    }

    function requestsOf(route) { return CloudSim.requests(route) }

    function test_currentWeather_data() {
        return [
            { tag: "71.6 rounds up", control: { temperature: 71.6, summary: "Light <b>rain</b>", icon: "rain" },
              temp: "72°F", error: "", icon: "weather-rain.png", summary: "Light <b>rain</b>" },
            { tag: "unknown icon name", control: { temperature: -3.4, icon: "tornado" },
              temp: "-3°F", error: "", icon: "weather-unknown.png" },
            { tag: "status 500", fault: { route: "forecast", kind: "status", status: 500 }, temp: "", error: "sv" },
            { tag: "not JSON", fault: { route: "forecast", kind: "status", status: 200, body: "<html>oops</html>" },
              temp: "", error: "sv" },
            { tag: "no reply in time", fault: { route: "forecast", kind: "hang" }, timeout: 300, temp: "", error: "o" },
            { tag: "temperature not a number", control: { forecast: { currently: { temperature: "warm", icon: "rain" } } },
              temp: "", error: "", icon: "weather-rain.png" },
            { tag: "temperature null", control: { forecast: { currently: { temperature: null, icon: "rain" } } },
              temp: "", error: "" },
            { tag: "temperature missing", control: { forecast: { currently: { icon: "rain" } } }, temp: "", error: "" },
        ]
    }
    function test_currentWeather(row) {
        if (row.control)
            feeds(row.control)
        if (row.fault)
            verify(CloudSim.addFault(row.fault))
        var props = { showDescription: true }
        if (row.timeout)
            props.requestTimeoutMs = row.timeout
        var w = createTemporaryObject(weatherComp, tc, props)
        tryVerify(function () { return !w.busy }, 5000)
        compare(w.textItem.text, row.temp)
        compare(w.errorText, row.error)
        if (row.icon)
            verify(String(w.iconSource).indexOf(row.icon) >= 0, w.iconSource)
        if (row.summary)
            compare(w.descriptionText, row.summary)
        var seen = requestsOf("forecast")
        compare(seen.length, 1)
        compare(seen[0].path, "/forecast/0f1e2d3c4b5a69788796a5b4c3d2e1f0/25.77,-80.2")
    }

    // A reply that comes after its item is gone reaches nobody: the palette
    // makes and drops a probe of each component, whose request is still out.
    function test_replyAfterOwnerGone_data() {
        return [
            { tag: "owner kept", destroyOwner: false, calls: 1 },
            { tag: "owner destroyed", destroyOwner: true, calls: 0 },
        ]
    }
    function test_replyAfterOwnerGone(row) {
        verify(CloudSim.addFault({ route: "forecast", kind: "delay", delayMs: 300 }))
        var url = VAPI.configValue("weather/forecastUrl") + "/forecast/" + VAPI.configValue("weather/forecastKey") + "/1,2"
        var headers = { "x-api-key": VAPI.configValue("weather/headerKey") }
        var calls = []
        var owner = ownerComp.createObject(tc)
        Boards.get(url, headers, 5000, owner.timer, function (ok) { calls.push(ok) }, VAPI)
        if (row.destroyOwner)
            owner.destroy()
        // A later request on a kept owner tells when the first reply is in.
        var witness = createTemporaryObject(ownerComp, tc)
        var seen = []
        wait(50)
        Boards.get(url, headers, 5000, witness.timer, function (ok) { seen.push(ok) }, VAPI)
        tryVerify(function () { return seen.length === 1 }, 5000)
        compare(seen[0], true)
        compare(calls.length, row.calls)
        if (row.calls)
            compare(calls[0], true)
        if (!row.destroyOwner)
            owner.destroy()
    }

    // Weekday names come from the place's own offset, whatever the player's zone.
    function test_forecastDays_data() {
        return [
            { tag: "east of the player", offset: 9, days: 3 },
            { tag: "west of the player", offset: -10, days: 3 },
            { tag: "more days than the reply", offset: 0, days: 10 },
        ]
    }
    function test_forecastDays(row) {
        feeds({ offset: row.offset })
        var f = createTemporaryObject(forecastComp, tc, { days: row.days })
        tryVerify(function () { return !f.busy }, 5000)
        var names = ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat']
        var placeToday = new Date(Date.now() + row.offset * 3600000).getUTCDay()
        for (var i = 0; i < row.days; ++i) {
            var cell = f.cells.itemAt(i)
            if (i < 8) {
                compare(cell.dayText, names[(placeToday + i) % 7], "day " + i)
                compare(cell.rangeText, Math.round(60.4 + i) + " - " + Math.round(75.5 + i) + "°")
            } else {
                compare(cell.dayText, "")
                verify(String(cell.iconSource).indexOf("weather-unknown.png") >= 0)
            }
        }
    }

    // A day whose numbers are missing or not numbers keeps its placeholder.
    function test_forecastDayWithoutNumbers() {
        var now = Math.floor(Date.now() / 1000)
        feeds({ forecast: { offset: 0, daily: { data: [
            { time: now, icon: "rain", temperatureMin: null, temperatureMax: 70 },
            { time: now + 86400, icon: "rain", temperatureMin: "cold", temperatureMax: 70 },
            { time: now + 2 * 86400, icon: "rain", temperatureMin: 60.4, temperatureMax: 75.5 }] } } })
        var f = createTemporaryObject(forecastComp, tc, { days: 3 })
        tryVerify(function () { return !f.busy }, 5000)
        for (var i = 0; i < 2; ++i) {
            compare(f.cells.itemAt(i).rangeText, "", "day " + i)
            compare(f.cells.itemAt(i).dayText, "", "day " + i)
            verify(String(f.cells.itemAt(i).iconSource).indexOf("weather-unknown.png") >= 0)
        }
        compare(f.cells.itemAt(2).rangeText, "60 - 76°")
    }

    function test_forecastFailureKeepsPlaceholders_data() {
        return [
            { tag: "status 500", fault: { route: "forecast", kind: "status", status: 500 } },
            { tag: "not JSON", fault: { route: "forecast", kind: "status", status: 200, body: "nope" } },
            { tag: "hang", fault: { route: "forecast", kind: "hang" } },
        ]
    }
    function test_forecastFailureKeepsPlaceholders(row) {
        verify(CloudSim.addFault(row.fault))
        var f = createTemporaryObject(forecastComp, tc, { requestTimeoutMs: 300 })
        tryVerify(function () { return !f.busy }, 5000)
        for (var i = 0; i < 3; ++i) {
            compare(f.cells.itemAt(i).dayText, "")
            compare(f.cells.itemAt(i).rangeText, "")
            verify(String(f.cells.itemAt(i).iconSource).indexOf("weather-unknown.png") >= 0)
        }
    }
}
