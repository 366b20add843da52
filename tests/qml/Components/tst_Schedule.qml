import QtQuick 2.15
import QtTest 1.15
import Velmo.Components 1.0

Item {
    id: root
    width: 400
    height: 300

    property var now: new Date(2026, 11, 14, 10, 17, 20)

    Component {
        id: scheduleComponent
        Schedule {
            width: 200
            height: 100
            clock: function () { return new Date(root.now.getTime()) }
            Slide { Rectangle { anchors.fill: parent; color: "red" } }
            Slide { Rectangle { anchors.fill: parent; color: "green" } }
            Slide { Rectangle { anchors.fill: parent; color: "blue" } }
        }
    }

    Component { id: slideComponent; Slide { } }

    TestCase {
        name: "Schedule"

        // A Monday; day 1 in the table.
        function at(h, m, s, ms, dayOffset) {
            return new Date(2026, 11, 14 + (dayOffset || 0), h, m, s, ms || 0)
        }
        function table(fill) {
            var t = []
            for (var d = 0; d < 7; ++d) {
                var l = []
                for (var k = 0; k < 48; ++k)
                    l.push(fill(d, k))
                t.push(l)
            }
            return t
        }
        function shownIndexes(sc) {
            var out = []
            for (var k = 0; k < sc.slides.length; ++k)
                if (sc.slides[k].visible)
                    out.push(k)
            return out
        }
        function make(start, schedules) {
            root.now = start
            var sc = createTemporaryObject(scheduleComponent, root, { schedules: schedules })
            verify(sc)
            return sc
        }
        // What the table says for the half hour the clock is in.
        function expected(sc, t) {
            return sc.schedules[t.getDay()][2 * t.getHours() + Math.floor(t.getMinutes() / 30)]
        }

        function test_switch_table_data() {
            var tenish = table(function (d, k) { return d === 1 && k === 20 ? 1 : (d === 1 && k === 21 ? 2 : 0) })
            return [
                { tag: "started mid half hour", start: at(10, 17, 20), sched: tenish, first: 1, interval: 760000, after: 2 },
                { tag: "one second before the boundary", start: at(10, 29, 59), sched: tenish, first: 1, interval: 1000, after: 2 },
                { tag: "first second of a half hour", start: at(10, 30, 0, 400), sched: tenish, first: 2, interval: 1799600, after: 0 },
                { tag: "exactly on the boundary", start: at(10, 0, 0), sched: tenish, first: 1, interval: 1800000, after: 2 },
                { tag: "a timer that fires early re-arms for the rest", start: at(10, 29, 59, 990), sched: tenish, first: 1, interval: 10, after: 2 },
                { tag: "Saturday 23:30 looks ahead to Sunday",
                  start: new Date(2026, 11, 19, 23, 40, 0), sched: table(function (d, k) { return d === 0 && k === 0 ? 2 : (d === 6 && k === 47 ? 1 : 0) }),
                  first: 1, interval: 1200000, after: 2 },
            ]
        }
        function test_switch_table(data) {
            var sc = make(data.start, data.sched)
            compare(shownIndexes(sc), [data.first])
            compare(sc.current, data.first)
            compare(sc.next, data.after)
            compare(sc.boundaryTimer.interval, data.interval)
            verify(sc.boundaryTimer.running)
            root.now = new Date(data.start.getTime() + data.interval)
            sc.boundaryTimer.triggered()
            compare(shownIndexes(sc), [data.after])
            compare(sc.current, data.after)
        }

        function test_missing_slide_leaves_shown_slide() {
            var sc = make(at(10, 10, 0), table(function (d, k) { return k === 21 ? 7 : 1 }))
            compare(shownIndexes(sc), [1])
            root.now = at(10, 30, 0)
            sc.boundaryTimer.triggered()
            compare(shownIndexes(sc), [1])
            verify(sc.boundaryTimer.running)
        }

        function test_changed_clock_is_followed_at_next_tick() {
            var sc = make(at(10, 10, 0), table(function (d, k) { return k >= 36 ? 2 : (k >= 20 ? 1 : 0) }))
            compare(shownIndexes(sc), [1])
            // The system clock jumps to the evening while the timer waits.
            root.now = at(18, 12, 30)
            sc.boundaryTimer.triggered()
            compare(shownIndexes(sc), [2])
            compare(sc.boundaryTimer.interval, (17 * 60 + 30) * 1000)
        }

        function test_week_without_drift() {
            // 0, then 1 for some hours, then 0 again, with a different slide each Sunday night.
            var sched = table(function (d, k) { return d === 0 && k < 2 ? 2 : (k >= 16 && k < 40 ? 1 : 0) })
            var sc = make(new Date(2026, 11, 13, 0, 0, 0, 250), sched)
            var t = new Date(2026, 11, 13, 0, 0, 0, 250)
            var switches = 0
            var last = shownIndexes(sc)[0]
            for (var n = 0; n < 7 * 48 + 2; ++n) {
                t = new Date(t.getTime() + sc.boundaryTimer.interval)
                compare(t.getMinutes() % 30, 0)
                compare(t.getSeconds(), 0)
                compare(t.getMilliseconds(), 0)
                root.now = t
                sc.boundaryTimer.triggered()
                var shown = shownIndexes(sc)
                compare(shown, [expected(sc, t)], "at " + t)
                if (shown[0] !== last)
                    ++switches
                last = shown[0]
            }
            // Sunday: 2 -> 0 -> 1 -> 0; other days 0 -> 1 -> 0; Sunday again starts with 2.
            compare(switches, 3 + 6 * 2 + 2)
        }

        function test_start_rereads_the_table_and_stop_halts() {
            var sc = make(at(10, 10, 0), table(function (d, k) { return k === 20 ? 1 : 0 }))
            sc.stop()
            verify(!sc.boundaryTimer.running)
            sc.selectSlide(2)
            sc.start()
            compare(shownIndexes(sc), [1])
            verify(sc.boundaryTimer.running)
            verify(!sc.mainTimer.running)
        }

        function test_rebuilt_slides_follow_the_table() {
            var sc = make(at(10, 10, 0), table(function (d, k) { return 2 }))
            compare(shownIndexes(sc), [2])
            sc.slides[0].parent = null
            sc.createDiapoObjects()
            // Slide 2 of the new list is gone; the one now at index 1 was slide 2.
            compare(sc.slides.length, 2)
            compare(shownIndexes(sc), [0])
            slideComponent.createObject(sc)
            sc.createDiapoObjects()
            compare(shownIndexes(sc), [2])
            compare(sc.mainTimer.prev, 2)
        }

        function test_without_slides_nothing_is_shown() {
            root.now = at(10, 10, 0)
            var sc = createTemporaryQmlObject("import Velmo.Components 1.0; Schedule { }", root)
            compare(sc.slides.length, 0)
            sc.selectSlide(0)
            compare(sc.mainTimer.prev, -1)
        }
    }
}
