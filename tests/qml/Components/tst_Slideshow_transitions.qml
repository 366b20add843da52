import QtQuick 2.15
import QtTest 1.15
import Velmo.Components 1.0

Item {
    id: root
    width: 320
    height: 200

    Slideshow {
        id: show
        width: 160
        height: 100
        running: false
        Slide { id: outgoing; Rectangle { anchors.fill: parent; color: "#ff0000" } }
        Slide { id: incoming; Rectangle { anchors.fill: parent; color: "#0000ff" } }
    }

    TestCase {
        name: "Transitions"
        when: windowShown

        function matching(img, want) {
            var hits = 0
            var total = 0
            for (var y = 4; y < show.height; y += 8) {
                for (var x = 4; x < show.width; x += 8) {
                    var c = img.pixel(x, y)
                    ++total
                    if (Math.abs(c.r - want.r) < 0.1 && Math.abs(c.g - want.g) < 0.1 && Math.abs(c.b - want.b) < 0.1)
                        ++hits
                }
            }
            return hits / total
        }

        function test_sweep_data() {
            var rows = []
            for (var name in show.transType)
                rows.push({ tag: name, name: name })
            return rows
        }
        function test_sweep(data) {
            show.runTransition(outgoing, incoming, data.name)
            show.transitionAnimation.stop()
            var fx = show.transitionEffect
            compare(fx.state, data.name)
            var expectations = [[0, Qt.rgba(1, 0, 0, 1)], [1, Qt.rgba(0, 0, 1, 1)]]
            for (var k = 0; k < expectations.length; ++k) {
                fx.progress = expectations[k][0]
                wait(30)
                var img = grabImage(show)
                // Both slides are transparent now: only a working shader can paint them.
                compare(outgoing.opacity, 0)
                compare(incoming.opacity, 0)
                verify(fx.log.indexOf("rror") < 0, fx.log)
                var m = matching(img, expectations[k][1])
                verify(m >= 0.9, data.name + " at progress " + expectations[k][0] + ": " + m)
            }
            show.finishTransition()
            verify(!fx.visible)
            verify(incoming.visible && !outgoing.visible)
            // Put the outgoing slide back in front for the next row.
            show.finishTransition()
            incoming.visible = false
            outgoing.visible = true
        }
    }
}
