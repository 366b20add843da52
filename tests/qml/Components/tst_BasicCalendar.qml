import QtQuick 2.15
import QtTest 1.2
import Velmo.Components 1.0

Item {
    id: scene
    property real dp: 1
    width: 900
    height: 700

    Component { id: calendarC; BasicCalendar {} }

    function at(y, mo, d, h, mi, s) {
        return function () { return new Date(y, mo, d, h, mi, s) }
    }

    TestCase {
        name: "Clocks"
        when: windowShown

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

        // Today's number keeps the day font's family when the project sets only
        // some of today's font; it is drawn like a text in that font and size.
        function test_todayKeepsTheDayFont_data() {
            return [
                { tag: "own size", props: "dayFont.family: 'Dancing Script'; selectedDayFont.pixelSize: 44",
                  family: "Dancing Script", size: 44 },
                { tag: "no own font", props: "dayFont.family: 'Dancing Script'; dayFont.pixelSize: 40",
                  family: "Dancing Script", size: 40 },
                { tag: "own family", props: "dayFont.family: 'Dancing Script'; selectedDayFont.family: 'Bebas Neue'; selectedDayFont.pixelSize: 36",
                  family: "Bebas Neue", size: 36 },
            ]
        }
        function test_todayKeepsTheDayFont(data) {
            var cal = Qt.createQmlObject("import Velmo.Components 1.0; BasicCalendar { " + data.props + " }", scene)
            cal.timeSource = at(2027, 5, 10, 12, 0, 0)
            cal.checkDay()
            tryVerify(function () { var c = cellFor(cal, 10); return c && Qt.colorEqual(c.color, "orange") })
            var today = cellFor(cal, 10)
            var other = cellFor(cal, 11)
            compare(other.font.family, "Dancing Script")
            compare(today.font.family, data.family)
            var ref = Qt.createQmlObject("import QtQuick 2.15; Text { text: '10'; font.family: '" + data.family
                                         + "'; font.pixelSize: " + data.size + " }", scene)
            verify(Math.abs(today.contentWidth - ref.contentWidth) < 1, today.contentWidth + " vs " + ref.contentWidth)
            ref.destroy()
            cal.destroy()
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
