import QtQuick 2.15
import Velmo.GUI 1.0 as BGUI
import "../boards.js" as Boards
import "../editorkit.js" as EK

// Editor page of a picture list: one row per picture with its texts.
EditorPage {
    id: page
    width: parent ? parent.width : 500 * dp
    height: parent ? parent.height : 700 * dp
    // Whether a row has a name beside its price; the price takes its place
    // when not.
    property bool withName: true
    property string addOption: "success"
    property string newPrice: "9.99"
    frameApply: false
    browserFilters: EK.pictureFilters
    onFileChosen: if (page._pickRow >= 0 && page._pickRow < rowModel.count) rowModel.setProperty(page._pickRow, "img", file)
    property alias rows: rowModel
    property int _pickRow: -1

    function str(v) { return v === undefined || v === null ? "" : String(v) }

    function init() {
        var list = Boards.parseListText(EK.ejs().getProperty("model"))
        if (list === null)
            list = Boards.toArray(EK.ejs().elementObj.model)
        rowModel.clear()
        for (var i = 0; i < list.length; ++i)
            rowModel.append({ img: str(list[i].img), name: str(list[i].name), price: str(list[i].price) })
    }

    // Pictures go into the project; a failed copy keeps the row's picture.
    function write(live) {
        var written = [], picked = []
        for (var i = 0; i < rowModel.count; ++i) {
            var r = rowModel.get(i)
            var img = r.img
            var s = EK.rowFile(img)
            if (s !== "" && s !== String(img)) {
                // A picture brought into the project enters the file map anew.
                EK.ejs().removeFileFromDirmap(s)
                EK.ejs().addFileToDirmap(s)
            }
            if (s !== "")
                img = s
            picked.push({ img: r.img, name: r.name, price: r.price })
            written.push({ img: img, name: r.name, price: r.price })
        }
        if (live)
            EK.ejs().elementObj.model = picked
        EK.ejs().updateProperty("model", EK.jsonText(written))
    }

    ListModel { id: rowModel }

    ListView {
        id: list
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: buttons.top
        anchors.margins: 8 * dp
        spacing: 1
        clip: true
        model: rowModel
        delegate: Row {
            width: list.width
            height: 64 * dp
            spacing: 4 * dp
            RowPicture {
                file: model.img
                onPicked: {
                    page._pickRow = index
                    page.showBrowser()
                }
            }
            RowInput {
                visible: page.withName
                width: parent.width - 64 * dp - priceField.width - removeButton.width - 12 * dp
                size: page.size
                rows: rowModel; row: index; role: "name"; value: model.name
            }
            RowInput {
                id: priceField
                width: page.withName ? 60 * dp : parent.width - 64 * dp - removeButton.width - 12 * dp
                size: page.size
                rows: rowModel; row: index; role: "price"; value: model.price
            }
            RemoveRowButton {
                id: removeButton
                size: page.size
                onClicked: rowModel.remove(index)
            }
        }
    }
    Row {
        id: buttons
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 8 * dp
        spacing: 8 * dp
        BGUI.Button {
            text: "Add"
            option: page.addOption
            size: page.size
            onClicked: rowModel.insert(0, { img: "icons/noImage.png", name: "Name", price: page.newPrice })
        }
        ApplyButton {
            size: page.size
            onClicked: page.apply(page.radEditor)
        }
    }
}
