import QtQuick 2.15
import QtTest 1.2
import Velmo.Editor 1.0

// Editor pages of the menu boards over the real editor script and VAPI:
// what Apply writes must build and read back as what the page showed.
Item {
    id: holder
    width: 1000
    height: 800

    // The touch form of Apply leaves the page through the root page's stack.
    Item {
        id: stackView
        property int pops: 0
        function pop() { pops++ }
    }

    TestCase {
        id: tc
        name: "BoardEditors"
        when: windowShown

        property var scene: null
        property int projectNo: 0

        readonly property string header: "import QtQuick 2.15\nimport Velmo.Components 1.0\n"

        function init() {
            var name = "Edit" + (++projectNo)
            verify(VAPI.createProject(name))
            VAPI.setBaseFolder(name)
            Ejs.JVAPI = VAPI
            Ejs.dirmap = {}
        }
        function cleanup() {
            if (scene)
                scene.destroy()
            scene = null
        }

        // Loads the page text, builds it and selects the object of type typeName.
        function load(body, typeName) {
            var text = header + body
            VAPI.setSourceCode(text)
            Ejs.map = VAPI.parseAndGetMap(text)
            scene = Qt.createQmlObject(text, holder, "scene")
            verify(scene)
            for (var i = 0; i < Ejs.map.length; i++) {
                if (Ejs.map[i].typename === typeName) {
                    Ejs.element = i
                    Ejs.elementObj = scene.children[0]
                    return Ejs.elementObj
                }
            }
            fail("no " + typeName)
        }
        function openEditor(item, rad) {
            var page = item.editor.createObject(holder, { radEditor: rad })
            verify(page, item.editor.errorString())
            page.init()
            return page
        }
        // The edited text, built again: its first child.
        function rebuilt() {
            var built = Qt.createQmlObject(VAPI.editedSourceCode(), holder, "rebuilt")
            verify(built, "edited text does not build")
            return built
        }

        // Every component of the family finds its editor page, and the page loads.
        function test_editorPagesLoad_data() {
            return [
                { tag: "CartaMenu", type: "CartaMenu", page: "CartaMenuEditor.qml" },
                { tag: "MenuSlideshow", type: "MenuSlideshow", page: "MenuSlideshowEditor.qml" },
                { tag: "Carousel", type: "Carousel", page: "CarouselEditor.qml" },
                { tag: "GridOrganizer", type: "GridOrganizer", page: "GridOrgnanizerEditor.qml" },
                { tag: "MenuItem1", type: "MenuItem1", page: "MenuItem1Editor.qml" },
                { tag: "MenuItem2", type: "MenuItem2", page: "MenuItem2Editor.qml" },
                { tag: "MenuItem3", type: "MenuItem3", page: "MenuItem3Editor.qml" },
                { tag: "MenuItem4", type: "MenuItem4", page: "MenuItem4Editor.qml" },
                { tag: "Weather", type: "Weather", page: "WeatherEditor.qml" },
                { tag: "WeatherForecast", type: "WeatherForecast", page: "WeatherForecastEditor.qml" },
                { tag: "Flickr", type: "Flickr", page: "FlickrEditor.qml" },
                { tag: "Twitter", type: "Twitter", page: "TwitterEditor.qml" },
                { tag: "Rss", type: "Rss", page: "RssEditor.qml" },
            ]
        }
        function test_editorPagesLoad(row) {
            var item = Qt.createQmlObject("import Velmo.Components 1.0\n" + row.type + " {}\n", holder, row.type)
            verify(item.editor)
            compare(String(item.editor.url).split("/").pop(), row.page)
            compare(item.editor.status, Component.Ready, item.editor.errorString())
            compare(item.element, -1)
            verify(item.cPrototype.indexOf(row.type + " {") === 0)
            // The prototype builds the very type.
            var proto = Qt.createQmlObject("import QtQuick 2.15\nimport Velmo.Components 1.0\nItem {\n" + item.cPrototype + "\n}\n", holder, "proto")
            verify(proto.children[0])
            verify(String(proto.children[0]).indexOf(row.type) === 0, String(proto.children[0]))
            var page = item.editor.createObject(holder, { radEditor: true })
            verify(page)
            compare(page.size, "base")
            verify(typeof page.init === "function")
            verify(typeof page.save === "function")
            verify(typeof page.saveRad === "function")
            page.destroy()
            proto.destroy()
            item.destroy()
        }

        function test_dishWithApostropheSurvives_data() {
            return [
                { tag: "touch", rad: false },
                { tag: "desktop", rad: true },
            ]
        }
        function test_dishWithApostropheSurvives(row) {
            var m = load("Item {\n    CartaMenu {\n        title: 'Today\\'s menu'\n        model: [{details: 'It\\'s \"fresh\"', name: \"Chef's salad\", price: '9.99'}, {details: '', name: 'Soup', price: '4'}]\n    }\n}\n", "CartaMenu")
            var page = openEditor(m, row.rad)
            compare(page.rows.count, 2)
            compare(page.rows.get(0).name, "Chef's salad")
            compare(page.rows.get(0).details, "It's \"fresh\"")
            compare(page.titleText, "Today's menu")
            row.rad ? page.saveRad() : page.save()
            verify(Ejs.propertyEdited)
            var again = rebuilt()
            var menu = again.children[0]
            compare(menu.model[0].name, "Chef's salad")
            compare(menu.model[0].details, "It's \"fresh\"")
            compare(menu.model[1].name, "Soup")
            compare(menu.title, "Today's menu")
            if (row.rad)
                compare(m.model[0].name, "Chef's salad")
            again.destroy()
            page.destroy()
        }

        function test_cartaFontsAndColoursWritten() {
            var m = load("Item {\n    CartaMenu {\n        model: [{details: '', name: 'A', price: '1'}]\n        priceColor: '#d08842'\n    }\n}\n", "CartaMenu")
            var page = openEditor(m, false)
            page.selectTarget("price", "Price")
            var c = page.colors
            c.price = "#112233"
            page.colors = c
            page.save()
            var again = rebuilt()
            compare(String(again.children[0].priceColor), "#112233")
            compare(again.children[0].priceFont.pixelSize, 40)
            again.destroy()
            page.destroy()
        }

        // Pictures on Apply: copied into "images" with revision 0; a module
        // picture stays as it is.
        function test_carouselPicturesCopied() {
            var outside = VAPI.getWorkDirectory() + "/../dish.png"
            verify(VAPI.writeToFile("not really a picture", outside))
            var c = load("Item {\n    Carousel {\n        model: [{img: 'icons/noImage.png', name: 'Pie', price: '3'}]\n    }\n}\n", "Carousel")
            var page = openEditor(c, false)
            page.rows.append({ img: "file://" + outside, name: "Dish's name", price: "$9" })
            page.save()
            var again = rebuilt()
            var model = again.children[0].model
            compare(model[0].img, "icons/noImage.png")
            compare(model[1].img, "images/dish.png")
            compare(model[1].name, "Dish's name")
            compare(Ejs.dirmap["images/dish.png"], 0)
            verify(VAPI.fileExist("images/dish.png"))
            compare(Ejs.dirmap["icons/noImage.png"], undefined)
            again.destroy()
            page.destroy()
        }

        function test_gridEditorWritesModel() {
            var g = load("Item {\n    GridOrganizer {\n        model: [{img: 'icons/noImage.png', name: '900', price: '14.00'}]\n    }\n}\n", "GridOrganizer")
            var page = openEditor(g, true)
            page.rows.setProperty(0, "price", "15's")
            page.saveRad()
            compare(g.model[0].price, "15's")
            var again = rebuilt()
            compare(again.children[0].model[0].price, "15's")
            again.destroy()
            page.destroy()
        }

        // Without a new picture only the texts are written; the file map stays.
        function test_cardEditorTextsOnly_data() {
            return [
                { tag: "MenuItem1", type: "MenuItem1", body: "name: 'Pasta'\n        about: 'x'", set: { nameField: "Mom's \"pasta\"" }, key: "name" },
                { tag: "MenuItem3", type: "MenuItem3", body: "name: 'DINNER'\n        number: '10'", set: { numberField: "7\\8" }, key: "number" },
                { tag: "MenuItem4", type: "MenuItem4", body: "name: 'NAME'", set: { nameField: "Line\nbreak" }, key: "name" },
            ]
        }
        function test_cardEditorTextsOnly(row) {
            var card = load("Item {\n    " + row.type + " {\n        image: \"qrc:///Velmo/Components/icons/noImage.png\"\n        " + row.body + "\n    }\n}\n", row.type)
            Ejs.dirmap = { "main.qml": 3 }
            var page = openEditor(card, false)
            var field = findChild(page, Object.keys(row.set)[0])
            verify(field)
            field.text = row.set[Object.keys(row.set)[0]]
            page.save()
            compare(JSON.stringify(Ejs.dirmap), JSON.stringify({ "main.qml": 3 }))
            var again = rebuilt()
            compare(again.children[0][row.key], row.set[Object.keys(row.set)[0]])
            compare(String(again.children[0].image), "qrc:///Velmo/Components/icons/noImage.png")
            again.destroy()
            page.destroy()
        }

        // Unticked rows stay in the full list only; module pictures stay as they are.
        function test_menuSlideshowEditor_data() {
            return [
                { tag: "touch", rad: false },
                { tag: "desktop", rad: true },
            ]
        }
        function test_menuSlideshowEditor(row) {
            var m = load("Item {\n    MenuSlideshow {\n        title: \"Menu\"\n        model0: [{img: \"qrc:///Velmo/Components/icons/noImage.png\", details: \"Chef's\", name: \"Pie\", price: \"3\", visible: true, color: \"black\"}, {img: \"icons/noImage.png\", details: \"\", name: \"Hidden\", price: \"1\", visible: true, color: \"black\"}]\n        model: []\n    }\n}\n", "MenuSlideshow")
            var page = openEditor(m, row.rad)
            compare(page.rows.count, 2)
            compare(page.rows.get(0).details, "Chef's")
            page.rows.setProperty(1, "shown", false)
            row.rad ? page.saveRad() : page.save()
            var again = rebuilt()
            var built = again.children[0]
            compare(built.model0.length, 2)
            compare(built.model0[1].visible, false)
            compare(built.model.length, 1)
            compare(built.model[0].details, "Chef's")
            compare(built.model[0].img, "qrc:///Velmo/Components/icons/noImage.png")
            compare(built.model0[1].img, "icons/noImage.png")
            compare(Object.keys(Ejs.dirmap).length, 0)
            if (row.rad) {
                compare(m.slideshow.slides.length, 1)
                compare(m.menu.count, 1)
            }
            again.destroy()
            page.destroy()
        }
    }
}
