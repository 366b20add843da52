import QtQuick 2.15
import Velmo.Editor 1.0

// The desktop editor's palette: the component library's types by category,
// dragged onto the scene or double-clicked into the selection.
Rectangle {
    id: palette
    // The editor page: its canvas and what a drop or a double click does.
    property Item page
    // The scene area a drop must land in, and the icon that follows a drag.
    property Item scene
    property Item dragImage
    property string componentBase
    // Creates what is dropped or double-clicked.
    property QtObject edits
    width: 96 * dp
    color: "#F1F1F1"
    border.color: "darkgray"
    Flickable {
        id: paletteFlick
        anchors.fill: parent
        anchors.rightMargin: 11 * dp
        contentHeight: paletteFlow.height + 8 * dp
        clip: true
        flickableDirection: Flickable.VerticalFlick
        Flow {
            id: paletteFlow
            x: 4 * dp
            y: 4 * dp
            width: palette.width - 8 * dp
            spacing: 4 * dp
            Repeater {
                id: paletteRepeater
                model: Palette.model(VAPI, palette.componentBase)
                delegate: Item {
                    objectName: modelData.label !== "" ? "label_" + modelData.label : "palette_" + modelData.name
                    width: modelData.label !== "" ? palette.width - 16 * dp : 36 * dp
                    height: modelData.label !== "" ? 20 * dp : 36 * dp
                    property string componentFile: modelData.file
                    Text {
                        visible: modelData.label !== ""
                        text: modelData.label
                        font.pixelSize: 12 * dp
                        font.bold: true
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Image {
                        visible: modelData.label === ""
                        anchors.fill: parent
                        source: modelData.icon
                        fillMode: Image.PreserveAspectFit
                        Text {
                            // Stands in while an icon is missing.
                            visible: parent.status !== Image.Ready
                            anchors.fill: parent
                            text: modelData.name
                            font.pixelSize: 8 * dp
                            wrapMode: Text.WrapAnywhere
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                    }
                    MouseArea {
                        enabled: modelData.label === ""
                        anchors.fill: parent
                        preventStealing: true
                        onPressed: {
                            palette.dragImage.source = modelData.icon
                            palette.dragImage.label = modelData.name
                            var p = mapToItem(palette.page, mouse.x, mouse.y)
                            palette.dragImage.x = p.x - palette.dragImage.width / 2
                            palette.dragImage.y = p.y - palette.dragImage.height / 2
                            palette.dragImage.visible = true
                            Ejs.itemsAt = []
                        }
                        onPositionChanged: {
                            var p = mapToItem(palette.page, mouse.x, mouse.y)
                            palette.dragImage.x = p.x - palette.dragImage.width / 2
                            palette.dragImage.y = p.y - palette.dragImage.height / 2
                            if (palette.page.canvas) {
                                var c = mapToItem(palette.page.canvas, mouse.x, mouse.y)
                                palette.page.canvas.mouseMove(c.x, c.y)
                            }
                        }
                        onReleased: {
                            palette.dragImage.visible = false
                            var s = mapToItem(palette.scene, mouse.x, mouse.y)
                            if (palette.page.canvas && s.x >= 0 && s.y >= 0 && s.x < palette.scene.width && s.y < palette.scene.height) {
                                var c = mapToItem(palette.page.canvas, mouse.x, mouse.y)
                                palette.edits.dropFromPalette(modelData.file, Qt.point(c.x, c.y))
                            }
                        }
                        onDoubleClicked: palette.edits.addAtSelection(modelData.file)
                    }
                }
            }
        }
    }
    Rectangle {
        id: paletteBar
        objectName: "paletteScrollBar"
        anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
        width: 11 * dp
        color: "transparent"
        visible: paletteFlick.contentHeight > paletteFlick.height
        readonly property real handleHeight: Math.max(20 * dp, height * paletteFlick.height / Math.max(1, paletteFlick.contentHeight))
        Rectangle {
            width: parent.width
            height: parent.handleHeight
            radius: width / 2
            color: "#5BC0DE"
            y: (paletteBar.height - height) * paletteFlick.contentY / Math.max(1, paletteFlick.contentHeight - paletteFlick.height)
        }
        MouseArea {
            anchors.fill: parent
            function follow(my) {
                var range = paletteBar.height - paletteBar.handleHeight
                var f = range > 0 ? (my - paletteBar.handleHeight / 2) / range : 0
                f = Math.max(0, Math.min(1, f))
                paletteFlick.contentY = f * (paletteFlick.contentHeight - paletteFlick.height)
            }
            onPressed: follow(mouse.y)
            onPositionChanged: follow(mouse.y)
        }
    }
}
