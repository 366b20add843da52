import QtQuick 2.15
import QtTest 1.15
import Velmo.Components 1.0

Item {
    id: root
    width: 800
    height: 400

    Component {
        id: liveTextComponent
        LiveText { x: 100; y: 50; enterTime: 100; exitTime: 400; text: "Hello" }
    }

    TestCase {
        name: "Effects"

        function test_live_text_checkpoints_data() {
            return [
                { tag: "slideRight", anim: "slideRight", prop: "x", settle: 100, endsHidden: true },
                { tag: "slideLeft", anim: "slideLeft", prop: "x", settle: 100, endsHidden: true },
                { tag: "rollLeft", anim: "rollLeft", prop: "width", endsHidden: true },
                { tag: "sweepRight", anim: "sweepRight", prop: "x", settle: 100, endsHidden: true },
                { tag: "sweepUp", anim: "sweepUp", prop: "y", settle: 50, endsHidden: true },
                { tag: "none keeps the text", anim: "none", endsHidden: false },
            ]
        }
        function test_live_text_checkpoints(data) {
            var t = createTemporaryObject(liveTextComponent, root)
            t.stop()
            t.animation = t.textAnimations[data.anim]
            t.x = t.x0
            t.y = t.y0
            t.width = t.width0
            t.opacity = 1
            t.start()
            // Before enterTime the text is hidden.
            wait(40)
            verify(!t.textItem.visible)
            // Entered: shown and settled where it started.
            tryVerify(function () { return t.textItem.visible }, 500)
            wait(350)
            verify(t.textItem.visible)
            compare(t.x, 100)
            compare(t.y, 50)
            compare(t.width, t.width0)
            verify(t.backItem.visible)
            if (data.endsHidden) {
                tryVerify(function () { return !t.textItem.visible }, 1000)
                verify(!t.animation.running)
            } else {
                wait(500)
                verify(t.textItem.visible)
            }
        }

        function test_live_text_restarts_when_shown() {
            var t = createTemporaryObject(liveTextComponent, root)
            tryVerify(function () { return t.textItem.visible }, 500)
            t.visible = false
            t.visible = true
            verify(t.animation.running)
            wait(40)
            verify(!t.textItem.visible)
        }

        function test_live_text_pause_only_while_running() {
            var t = createTemporaryObject(liveTextComponent, root)
            verify(t.animation.running)
            t.pause()
            verify(t.animation.paused)
            t.resume()
            verify(!t.animation.paused)
            t.stop()
            t.pause()
            verify(!t.animation.paused)
        }
    }
}
