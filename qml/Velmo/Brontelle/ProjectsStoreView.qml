import QtQuick 2.15
import Velmo.GUI 1.0 as BGUI

// The projects page's store view: the category chooser over a grid of the
// catalogue's projects, each installed with a click or Return.
Item {
    id: view
    // A hidden view holds no focus and takes no keys.
    enabled: host.tab === "store"
    // The projects page: its tab, sizes and what installing does.
    property Item host
    property ListModel categories
    property ListModel projects
    // Where Up from a card goes (the store tab's button).
    property Item upTarget
    readonly property alias grid: storeGrid
    readonly property alias categoryBox: categoryBox

    Item {
        id: categoryBar
        anchors.top: parent.top
        width: parent.width
        visible: host.tab === "store" && !(VAPI.isDevice() && !VAPI.haveTouch())
        height: visible ? categoryBox.height + 8 * dp : 0
        BGUI.ComboBox {
            id: categoryBox
            objectName: "categoryBox"
            anchors.left: parent.left
            anchors.leftMargin: 8 * dp
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(implicitWidth, 160 * dp)
            size: host.controlSize
            model: view.categories
            textRole: "text"
            textFormat: Text.PlainText
            onCurrentTextChanged: {
                if (currentText === "" || currentText === host.selectedCategory)
                    return
                host.selectedCategory = currentText
                host.rebuildStore()
            }
        }
    }

    Rectangle {
        id: storeArea
        anchors.top: categoryBar.bottom
        anchors.topMargin: 4 * dp
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        color: "#F1F1F1"
        visible: host.tab === "store"
        clip: true

        readonly property real cardWidth: host.cardWidthFor(width - scrollBar.width)
        readonly property real pictureHeight: (cardWidth - 2) * 0.5625

        GridView {
            id: storeGrid
            objectName: "storeGrid"
            x: 0
            y: 0
            // One spacing more than the area, so that the last column fits.
            width: parent.width - scrollBar.width + 12 * dp
            height: parent.height
            cellWidth: storeArea.cardWidth + 12 * dp
            cellHeight: storeArea.pictureHeight + 40 * dp + 12 * dp
            boundsBehavior: Flickable.StopAtBounds
            model: view.projects
            delegate: FocusScope {
                id: cell
                width: storeGrid.cellWidth
                height: storeGrid.cellHeight
                Rectangle {
                    id: card
                    objectName: "storeCard"
                    property string name: model.Name
                    width: storeArea.cardWidth
                    height: storeArea.pictureHeight + 40 * dp
                    color: "white"
                    radius: 3 * dp
                    clip: true
                    focus: true
                    border.color: activeFocus ? "lightblue" : "lightgray"
                    border.width: activeFocus ? 3 * dp : 1
                    onActiveFocusChanged: if (activeFocus) storeGrid.positionViewAtIndex(index, GridView.Beginning)
                    Keys.onReturnPressed: host.installStore(index)
                    Keys.onEnterPressed: host.installStore(index)
                    Keys.onUpPressed: view.upTarget.forceActiveFocus()

                    Text {
                        id: title
                        anchors.top: parent.top
                        anchors.topMargin: 5 * dp
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.leftMargin: 10 * dp
                        anchors.rightMargin: 10 * dp
                        text: model.Name
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignHCenter
                        elide: Text.ElideRight
                        font.pointSize: 11
                        color: "gray"
                    }
                    Rectangle {
                        id: line
                        anchors.top: title.bottom
                        anchors.topMargin: 5 * dp
                        width: parent.width
                        height: 1
                        color: "lightGray"
                    }
                    Item {
                        id: pictureArea
                        anchors.top: line.bottom
                        anchors.topMargin: 5
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        anchors.leftMargin: card.activeFocus ? 3 * dp : 1
                        anchors.rightMargin: card.activeFocus ? 3 * dp : 1
                        anchors.bottomMargin: card.activeFocus ? 3 * dp : 2
                        readonly property string url: VAPI.getDownloadUrl("VELMO/store/screenshots/" + model.Name + ".jpg")
                        // The picture decoded at 3 by 3 pixels: a blurred wash behind it.
                        Image {
                            anchors.fill: parent
                            visible: picture.status === Image.Ready && !picture.failed
                            source: visible ? pictureArea.url : ""
                            sourceSize.width: 3
                            sourceSize.height: 3
                            smooth: true
                            asynchronous: true
                        }
                        Image {
                            id: picture
                            objectName: "storePicture"
                            property bool failed: false
                            anchors.fill: parent
                            fillMode: Image.PreserveAspectFit
                            asynchronous: true
                            source: failed ? "qrc:///Velmo/Components/icons/weather-unknown.png" : pictureArea.url
                            onStatusChanged: if (status === Image.Error && !failed) failed = true
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: {
                                // The clicked card is the current one: the focus
                                // comes back to it after a question.
                                storeGrid.currentIndex = index
                                card.forceActiveFocus()
                                host.installStore(index)
                            }
                        }
                    }
                }
            }
        }

        CardScrollBar {
            id: scrollBar
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            view: storeGrid
        }
    }
}
