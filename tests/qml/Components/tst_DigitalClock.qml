import QtQuick 2.15
import QtTest 1.2
import Velmo.Components 1.0

Item {
    id: scene
    property real dp: 1
    width: 900
    height: 700

    Component { id: digitalC; DigitalClock {} }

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
    }
}
