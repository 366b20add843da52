import QtQuick 2.15
import QtQuick.Layouts 1.15
import Velmo.GUI 1.0 as BGUI
import "frame"
import "editorkit.js" as EK

EditorPage {
    id: page
    frameApply: false
    property string message: ""

    function init() {
        var item = EK.ejs().elementObj
        weekBar.init(item.dayOfWeekFont, item.dayOfWeekColor)
        dayBar.init(item.dayFont, item.dayColor)
    }

    function write(rad) {
        var weekPx = EK.checkNumber(weekBar.fontPixelSize, { integer: true, min: 1 })
        var dayPx = EK.checkNumber(dayBar.fontPixelSize, { integer: true, min: 1 })
        if (!weekPx.ok || !dayPx.ok) {
            message = !weekPx.ok ? weekPx.message : dayPx.message
            return false
        }
        message = weekPx.message || dayPx.message
        EK.write(rad, "dayOfWeekColor", weekBar.textColor, EK.colorText(weekBar.textColor))
        EK.write(rad, "dayOfWeekFont.family", weekBar.fontFamily, EK.stringText(weekBar.fontFamily))
        EK.write(rad, "dayOfWeekFont.pixelSize", weekPx.value, weekPx.text)
        EK.write(rad, "dayColor", dayBar.textColor, EK.colorText(dayBar.textColor))
        EK.write(rad, "dayFont.family", dayBar.fontFamily, EK.stringText(dayBar.fontFamily))
        EK.write(rad, "dayFont.pixelSize", dayPx.value, dayPx.text)
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 8 * dp
        spacing: 8 * dp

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
        Item { Layout.fillHeight: true }
        MessageApplyRow {
            Layout.fillWidth: true
            message: page.message
            size: page.size
            onApplyClicked: page.apply(page.radEditor)
        }
    }
}
