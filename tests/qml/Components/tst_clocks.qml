import QtQuick 2.15
import QtTest 1.2
import Velmo.Components 1.0

Item {
    id: scene
    property real dp: 1
    width: 900
    height: 700

    Component { id: digitalC; DigitalClock {} }
    Component { id: analogC; AnalogClock {} }
    Component { id: calendarC; BasicCalendar {} }

    function at(y, mo, d, h, mi, s) {
        return function () { return new Date(y, mo, d, h, mi, s) }
    }

    TestCase {
        name: "Clocks"
        when: windowShown

        function test_digitalClockText_data() {
            return [
                { tag: "afternoon, default format", h: 13, m: 5, s: 0, format: "", text: "1:05 PM" },
                { tag: "morning, default format", h: 9, m: 41, s: 7, format: "", text: "9:41 AM" },
                { tag: "midnight", h: 0, m: 0, s: 0, format: "", text: "12:00 AM" },
                { tag: "24-hour with seconds", h: 13, m: 5, s: 9, format: "HH:mm:ss", text: "13:05:09" },
                { tag: "markup in the format", h: 13, m: 5, s: 0, format: "<b>HH</b>", text: "<b>13</b>" },
            ]
        }
        function test_digitalClockText(data) {
            var props = { timeSource: at(2027, 4, 3, data.h, data.m, data.s) }
            if (data.format !== "")
                props.format = data.format
            var clock = createTemporaryObject(digitalC, scene, props)
            // From the first frame, before any tick.
            compare(clock.itemText.text, data.text)
            compare(clock.itemText.textFormat, Text.PlainText)
            compare(clock.width, clock.itemText.implicitWidth)
            compare(clock.height, clock.itemText.implicitHeight)
        }

        function test_digitalClockTicks() {
            var t = new Date(2027, 4, 3, 13, 5, 0)
            var clock = createTemporaryObject(digitalC, scene, { format: "HH:mm:ss", timeSource: function () { return t } })
            compare(clock.itemText.text, "13:05:00")
            t = new Date(2027, 4, 3, 13, 5, 1)
            tryCompare(clock.itemText, "text", "13:05:01", 2500)
        }

        function test_analogClockAngles_data() {
            return [
                { tag: "15:30:00", h: 15, m: 30, s: 0, hour: 465, minute: 180, second: 0, drawn: 105 },
                { tag: "midnight", h: 0, m: 0, s: 0, hour: 0, minute: 0, second: 0, drawn: 0 },
                { tag: "09:15:45", h: 9, m: 15, s: 45, hour: 277.5, minute: 90, second: 270, drawn: 277.5 },
                { tag: "23:59:59", h: 23, m: 59, s: 59, hour: 719.5, minute: 354, second: 354, drawn: 359.5 },
            ]
        }
        function test_analogClockAngles(data) {
            var clock = createTemporaryObject(analogC, scene, { timeSource: at(2027, 0, 1, data.h, data.m, data.s) })
            // Nothing sets the time at completion: the hands start at 12.
            compare(clock.hours, 0)
            compare(clock.minutes, 0)
            tryVerify(function () { return clock.hours === data.h && clock.minutes === data.m && clock.seconds === data.s }, 2500)
            compare(clock.hourAngle, data.hour)
            compare(clock.minuteAngle, data.minute)
            compare(clock.secondAngle, data.second)
            var hand = findChild(clock, "hourHand")
            var rot = hand.transform[0]
            tryVerify(function () { return Math.abs(rot.angle - data.drawn) < 0.5 }, 8000,
                      "hour hand settles at " + data.drawn + " (is " + rot.angle + ")")
        }

        function test_analogClockGeometry_data() {
            return [
                { tag: "square", w: 200, h: 200 },
                { tag: "wide", w: 400, h: 300 },
            ]
        }
        function test_analogClockGeometry(data) {
            var clock = createTemporaryObject(analogC, scene, { width: data.w, height: data.h, running: false })
            var d = Math.min(data.w, data.h)
            var dial = findChild(clock, "dial")
            compare(dial.width, d)
            compare(dial.x, (data.w - d) / 2)
            var cy = dial.y + d / 2
            var cx = dial.x + d / 2
            var hands = [["hourHand", 2 * 0.9 * d / 6 - 2], ["minuteHand", 0.9 * d / 2 - 3], ["secondHand", 0.9 * d / 2 - 3]]
            for (var i = 0; i < hands.length; ++i) {
                var h = findChild(clock, hands[i][0])
                compare(h.height, hands[i][1], hands[i][0])
                compare(h.y + h.height, cy, "bottom end at the centre")
                compare(h.x + h.width / 2, cx, "centred")
                compare(h.transform[0].origin.y, h.height)
            }
            compare(findChild(clock, "knob").width, d / 20)
        }

        function test_analogClockDarkImages() {
            var clock = createTemporaryObject(analogC, scene, { lightMode: false, running: false })
            var names = ["dial", "hourHand", "minuteHand", "secondHand", "knob"]
            for (var i = 0; i < names.length; ++i) {
                var img = findChild(clock, names[i])
                verify(/Dark\.png$/.test(String(img.source)), String(img.source))
                compare(img.status, Image.Ready, String(img.source))
            }
            clock.lightMode = true
            for (var j = 0; j < names.length; ++j) {
                var img2 = findChild(clock, names[j])
                verify(!/Dark/.test(String(img2.source)), String(img2.source))
                compare(img2.status, Image.Ready, String(img2.source))
            }
        }

        function cellFor(cal, day) {
            var grid = cal.dayGridItem.contentItem
            var found = null
            function walk(it) {
                for (var i = 0; i < it.children.length; ++i) {
                    var c = it.children[i]
                    if (c.text !== undefined && String(c.text) === String(day) && c.opacity === 1)
                        found = c
                    walk(c)
                }
            }
            walk(grid)
            return found
        }

        // A screen runs for days: past midnight the calendar shows the new day,
        // and the new month after the last day of one.
        function test_calendarAcrossMidnight_data() {
            return [
                { tag: "into a new month", from: [2027, 0, 31, 23, 59, 59], to: [2027, 1, 1, 0, 0, 1], month: 1, day: 1, old: 31 },
                { tag: "into a new year", from: [2026, 11, 31, 23, 59, 59], to: [2027, 0, 1, 0, 0, 2], month: 0, day: 1, old: 31 },
                { tag: "within a month", from: [2027, 2, 14, 23, 59, 0], to: [2027, 2, 15, 0, 1, 0], month: 2, day: 15, old: 14 },
            ]
        }
        function test_calendarAcrossMidnight(data) {
            var now = new Date(data.from[0], data.from[1], data.from[2], data.from[3], data.from[4], data.from[5])
            var cal = createTemporaryObject(calendarC, scene, {
                timeSource: function () { return now }, dayCheckInterval: 50 })
            compare(cal.dayGridItem.month, data.from[1])
            compare(cal.dayGridItem.year, data.from[0])
            tryVerify(function () { return cellFor(cal, data.old) !== null })
            verify(Qt.colorEqual(cellFor(cal, data.old).color, "orange"), "today marked")
            now = new Date(data.to[0], data.to[1], data.to[2], data.to[3], data.to[4], data.to[5])
            tryCompare(cal.dayGridItem, "month", data.month, 2000)
            compare(cal.dayGridItem.year, data.to[0])
            tryVerify(function () { var c = cellFor(cal, data.day); return c && Qt.colorEqual(c.color, "orange") }, 2000)
            if (data.month === data.from[1])
                verify(Qt.colorEqual(cellFor(cal, data.old).color, "black"), "yesterday no longer marked")
        }

        function test_calendarFonts() {
            var cal = createTemporaryObject(calendarC, scene, { timeSource: at(2027, 5, 10, 12, 0, 0) })
            compare(cal.dayFont.pixelSize, 32)
            compare(cal.dayOfWeekFont.pixelSize, 32)
            compare(cal.dayGridItem.enabled, false, "the grid takes no input")
            cal.dayColor = "blue"
            tryVerify(function () { var c = cellFor(cal, 11); return c && Qt.colorEqual(c.color, "blue") })
        }
    }
}
