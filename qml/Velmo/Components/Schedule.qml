import QtQuick 2.15

// A slideshow whose shown slide follows a weekly table of half hours.
Slideshow {
    id: schedule
    cPrototype: "Schedule {\n}"
    preview: Component {
        Image {
            anchors.fill: parent
            anchors.margins: 4 * dp
            fillMode: Image.PreserveAspectFit
            source: "icons/schedule.png"
        }
    }

    running: false
    property var schedules: [_zeros(), _zeros(), _zeros(), _zeros(), _zeros(), _zeros(), _zeros()]
    property int current: 0
    property int next: 0
    // The clock the table is read against; a function giving the local Date.
    property var clock: function () { return new Date() }
    readonly property alias boundaryTimer: boundaryTimer

    function _zeros() {
        var l = []
        for (var k = 0; k < 48; ++k)
            l.push(0)
        return l
    }

    function entry(day, slot) {
        var d = schedules ? schedules[day] : undefined
        return d ? d[slot] : undefined
    }

    function selectSlide(index) {
        if (typeof index !== "number" || index < 0 || index >= slides.length || !slides[index])
            return
        finishTransition()
        if (mainTimer.prev >= 0 && mainTimer.prev < slides.length && slides[mainTimer.prev])
            slides[mainTimer.prev].visible = false
        slides[index].visible = true
        mainTimer.prev = index
    }

    // Reads the table at the present half hour and arms the one timer for the
    // next boundary. Deriving the slide from the clock each time keeps the
    // schedule on time over a week and follows a changed system clock.
    function sync() {
        var now = clock()
        var day = now.getDay()
        var slot = 2 * now.getHours() + Math.floor(now.getMinutes() / 30)
        var e = entry(day, slot)
        if (typeof e === "number") {
            current = e
            if (mainTimer.prev !== e)
                selectSlide(e)
        }
        var n = slot === 47 ? entry((day + 1) % 7, 0) : entry(day, slot + 1)
        if (typeof n === "number")
            next = n
        var sinceBoundary = ((now.getMinutes() % 30) * 60 + now.getSeconds()) * 1000 + now.getMilliseconds()
        boundaryTimer.interval = Math.max(1, 1800000 - sinceBoundary)
        boundaryTimer.restart()
    }

    // The table, not a slide timer, decides what shows: start re-reads it.
    function start() { sync() }
    function stop() { boundaryTimer.stop() }

    // A rebuilt slide list shows what the table says, not the first slide.
    onSlidesChanged: sync()

    Component.onCompleted: {
        editor = Qt.createComponent("ScheduleEditor.qml")
        sync()
    }

    Timer {
        id: boundaryTimer
        repeat: false
        onTriggered: schedule.sync()
    }
}
