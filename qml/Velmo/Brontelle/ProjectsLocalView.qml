import QtQuick 2.15
import Velmo.GUI 1.0 as BGUI

// The projects page's local view: open a project, or delete it after asking.
Item {
    id: view
    // A hidden view holds no focus and takes no keys.
    enabled: host.tab === "local"
    // The projects page: its tab, sizes and what the rows do.
    property Item host
    property ListModel projects
    // Where Up from the first row and Down from the last go (the tab's button).
    property Item edgeTarget
    readonly property alias list: localList

    Rectangle {
        anchors.fill: localList
        anchors.margins: -8 * dp
        anchors.bottomMargin: localList.height - Math.min(localList.contentHeight, localList.height) - 8 * dp
        visible: localList.visible
        color: "white"
        radius: 4 * dp
        border.color: "lightgray"
    }

    ListView {
        id: localList
        objectName: "localList"
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.margins: 16 * dp
        anchors.horizontalCenter: parent.horizontalCenter
        width: host.listWidth
        clip: true
        maximumFlickVelocity: 700
        visible: host.tab === "local"
        model: view.projects
        // Rows carry the highlight's 3 dp ring around their buttons, inside the
        // clipped list, so that the current row shows.
        spacing: 2 * dp
        highlightMoveDuration: 0
        highlight: Rectangle {
            objectName: "localHighlight"
            color: "#e4dfdf"
            radius: 5 * dp
            border.color: "lightblue"
            border.width: 3 * dp
        }
        delegate: FocusScope {
            id: row
            width: localList.width
            height: openLocal.height + 6 * dp
            Row {
                x: 3 * dp
                y: 3 * dp
                spacing: 4 * dp
                BGUI.Button {
                    id: openLocal
                    objectName: "openLocal"
                    width: localList.width - 6 * dp - deleteLocal.width - 8 * dp
                    text: model.Project
                    textFormat: Text.PlainText
                    option: "info"
                    size: "large"
                    focus: model.sel === 0
                    onClicked: {
                        localList.currentIndex = index
                        localList.forceActiveFocus()
                        if (!host.working)
                            host.choose(model.Project)
                    }
                }
                BGUI.Button {
                    id: deleteLocal
                    objectName: "deleteLocal"
                    faIcon: "fa-times"
                    option: "danger"
                    size: "large"
                    focus: model.sel === 1
                    onClicked: {
                        // The focus comes back to this button after the question.
                        localList.currentIndex = index
                        view.projects.setProperty(index, "sel", 1)
                        localList.forceActiveFocus()
                        host.deleteLocal(index)
                    }
                }
            }
        }
        Keys.onRightPressed: toggleSel()
        Keys.onLeftPressed: toggleSel()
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
        function toggleSel() {
            if (currentIndex < 0)
                return
            view.projects.setProperty(currentIndex, "sel", (view.projects.get(currentIndex).sel + 1) % 2)
        }
    }
}
