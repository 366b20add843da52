import QtQuick 2.15
import Qt.labs.folderlistmodel 2.1

// Full-area picker for a local file; the browser exists only while shown.
Rectangle {
    id: root
    color: "transparent"
    property bool radEditor: false
    property var folder
    property var filters

    signal fileSelected(string file)

    function show() {
        loader.sourceComponent = browserComponent
    }

    function selectFile(file) {
        if (file !== undefined && file !== null && String(file) !== "") {
            if (loader.item)
                root.folder = loader.item.currentFolder()
            root.fileSelected(String(file))
        }
        loader.sourceComponent = undefined
    }

    // Row picture for a listing entry; "" shows none. The suffix test is exact.
    function iconFor(isDir, suffix, url) {
        if (isDir)
            return Qt.resolvedUrl("../images/folder.png")
        if (suffix === "zip")
            return Qt.resolvedUrl("../images/zip.png")
        if (["jpg", "png", "bmp", "jpeg", "JPG", "PNG", "BMP", "JPEG"].indexOf(suffix) >= 0)
            return url
        if (["mov", "mp4", "mpg", "avi"].indexOf(suffix) >= 0)
            return Qt.resolvedUrl("../images/video.png")
        if (suffix === "qml")
            return Qt.resolvedUrl("../images/qml.png")
        return ""
    }

    Loader {
        id: loader
        anchors.fill: parent
        focus: true
    }

    Component {
        id: browserComponent

        Rectangle {
            id: browser
            objectName: "fileBrowserView"
            color: "#F1F1F1"
            focus: true

            property int current: 0
            property bool focusHighlight: true
            readonly property var lists: [listA, listB]
            readonly property var models: [modelA, modelB]
            readonly property var currentList: lists[current]
            readonly property var currentModel: models[current]

            function currentFolder() { return currentModel.folder }

            // direction 1: into a folder (new list from the right), -1: up.
            function slideTo(target, direction) {
                var oldList = lists[current]
                current = 1 - current
                var newList = lists[current]
                models[current].folder = target
                outAnim.target = oldList
                outAnim.to = -direction * listArea.width
                newList.x = direction * listArea.width
                inAnim.target = newList
                slide.restart()
                newList.forceActiveFocus()
            }

            function openRow(list, index) {
                if (list !== currentList || index < 0 || index >= list.count)
                    return
                var model = list.model
                var url = String(model.get(index, "fileURL"))
                if (model.get(index, "fileIsDir"))
                    slideTo(url, 1)
                else
                    root.selectFile(url)
            }

            function goUp() {
                var parentFolder = String(currentModel.parentFolder)
                if (parentFolder === "" || parentFolder === "file:")
                    return
                slideTo(parentFolder, -1)
            }

            Component.onCompleted: {
                // Without a folder the listings keep their own default.
                var start = root.folder !== undefined && root.folder !== null && String(root.folder) !== ""
                        ? root.folder : modelA.folder
                modelA.folder = start
                modelB.folder = start
                current = 0
                slideTo(start, -1)
            }

            // Arrow keys bring the focus highlight back after a press hid it.
            function noteKey(key) {
                if (key === Qt.Key_Up || key === Qt.Key_Down || key === Qt.Key_Left || key === Qt.Key_Right)
                    focusHighlight = true
            }

            Keys.onPressed: {
                noteKey(event.key)
                switch (event.key) {
                case Qt.Key_Return:
                case Qt.Key_Enter:
                case Qt.Key_Select:
                case Qt.Key_Right:
                    openRow(currentList, currentList.currentIndex)
                    event.accepted = true
                    break
                case Qt.Key_Left:
                    goUp()
                    event.accepted = true
                    break
                case Qt.Key_Escape:
                case Qt.Key_Back:
                    root.selectFile("")
                    event.accepted = true
                    break
                }
            }

            ParallelAnimation {
                id: slide
                NumberAnimation { id: outAnim; property: "x"; duration: 250 }
                NumberAnimation { id: inAnim; property: "x"; to: 0; duration: 250 }
            }

            FolderListModel {
                id: modelA
                nameFilters: root.filters !== undefined && root.filters !== null ? root.filters : []
            }
            FolderListModel {
                id: modelB
                nameFilters: root.filters !== undefined && root.filters !== null ? root.filters : []
            }

            Rectangle {
                id: titleBar
                anchors.top: parent.top
                width: parent.width
                height: (root.radEditor ? 36 : 56) * dp
                color: "#1F69BA"
                Text {
                    anchors.fill: parent
                    anchors.leftMargin: 16 * dp
                    anchors.rightMargin: 8 * dp
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideLeft
                    color: "white"
                    font.pixelSize: (root.radEditor ? 14 : 22) * dp
                    text: String(browser.currentModel.folder)
                }
            }

            Item {
                id: listArea
                anchors.top: titleBar.bottom
                anchors.bottom: footer.top
                width: parent.width
                clip: true

                ListView {
                    id: listA
                    Keys.onPressed: {
                        browser.noteKey(event.key)
                        event.accepted = false
                    }
                    objectName: "fileListA"
                    width: listArea.width
                    height: listArea.height
                    model: modelA
                    delegate: rowDelegate
                    highlight: highlightComponent
                    highlightMoveVelocity: 1000
                    pressDelay: 100
                    KeyNavigation.priority: KeyNavigation.AfterItem
                    KeyNavigation.right: cancelButton
                    KeyNavigation.down: cancelButton
                }
                ListView {
                    id: listB
                    Keys.onPressed: {
                        browser.noteKey(event.key)
                        event.accepted = false
                    }
                    objectName: "fileListB"
                    x: -listArea.width
                    width: listArea.width
                    height: listArea.height
                    model: modelB
                    delegate: rowDelegate
                    highlight: highlightComponent
                    highlightMoveVelocity: 1000
                    pressDelay: 100
                    KeyNavigation.priority: KeyNavigation.AfterItem
                    KeyNavigation.right: cancelButton
                    KeyNavigation.down: cancelButton
                }
            }

            Component {
                id: highlightComponent
                Rectangle {
                    color: Qt.darker(palette.highlight)
                    visible: browser.focusHighlight && ListView.view && ListView.view.count > 0
                    SystemPalette { id: palette }
                }
            }

            Component {
                id: rowDelegate
                Item {
                    id: row
                    objectName: "fileRow"
                    width: ListView.view.width
                    height: 52 * dp
                    readonly property string rowIcon: root.iconFor(fileIsDir, fileSuffix, fileURL)
                    readonly property string baseName: fileBaseName
                    readonly property bool isCurrent: ListView.isCurrentItem
                    SystemPalette { id: rowPalette }
                    Rectangle {
                        anchors.fill: parent
                        visible: rowMouse.pressed
                        color: Qt.darker(rowPalette.highlight)
                    }
                    Image {
                        x: 4 * dp
                        y: 4 * dp
                        width: 48 * dp - 8 * dp
                        height: 48 * dp - 8 * dp
                        fillMode: Image.PreserveAspectFit
                        asynchronous: true
                        sourceSize.width: 48 * dp
                        sourceSize.height: 48 * dp
                        source: row.rowIcon
                    }
                    Text {
                        anchors.left: parent.left
                        anchors.leftMargin: 54 * dp
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        elide: Text.ElideRight
                        font.pixelSize: (root.radEditor ? 14 : 22) * dp
                        color: row.isCurrent && browser.focusHighlight ? rowPalette.highlightedText : "black"
                        text: fileBaseName
                    }
                    MouseArea {
                        id: rowMouse
                        anchors.fill: parent
                        onPressed: {
                            browser.focusHighlight = false
                            row.ListView.view.currentIndex = index
                        }
                        onClicked: browser.openRow(row.ListView.view, index)
                    }
                }
            }

            Item {
                id: footer
                anchors.bottom: parent.bottom
                width: parent.width
                height: buttons.height + 10
                Row {
                    id: buttons
                    anchors.centerIn: parent
                    spacing: 8 * dp
                    Button {
                        id: upButton
                        objectName: "upButton"
                        option: "primary"
                        size: root.radEditor ? "base" : "large"
                        text: "Up"
                        faIcon: "fa-arrow-circle-up"
                        onClicked: browser.goUp()
                    }
                    Button {
                        id: picturesButton
                        objectName: "picturesButton"
                        option: "primary"
                        size: root.radEditor ? "base" : "large"
                        text: "Pictures"
                        KeyNavigation.right: upButton
                        KeyNavigation.down: upButton
                        onClicked: browser.slideTo(picturesPath, 1)
                    }
                    Button {
                        id: cancelButton
                        objectName: "cancelButton"
                        option: "primary"
                        size: root.radEditor ? "base" : "large"
                        text: "Cancel"
                        KeyNavigation.right: picturesButton
                        KeyNavigation.down: picturesButton
                        onClicked: root.selectFile("")
                    }
                }
            }
        }
    }
}
