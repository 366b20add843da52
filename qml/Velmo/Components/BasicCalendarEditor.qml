import QtQuick 2.15
import QtQuick.Layouts 1.15
import Velmo.GUI 1.0 as BGUI
import "frame"
import "editorkit.js" as EK

ColumnPage {
    id: page

    function init() {
        var item = EK.ejs().elementObj
        weekBar.init(item.dayOfWeekFont, item.dayOfWeekColor)
        dayBar.init(item.dayFont, item.dayColor)
    }

    function write(rad) {
        var weekPx = EK.checkFontSize(weekBar)
        var dayPx = EK.checkFontSize(dayBar)
        if (!weekPx.ok || !dayPx.ok) {
            message = !weekPx.ok ? weekPx.message : dayPx.message
            return false
        }
        message = weekPx.message || dayPx.message
        EK.writeFont(rad, weekBar, weekPx, "dayOfWeekColor", "dayOfWeekFont")
        EK.writeFont(rad, dayBar, dayPx, "dayColor", "dayFont")
    }

    Text {
        text: "Day of Week Font"
        font.pixelSize: bs["font-size-" + page.size] * dp
    }
    BGUI.TextToolBar {
        id: weekBar
        size: page.size
        Layout.fillWidth: true
    }
    Text {
        text: "Day Font"
        font.pixelSize: bs["font-size-" + page.size] * dp
    }
    BGUI.TextToolBar {
        id: dayBar
        size: page.size
        Layout.fillWidth: true
    }
}
