import QtQuick 2.15
import QtQuick.Controls 2.15 as QQC2
import Velmo.GUI 1.0 as BGUI
import "frame"
import "editorkit.js" as EK

EditorPage {
    id: page
    frameApply: false
    browserFilters: ["*.jpg", "*.png"]
    onFileChosen: preview.source = file
    property var target: null
    // Slider rows in their order: name, from, to.
    readonly property var rows: [
        ["maximumEmitted", 1, 100], ["emitRate", 1, 30], ["lifeSpan", 100, 20000],
        ["size", 2, 200], ["endSize", 0, 500], ["sizeVariation", 2, 200],
        ["colorVariation", 0, 1], ["rotationVariation", 0, 360], ["velocityAngle", 0, 360],
        ["angleVariation", 0, 360], ["velocity", 0, 360]
    ]

    function init() {
        target = EK.ejs().elementObj
        if (!target)
            return
        if (String(preview.source) === "")
            preview.source = target.source
        for (var k = 0; k < rows.length; ++k)
            sliders.itemAt(k).value = target[rows[k][0]]
    }

    function sliderValue(k) {
        var v = sliders.itemAt(k).value
        return rows[k][0] === "lifeSpan" ? Math.round(v) : v
    }

    // Both forms write the emitter values: the touch editor rebuilds its scene
    // from the text when the page is left, and values only on the live item
    // would be lost there.
    function write(desktop) {
        EK.applyFile(desktop, "source", preview.source, target.source)
        for (var k = 0; k < rows.length; ++k) {
            var v = sliderValue(k)
            target[rows[k][0]] = v
            EK.ejs().updateProperty(rows[k][0], rows[k][0] === "lifeSpan" ? EK.integerText(v) : String(v))
        }
    }

    OpenPicture { id: preview }
    Flickable {
        anchors.top: preview.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: bottom.top
        anchors.margins: 8 * dp
        clip: true
        contentHeight: column.height
        Column {
            id: column
            width: parent.width
            spacing: 4 * dp
            Repeater {
                id: sliders
                model: page.rows.length
                delegate: Row {
                    property alias value: slider.value
                    spacing: 6 * dp
                    Text {
                        width: 130 * dp
                        anchors.verticalCenter: parent.verticalCenter
                        text: page.rows[index][0] + ":"
                        font.pixelSize: 13 * dp
                    }
                    QQC2.Slider {
                        id: slider
                        width: column.width - 190 * dp
                        from: page.rows[index][1]
                        to: page.rows[index][2]
                        handle.height: 15 * dp
                    }
                    Text {
                        width: 50 * dp
                        anchors.verticalCenter: parent.verticalCenter
                        text: slider.to > 10 ? Math.round(slider.value) : slider.value.toFixed(2)
                        font.pixelSize: 13 * dp
                    }
                }
            }
        }
    }
    Item {
        id: bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: applyBt.height + 16 * dp
        BGUI.Button {
            visible: page.radEditor
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: 8 * dp
            size: page.size
            faIcon: page.target && page.target.running ? "fa-stop" : "fa-play"
            onClicked: if (page.target) page.target.running ? page.target.stop() : page.target.start()
        }
        ApplyButton {
            id: applyBt
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.rightMargin: 8 * dp
            size: page.size
            onClicked: page.apply(page.radEditor)
        }
    }
}
