import QtQuick 2.15
import QtTest 1.15

// The library's own pictures as the palette and the cards show them.
Item {
    id: root
    width: 200
    height: 200

    Image { id: pic; asynchronous: false }
    Rectangle { id: stage; width: 160; height: 160; color: "black"; Image { id: staged; anchors.fill: parent } }

    TestCase {
        name: "Icons"
        when: windowShown

        // Every component the palette offers has its own tile.
        function test_paletteTiles_data() {
            var text = VAPI.readTextFile(":/Velmo/Components/qmldir")
            var rows = []
            var named = { MenuItem1: "item1.png", MenuItem2: "item2.png", MenuItem3: "item3.png", MenuItem4: "item4.png",
                          BasicRow: "rowOrganizer.png", BasicColumn: "colOrganizer.png", BasicGrid: "gridOrganizer.png",
                          BasicCalendar: "calendar.png", ShadedText: "glowText.png", Particles: "fade-circle.png" }
            var lines = String(text).split("\n")
            for (var i = 0; i < lines.length; ++i) {
                var w = lines[i].trim().split(/\s+/)
                if (w.length === 3 && /^[A-Z]/.test(w[0]) && !/Editor$/.test(w[0]) && w[0] !== "Slide") {
                    var icon = named[w[0]] || w[0].charAt(0).toLowerCase() + w[0].substring(1) + ".png"
                    rows.push({ tag: w[0], icon: icon })
                }
            }
            return rows
        }
        function test_paletteTiles(row) {
            pic.source = "qrc:///Velmo/Components/icons/" + row.icon
            compare(pic.status, Image.Ready, row.icon)
            verify(pic.sourceSize.width > 0)
        }

        // The calorie stamp is blank inside its ring: the card writes its own
        // three lines there, and nothing drawn into the picture shows through.
        function test_calorieStampBlank() {
            staged.source = "qrc:///Velmo/Components/icons/AddStamp.png"
            waitForRendering(stage)
            var img = grabImage(stage)
            var light = 0
            for (var y = 30; y < 130; y += 2)
                for (var x = 30; x < 130; x += 2) {
                    if ((x - 80) * (x - 80) + (y - 80) * (y - 80) > 55 * 55)
                        continue
                    var c = img.pixel(x, y)
                    if (c.g > 0.5)
                        ++light
                }
            compare(light, 0)
        }
    }
}
