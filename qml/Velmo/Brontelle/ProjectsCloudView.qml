import QtQuick 2.15
import Velmo.GUI 1.0 as BGUI

// The projects page's cloud view: the account's cloud projects, each
// downloaded with a click.
Item {
    id: view
    // A hidden view holds no focus and takes no keys.
    enabled: host.tab === "cloud"
    // The projects page: its tab, sizes and what the rows do.
    property Item host
    property ListModel projects
    // Where Up from the first row and Down from the last go (the tab's button).
    property Item edgeTarget
    readonly property alias list: cloudList

    Rectangle {
        anchors.fill: cloudList
        anchors.margins: -8 * dp
        anchors.bottomMargin: cloudList.height - Math.min(cloudList.contentHeight, cloudList.height) - 8 * dp
        visible: cloudList.visible
        color: "white"
        radius: 4 * dp
        border.color: "lightgray"
    }

    ListView {
        id: cloudList
        objectName: "cloudList"
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.margins: 18 * dp
        anchors.horizontalCenter: parent.horizontalCenter
        width: host.listWidth
        clip: true
        maximumFlickVelocity: 700
        visible: host.tab === "cloud"
        model: view.projects
        // Rows carry the highlight's 3 dp ring around their button, inside the
        // clipped list, so that the current row shows.
        spacing: 2 * dp
        highlightMoveDuration: 0
        highlight: Rectangle {
            objectName: "cloudHighlight"
            color: "#e4dfdf"
            radius: 5 * dp
            border.color: "lightblue"
            border.width: 3 * dp
        }
        delegate: FocusScope {
            width: cloudList.width - 2 * dp
            height: rowButton.height + 6 * dp
            BGUI.Button {
                id: rowButton
                objectName: "cloudProject"
                x: 3 * dp
                y: 3 * dp
                width: parent.width - 6 * dp
                text: model.Name
                textFormat: Text.PlainText
                faIcon: "fa-cloud-download"
                option: "info"
                size: "large"
                focus: true
                onClicked: {
                    // The keys go on with the clicked row, whatever the outcome.
                    cloudList.currentIndex = index
                    cloudList.forceActiveFocus()
                    host.downloadCloud(index)
                }
            }
        }
        Keys.onDownPressed: {
            if (currentIndex >= count - 1)
                view.edgeTarget.forceActiveFocus()
            else
                incrementCurrentIndex()
        }
        Keys.onUpPressed: {
            if (currentIndex <= 0)
                view.edgeTarget.forceActiveFocus()
            else
                decrementCurrentIndex()
        }
    }
}
