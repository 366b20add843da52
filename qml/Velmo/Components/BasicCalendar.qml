import QtQuick 2.15
import QtQuick.Layouts 1.15
import Qt.labs.calendar 1.0

ColumnLayout {
    id: root
    property int element: -1
    property var editor
    property var preview
    property string cPrototype: "BasicCalendar {\n    width: 700\n    height: 500\n    selectedDayColor: 'orange'\n    dayColor: 'black'\n    dayOfWeekColor: 'black'\n    dayOfWeekFont.pixelSize: 32\n    dayFont.pixelSize: 32\n}"
    property color selectedDayColor: "orange"
    // Today's number is as large as the others unless the project says.
    property font selectedDayFont: dayFont
    property color dayColor: "black"
    property font dayFont: Qt.font({ family: grid.font.family, pixelSize: 32 })
    property color dayOfWeekColor: "black"
    property font dayOfWeekFont: Qt.font({ family: weekRow.font.family, pixelSize: 32 })
    // A project that sets only some of today's font (its size, say) keeps
    // the rest from the day font; a whole-font binding would lose the family.
    readonly property font todayFont: Qt.font({
        family: selectedDayFont.family !== Qt.application.font.family ? selectedDayFont.family : dayFont.family,
        pixelSize: selectedDayFont.pixelSize > 0 ? selectedDayFont.pixelSize : dayFont.pixelSize,
        bold: selectedDayFont.bold || dayFont.bold,
        italic: selectedDayFont.italic || dayFont.italic
    })
    property alias dayOfWeekItem: weekRow
    property alias dayGridItem: grid
    // Where the date comes from and how often it is looked at; tests set both.
    property var timeSource: null
    property int dayCheckInterval: 30000

    property date today: new Date()

    function _now() {
        return typeof timeSource === "function" ? timeSource() : new Date()
    }
    function _sameDay(a, b) {
        return a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate()
    }
    // A screen stays up for days: when the date moves on, so does the grid.
    function checkDay() {
        var now = _now()
        if (_sameDay(now, today))
            return
        today = now
        grid.month = now.getMonth()
        grid.year = now.getFullYear()
    }

    width: 700
    height: 500
    spacing: 0

    DayOfWeekRow {
        id: weekRow
        locale: grid.locale
        Layout.fillWidth: true
        delegate: Text {
            text: model.shortName
            font: root.dayOfWeekFont
            color: root.dayOfWeekColor
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }

    MonthGrid {
        id: grid
        Layout.fillWidth: true
        Layout.fillHeight: true
        enabled: false
        delegate: Text {
            readonly property bool isToday: model.day === root.today.getDate()
                                            && model.month === root.today.getMonth()
                                            && model.year === root.today.getFullYear()
            text: model.day
            opacity: model.month === grid.month ? 1 : 0
            font: isToday ? root.todayFont : root.dayFont
            color: isToday ? root.selectedDayColor : root.dayColor
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }

    Timer {
        interval: root.dayCheckInterval
        repeat: true
        running: true
        onTriggered: root.checkDay()
    }

    Component.onCompleted: {
        today = _now()
        grid.month = today.getMonth()
        grid.year = today.getFullYear()
        editor = Qt.createComponent("BasicCalendarEditor.qml")
    }
}
