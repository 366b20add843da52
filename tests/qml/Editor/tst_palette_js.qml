import QtQuick 2.15
import QtTest 1.2
import Velmo.Editor 1.0

// The desktop editor's palette rows, from a module's qmldir: first over a
// stand-in for the file functions (a module of our own making), then over
// the real VAPI and the component library.
Item {
    TestCase {
        name: "PaletteScript"

        readonly property string base: "qrc:///lib/"

        // Files of a module at base: the qmldir text and the files present,
        // reached only by the local paths the real file functions take.
        function module(qmldir, present) {
            return {
                readTextFile: function (path) { return path === ":/lib/qmldir" ? qmldir : "" },
                fileExist: function (path) { return path.indexOf(":/lib/") === 0 && present.indexOf(path.substring(6)) >= 0 }
            }
        }

        // A qmldir line for each name, with a file of the same name.
        function lines(names) {
            return names.map(function (n) { return n + " 1.0 " + n + ".qml" }).join("\n") + "\n"
        }

        function files(names) {
            return names.map(function (n) { return n + ".qml" })
        }

        // Label rows as [label], entries by name.
        function summary(rows) {
            return rows.map(function (r) { return r.label !== "" ? "[" + r.label + "]" : r.name })
        }

        function test_rows_data() {
            var all = ["BasicGrid", "Rss", "MenuItem1", "DigitalClock", "BasicImage", "BasicText"]
            return [
                { tag: "categories and their entries in their own order", qmldir: lines(all), present: files(all),
                  expect: ["[Standard]", "BasicText", "BasicImage", "[Misc]", "DigitalClock", "[Social Media]", "Rss",
                           "[Menu Board]", "MenuItem1", "[Positioners]", "BasicGrid"] },
                { tag: "unknown types under Misc, after its own, in the module's order",
                  qmldir: lines(["Zeta", "BasicText", "Alpha", "LiveText"]), present: files(["Zeta", "BasicText", "Alpha", "LiveText"]),
                  expect: ["[Standard]", "BasicText", "[Misc]", "LiveText", "Zeta", "Alpha"] },
                { tag: "only unknown types", qmldir: lines(["Zeta"]), present: files(["Zeta"]),
                  expect: ["[Misc]", "Zeta"] },
                { tag: "editor pages, slides and lines that declare no type",
                  qmldir: "module lib\nplugin libplugin\n# Commented 1.0 Commented.qml\n#Hash 1.0 Hash.qml\n" +
                          "internal Helper Helper.qml\nsingleton Theme 1.0 Theme.qml\ndepends QtQuick 2.15\n" +
                          lines(["BasicTextEditor", "ZetaEditor", "Slide", "BasicText"]),
                  present: files(["Commented", "Hash", "Helper", "Theme", "BasicTextEditor", "ZetaEditor", "Slide", "BasicText"]),
                  expect: ["[Standard]", "BasicText"] },
                { tag: "files the module lacks", qmldir: lines(["BasicText", "BasicImage", "Zeta", "Twitter"]),
                  present: files(["BasicImage"]), expect: ["[Standard]", "BasicImage"] },
                { tag: "no file present", qmldir: lines(["BasicText", "Zeta"]), present: [], expect: [] },
                { tag: "no qmldir", qmldir: "", present: files(["BasicText"]), expect: [] },
                { tag: "a type in two versions",
                  qmldir: "BasicText 1.0 BasicText.qml\nZeta 1.0 Zeta.qml\nBasicText 1.1 BasicText.qml\nZeta 1.1 Zeta.qml\n",
                  present: files(["BasicText", "Zeta"]), expect: ["[Standard]", "BasicText", "[Misc]", "Zeta"] },
                { tag: "carriage returns, tabs and runs of blanks",
                  qmldir: "module lib\r\n  BasicText\t1.0   BasicText.qml  \r\nZeta 1.0 Zeta.qml\r\n",
                  present: files(["BasicText", "Zeta"]), expect: ["[Standard]", "BasicText", "[Misc]", "Zeta"] }
            ]
        }

        function test_rows(data) {
            compare(summary(Palette.model(module(data.qmldir, data.present), base)), data.expect)
        }

        function test_rowContents() {
            var vapi = module("BasicText 1.0 BasicText.qml\nShadedText 1.0 ShadedText.qml\nParticles 1.0 Particles.qml\n" +
                              "Zeta 1.0 impl/ZetaImpl.qml\n",
                              ["BasicText.qml", "ShadedText.qml", "Particles.qml", "impl/ZetaImpl.qml"])
            compare(Palette.model(vapi, base), [
                { label: "Standard", name: "", file: "", icon: "" },
                { label: "", name: "BasicText", file: base + "BasicText.qml", icon: base + "icons/basicText.png" },
                { label: "Misc", name: "", file: "", icon: "" },
                { label: "", name: "ShadedText", file: base + "ShadedText.qml", icon: base + "icons/glowText.png" },
                { label: "", name: "Particles", file: base + "Particles.qml", icon: base + "icons/fade-circle.png" },
                { label: "", name: "Zeta", file: base + "impl/ZetaImpl.qml", icon: base + "icons/zeta.png" }
            ])
        }

        // The library's own palette: every category in order with the
        // components it names that the library holds, every entry's file
        // present, and the icon of every named component.
        readonly property var library: [
            { label: "Standard", items: ["BasicText", "BasicImage", "BasicVideo", "Slideshow", "BasicRectangle", "BasicButton", "BasicEdit"] },
            { label: "Misc", items: ["LiveText", "LiveImage", "KImage", "ShadedText", "ChromaVideo", "DigitalClock", "AnalogClock",
                                     "Weather", "WeatherForecast", "Fireworks", "Particles", "Schedule", "BasicCalendar"] },
            { label: "Social Media", items: ["Twitter", "Flickr", "Rss", "BasicWebView"] },
            { label: "Menu Board", items: ["CartaMenu", "Carousel", "MenuSlideshow", "MenuItem1", "MenuItem2", "MenuItem3",
                                           "MenuItem4", "GridOrganizer"] },
            { label: "Positioners", items: ["BasicRow", "BasicColumn", "BasicGrid"] }
        ]

        function test_libraryPalette_data() {
            return [
                { tag: "qrc:///", base: "qrc:///Velmo/Components/" },
                { tag: "qrc:/", base: "qrc:/Velmo/Components/" }
            ]
        }

        function test_libraryPalette(data) {
            var rows = Palette.model(VAPI, data.base)
            var byLabel = {}, labels = [], current = null
            for (var i = 0; i < rows.length; i++) {
                if (rows[i].label !== "") {
                    labels.push(rows[i].label)
                    current = byLabel[rows[i].label] = []
                    continue
                }
                var local = rows[i].file.replace(/^qrc:\/*/, ":/")
                verify(VAPI.fileExist(local), rows[i].file)
                verify(!/Editor$/.test(rows[i].name), rows[i].name)
                verify(rows[i].name !== "Slide")
                current.push(rows[i].name)
            }
            compare(labels, library.map(function (c) { return c.label }))
            for (var c = 0; c < library.length; c++) {
                var named = library[c].items.filter(function (n) { return VAPI.fileExist(":/Velmo/Components/" + n + ".qml") })
                var shown = byLabel[library[c].label]
                // Misc goes on with the library's other types.
                compare(library[c].label === "Misc" ? shown.slice(0, named.length) : shown, named, library[c].label)
            }
            for (var r = 0; r < rows.length; r++) {
                var listed = library.some(function (c) { return c.items.indexOf(rows[r].name) >= 0 })
                if (listed)
                    verify(VAPI.fileExist(rows[r].icon.replace(/^qrc:\/*/, ":/")), rows[r].icon)
            }
        }

        // A project folder as the module: its qmldir read as a local file.
        function test_moduleInAFolder() {
            var dir = VAPI.getWorkDirectory() + "/palette-module/"
            verify(VAPI.writeToFile("module Local\nBasicText 1.0 BasicText.qml\nZeta 1.0 Zeta.qml\nGone 1.0 Gone.qml\n",
                                    "file://" + dir + "qmldir"))
            verify(VAPI.writeToFile("import QtQuick 2.15\nText { }\n", "file://" + dir + "BasicText.qml"))
            verify(VAPI.writeToFile("import QtQuick 2.15\nItem { }\n", "file://" + dir + "Zeta.qml"))
            var rows = Palette.model(VAPI, "file://" + dir)
            compare(summary(rows), ["[Standard]", "BasicText", "[Misc]", "Zeta"])
            compare(rows[3].file, "file://" + dir + "Zeta.qml")
        }
    }
}
