import QtQuick 2.15
import QtQuick.Dialogs 1.3
import Velmo.GUI 1.0 as BGUI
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

    property string message: ""
    property string _initialRows: ""
    property string _initialTitle: ""

    // Rows from the text's list; from the live item where the text has
    // none or binds it to something else.
    function init() {
        var item = EK.ejs().elementObj
        var list = EK.sourceRows("model0").list
        rowModel.clear()
        for (var i = 0; i < list.length; ++i) {
            var e = list[i]
            rowModel.append({ img: EK.plainText(e.img), details: EK.plainText(e.details), name: EK.plainText(e.name), price: EK.plainText(e.price),
                              shown: e.visible !== false, color: e.color === undefined ? "white" : String(e.color) })
        }
        titleField.text = EK.plainText(item.title)
        _initialRows = JSON.stringify(_rowList())
        _initialTitle = titleField.text
    }
    function newRow() {
        return { img: "icons/noImage.png", details: "", name: "", price: "", shown: true, color: "white" }
    }
    function _rowList() {
        var out = []
        for (var i = 0; i < rowModel.count; ++i) {
            var r = rowModel.get(i)
            out.push({ img: r.img, details: r.details, name: r.name, price: r.price, visible: r.shown, color: r.color })
        }
        return out
    }

    // Only what changed is written: the lists when a row changed, the
    // title when it did.
    function write(live) {
        var item = EK.ejs().elementObj
        var rowsChanged = JSON.stringify(_rowList()) !== _initialRows
        var titleChanged = titleField.text !== _initialTitle
        if (!rowsChanged && !titleChanged)
            return 0
        var writes = []
        var all = [], shown = [], brought = []
        if (rowsChanged) {
            var keys = ["model0", "model"]
            for (var k = 0; k < keys.length; ++k) {
                if (EK.sourceKind(keys[k]) === "expression") {
                    message = "The list \"" + keys[k] + "\" comes from \"" + EK.sourceValue(keys[k]).trim()
                            + "\" in the code; change it there."
                    return false
                }
            }
            var rows = _rowList()
            for (var i = 0; i < rows.length; ++i) {
                var entry = rows[i]
                var s = EK.rowFile(entry.img)
                if (s !== "" && s !== String(entry.img))
                    brought.push(s)
                if (s !== "")
                    entry.img = s
                all.push(entry)
                if (entry.visible)
                    shown.push(entry)
            }
            writes.push({ key: "model0", text: EK.jsonText(all), value: all })
            writes.push({ key: "model", text: EK.jsonText(shown), value: shown })
        }
        if (titleChanged)
            writes.push({ key: "title", text: EK.stringText(titleField.text), value: titleField.text })
        if (live && rowsChanged) {
            item.slideshow.mainTimer.stop()
            item.slideshow.offsetTimer.stop()
        }
        message = EK.commit(live, writes)
        if (message === "") {
            for (var b = 0; b < brought.length; ++b)
                EK.ejs().addFileToDirmap(brought[b])
        }
        if (live && rowsChanged) {
            item.slidesFromRepeater()
            if (item.model.length > 1)
                item.slideshow.mainTimer.start()
        }
        return message === ""
    }

    ListModel { id: rowModel }

    TitleField {
        id: titleField
        size: page.size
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
            // At least 68 dp; more where the two lines of inputs need it.
            height: Math.max(68 * dp, texts.height + 4 * dp)
            color: "white"
            border.color: "lightgray"
            radius: 3 * dp
            Row {
                anchors.fill: parent
                anchors.margins: 2 * dp
                spacing: 4 * dp
                BGUI.CheckBox {
                    objectName: "visibleBox" + index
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
                    id: texts
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 64 * dp - 90 * dp - removeButton.width
                    Row {
                        width: parent.width
                        RowInput {
                            width: parent.width - priceField.width
                            size: page.size
                            rows: rowModel; row: index; role: "name"; value: model.name
                        }
                        RowInput {
                            id: priceField
                            // 60 dp, wider when the price needs it to show whole.
                            width: Math.max(60 * dp, fitWidth)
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
            objectName: "applyButton"
            size: page.size
            onClicked: page.apply(page.radEditor)
        }
    }
    PageMessage {
        anchors.left: parent.left
        anchors.right: buttons.left
        anchors.verticalCenter: buttons.verticalCenter
        anchors.margins: 8 * dp
        text: page.message
        size: page.size
    }
    ColorDialog {
        id: colorDialog
        title: "Choose a color"
        onAccepted: if (page._colorRow >= 0 && page._colorRow < rowModel.count) rowModel.setProperty(page._colorRow, "color", String(color))
    }
}
