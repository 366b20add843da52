import QtQuick 2.15
import QtQuick.Layouts 1.15
import Velmo.GUI 1.0 as BGUI
import "frame"
import "editorkit.js" as EK

ColumnPage {
    id: page

    function init() {
        var item = EK.ejs().elementObj
        area.text = item.text
        bar.initFromTextObj(item)
    }

    function write(rad) {
        var px = EK.checkFontSize(bar)
        message = px.message
        if (!px.ok)
            return false
        EK.write(rad, "text", area.text, EK.stringText(area.text))
        EK.writeFont(rad, bar, px, "color", "font")
    }

    Text {
        id: sample
        Layout.fillWidth: true
        text: area.text
        textFormat: Text.PlainText
        maximumLineCount: 1
        elide: Text.ElideRight
        color: bar.textColor
        font.family: bar.fontFamily
        font.pixelSize: 40 * dp
    }
    BGUI.TextArea {
        id: area
        size: page.size
        Layout.fillWidth: true
        Layout.preferredHeight: 200 * dp
        Layout.minimumHeight: 40 * dp
    }
    BGUI.TextToolBar {
        id: bar
        size: page.size
        Layout.fillWidth: true
    }
}
