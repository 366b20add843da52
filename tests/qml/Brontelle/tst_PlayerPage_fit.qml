import QtQuick 2.15
import QtTest 1.2

Item {
    id: stackView
    width: 1920
    height: 1080

    function pushPage() {}
    function pop() {}

    Component { id: scene; Item {} }

    TestCase {
        name: "PlayerFit"
        when: windowShown
        property var page: null

        function initTestCase() {
            VAPI.setSetting("shareFolder", false)
            var c = Qt.createComponent("qrc:/Velmo/Brontelle/PlayerPage.qml")
            compare(c.status, Component.Ready, c.errorString())
            page = c.createObject(stackView, { width: 0, height: 0 })
            verify(page)
        }

        function cleanupTestCase() {
            page.destroy()
            VAPI.setSetting("shareFolder", true)
        }

        function test_fit_data() {
            return [
                { tag: "same size", sw: 1920, sh: 1080, w: 1920, h: 1080, s: 1, x: 0, y: 0, turned: false },
                { tag: "smaller scene", sw: 1920, sh: 1080, w: 800, h: 600, s: 1.8, x: 240, y: 0, turned: false },
                { tag: "portrait screen", sw: 1080, sh: 1920, w: 1920, h: 1080, s: 1, x: 0, y: 0, turned: true },
                { tag: "portrait both", sw: 1080, sh: 1920, w: 540, h: 960, s: 2, x: 0, y: 0, turned: false },
                { tag: "square counts as landscape", sw: 1000, sh: 1000, w: 500, h: 400, s: 2, x: 0, y: 100, turned: false },
                { tag: "portrait scene on landscape", sw: 1920, sh: 1080, w: 1080, h: 1920, s: 1, x: 0, y: 0, turned: true },
                { tag: "small portrait scene on landscape", sw: 1920, sh: 1080, w: 400, h: 800, s: 2.4, x: 0, y: 60, turned: true },
                { tag: "small landscape scene on portrait", sw: 1080, sh: 1920, w: 800, h: 600, s: 1.8, x: 0, y: 240, turned: true },
                { tag: "large scene turned", sw: 1080, sh: 1920, w: 3840, h: 2160, s: 0.5, x: 0, y: 0, turned: true },
            ]
        }
        function test_fit(row) {
            stackView.width = row.sw
            stackView.height = row.sh
            var item = scene.createObject(stackView, { width: row.w, height: row.h })
            page.scaleToFitScreen(item)
            fuzzyCompare(item.scale, row.s, 1e-9)
            fuzzyCompare(item.x, row.x, 1e-9)
            fuzzyCompare(item.y, row.y, 1e-9)
            compare(item.transform.length, row.turned ? 2 : 0)
            if (row.turned) {
                compare(item.transformOrigin, Item.TopRight)
                // The top-right corner of the scene lands at the screen's top-left.
                var p = item.mapToItem(stackView, row.w, 0)
                fuzzyCompare(p.x, row.x, 1e-6)
                fuzzyCompare(p.y, row.y, 1e-6)
            }
            // On screen the scene fills the fitted area, centred, at any scale.
            var corners = [[0, 0], [row.w, 0], [0, row.h], [row.w, row.h]]
            var minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9
            for (var i = 0; i < corners.length; i++) {
                var c = item.mapToItem(stackView, corners[i][0], corners[i][1])
                minX = Math.min(minX, c.x); maxX = Math.max(maxX, c.x)
                minY = Math.min(minY, c.y); maxY = Math.max(maxY, c.y)
            }
            var shownW = (row.turned ? row.h : row.w) * row.s
            var shownH = (row.turned ? row.w : row.h) * row.s
            fuzzyCompare(minX, (row.sw - shownW) / 2, 1e-6)
            fuzzyCompare(minY, (row.sh - shownH) / 2, 1e-6)
            fuzzyCompare(maxX - minX, shownW, 1e-6)
            fuzzyCompare(maxY - minY, shownH, 1e-6)
            item.destroy()
        }

        function test_zeroWidthIsLeftAlone() {
            var item = scene.createObject(stackView, { width: 0, height: 100, x: 7, y: 9, scale: 1 })
            page.scaleToFitScreen(item)
            compare(item.x, 7)
            compare(item.y, 9)
            compare(item.scale, 1)
            item.destroy()
        }
    }
}
