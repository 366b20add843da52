import QtQuick 2.15
import QtQuick.Layouts 1.15
import Velmo.GUI 1.0 as BGUI
import "frame"
import "editorkit.js" as EK

ColumnPage {
    id: page

    function init() {
        var item = EK.ejs().elementObj
        bar.init(item.font, item.textColor)
        sample.format = item.format
    }

    function write(rad) {
        var px = EK.checkFontSize(bar)
        message = px.message
        if (!px.ok)
            return false
        EK.writeFont(rad, bar, px, "textColor", "font")
    }

    Item {
        Layout.fillWidth: true
        Layout.preferredHeight: sample.height
        DigitalClock {
            id: sample
            anchors.horizontalCenter: parent.horizontalCenter
            textColor: bar.textColor
            font.family: bar.fontFamily
            font.pixelSize: 40 * dp
        }
    }
    BGUI.TextToolBar {
        id: bar
        size: page.size
        Layout.fillWidth: true
    }
}
