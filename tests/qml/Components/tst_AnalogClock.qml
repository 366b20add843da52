import QtQuick 2.15
import QtTest 1.2
import Velmo.Components 1.0

Item {
    id: scene
    property real dp: 1
    width: 900
    height: 700

    Component { id: analogC; AnalogClock {} }

    function at(y, mo, d, h, mi, s) {
        return function () { return new Date(y, mo, d, h, mi, s) }
    }

    TestCase {
        name: "Clocks"
        when: windowShown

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
    }
}
