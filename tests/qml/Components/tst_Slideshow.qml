import QtQuick 2.15
import QtTest 1.15
import Velmo.Components 1.0

Item {
    id: root
    width: 400
    height: 300

    Component {
        id: showComponent
        Slideshow {
            width: 200
            height: 100
            transitions: ["fade"]
            randomSource: function () { return 0 }
            Slide { duration: 300; Rectangle { anchors.fill: parent; color: "red" } }
            Slide { duration: 300; Rectangle { anchors.fill: parent; color: "green" } }
            Slide { duration: 300; Rectangle { anchors.fill: parent; color: "blue" } }
        }
    }
    Component {
        id: oneSlideComponent
        Slideshow {
            width: 200
            height: 100
            Slide { duration: 50 }
        }
    }
    Component { id: slideComponent; Slide { duration: 300 } }
    Component {
        id: targetComponent
        QtObject {
            property var calls: []
            function active(d) { calls.push("active " + d) }
            function deactive(d) { calls.push("deactive " + d) }
        }
    }

    TestCase {
        name: "Slideshow"

        function visibleSlides(show) {
            var out = []
            for (var k = 0; k < show.slides.length; ++k)
                if (show.slides[k] && show.slides[k].visible)
                    out.push(k)
            return out
        }

        function test_start_delay_then_first_slide_without_transition() {
            var show = createTemporaryObject(showComponent, root)
            compare(show.slides.length, 3)
            compare(visibleSlides(show), [])
            wait(40)
            compare(visibleSlides(show), [])
            tryCompare(show.mainTimer, "prev", 0, 500)
            compare(visibleSlides(show), [0])
            verify(!show.transitionEffect.visible)
            compare(show.mainTimer.interval, 300)
        }

        function test_order_through_transitions() {
            var show = createTemporaryObject(showComponent, root)
            var seen = []
            var transitionsSeen = 0
            show.transitionEffect.visibleChanged.connect(function () {
                if (show.transitionEffect.visible) {
                    ++transitionsSeen
                    seen.push(show.mainTimer.prev)
                }
            })
            tryCompare(show.mainTimer, "prev", 0, 500)
            tryCompare(show.mainTimer, "prev", 1, 1000)
            tryCompare(show.mainTimer, "prev", 2, 1000)
            tryCompare(show.mainTimer, "prev", 0, 1000)
            compare(transitionsSeen, 3)
        }

        function test_single_slide_never_transitions() {
            var show = createTemporaryObject(oneSlideComponent, root)
            var transitionsSeen = 0
            show.transitionEffect.visibleChanged.connect(function () { if (show.transitionEffect.visible) ++transitionsSeen })
            tryCompare(show.mainTimer, "prev", 0, 500)
            wait(400) // several 50 ms ticks
            compare(transitionsSeen, 0)
            compare(visibleSlides(show), [0])
        }

        function test_stop_mid_transition_leaves_one_slide() {
            var show = createTemporaryObject(showComponent, root)
            tryVerify(function () { return show.transitionAnimation.running }, 2000)
            show.stop()
            verify(!show.mainTimer.running)
            tryVerify(function () { return !show.transitionAnimation.running }, 3000)
            compare(visibleSlides(show), [1])
            verify(!show.transitionEffect.visible)
            compare(show.slides[1].opacity, 1)
        }

        function test_hiding_stops_showing_restarts() {
            var show = createTemporaryObject(showComponent, root)
            tryCompare(show.mainTimer, "prev", 0, 500)
            show.visible = false
            verify(!show.mainTimer.running)
            wait(400)
            compare(show.mainTimer.prev, 0)
            show.visible = true
            verify(!show.mainTimer.running) // the start delay runs again first
            tryCompare(show.mainTimer, "prev", 1, 500)
        }

        function test_rebuild_resets_and_shows_first_slide_data() {
            return [
                { tag: "three slides", keep: 3 },
                { tag: "one slide left", keep: 1 },
            ]
        }
        function test_rebuild_resets_and_shows_first_slide(data) {
            var show = createTemporaryObject(showComponent, root)
            tryCompare(show.mainTimer, "prev", 1, 2000)
            verify(show.transitionAnimation.running)
            for (var k = show.slides.length - 1; k >= data.keep; --k)
                show.slides[k].parent = null
            show.createDiapoObjects()
            compare(show.slides.length, data.keep)
            compare(visibleSlides(show), [0])
            compare(show.mainTimer.prev, 0)
            compare(show.mainTimer.i, data.keep > 1 ? 1 : 0)
            verify(!show.transitionEffect.visible)
            var transitionsSeen = 0
            show.transitionEffect.visibleChanged.connect(function () { if (show.transitionEffect.visible) ++transitionsSeen })
            wait(700)
            if (data.keep === 1) {
                compare(transitionsSeen, 0)
                compare(visibleSlides(show), [0])
            } else {
                verify(transitionsSeen > 0)
            }
        }

        function test_removed_slides_never_become_targets() {
            var show = createTemporaryObject(showComponent, root)
            tryCompare(show.mainTimer, "prev", 1, 2000)
            // Both other slides go away without the list being rebuilt.
            show.slides[2].destroy()
            show.slides[0].destroy()
            wait(50)
            var failures = 0
            show.transitionEffect.visibleChanged.connect(function () { if (show.transitionEffect.visible) ++failures })
            wait(900)
            compare(failures, 0)
            compare(show.slides.length, 1)
            compare(visibleSlides(show), [0])
        }

        function test_slides_added_later_are_found() {
            var show = createTemporaryQmlObject("import Velmo.Components 1.0; Slideshow { width: 100; height: 50 }", root)
            wait(200)
            compare(show.mainTimer.prev, -1)
            slideComponent.createObject(show)
            show.createDiapoObjects()
            tryCompare(show.mainTimer, "prev", 0, 1500)
            compare(visibleSlides(show), [0])
        }

        function test_target_items_follow_their_slides() {
            var show = createTemporaryObject(showComponent, root)
            var a = targetComponent.createObject(show)
            var b = targetComponent.createObject(show)
            show.slides[0].targetItem = a
            show.slides[0].duration = 250
            show.slides[1].targetItem = b
            show.slides[1].duration = 350
            tryCompare(show.mainTimer, "prev", 0, 500)
            compare(a.calls, ["active 250"])
            compare(b.calls, [])
            tryCompare(show.mainTimer, "prev", 1, 1000)
            compare(a.calls, ["active 250", "deactive 250"])
            compare(b.calls, ["active 350"])
        }

        function test_random_choice_favours_the_middle() {
            var show = createTemporaryQmlObject("import Velmo.Components 1.0; Slideshow { visible: false }", root)
            var counts = {}
            var n = 23 * 40
            for (var k = 0; k < n; ++k) {
                var r = (k + 0.5) / n
                show.randomSource = function () { return r }
                var name = show.transitions[show.rand(show.transitions.length)]
                counts[name] = (counts[name] || 0) + 1
            }
            // 22 steps between 0 and 22: the ends have half a step each.
            var step = n / 22
            fuzzyCompare(counts["crosszoom"], step, 2)
            fuzzyCompare(counts["fade"], step * 1.5, 2)
            fuzzyCompare(counts["displace"], step / 2, 2)
        }
    }
}
