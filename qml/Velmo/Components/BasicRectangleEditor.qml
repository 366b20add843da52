import QtQuick 2.15
import QtQuick.Layouts 1.15
import Velmo.GUI 1.0 as BGUI
import "frame"
import "editorkit.js" as EK

EditorPage {
    id: page
    frameApply: false
    property string message: ""
    readonly property real _fontSize: bs["font-size-" + size]
    readonly property real _swatch: (_fontSize + 2 * bs["padding-" + size + "-vertical"]) * dp
    property alias borderWidthText: widthField.text
    property alias sample: sample

    function init() {
        var item = EK.ejs().elementObj
        sample.color = item.color
        sample.border.color = item.border.color
        sample.border.width = item.border.width
        widthField.text = String(item.border.width)
        fillSwatch.dialogColor = item.color
        borderSwatch.dialogColor = item.border.color
        var ratio = item.height > 0 ? item.width / item.height : 1
        sample.aspect = ratio
    }

    function _borderWidth() {
        return EK.checkNumber(widthField.text, { integer: true, leadingDigits: true, min: 0 })
    }

    function write(rad) {
        var bw = _borderWidth()
        if (!bw.ok) {
            message = bw.message
            return false
        }
        message = bw.message
        EK.write(rad, "color", sample.color, EK.colorText(sample.color))
        EK.write(rad, "border.color", sample.border.color, EK.colorText(sample.border.color))
        EK.write(rad, "border.width", bw.value, bw.text)
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 8 * dp
        spacing: 8 * dp

        Rectangle {
            id: sample
            property real aspect: 1
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredHeight: 72 * dp
            Layout.preferredWidth: 72 * dp * aspect
        }
        RowLayout {
            spacing: 16 * dp
            ColumnLayout {
                Text { text: "color"; font.pixelSize: page._fontSize * dp }
                ColorSwatch {
                    id: fillSwatch
                    objectName: "fillSwatch"
                    width: page._swatch
                    height: page._swatch
                    color: sample.color
                    onPicked: sample.color = value
                }
            }
            ColumnLayout {
                Text { text: "border color"; font.pixelSize: page._fontSize * dp }
                ColorSwatch {
                    id: borderSwatch
                    objectName: "borderSwatch"
                    width: page._swatch
                    height: page._swatch
                    color: sample.border.color
                    onPicked: sample.border.color = value
                }
            }
            ColumnLayout {
                Text { text: "border width"; font.pixelSize: page._fontSize * dp }
                BGUI.Input {
                    id: widthField
                    size: page.size
                    Layout.preferredWidth: 50 * dp
                    onAccepted: {
                        var bw = page._borderWidth()
                        if (bw.ok)
                            sample.border.width = bw.value
                        page.message = bw.message
                    }
                }
            }
        }
        Item { Layout.fillHeight: true }
        RowLayout {
            Layout.fillWidth: true
            Text {
                Layout.fillWidth: true
                text: page.message
                textFormat: Text.PlainText
                color: "#c9302c"
                wrapMode: Text.WordWrap
                font.pixelSize: page._fontSize * dp
            }
            ApplyButton {
                objectName: "applyButton"
                size: page.size
                onClicked: page.apply(page.radEditor)
            }
        }
    }
}
