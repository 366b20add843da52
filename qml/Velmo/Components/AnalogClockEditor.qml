import QtQuick 2.15
import QtQuick.Layouts 1.15
import Velmo.GUI 1.0 as BGUI
import "frame"
import "editorkit.js" as EK

EditorPage {
    id: page
    frameApply: false
    property alias clockColor: sample.color
    property alias lightMode: lightBox.checked

    function init() {
        var item = EK.ejs().elementObj
        sample.color = item.color
        swatch.dialogColor = item.color
        lightBox.checked = item.lightMode
    }

    function write(rad) {
        EK.write(rad, "color", sample.color, EK.colorText(sample.color))
        EK.write(rad, "lightMode", lightBox.checked, EK.boolText(lightBox.checked))
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 8 * dp
        spacing: 8 * dp

        AnalogClock {
            id: sample
            Layout.fillWidth: true
            Layout.fillHeight: true
            lightMode: lightBox.checked
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8 * dp
            Text {
                text: "color"
                font.pixelSize: 14 * dp
            }
            ColorSwatch {
                id: swatch
                objectName: "colorSwatch"
                width: 40 * dp
                height: 30 * dp
                color: sample.color
                onPicked: sample.color = value
            }
            BGUI.CheckBox {
                id: lightBox
                text: "lightMode"
                checked: true
                fontPixelSize: 20 * dp
            }
            Item { Layout.fillWidth: true }
            ApplyButton {
                objectName: "applyButton"
                size: page.size
                onClicked: page.apply(page.radEditor)
            }
        }
    }
}
