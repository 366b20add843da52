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

        // Share of the sampled pixels in rows [y0, y1) that are neither black
        // nor as bright as a slide: a dimmed copy of red or blue.
        function dimmed(img, y0, y1) {
            var hits = 0
            var total = 0
            for (var y = y0; y < y1; ++y) {
                for (var x = 4; x < show.width; x += 8) {
                    var c = img.pixel(x, y)
                    ++total
                    var lit = Math.max(c.r, c.b)
                    if (lit > 0.15 && lit < 0.7 && c.g < 0.1)
                        ++hits
                }
            }
            return hits / total
        }

        // Halfway through, every transition shows something that is neither
        // slide; where the table says what, it is checked.
        function test_midway_data() {
            var rows = []
            // These two are all but done by half-way; they are looked at earlier.
            var early = { dotscurtain: 0.15, doomscreen: 0.2 }
            for (var name in show.transType)
                rows.push({ tag: name, name: name, at: early[name] !== undefined ? early[name] : 0.5 })
            return rows
        }
        function test_midway(data) {
            show.runTransition(outgoing, incoming, data.name)
            show.transitionAnimation.stop()
            var fx = show.transitionEffect
            fx.progress = data.at
            wait(30)
            var img = grabImage(show)
            verify(fx.log.indexOf("rror") < 0, fx.log)
            var red = matching(img, Qt.rgba(1, 0, 0, 1))
            var blue = matching(img, Qt.rgba(0, 0, 1, 1))
            verify(red < 0.9 && blue < 0.9, data.name + ": red " + red + ", blue " + blue)
            if (data.name === "fade")
                verify(matching(img, Qt.rgba(0.5, 0, 0.5, 1)) >= 0.9, "fade is not an even mix")
            if (data.name === "cube") {
                // The cube's reflection lies on the floor: the bottom rows.
                var r = dimmed(img, show.height - 6, show.height)
                verify(r > 0.3, "no reflection under the cube: " + r)
            }
            show.finishTransition()
            show.finishTransition()
            incoming.visible = false
            outgoing.visible = true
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
