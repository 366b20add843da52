import QtQuick 2.15
import QtQuick.Controls 2.15 as QQC2
import QtMultimedia 5.15
import Velmo.GUI 1.0 as BGUI
import "frame"
import "editorkit.js" as EK

EditorPage {
    id: page
    browserFilters: ["*.mov", "*.mp4", "*.mpg", "*.avi"]
    onFileChosen: preview.source = file
    property var target: null
    readonly property bool _keyed: target ? target.shaderItem.visible : true

    function init() {
        target = EK.ejs().elementObj
        if (!target)
            return
        if (String(preview.source) === "")
            preview.source = target.source
        thSlider.value = target.th
        a2Slider.value = target.a2
        amtSlider.value = target.amt
        preview.bg = target.bg
        preview.seek(target.position)
        preview.play()
    }

    function write(desktop) {
        preview.pause()
        EK.applyFile(desktop, "source", preview.source, target.source)
        var v = [["th", thSlider.value], ["a2", a2Slider.value], ["amt", amtSlider.value]]
        for (var k = 0; k < v.length; ++k)
            EK.write(desktop, v[k][0], v[k][1], String(v[k][1]))
        if (desktop)
            target.seek(preview.position)
    }

    // Flips the live item between its raw video and its keyed picture.
    function toggleKeyed() {
        if (!target)
            return
        var keyed = !target.shaderItem.visible
        target.videoItem.visible = !keyed
        target.shaderItem.visible = keyed
        target.shaderSourceItem.live = keyed
    }

    Column {
        anchors.fill: parent
        anchors.margins: 8 * dp
        spacing: 6 * dp
        BGUI.Button {
            text: "Open"
            size: page.size
            onClicked: {
                preview.stop()
                page.showBrowser()
            }
        }
        Item {
            width: parent.width
            height: Math.min(300 * dp, parent.width * 9 / 16)
            ChromaVideo {
                id: preview
                anchors.fill: parent
                autoPlay: false
                th: thSlider.value
                a2: a2Slider.value
                amt: amtSlider.value
            }
            Text {
                anchors.centerIn: parent
                font.family: "FontAwesome"
                font.pixelSize: 40 * dp
                color: "white"
                opacity: 0.7
                text: preview.playbackState === MediaPlayer.PlayingState ? "\uf04c" : "\uf04b"
            }
            MouseArea {
                anchors.fill: parent
                onClicked: preview.playbackState === MediaPlayer.PlayingState ? preview.pause() : preview.play()
            }
        }
        QQC2.Slider {
            width: parent.width
            from: 0
            to: Math.max(1, preview.duration)
            value: preview.position
            onMoved: preview.seek(value)
        }
        LabeledSlider { id: thSlider; label: "th:"; from: 0; to: 10; value: 3.5; sliderWidth: page.width - 80 * dp }
        LabeledSlider { id: a2Slider; label: "a2:"; from: 0; to: 10; value: 1.2; sliderWidth: page.width - 80 * dp }
        LabeledSlider { id: amtSlider; label: "amt:"; from: 0; to: 1; value: 0.03; sliderWidth: page.width - 80 * dp }
        Row {
            visible: page.radEditor
            spacing: 8 * dp
            BGUI.Button {
                size: page.size
                faIcon: page.target && page.target.playbackState === MediaPlayer.PlayingState ? "fa-pause" : "fa-play"
                onClicked: {
                    if (!page.target)
                        return
                    if (page.target.playbackState === MediaPlayer.PlayingState)
                        page.target.pause()
                    else
                        page.target.play()
                }
            }
            BGUI.Button {
                size: page.size
                faIcon: page._keyed ? "fa-check-circle-o" : "fa-circle-o"
                onClicked: page.toggleKeyed()
            }
        }
    }
}
