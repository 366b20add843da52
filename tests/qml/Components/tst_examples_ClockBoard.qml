import QtQuick 2.15
import QtTest 1.2

// The sample board drawn for real: dial, hands, texts and cells on screen.
Item {
    id: scene
    property real dp: 1
    width: 1920
    height: 1080

    Loader {
        id: board
        source: Qt.resolvedUrl("../../../examples/ClockBoard/main.qml")
    }

    TestCase {
        name: "Board"
        when: windowShown

        function near(c, r, g, b) {
            return Math.abs(c.r * 255 - r) < 40 && Math.abs(c.g * 255 - g) < 40 && Math.abs(c.b * 255 - b) < 40
        }
        function countColour(img, x0, y0, x1, y1, r, g, b) {
            var n = 0
            for (var x = x0; x < x1; x += 4)
                for (var y = y0; y < y1; y += 4)
                    if (near(img.pixel(x, y), r, g, b))
                        n++
            return n
        }

        function test_boardPixels() {
            tryCompare(board, "status", Loader.Ready)
            wait(1500)
            var img = grabImage(board.item)
            // The light dial's face around its centre (1440 + 190, 40 + 190).
            verify(countColour(img, 1540, 120, 1720, 300, 250, 250, 250) > 200, "dial face")
            // The dial's dark hands and ticks.
            verify(countColour(img, 1450, 50, 1810, 410, 38, 50, 56) > 20, "hands and ticks")
            // The digital clock's yellow figures.
            verify(countColour(img, 80, 190, 1000, 440, 255, 213, 79) > 100, "clock text")
            // The three cells of the row, each in its own colour.
            verify(countColour(img, 100, 920, 660, 1020, 0, 137, 123) > 500, "first cell")
            verify(countColour(img, 680, 920, 1240, 1020, 94, 53, 177) > 500, "second cell")
            verify(countColour(img, 1260, 920, 1820, 1020, 198, 40, 40) > 500, "third cell")
            // Today in the calendar is orange.
            verify(countColour(img, 1000, 480, 1840, 860, 255, 165, 0) > 3, "today marked")
        }
    }
}
