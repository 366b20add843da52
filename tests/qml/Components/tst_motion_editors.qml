import QtQuick 2.15
import QtTest 1.15
import Velmo.Components 1.0
import "qrc:///Velmo/Components/editorseam.js" as Seam

Item {
    id: root
    width: 800
    height: 600

    // What the pages wrote through the editor library, in order.
    property var writes: []

    QtObject {
        id: stackView
        property int pops: 0
        function pop() { pops++ }
    }

    Component { id: scheduleComponent; Schedule { width: 200; height: 100; clock: function () { return new Date(2026, 11, 14, 10, 0, 0) } } }
    Component { id: slideComponent; Slide { } }

    TestCase {
        name: "Editors"

        // Stands in for the editor library and records what a page writes.
        property var ejs: ({})

        function cleanup() { Seam.ejs = null }

        function init() {
            root.writes = []
            stackView.pops = 0
            ejs = {
                map: [],
                elementObj: null,
                element: -1,
                propertyEdited: false,
                codeEdited: false,
                updateProperty: function (key, value) { root.writes.push([key, value]) },
                getProperty: function (key) { return undefined },
                addObject: function () {},
                selectItem: function () {},
                addFileToDirmap: function () {},
                removeFileFromDirmap: function () {}
            }
            Seam.ejs = ejs
        }

        function openPage(file, item) {
            ejs.elementObj = item
            var c = Qt.createComponent("qrc:/Velmo/Components/" + file)
            compare(c.status, Component.Ready, c.errorString())
            var page = createTemporaryObject(c, root, { width: 600, height: 500 })
            verify(page)
            page.init()
            return page
        }

        function test_pages_load_data() {
            return [
                { tag: "LiveText", item: "LiveText { }", page: "LiveTextEditor.qml" },
                { tag: "LiveImage", item: "LiveImage { }", page: "LiveImageEditor.qml" },
                { tag: "KImage", item: "KImage { }", page: "KImageEditor.qml" },
                { tag: "ShadedText", item: "ShadedText { }", page: "ShadedTextEditor.qml" },
                { tag: "AnimatedItem", item: "AnimatedItem { }", page: "AnimatedItemEditor.qml" },
                { tag: "ChromaVideo", item: "ChromaVideo { autoPlay: false }", page: "ChromaVideoEditor.qml" },
                { tag: "Particles", item: "Particles { }", page: "ParticlesEditor.qml" },
                { tag: "Fireworks", item: "Fireworks { }", page: "FireworksEditor.qml" },
                { tag: "Slide", item: "Slide { }", page: "SlideEditor.qml" },
                { tag: "Slideshow", item: "Slideshow { }", page: "SlideshowEditor.qml" },
                { tag: "Schedule", item: "Schedule { }", page: "ScheduleEditor.qml" },
            ]
        }
        function test_pages_load(data) {
            var item = createTemporaryQmlObject("import Velmo.Components 1.0; " + data.item, root)
            // The component names its own page.
            verify(item.editor)
            compare(String(item.editor.url), "qrc:/Velmo/Components/" + data.page)
            openPage(data.page, item)
        }

        function test_glow_text_has_no_page() {
            var item = createTemporaryQmlObject("import Velmo.Components 1.0; GlowText { }", root)
            compare(item.editor, undefined)
        }

        function test_schedule_colours_cycle() {
            var sc = createTemporaryObject(scheduleComponent, root)
            var page = openPage("ScheduleEditor.qml", sc)
            compare(page.slideColor(0), "ivory")
            compare(page.slideColor(139), "blue")
            compare(page.slideColor(140), "ivory")
            compare(page.slideColor(141), "lightcoral")
            // The 141st slide is written with a colour name that reads back.
            for (var k = 0; k < 140; ++k)
                slideComponent.createObject(sc)
            sc.createDiapoObjects()
            root.writes = []
            page.init()
            ejs.elementObj = sc
            page.children[0].addSlide()
            compare(sc.slides.length, 141)
            compare(root.writes, [["tagColor", "\"ivory\""]])
            compare(ejs.elementObj, sc)
            verify(Qt.colorEqual(sc.slides[140].tagColor, "ivory"))
        }

        function test_slot_labels_data() {
            return [
                { h: 0, label: "12 AM" }, { h: 1, label: "12'" }, { h: 2, label: "1" }, { h: 3, label: "1'" },
                { h: 23, label: "11'" }, { h: 24, label: "12 PM" }, { h: 25, label: "12'" }, { h: 26, label: "1" },
                { h: 47, label: "11'" },
            ]
        }
        function test_slot_labels(data) {
            var sc = createTemporaryObject(scheduleComponent, root)
            var page = openPage("ScheduleEditor.qml", sc)
            compare(page.slotLabel(data.h), data.label)
        }

        function test_painting_runs_and_apply() {
            var sc = createTemporaryObject(scheduleComponent, root)
            for (var k = 0; k < 3; ++k)
                slideComponent.createObject(sc)
            sc.createDiapoObjects()
            var page = openPage("ScheduleEditor.qml", sc)
            compare(page.painting, 0)
            compare(sc.mainTimer.prev, 0)
            page.pick(2)
            page.paint(1, 46)
            compare(page.anchorSlot, 48 + 46)
            // The run crosses midnight into Tuesday.
            page.paint(2, 3)
            compare(page.anchorSlot, -1)
            for (var s = 46; s < 48 + 4; ++s)
                compare(sc.schedules[1 + Math.floor(s / 48)][s % 48], 2, "slot " + s)
            compare(sc.schedules[1][45], 0)
            compare(sc.schedules[2][4], 0)
            // The live timetable is the page's table.
            compare(page.table, sc.schedules)
            page.paint(3, 10)
            page.paint(3, 10)
            compare(page.anchorSlot, 48 * 3 + 10)
            compare(page.cellColor(2), "mediumseagreen")
            compare(page.cellColor(9), "lightgray")
            compare(page.cellColor(""), "lightgreen")
            page.save()
            compare(stackView.pops, 1)
            compare(root.writes.length, 1)
            compare(root.writes[0][0], "schedules")
            compare(JSON.parse(root.writes[0][1]), sc.schedules)
        }

        function test_painting_without_slides_does_nothing() {
            var sc = createTemporaryObject(scheduleComponent, root)
            var page = openPage("ScheduleEditor.qml", sc)
            compare(page.painting, -1)
            page.paint(0, 0)
            compare(page.anchorSlot, -1)
            compare(sc.schedules[0][0], 0)
        }

        function test_live_text_writes_read_back() {
            var t = createTemporaryQmlObject("import Velmo.Components 1.0; LiveText { }", root)
            var page = openPage("LiveTextEditor.qml", t)
            var typed = "say \"hi\"\\\nnext line"
            page.children[0].children[1].text = typed
            page.save()
            compare(root.writes.map(function (w) { return w[0] }), ["text", "color", "font.family", "font.pixelSize", "animation"])
            compare(JSON.parse(root.writes[0][1]), typed)
            compare(root.writes[3][1], "80")
            compare(root.writes[4][1], "textAnimations.slideRight")
            // The written literal loads back as the same text.
            var back = createTemporaryQmlObject("import Velmo.Components 1.0; LiveText { text: " + root.writes[0][1] + " }", root)
            compare(back.text, typed)
        }

        function test_particles_touch_form_writes_values() {
            var p = createTemporaryQmlObject("import Velmo.Components 1.0; Particles { lifeSpan: 1234 }", root)
            var page = openPage("ParticlesEditor.qml", p)
            page.save()
            var keys = root.writes.map(function (w) { return w[0] })
            compare(keys, ["maximumEmitted", "emitRate", "lifeSpan", "size", "endSize", "sizeVariation",
                           "colorVariation", "rotationVariation", "velocityAngle", "angleVariation", "velocity"])
            compare(root.writes[2][1], "1234")
        }
    }
}
