import QtQuick 2.15
import "boards.js" as Boards

// A menu list beside a slideshow of the dishes' pictures with captions.
Item {
    id: root
    width: 500
    height: 720
    clip: true

    property int element: -1
    property var editor
    property var preview: Component {
        Image {
            anchors.fill: parent
            anchors.margins: 4 * dp
            fillMode: Image.PreserveAspectFit
            source: "icons/cartaMenu.png"
        }
    }
    property string cPrototype: "MenuSlideshow {\n    model0: [{img: \"qrc:///Velmo/Components/icons/noImage.png\", details: \"\", name: \"Item1\", price: \"9.99\", visible: true, color: \"black\"}, {img: \"qrc:///Velmo/Components/icons/noImage.png\", details: \"\", name: \"Item2\", price: \"9.99\", visible: true, color: \"black\"}, {img: \"qrc:///Velmo/Components/icons/noImage.png\", details: \"\", name: \"Item3\", price: \"9.99\", visible: true, color: \"black\"}]\n    model: [{img: \"qrc:///Velmo/Components/icons/noImage.png\", details: \"\", name: \"Item1\", price: \"9.99\", color: \"black\"}, {img: \"qrc:///Velmo/Components/icons/noImage.png\", details: \"\", name: \"Item2\", price: \"9.99\", color: \"black\"}, {img: \"qrc:///Velmo/Components/icons/noImage.png\", details: \"\", name: \"Item3\", price: \"9.99\", color: \"black\"}]\n    mode: 1\n    width: 500\n    height: 720\n    title: \"Title\"\n    slideshow.height: 300\n}"

    property var model0: [{ img: "qrc:///Velmo/Components/icons/noImage.png", details: "", name: "Item1", price: "9.99", visible: true, color: "black" },
                          { img: "qrc:///Velmo/Components/icons/noImage.png", details: "", name: "Item2", price: "9.99", visible: true, color: "black" },
                          { img: "qrc:///Velmo/Components/icons/noImage.png", details: "", name: "Item3", price: "9.99", visible: true, color: "black" }]
    property var model: [{ img: "qrc:///Velmo/Components/icons/noImage.png", details: "", name: "Item1", price: "9.99", color: "black" },
                         { img: "qrc:///Velmo/Components/icons/noImage.png", details: "", name: "Item2", price: "9.99", color: "black" },
                         { img: "qrc:///Velmo/Components/icons/noImage.png", details: "", name: "Item3", price: "9.99", color: "black" }]
    property int mode: 1
    property string title: "Title"
    property int liveTextSize: 80
    // A handwriting family the module's fonts provide.
    property var fonts: ["Berkshire Swash"]
    property var ys: [slideshow.height / 7]
    property alias menu: menu
    property alias slideshow: slideshow

    function getMyModel() {
        var out = []
        var m = model || []
        for (var k = 0; k < m.length; ++k) {
            var e = m[k]
            if ((e.name !== undefined && e.name !== "") || (e.price !== undefined && e.price !== ""))
                out.push(e)
        }
        return out
    }

    function slidesFromRepeater() {
        var list = []
        for (var k = 0; k < slideRepeater.count; ++k) {
            var s = slideRepeater.itemAt(k)
            if (s && s.isSlide === true) {
                s.i = list.length
                s.visible = false
                if (s.width === 0)
                    s.width = s.childrenRect.width
                if (s.height === 0)
                    s.height = s.childrenRect.height
                list.push(s)
            }
        }
        slideshow.slides = list
        slideshow.mainTimer.i = 0
        slideshow.mainTimer.prev = -1
    }

    // A model changed at run time: the repeater's new slides replace the old
    // ones at once, and the first of them shows while the show was running.
    function rebuildSlides() {
        var wasShowing = slideshow.mainTimer.running || slideshow.offsetTimer.running || slideshow.mainTimer.prev >= 0
        slideshow.finishTransition()
        slideshow.mainTimer.stop()
        slideshow.offsetTimer.stop()
        slidesFromRepeater()
        // The timer's first tick, at once, shows the first new slide.
        if (wasShowing && slideshow.slides.length > 0)
            slideshow.mainTimer.start()
    }

    CartaMenu {
        id: menu
        element: -1
        height: 500
        title: root.title
        spacing: -10
        hSpacing: 30
        nameFont.pixelSize: 35
        priceColor: '#d08842'
        priceFont.pixelSize: 40
        titleFont.pixelSize: 79
        bTitleColor: Qt.rgba(121 / 255, 135 / 255, 58 / 255, 1)
        model: root.getMyModel()
        width: root.mode === 2 || root.mode === 4 ? root.width - slideshow.width : root.width
        anchors.top: root.mode !== 3 ? root.top : undefined
        anchors.bottom: root.mode !== 1 ? root.bottom : undefined
        anchors.left: root.mode !== 4 ? root.left : undefined
        anchors.right: root.mode !== 2 ? root.right : undefined
    }

    Slideshow {
        id: slideshow
        element: -1
        height: 300
        width: root.mode === 2 || root.mode === 4 ? root.width / 2 : root.width
        color: "transparent"
        clip: true
        anchors.top: root.mode !== 1 ? root.top : undefined
        anchors.bottom: root.mode !== 3 ? root.bottom : undefined
        anchors.left: root.mode !== 2 ? root.left : undefined
        anchors.right: root.mode !== 4 ? root.right : undefined
        Repeater {
            id: slideRepeater
            model: root.model
            property bool built: false
            onItemAdded: if (built) Qt.callLater(root.rebuildSlides)
            onItemRemoved: if (built) Qt.callLater(root.rebuildSlides)
            Slide {
                id: slide
                objectName: "dishSlide"
                element: -1
                property var entry: modelData
                property alias picture: picture
                readonly property bool zoomIn: Math.random() < 0.5
                duration: 7000 + Math.round(Math.random() * 999)
                width: slideshow.width
                height: slideshow.height
                KImage {
                    id: picture
                    element: -1
                    anchors.fill: parent
                    fillMode: Image.PreserveAspectCrop
                    kScale0: slide.zoomIn ? 1 : 1.2
                    kScale1: slide.zoomIn ? 1.2 : 1
                    kTime: slide.duration
                    source: slide.entry.img === undefined ? "" : VAPI.resolveUrl(String(slide.entry.img))
                }
                LiveText {
                    id: live
                    element: -1
                    readonly property var names: ["slideRight", "slideLeft", "rollLeft", "sweepRight", "sweepUp"]
                    x: slide.width / 8
                    y: root.ys[Math.round(Math.random() * (root.ys.length - 1))]
                    text: slide.entry.details === undefined ? "" : String(slide.entry.details)
                    textItem.textFormat: Text.PlainText
                    color: slide.entry.color === undefined ? "white" : slide.entry.color
                    font.pixelSize: root.liveTextSize
                    font.family: root.fonts[Math.round(Math.random() * (root.fonts.length - 1))]
                    animation: textAnimations[names[slideshow.rand(names.length)]]
                    enterTime: 1500
                    exitTime: slide.duration - 1000
                    backColor: "transparent"
                    borderColor: "black"
                    borderWidth: 1
                    borderMargin: 10
                    visible: text !== ""
                }
                property alias captionItem: live.textItem
            }
        }
        Component.onCompleted: {
            root.slidesFromRepeater()
            slideRepeater.built = true
            if (visible)
                mainTimer.start()
        }
    }
    Component.onCompleted: editor = Qt.createComponent("MenuSlideshowEditor.qml")
}
