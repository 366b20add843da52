import QtQuick 2.15
import QtTest 1.2
import Velmo.Components 1.0
import "qrc:/Velmo/Components/boards.js" as Boards
import "qrc:/Velmo/Components/editorkit.js" as EK

// Menu lists, carousels, grids and cards: what a viewer of the board sees.
TestCase {
    id: tc
    name: "MenuBoards"
    when: windowShown
    visible: true
    width: 1200
    height: 900

    Component { id: cartaComp; CartaMenu {} }
    Component { id: carouselComp; Carousel {} }
    Component { id: gridComp; GridOrganizer {} }
    Component { id: card1Comp; MenuItem1 {} }
    Component { id: card3Comp; MenuItem3 {} }
    Component { id: card4Comp; MenuItem4 {} }
    Component { id: menuShowComp; MenuSlideshow {} }

    function test_cartaRows_data() {
        return [
            { tag: "all three", entry: { name: "Soup", details: "Tomato", price: "4" }, showDetails: true,
              name: true, details: true, price: "4" },
            { tag: "price only", entry: { name: "", details: "", price: "9.99" }, showDetails: true,
              name: false, details: false, price: "9.99" },
            { tag: "details hidden", entry: { name: "Soup", details: "Tomato", price: "4" }, showDetails: false,
              name: true, details: false, price: "4" },
            { tag: "missing fields", entry: { price: "1" }, showDetails: true, name: false, details: false, price: "1" },
            { tag: "markup stays text", entry: { name: "<b>Pie</b>", details: "<img src='http://x/y.png'>", price: "2" },
              showDetails: true, name: true, details: true, price: "2" },
        ]
    }
    function test_cartaRows(row) {
        var m = createTemporaryObject(cartaComp, tc, { model: [row.entry], showDetails: row.showDetails })
        waitForRendering(m)
        var r = m.itemAtIndex(0)
        verify(r)
        compare(r.nameItem.visible, row.name)
        compare(r.detailsItem.visible, row.details)
        compare(r.priceItem.text, row.price)
        compare(r.nameItem.textFormat, Text.PlainText)
        compare(r.detailsItem.textFormat, Text.PlainText)
        if (row.name)
            compare(r.nameItem.text, row.entry.name)
    }

    function test_cartaTitleBand() {
        var m = createTemporaryObject(cartaComp, tc, { titleVisible: true })
        waitForRendering(m)
        var band = findChild(m.headerItem, "titleBand")
        verify(band)
        fuzzyCompare(band.width, m.width * 2 / 3, 0.5)
        fuzzyCompare(band.height, m.titleFont.pixelSize * 4 / 3, 0.5)
        m.titleVisible = false
        compare(m.headerItem.height, 0)
    }

    // The step timer is the carousel's clock: each trigger is the moment its
    // interval ran out.
    function test_carouselIndexOverTime_data() {
        return [
            { tag: "2000 + 500", showTime: 2000, timePerChanged: 500 },
            { tag: "3000 + 500 (defaults)", showTime: 3000, timePerChanged: 500 },
            { tag: "100 + 900", showTime: 100, timePerChanged: 900 },
        ]
    }
    function test_carouselIndexOverTime(row) {
        var c = createTemporaryObject(carouselComp, tc, { showTime: row.showTime, timePerChanged: row.timePerChanged,
            model: [{ img: "icons/noImage.png", name: "a", price: "1" }, { img: "icons/noImage.png", name: "b", price: "2" },
                    { img: "icons/noImage.png", name: "c", price: "3" }, { img: "icons/noImage.png", name: "d", price: "4" }] })
        c.stop()
        c.start()
        var t = 0
        var advances = []
        var lastIndex = c.view.currentIndex
        for (var n = 0; n < 9; ++n) {
            t += c.stepTimer.interval
            c.stepTimer.stop()
            c.stepTimer.triggered()
            if (c.view.currentIndex !== lastIndex) {
                advances.push(t)
                compare(c.view.currentIndex, (lastIndex + 1) % 4)
                lastIndex = c.view.currentIndex
            }
            verify(c.stepTimer.running)
        }
        var period = row.showTime + row.timePerChanged
        compare(advances, [row.showTime, row.showTime + period, row.showTime + 2 * period, row.showTime + 3 * period])
        c.stop()
        verify(!c.stepTimer.running)
    }

    // Nobody calls start(): the carousel turns from its completion on.
    function test_carouselStartsAtCompletion() {
        var c = createTemporaryObject(carouselComp, tc, { showTime: 300, timePerChanged: 100,
            model: [{ img: "icons/noImage.png", name: "a", price: "1" }, { img: "icons/noImage.png", name: "b", price: "2" }] })
        verify(c.stepTimer.running)
        var first = c.view.currentIndex
        tryVerify(function () { return c.view.currentIndex !== first }, 3000)
    }

    // Zero or negative timings step at a sane pace, by the wall clock.
    function test_carouselTimingsClamped_data() {
        return [
            { tag: "zero", showTime: 0, timePerChanged: 0 },
            { tag: "negative", showTime: -50, timePerChanged: -1 },
        ]
    }
    function test_carouselTimingsClamped(row) {
        var c = createTemporaryObject(carouselComp, tc, { showTime: row.showTime, timePerChanged: row.timePerChanged })
        var steps = 0
        var count = function () { ++steps }
        c.view.currentIndexChanged.connect(count)
        var clock = Date.now()
        wait(1000)
        var elapsed = Date.now() - clock
        c.view.currentIndexChanged.disconnect(count)
        // One advance per two phases of at least minPhaseMs.
        verify(steps <= Math.ceil(elapsed / (2 * c.minPhaseMs)) + 1, steps + " steps in " + elapsed + " ms")
        verify(steps >= 1, "the carousel stopped")
    }

    function test_gridCellsAndPopOut() {
        var g = createTemporaryObject(gridComp, tc, { animated: false })
        compare(g.cells.count, 4)
        var cell = g.cells.itemAt(3)
        compare(cell.width, 450)
        compare(cell.height, 400)
        verify(!g.popTimer.running)
        g.start()
        verify(g.popTimer.running)
        g.stop()
        verify(!g.popTimer.running)
        var animated = createTemporaryObject(gridComp, tc, { animated: true })
        verify(animated.popTimer.running)
        compare(animated.popTimer.interval, 15000)
        cell.stickOut(0)
        verify(cell.popping)
        // The cell swells to one and a half and comes back.
        tryVerify(function () { return cell.scale > 1.45 }, 1000)
        tryCompare(cell, "popping", false, 3000)
        compare(cell.scale, 1)
    }

    function test_gridPicturesResolve() {
        var g = createTemporaryObject(gridComp, tc, { model: [{ img: "icons/noImage.png", price: "3" }] })
        var p = g.cells.itemAt(0).picture
        tryCompare(p, "status", Image.Ready)
    }

    // deactive() puts back what active() found.
    function test_cardHighlightRestores_data() {
        return [
            { tag: "MenuItem1 raised", comp: card1Comp, z: 5 },
            { tag: "MenuItem3 raised, bordered", comp: card3Comp, z: 7, borderWidth: 3 },
            { tag: "MenuItem4 raised", comp: card4Comp, z: 2, shadow: true },
            { tag: "MenuItem1 at 0", comp: card1Comp, z: 0 },
        ]
    }
    function test_cardHighlightRestores(row) {
        var card = createTemporaryObject(row.comp, tc, { x: 300, y: 300, z: row.z })
        if (row.borderWidth !== undefined)
            card.border.width = row.borderWidth
        card.active(1200)
        compare(card.z, 999)
        if (row.shadow) {
            compare(card.itemBorder.visible, true, "the shadow shows while active")
        }
        if (row.borderWidth !== undefined) {
            compare(card.border.width, 2)
            verify(card.stampTurning)
        }
        tryVerify(function () { return card.scale > 1.05 }, 2000)
        card.deactive(1200)
        compare(card.z, row.z)
        if (row.shadow)
            compare(card.itemBorder.visible, false)
        if (row.borderWidth !== undefined) {
            compare(card.border.width, row.borderWidth)
            verify(!card.stampTurning)
        }
        tryCompare(card, "scale", 1, 3000)
    }

    function test_cardHoldsForDurationLessOneSecond() {
        var card = createTemporaryObject(card1Comp, tc)
        card.active(5000)
        compare(card.highlight.running, true)
        // 600 ms wait, 200 up, the hold, 200 down: 5000 in all.
        compare(card.highlight.hold, 4000)
    }

    function test_menuItem3Origin_data() {
        return [
            { tag: "well inside", x: 400, y: 300, origin: Item.Center },
            { tag: "top left corner", x: 0, y: 0, origin: Item.TopLeft },
            { tag: "top edge", x: 400, y: 0, origin: Item.Top },
            { tag: "left edge", x: 0, y: 300, origin: Item.Left },
            { tag: "bottom edge", x: 400, y: 700, origin: Item.Bottom },
            { tag: "bottom right corner", x: 1000, y: 700, origin: Item.BottomRight },
        ]
    }
    function test_menuItem3Origin(row) {
        // The test window (1200 x 900) is the card's parent.
        var card = createTemporaryObject(card3Comp, tc, { x: row.x, y: row.y })
        compare(card.transformOrigin, row.origin)
    }

    function test_menuItem1WithoutAbout() {
        var card = createTemporaryObject(card1Comp, tc, { about: "" })
        verify(!card.aboutTextItem.visible)
        compare(card.nameTextItem.horizontalAlignment, Text.AlignHCenter)
        card.about = "x"
        compare(card.nameTextItem.horizontalAlignment, Text.AlignLeft)
    }

    // Menu models as pages write them and as the editors read them back.
    function test_listTextRoundTrip_data() {
        return [
            { tag: "apostrophe in double quotes", text: "[{name: \"Chef's salad\", price: '9', details: 'It\\'s \"fresh\"'}]",
              list: [{ name: "Chef's salad", price: "9", details: "It's \"fresh\"" }] },
            { tag: "prototype form", text: "[{details: '', name: 'Item1', price: '9.99'}, {details: '', name: 'Item2', price: '9.99'},]",
              list: [{ details: "", name: "Item1", price: "9.99" }, { details: "", name: "Item2", price: "9.99" }] },
            { tag: "JSON with escapes", text: "[{\"name\":\"a\\\\b\\nc\",\"visible\":true}]",
              list: [{ name: "a\\b\nc", visible: true }] },
        ]
    }
    function test_listTextRoundTrip(row) {
        var parsed = Boards.parseListText(row.text)
        compare(JSON.stringify(parsed), JSON.stringify(row.list))
        var written = EK.jsonText(parsed)
        compare(JSON.stringify(Boards.parseListText(written)), JSON.stringify(row.list))
        // The written text is a literal that the engine reads back as the same list.
        var item = Qt.createQmlObject("import QtQuick 2.15; QtObject { property var model: " + written + " }", tc)
        compare(JSON.stringify(item.model), JSON.stringify(row.list))
        item.destroy()
    }

    function test_listTextRefusesCode() {
        compare(Boards.parseListText("[{name: Qt.quit()}]"), null)
        compare(Boards.parseListText("[1] + 1"), null)
    }

    // A model the project changes at run time shows its own slides at once.
    function test_menuSlideshowModelChange() {
        var ms = Qt.createQmlObject("import Velmo.Components 1.0; MenuSlideshow {}", tc)
        var show = ms.slideshow
        tryVerify(function () { return show.slides.length === 3 }, 2000)
        tryVerify(function () { return show.slides.some(function (s) { return s.visible }) }, 3000)
        var pic = "qrc:///Velmo/Components/icons/item1.png"
        ms.model = [{ img: pic, details: "", name: "Soup", price: "4", color: "black" },
                    { img: pic, details: "", name: "Bread", price: "2", color: "black" }]
        var clock = Date.now()
        tryVerify(function () {
            var shown = show.slides.filter(function (s) { return s.parent !== null && s.visible })
            return show.slides.length === 2 && shown.length === 1 && shown[0].entry.name === "Soup"
                   && shown[0].picture.status === Image.Ready
        }, 3000, "the new slides did not show")
        verify(Date.now() - clock < 1000, "took " + (Date.now() - clock) + " ms")
        verify(show.mainTimer.running)
        ms.destroy()
    }

    function test_menuSlideshowGeometry_data() {
        // Component 500 x 720, slideshow 300 high, inner menu 500 high.
        return [
            { tag: "mode 1: menu above", mode: 1, menu: [0, 0, 500, 500], show: [0, 420, 500, 300] },
            { tag: "mode 2: menu on the left", mode: 2, menu: [0, 0, 250, 720], show: [250, 0, 250, 720] },
            { tag: "mode 3: menu below", mode: 3, menu: [0, 220, 500, 500], show: [0, 0, 500, 300] },
            { tag: "mode 4: menu on the right", mode: 4, menu: [250, 0, 250, 720], show: [0, 0, 250, 720] },
        ]
    }
    function test_menuSlideshowGeometry(row) {
        var m = createTemporaryObject(menuShowComp, tc, { mode: row.mode })
        var a = [m.menu.x, m.menu.y, m.menu.width, m.menu.height]
        var b = [m.slideshow.x, m.slideshow.y, m.slideshow.width, m.slideshow.height]
        compare(a, row.menu)
        compare(b, row.show)
    }

    function test_menuSlideshowRowsAndSlides() {
        var m = createTemporaryObject(menuShowComp, tc, { model: [
            { img: "icons/noImage.png", name: "Soup", price: "4", details: "Hot", color: "red" },
            { img: "icons/noImage.png", name: "", price: "", details: "Just a picture", color: "white" },
            { img: "icons/noImage.png", name: "", price: "2", details: "", color: "white" }] })
        // The picture-only entry has a slide but no menu row.
        compare(m.slideshow.slides.length, 3)
        compare(m.menu.count, 2)
        compare(m.getMyModel().map(function (e) { return e.price }), ["4", "2"])
        // The inner slideshow starts at once, without the start delay.
        verify(m.slideshow.mainTimer.running)
        tryCompare(m.slideshow.slides[0], "visible", true, 1000)
        compare(m.slideshow.slides[0].captionItem.text, "Hot")
        compare(m.slideshow.slides[0].captionItem.textFormat, Text.PlainText)
        verify(m.slideshow.slides[0].duration >= 7000 && m.slideshow.slides[0].duration <= 7999)
    }
}
