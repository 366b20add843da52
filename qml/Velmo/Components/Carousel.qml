import QtQuick 2.15

// Pictures with names and prices turning along a curved path.
Item {
    id: root
    width: 900
    height: 350
    clip: true

    property int element: -1
    property var editor
    property var preview: Component {
        Image {
            anchors.fill: parent
            anchors.margins: 4 * dp
            fillMode: Image.PreserveAspectFit
            source: "icons/carousel.png"
        }
    }
    property string cPrototype: "Carousel {\n    width: 988\n    height: 425\n    timePerChanged: 500\n    showTime: 2000\n    model: [{img: 'icons/noImage.png', name: 'Grilled salmon', price: '$14'}, {img: 'icons/noImage.png', name: 'Grilled salmon', price: '$15'}, {img: 'icons/noImage.png', name: 'Grilled salmon', price: '$24'}]\n}"

    property alias model: view.model
    property alias delegate: view.delegate
    property alias pathItemCount: view.pathItemCount
    property alias view: view
    property int showTime: 3000
    property int timePerChanged: 500
    // Each phase lasts at least this long: a zero from the project would
    // otherwise step the view as fast as the timer can fire.
    readonly property int minPhaseMs: 100
    // The step timer: tests drive it by triggering it.
    property alias stepTimer: stepTimer

    function evaluate(str) { return eval(str) }
    function start() {
        stepTimer.phaseTwo = false
        stepTimer.interval = 0
        stepTimer.start()
    }
    function stop() { stepTimer.stop() }

    Timer {
        id: stepTimer
        property bool phaseTwo: false
        repeat: false
        onTriggered: {
            if (phaseTwo) {
                view.incrementCurrentIndex()
                interval = Math.max(root.minPhaseMs, root.timePerChanged)
            } else {
                interval = Math.max(root.minPhaseMs, root.showTime)
            }
            phaseTwo = !phaseTwo
            start()
        }
    }

    PathView {
        id: view
        anchors.fill: parent
        interactive: false
        pathItemCount: 7
        preferredHighlightBegin: 0.5
        preferredHighlightEnd: 0.5
        highlightRangeMode: PathView.StrictlyEnforceRange
        highlightMoveDuration: Math.max(root.minPhaseMs, root.timePerChanged)
        model: [{ img: "icons/noImage.png", name: "Grilled salmon", price: "$14" },
                { img: "icons/noImage.png", name: "Grilled salmon", price: "$15" },
                { img: "icons/noImage.png", name: "Grilled salmon", price: "$24" }]
        path: Path {
            startX: 0
            startY: root.height / 2
            PathAttribute { name: "angle"; value: 30 }
            PathAttribute { name: "itemScale"; value: 0.1 }
            PathAttribute { name: "itemZ"; value: 0 }
            PathAttribute { name: "itemOpacity"; value: 0 }
            PathLine { x: root.width / 2; y: root.height / 2 }
            PathAttribute { name: "angle"; value: 0 }
            PathAttribute { name: "itemScale"; value: 1 }
            PathAttribute { name: "itemZ"; value: 1 }
            PathAttribute { name: "itemOpacity"; value: 1 }
            PathLine { x: root.width; y: root.height / 2 }
            PathAttribute { name: "angle"; value: -30 }
            PathAttribute { name: "itemScale"; value: 0.1 }
            PathAttribute { name: "itemZ"; value: 0 }
        }
        delegate: Item {
            id: entry
            objectName: "carouselEntry"
            property var record: modelData
            width: root.width * 0.75
            height: root.height * 0.9
            scale: PathView.itemScale === undefined ? 1 : PathView.itemScale
            z: PathView.itemZ === undefined ? 0 : PathView.itemZ
            opacity: PathView.itemOpacity === undefined ? 1 : PathView.itemOpacity
            transform: Rotation {
                origin.x: entry.width / 2
                origin.y: entry.height / 2
                axis { x: 0; y: 1; z: 0 }
                angle: entry.PathView.angle === undefined ? 0 : entry.PathView.angle
            }
            Image {
                id: picture
                anchors.fill: parent
                fillMode: Image.PreserveAspectFit
                source: entry.record.img === undefined ? "" : VAPI.resolveUrl(String(entry.record.img))
                readonly property real pLeft: (width - paintedWidth) / 2
                readonly property real pTop: (height - paintedHeight) / 2
                Rectangle {
                    x: picture.pLeft + (picture.paintedWidth - width) / 2
                    y: picture.pTop + picture.paintedHeight - 6 - height
                    width: picture.paintedWidth * 0.96
                    height: nameText.font.pixelSize + 10
                    color: Qt.rgba(20 / 255, 20 / 255, 20 / 255, 196 / 255)
                    Text {
                        id: nameText
                        anchors.centerIn: parent
                        text: entry.record.name === undefined ? "" : String(entry.record.name)
                        textFormat: Text.PlainText
                        font.pixelSize: 50
                        font.family: typeof lobster !== "undefined" ? lobster.name : "Lobster Two"
                        color: "white"
                    }
                }
                Image {
                    id: stamp
                    source: "icons/stamp.png"
                    width: 110
                    height: 110
                    x: picture.pLeft + picture.paintedWidth - width
                    y: picture.pTop - 2
                    Text {
                        anchors.centerIn: parent
                        width: stamp.width * 0.93
                        horizontalAlignment: Text.AlignHCenter
                        text: entry.record.price === undefined ? "" : String(entry.record.price)
                        textFormat: Text.PlainText
                        font.pixelSize: 32
                        font.family: typeof lobster !== "undefined" ? lobster.name : "Lobster Two"
                        color: "white"
                        fontSizeMode: Text.HorizontalFit
                    }
                }
            }
        }
    }
    Component.onCompleted: {
        editor = Qt.createComponent("CarouselEditor.qml")
        start()
    }
}
