import QtQuick 2.15
import QtTest 1.15

Item {
    id: root
    width: 960
    height: 540

    Loader {
        id: loader
        width: 1920
        height: 1080
        scale: 0.5
        transformOrigin: Item.TopLeft
    }

    TestCase {
        name: "Examples"
        when: windowShown

        function findShow(item) {
            if (item.slides !== undefined && item.mainTimer !== undefined)
                return item
            for (var k = 0; k < item.children.length; ++k) {
                var f = findShow(item.children[k])
                if (f)
                    return f
            }
            return null
        }
        function cleanup() { loader.source = "" }

        function test_slideshow_project_plays() {
            loader.source = Qt.resolvedUrl("../../../examples/Slideshow/main.qml")
            compare(loader.status, Loader.Ready)
            var show = findShow(loader.item)
            verify(show)
            compare(show.slides.length, 4)
            tryCompare(show.mainTimer, "prev", 0, 1000)
            verify(show.slides[0].visible)
        }

        // The example's fireworks slide shows sparks above its greeting.
        function test_slideshow_fireworks_on_screen() {
            loader.source = Qt.resolvedUrl("../../../examples/Slideshow/main.qml")
            compare(loader.status, Loader.Ready)
            var show = findShow(loader.item)
            verify(show)
            var slide = null
            for (var k = 0; k < show.slides.length; ++k)
                for (var j = 0; j < show.slides[k].children.length; ++j)
                    if (show.slides[k].children[j].launchInterval !== undefined)
                        slide = show.slides[k]
            verify(slide, "no fireworks slide")
            show.offsetTimer.stop()
            show.stop()
            show.finishTransition()
            show._showOnly(slide)
            var lit = 0
            tryVerify(function () {
                var img = grabImage(root)
                lit = 0
                // The upper half: the greeting stands lower.
                for (var y = 2; y < root.height / 2; y += 4)
                    for (var x = 2; x < root.width; x += 4) {
                        var c = img.pixel(x, y)
                        if (c.r + c.g + c.b > 0.5)
                            ++lit
                    }
                return lit > 20
            }, 4000, "no sparks: " + lit)
        }

        function test_schedule_project_follows_the_clock() {
            loader.source = Qt.resolvedUrl("../../../examples/WeeklySchedule/main.qml")
            compare(loader.status, Loader.Ready)
            var sc = findShow(loader.item)
            verify(sc)
            compare(sc.slides.length, 3)
            var now = new Date()
            var slot = 2 * now.getHours() + Math.floor(now.getMinutes() / 30)
            var want = slot < 22 ? 0 : (slot < 34 ? 1 : 2)
            verify(sc.slides[want].visible)
            compare(sc.mainTimer.prev, want)
            verify(sc.boundaryTimer.running)
        }
    }
}
