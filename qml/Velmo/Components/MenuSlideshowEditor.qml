import QtQuick 2.15
import QtQuick.Dialogs 1.3
import Velmo.GUI 1.0 as BGUI
import "boards.js" as Boards
import "frame"
import "editorkit.js" as EK

// Editor page of a menu slideshow: rows with picture, texts, colour and visibility.
EditorPage {
    id: page
    frameApply: false
    browserFilters: EK.pictureFilters
    onFileChosen: if (page._pickRow >= 0 && page._pickRow < rowModel.count) rowModel.setProperty(page._pickRow, "img", file)
    width: parent ? parent.width : 500 * dp
    height: parent ? parent.height : 700 * dp
    property alias rows: rowModel
    property alias titleText: titleField.text
    property int _pickRow: -1
    property int _colorRow: -1

    function str(v) { return v === undefined || v === null ? "" : String(v) }

    function init() {
        var item = EK.ejs().elementObj
        var list = Boards.parseListText(EK.ejs().getProperty("model0"))
        if (list === null)
            list = Boards.toArray(item.model0)
        rowModel.clear()
        for (var i = 0; i < list.length; ++i) {
            var e = list[i]
            rowModel.append({ img: str(e.img), details: str(e.details), name: str(e.name), price: str(e.price),
                              shown: e.visible !== false, color: e.color === undefined ? "white" : String(e.color) })
        }
        titleField.text = item.title
    }
    function newRow() {
        return { img: "icons/noImage.png", details: "", name: "", price: "", shown: true, color: "white" }
    }

    function write(live) {
        var item = EK.ejs().elementObj
        var all = [], shown = []
        for (var i = 0; i < rowModel.count; ++i) {
            var r = rowModel.get(i)
            var img = r.img
            var s = EK.rowFile(img)
            if (s !== "" && s !== String(img))
                EK.ejs().addFileToDirmap(s)
            if (s !== "")
                img = s
            var entry = { img: img, details: r.details, name: r.name, price: r.price, visible: r.shown, color: r.color }
            all.push(entry)
            if (r.shown)
                shown.push(entry)
        }
        if (live) {
            item.slideshow.mainTimer.stop()
            item.slideshow.offsetTimer.stop()
            item.model = shown
            item.model0 = all
            item.title = titleField.text
        }
        EK.ejs().updateProperty("model0", EK.jsonText(all))
        EK.ejs().updateProperty("model", EK.jsonText(shown))
        EK.ejs().updateProperty("title", EK.stringText(titleField.text))
        if (live) {
            item.slidesFromRepeater()
            if (shown.length > 1)
                item.slideshow.mainTimer.start()
        }
    }

    ListModel { id: rowModel }

    BGUI.Input {
        id: titleField
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 8 * dp
        size: page.size
        placeHolderText: "Title"
    }
    ListView {
        id: list
        anchors.top: titleField.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: buttons.top
        anchors.margins: 8 * dp
        spacing: 10 * dp
        clip: true
        model: rowModel
        delegate: Rectangle {
            width: list.width
            height: 68 * dp
            color: "white"
            border.color: "lightgray"
            radius: 3 * dp
            Row {
                anchors.fill: parent
                anchors.margins: 2 * dp
                spacing: 4 * dp
                BGUI.CheckBox {
                    anchors.verticalCenter: parent.verticalCenter
                    size: page.size
                    checked: model.shown
                    onClicked: rowModel.setProperty(index, "shown", !model.shown)
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    BGUI.Button {
                        faIcon: "fa-caret-up"
                        size: "small"
                        visible: index > 0
                        onClicked: rowModel.move(index, index - 1, 1)
                    }
                    BGUI.Button {
                        faIcon: "fa-caret-down"
                        size: "small"
                        visible: index < rowModel.count - 1
                        onClicked: rowModel.move(index, index + 1, 1)
                    }
                }
                RowPicture {
                    file: model.img
                    onPicked: {
                        page._pickRow = index
                        page.showBrowser()
                    }
                }
                Column {
                    width: parent.width - 64 * dp - 90 * dp - removeButton.width
                    Row {
                        width: parent.width
                        RowInput {
                            width: parent.width - 60 * dp
                            size: page.size
                            rows: rowModel; row: index; role: "name"; value: model.name
                        }
                        RowInput {
                            width: 60 * dp
                            size: page.size
                            rows: rowModel; row: index; role: "price"; value: model.price
                        }
                    }
                    Row {
                        width: parent.width
                        RowInput {
                            width: parent.width - 15 * dp
                            size: page.size
                            rows: rowModel; row: index; role: "details"; value: model.details
                        }
                        Rectangle {
                            width: 15 * dp
                            height: 22 * dp
                            color: model.color
                            border.color: "gray"
                            MouseArea {
                                anchors.fill: parent
                                onClicked: {
                                    page._colorRow = index
                                    colorDialog.color = model.color
                                    colorDialog.open()
                                }
                            }
                        }
                    }
                }
                RemoveRowButton {
                    id: removeButton
                    anchors.verticalCenter: parent.verticalCenter
                    size: page.size
                    onClicked: rowModel.remove(index)
                }
            }
        }
    }
    Row {
        id: buttons
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 8 * dp
        spacing: 8 * dp
        BGUI.Button { text: "Insert"; option: "primary"; size: page.size; onClicked: rowModel.insert(0, page.newRow()) }
        BGUI.Button { text: "Add"; option: "primary"; size: page.size; onClicked: rowModel.append(page.newRow()) }
        ApplyButton {
            size: page.size
            onClicked: page.apply(page.radEditor)
        }
    }
    ColorDialog {
        id: colorDialog
        title: "Choose a color"
        onAccepted: if (page._colorRow >= 0 && page._colorRow < rowModel.count) rowModel.setProperty(page._colorRow, "color", String(color))
    }
}
