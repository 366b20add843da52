import QtQuick 2.15
import QtTest 1.15
import Velmo.Components 1.0
import Velmo.Editor 1.0
import "qrc:///Velmo/Components/editorseam.js" as Seam

// The schedule and slideshow pages over the real editor library and VAPI:
// what they write must still load and read back.
Item {
    id: holder
    width: 800
    height: 600

    TestCase {
        name: "EditorsLive"

        readonly property string header: "import QtQuick 2.15\nimport Velmo.Components 1.0\n"

        function slides(n) {
            var t = ""
            for (var k = 0; k < n; ++k)
                t += "        Slide { duration: 5000 }\n"
            return t
        }
        function load(body) {
            Seam.ejs = null
            Ejs.JVAPI = VAPI
            Ejs.selectItem = function () {}
            Ejs.dirmap = {}
            var text = header + body
            VAPI.setSourceCode(text)
            Ejs.map = VAPI.parseAndGetMap(text)
            verify(Ejs.map.length > 0, "fixture does not parse")
            var scene = Qt.createQmlObject(text, holder, "scene")
            verify(scene)
            return scene
        }
        function selectType(scene, typename) {
            for (var i = Ejs.map.length - 1; i >= 0; --i) {
                if (Ejs.map[i].typename === typename) {
                    Ejs.element = i
                    return i
                }
            }
            fail("no " + typename)
        }
        function openPage(file, item) {
            Ejs.elementObj = item
            var c = Qt.createComponent("qrc:/Velmo/Components/" + file)
            compare(c.status, Component.Ready, c.errorString())
            var page = createTemporaryObject(c, holder, { width: 600, height: 500, radEditor: true })
            page.init()
            return page
        }
        function rebuilt() {
            var built = Qt.createQmlObject(VAPI.editedSourceCode(), holder, "edited")
            verify(built !== null, "the edited text does not load")
            return built
        }

        function test_added_slide_colour_data() {
            return [
                { tag: "second slide", before: 1, colour: "lightcoral" },
                { tag: "141st slide comes round to the first colour", before: 140, colour: "ivory" },
            ]
        }
        function test_added_slide_colour(data) {
            var scene = load("Item {\n    width: 400; height: 300\n    Schedule {\n        width: 200; height: 100\n" + slides(data.before) + "    }\n}\n")
            var sc = scene.children[0]
            compare(sc.slides.length, data.before)
            selectType(scene, "Schedule")
            var page = openPage("ScheduleEditor.qml", sc)
            page.children[0].addSlide()
            compare(sc.slides.length, data.before + 1)
            verify(VAPI.editedSourceCode().indexOf("tagColor : \"" + data.colour + "\"") >= 0)
            var built = rebuilt()
            var show = built.children[0]
            compare(show.slides.length, data.before + 1)
            verify(Qt.colorEqual(show.slides[data.before].tagColor, data.colour))
            built.destroy()
            scene.destroy()
        }

        function test_applied_table_reads_back() {
            var scene = load("Item {\n    width: 400; height: 300\n    Schedule {\n        width: 200; height: 100\n" + slides(2) + "    }\n}\n")
            var sc = scene.children[0]
            selectType(scene, "Schedule")
            var page = openPage("ScheduleEditor.qml", sc)
            page.pick(1)
            page.paint(3, 20)
            page.paint(3, 25)
            page.saveRad()
            var built = rebuilt()
            var table = built.children[0].schedules
            for (var h = 0; h < 48; ++h)
                compare(table[3][h], h >= 20 && h <= 25 ? 1 : 0, "slot " + h)
            compare(table[4][20], 0)
            built.destroy()
            scene.destroy()
        }

        function test_slideshow_adds_a_slide_that_loads() {
            var scene = load("Item {\n    width: 400; height: 300\n    Slideshow {\n        width: 200; height: 100\n" + slides(1) + "    }\n}\n")
            var show = scene.children[0]
            selectType(scene, "Slideshow")
            var page = openPage("SlideshowEditor.qml", show)
            page.addSlide()
            compare(show.slides.length, 2)
            var built = rebuilt()
            compare(built.children[0].slides.length, 2)
            built.destroy()
            scene.destroy()
        }
    }
}
