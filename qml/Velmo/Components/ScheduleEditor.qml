import QtQuick 2.15
import Velmo.GUI 1.0 as BGUI
import "frame"
import "editorkit.js" as EK

// Paints a schedule's weekly table: pick a slide, click a half hour, click
// another, and every half hour between them takes the slide.
EditorPage {
    id: page
    property var target: null
    property var table: []
    property int painting: -1
    property int anchorSlot: -1
    property int rev: 0
    readonly property real cell: radEditor ? 36 * dp : 48 * dp
    readonly property var dayNames: ["Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"]
    readonly property var colours: EK.slideColours

    // Past the end of the list the colours come round again, so every slide
    // gets a colour name that reads back.
    function slideColor(k) {
        var n = colours.length
        return colours[((Math.floor(k) % n) + n) % n]
    }
    function slotLabel(h) {
        var hour = Math.floor(h / 2) % 12
        var t = String(hour === 0 ? 12 : hour)
        if (h === 0)
            t += " AM"
        else if (h === 24)
            t += " PM"
        if (h % 2 === 1)
            t += "'"
        return t
    }
    function cellColor(e) {
        if (e === "")
            return "lightgreen"
        if (typeof e === "number" && target && e >= 0 && e < target.slides.length)
            return slideColor(e)
        return "lightgray"
    }

    function pick(index) {
        if (!target || index < 0 || index >= target.slides.length)
            return
        target.selectSlide(index)
        painting = index
        anchorSlot = -1
        strip.refresh()
    }

    function paint(d, h) {
        if (painting < 0 || !table[d])
            return
        table[d][h] = painting
        var lin = 48 * d + h
        if (anchorSlot >= 0 && anchorSlot !== lin) {
            var lo = Math.min(anchorSlot, lin)
            var hi = Math.max(anchorSlot, lin)
            for (var k = lo + 1; k < hi; ++k)
                table[Math.floor(k / 48)][k % 48] = painting
            anchorSlot = -1
        } else {
            anchorSlot = lin
        }
        ++rev
    }

    function init() {
        target = EK.ejs().elementObj
        if (!target)
            return
        table = target.schedules
        strip.init()
        if (target.slides.length > 0)
            pick(0)
        ++rev
    }

    function write(live) {
        if (live)
            target.schedules = table
        EK.ejs().updateProperty("schedules", EK.jsonText(table))
    }

    SlideshowEditor {
        id: strip
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: page.height / 3
        radEditor: page.radEditor
        mHeight: page.cell
        Component.onCompleted: playBt.visible = false
        addSlide: function () {
            var sc = page.target
            if (!sc)
                return
            var colour = page.slideColor(sc.slides.length)
            var s = EK.addSlide(sc, { tagColor: colour })
            if (!s)
                return
            // The new slide is the selected element just long enough to take its colour.
            var owner = EK.ejs().elementObj
            var ownerElement = EK.ejs().element
            EK.ejs().elementObj = s
            EK.ejs().element = s.element
            EK.ejs().updateProperty("tagColor", EK.stringText(colour))
            EK.ejs().elementObj = owner
            EK.ejs().element = ownerElement
            EK.showSlides(sc)
        }
        selectSlide: function (index) { page.pick(index) }
    }

    Flickable {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: strip.bottom
        anchors.bottom: parent.bottom
        anchors.bottomMargin: page.applyHeight + 16 * dp
        anchors.margins: 8 * dp
        clip: true
        contentHeight: days.height
        Column {
            id: days
            width: parent.width
            spacing: 8 * dp
            Repeater {
                model: 7
                delegate: Column {
                    readonly property int day: index
                    width: days.width
                    spacing: 2
                    Text {
                        text: page.dayNames[day]
                        font.pixelSize: 18 * dp
                    }
                    Flow {
                        width: parent.width
                        spacing: 2
                        Repeater {
                            model: 48
                            delegate: Rectangle {
                                width: page.cell
                                height: page.cell
                                color: page.rev >= 0 && page.table[day] ? page.cellColor(page.table[day][index]) : "lightgray"
                                border.width: 48 * day + index === page.anchorSlot ? 2 : 0
                                border.color: "black"
                                Text {
                                    anchors.centerIn: parent
                                    text: page.slotLabel(index)
                                    font.pixelSize: 12 * dp
                                }
                                MouseArea {
                                    anchors.fill: parent
                                    onClicked: page.paint(day, index)
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
