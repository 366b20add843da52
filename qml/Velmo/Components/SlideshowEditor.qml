import QtQuick 2.15
import Velmo.GUI 1.0 as BGUI
import "frame"
import "editorkit.js" as EK

// The slide strip of a slideshow: add slides, pick the one shown.
PageBase {
    id: page
    property real mHeight: 64 * dp
    property alias playBt: playBt
    property var target: null
    property int count: 0
    property int shown: -1
    property var addSlide: function () {
        if (page.target && EK.addSlide(page.target, {}))
            EK.showSlides(page.target)
    }
    property var selectSlide: function (index) {
        var show = page.target
        if (!show || index < 0 || index >= show.slides.length)
            return
        if (show.mainTimer.prev >= 0 && show.mainTimer.prev < show.slides.length)
            show.slides[show.mainTimer.prev].visible = false
        show.slides[index].visible = true
        show.mainTimer.prev = index
        page.refresh()
    }

    function refresh() {
        count = target && target.slides ? target.slides.length : 0
        shown = target ? target.mainTimer.prev : -1
    }
    function init() {
        target = EK.ejs().elementObj
        refresh()
    }

    Timer {
        interval: 250
        repeat: true
        running: page.target !== null
        onTriggered: page.refresh()
    }

    Row {
        id: header
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: 8 * dp
        spacing: 8 * dp
        BGUI.Button {
            text: "Add Slide"
            option: "info"
            size: page.size
            onClicked: page.addSlide()
        }
        BGUI.Label {
            anchors.verticalCenter: parent.verticalCenter
            size: page.size
            text: page.count > 0 ? (page.shown + 1) + "/" + page.count : ""
        }
    }

    GridView {
        id: grid
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: header.bottom
        anchors.bottom: playBt.top
        anchors.margins: 8 * dp
        clip: true
        readonly property real ratio: page.count > 0 && page.target.slides[0].height > 0
                                      ? page.target.slides[0].width / page.target.slides[0].height : 0
        cellHeight: page.mHeight + 8 * dp
        cellWidth: (page.count > 0 ? ratio * page.mHeight + 28 * dp : 20 * dp) + 8 * dp
        model: page.count
        delegate: Rectangle {
            width: grid.cellWidth - 8 * dp
            height: page.mHeight
            readonly property var slide: page.target && index < page.target.slides.length ? page.target.slides[index] : null
            color: slide ? slide.tagColor : "transparent"
            Text {
                x: 4 * dp
                anchors.verticalCenter: parent.verticalCenter
                text: index + 1
                font.pixelSize: 12 * dp
            }
            Rectangle {
                x: 25 * dp
                width: grid.ratio * page.mHeight
                height: page.mHeight
                color: "white"
                border.width: 2
                border.color: index === page.shown ? "blue" : "lightgrey"
                ShaderEffectSource {
                    anchors.fill: parent
                    anchors.margins: 2
                    sourceItem: parent.parent.slide
                    live: true
                }
            }
            MouseArea {
                anchors.fill: parent
                onClicked: page.selectSlide(index)
            }
        }
    }

    BGUI.Button {
        id: playBt
        visible: page.radEditor
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 8 * dp
        size: page.size
        faIcon: page.target && page.target.mainTimer.running ? "fa-pause" : "fa-play"
        onClicked: if (page.target) page.target.mainTimer.running = !page.target.mainTimer.running
    }
}
