import QtQuick 2.15
import QtTest 1.15
import Velmo.Components 1.0

Item {
    id: root
    width: 200
    height: 100

    Rectangle { id: swatch; width: 16; height: 16; visible: false }
    Rectangle {
        id: darkBack
        width: 16; height: 16; color: "black"
        ChromaVideo { id: onBlack; anchors.fill: parent; autoPlay: false }
    }
    Rectangle {
        id: lightBack
        x: 32
        width: 16; height: 16; color: "white"
        ChromaVideo { id: onWhite; anchors.fill: parent; autoPlay: false }
    }

    TestCase {
        name: "ChromaKey"
        when: windowShown

        function smooth(e0, e1, x) { var t = Math.min(Math.max((x - e0) / (e1 - e0), 0), 1); return t * t * (3 - 2 * t) }
        // The keying written out on the CPU: premultiplied colour and alpha.
        function key(c, p) {
            var r = c[0], g = c[1], b = c[2]
            var a = Math.min(Math.max(1 - p.th * (g - p.a2 * Math.max(r, b)), 0), 1)
            var sub = Math.max(g - (b + 0.45 * (r - b)), 0)
            g -= sub
            a = Math.min(Math.max(a - smooth(p.amt, p.amt + 0.25, sub * a), 0), 1)
            var luma = r * p.bg[0] + g * p.bg[1] + b * p.bg[2]
            var ch = [r, g, b]
            for (var k = 0; k < 3; ++k) {
                if (luma > 1e-5)
                    ch[k] += sub * ch[k] * 2 * p.bg[k] / luma
                ch[k] = Math.min(Math.max(ch[k] + p.plus, 0), 1)
            }
            return { r: ch[0] * a, g: ch[1] * a, b: ch[2] * a, a: a }
        }

        function test_key_data() {
            var d = { th: 3.5, a2: 1.2, amt: 0.03, bg: [1, 1, 1], plus: 0 }
            var blackBg = { th: 3.5, a2: 1.2, amt: 0.03, bg: [0, 0, 0], plus: 0 }
            var noKey = { th: 0, a2: 1.2, amt: 0.03, bg: [1, 1, 1], plus: 0 }
            return [
                { tag: "black stays opaque black", c: [0, 0, 0], p: d, alpha: 1 },
                { tag: "pure green is keyed", c: [0, 1, 0], p: d, alpha: 0 },
                { tag: "white", c: [1, 1, 1], p: d },
                { tag: "red stays opaque", c: [1, 0, 0], p: d, alpha: 1 },
                { tag: "blue stays opaque", c: [0, 0, 1], p: d, alpha: 1 },
                { tag: "greenish", c: [0.3, 0.6, 0.3], p: d },
                { tag: "green below a2 of red", c: [0.6, 0.7, 0.2], p: d },
                { tag: "black bg with spill", c: [0.2, 0.5, 0.2], p: blackBg },
                { tag: "th 0 keeps alpha 1", c: [0.2, 0.8, 0.2], p: noKey },
                { tag: "plus lifts channels", c: [0.2, 0.2, 0.2], p: { th: 3.5, a2: 1.2, amt: 0.03, bg: [1, 1, 1], plus: 0.1 } },
            ]
        }
        function test_key(data) {
            var items = [onBlack, onWhite]
            swatch.color = Qt.rgba(data.c[0], data.c[1], data.c[2], 1)
            for (var k = 0; k < items.length; ++k) {
                var cv = items[k]
                cv.shaderSourceItem.sourceItem = swatch
                cv.th = data.p.th
                cv.a2 = data.p.a2
                cv.amt = data.p.amt
                cv.bg = Qt.rgba(data.p.bg[0], data.p.bg[1], data.p.bg[2], 1)
                cv.plus = data.p.plus
            }
            wait(50)
            var want = key(data.c, data.p)
            if (data.alpha !== undefined)
                fuzzyCompare(want.a, data.alpha, 0.01)
            var img = grabImage(root)
            var dark = img.pixel(8, 8)
            var light = img.pixel(40, 8)
            var tol = 3 / 255
            fuzzyCompare(dark.r, want.r, tol)
            fuzzyCompare(dark.g, want.g, tol)
            fuzzyCompare(dark.b, want.b, tol)
            fuzzyCompare(light.r, want.r + 1 - want.a, tol)
            fuzzyCompare(light.g, want.g + 1 - want.a, tol)
            fuzzyCompare(light.b, want.b + 1 - want.a, tol)
        }
    }
}
