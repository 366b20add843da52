import QtQuick 2.15

// Menu card: a picture between two ribbons with a number and a calorie stamp.
Rectangle {
    id: root
    width: 340
    height: 270
    color: "transparent"
    border.color: "#4BB539"
    border.width: 0

    property int element: -1
    property var editor
    property var preview: Component {
        Item {
            anchors.fill: parent
            anchors.margins: 4 * dp
            Image {
                id: previewPicture
                anchors.fill: parent
                fillMode: Image.PreserveAspectFit
                source: root.image
            }
            Image {
                x: (parent.width - previewPicture.paintedWidth) / 2
                y: (parent.height - previewPicture.paintedHeight) / 2
                width: previewPicture.paintedWidth
                height: width / 10
                source: "icons/TopRib.png"
            }
            Image {
                x: (parent.width - previewPicture.paintedWidth) / 2
                y: (parent.height + previewPicture.paintedHeight) / 2 - height
                width: previewPicture.paintedWidth
                height: width / 7.5
                opacity: 0.5
                source: "icons/BottomRib2.png"
            }
        }
    }
    property string cPrototype: "MenuItem3 {\n    name: 'DINNER'\n    calories: '300'\n    image: \"qrc:///Velmo/Components/icons/noImage.png\"\n    stampNumberRot: 90\n    number: '10'\n    color: 'transparent'\n}"

    property string name: "DINNER"
    property string calories: "300"
    property string number: "10"
    property real stampNumberRot: 0
    property url image: "qrc:///Velmo/Components/icons/noImage.png"
    readonly property real swell: 1.5
    readonly property real r: bottomRib.height
    property alias highlight: highlightAnimation
    property alias stampTurning: stampTurn.running

    property var _before: null

    function active(duration) {
        if (_before === null)
            _before = { z: z, borderWidth: border.width, rot: stampNumberRot }
        z = 999
        border.width = 2
        highlightAnimation.hold = Math.max(0, duration - 1000)
        highlightAnimation.restart()
        stampTurn.restart()
    }
    function deactive(duration) {
        stampTurn.stop()
        if (_before === null)
            return
        z = _before.z
        border.width = _before.borderWidth
        stampNumberRot = _before.rot
        _before = null
    }

    // The swelling stays inside the parent: the origin is the side that touches it.
    function chooseOrigin() {
        if (!parent)
            return
        var w = width, h = height
        var dx = (1.5 * w - w) / 2, dy = (1.5 * h - h) / 2
        var L = x - dx, T = y - dy, R = x + w + 2 * dx, B = y + h + 2 * dy
        var pw = parent.width, ph = parent.height
        var rows = [
            [L < 0, T < 0, R < pw, B < ph, Item.TopLeft],
            [L > 0, T < 0, R < pw, B < ph, Item.Top],
            [L > 0, T < 0, R > pw, B < ph, Item.TopRight],
            [L < 0, T > 0, R < pw, B < ph, Item.Left],
            [L > 0, T > 0, R > pw, B < ph, Item.Right],
            [L < 0, T > 0, R < pw, B > ph, Item.BottomLeft],
            [L > 0, T > 0, R < pw, B > ph, Item.Bottom],
            [L > 0, T > 0, R > pw, B > ph, Item.BottomRight],
        ]
        for (var i = 0; i < rows.length; ++i) {
            if (rows[i][0] && rows[i][1] && rows[i][2] && rows[i][3]) {
                transformOrigin = rows[i][4]
                return
            }
        }
    }

    SequentialAnimation {
        id: highlightAnimation
        property int hold: 0
        PauseAnimation { duration: 600 }
        NumberAnimation { target: root; property: "scale"; from: 1; to: root.swell; duration: 200 }
        PauseAnimation { duration: highlightAnimation.hold }
        NumberAnimation { target: root; property: "scale"; to: 1.0; duration: 200 }
    }
    NumberAnimation {
        id: stampTurn
        target: root
        property: "stampNumberRot"
        from: 0
        to: 360
        duration: 3000
        loops: Animation.Infinite
    }

    Image {
        anchors.fill: parent
        anchors.bottomMargin: 6
        fillMode: Image.PreserveAspectFit
        source: root.image
    }
    Image {
        id: topRib
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: width / 10
        source: "icons/TopRib.png"
    }
    Image {
        id: bottomRib
        x: root.r / 2
        y: root.height - root.r - root.r / 4
        width: root.width - root.r / 2
        height: root.height / 6
        source: "icons/BottomRib.png"
        Text {
            anchors.centerIn: parent
            text: root.name
            textFormat: Text.PlainText
            font.family: "Atkins"
            font.pixelSize: Math.max(1, Math.floor(0.9 * root.r))
            color: "white"
        }
    }
    Item {
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        width: 1.5 * root.r
        height: width
        Image {
            id: numberStamp
            anchors.fill: parent
            anchors.margins: 3
            rotation: root.stampNumberRot
            source: "icons/NumberStamp.png"
        }
        Text {
            anchors.centerIn: parent
            text: root.number
            textFormat: Text.PlainText
            font.family: "Impact"
            font.pixelSize: Math.max(1, 0.65 * numberStamp.height)
            color: "white"
        }
    }
    Image {
        id: addStamp
        anchors.right: parent.right
        y: topRib.height / 2
        width: root.height / 3
        height: width
        source: "icons/AddStamp.png"
        Column {
            x: addStamp.width * 0.62 - width / 2
            anchors.verticalCenter: parent.verticalCenter
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "ONLY"
                font.family: "Atkins"
                font.pixelSize: Math.max(1, Math.floor(addStamp.height / 6))
                color: "white"
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: root.calories
                textFormat: Text.PlainText
                font.family: "Atkins Bold"
                font.bold: true
                font.pixelSize: Math.max(1, Math.floor(addStamp.height / 3.5))
                color: "white"
                topPadding: -4
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "CALORIES"
                font.family: "Atkins"
                font.pixelSize: Math.max(1, Math.floor(addStamp.height / 6))
                color: "white"
                topPadding: -4
            }
        }
    }
    Component.onCompleted: {
        editor = Qt.createComponent("MenuItem3Editor.qml")
        chooseOrigin()
    }
}
