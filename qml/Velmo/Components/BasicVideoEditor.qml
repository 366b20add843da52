import QtQuick 2.15
import QtQuick.Layouts 1.15
import QtMultimedia 5.15
import Velmo.GUI 1.0 as BGUI
import "frame"
import "editorkit.js" as EK

EditorPage {
    id: page
    frameApply: false
    browserFilters: EK.videoFilters
    onFileChosen: {
        previewVideo.source = file
        sourceText.text = file
    }
    property alias previewSource: previewVideo.source

    function init() {
        if (String(previewVideo.source) === "")
            previewVideo.source = EK.ejs().elementObj.source
        sourceText.text = String(EK.ejs().elementObj.source)
    }

    fileKey: "source"
    chosenFile: previewVideo.source

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 8 * dp
        spacing: 8 * dp

        BasicVideo {
            id: previewVideo
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(300 * dp, width * 3 / 4)
            Layout.maximumHeight: 300 * dp
            readonly property bool playing: playbackState === MediaPlayer.PlayingState

            MouseArea {
                anchors.fill: parent
                onClicked: previewVideo.playing ? previewVideo.pause() : previewVideo.play()
            }
            BGUI.FontAwesomeIcon {
                anchors.left: parent.left
                anchors.bottom: seekBar.top
                anchors.margins: 4 * dp
                faIcon: previewVideo.playing ? "fa-pause" : "fa-play"
                color: "white"
                size: page.size
            }
            Rectangle {
                id: seekBar
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 6 * dp
                color: "grey"
                Rectangle {
                    width: 4 * dp
                    height: parent.height
                    color: "black"
                    x: previewVideo.duration > 0 ? parent.width * previewVideo.position / previewVideo.duration : 0
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: previewVideo.seek(previewVideo.duration * mouse.x / width)
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Text {
                text: "Source:"
                font.pixelSize: bs["font-size-" + page.size] * dp
            }
            Text {
                id: sourceText
                Layout.fillWidth: true
                textFormat: Text.PlainText
                elide: Text.ElideLeft
                color: "steelblue"
                font.pixelSize: bs["font-size-" + page.size] * dp
            }
        }
        RowLayout {
            Text {
                text: "Video duration: "
                font.pixelSize: bs["font-size-" + page.size] * dp
            }
            BGUI.Input {
                size: page.size
                readOnly: true
                Layout.preferredWidth: 150 * dp
                text: String(previewVideo.duration)
            }
        }
        Item { Layout.fillHeight: true }
        RowLayout {
            Layout.fillWidth: true
            BGUI.Button {
                visible: page.radEditor
                size: page.size
                property bool livePlaying: false
                faIcon: livePlaying ? "fa-pause" : "fa-play"
                Component.onCompleted: livePlaying = EK.ejs().elementObj && EK.ejs().elementObj.playbackState === MediaPlayer.PlayingState
                onClicked: {
                    var v = EK.ejs().elementObj
                    if (v.playbackState === MediaPlayer.PlayingState)
                        v.pause()
                    else
                        v.play()
                    livePlaying = v.playbackState === MediaPlayer.PlayingState
                }
            }
            Item { Layout.fillWidth: true }
            BGUI.Button {
                text: "Open"
                faIcon: "fa-folder-open"
                size: page.size
                onClicked: {
                    previewVideo.stop()
                    page.showBrowser()
                }
            }
            ApplyButton {
                objectName: "applyButton"
                size: page.size
                onClicked: page.apply(page.radEditor)
            }
        }
    }
}
