import QtQuick 2.15
import Velmo.GUI 1.0 as BGUI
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

    property string message: ""
    // The rows as the page opened them, and the text's model when it is
    // an expression (rows then come from the live item).
    property string _initialRows: ""
    property string _modelExpression: ""

    function init() {
        var rows = EK.sourceRows("model")
        var list = rows.list
        _modelExpression = rows.expression
        rowModel.clear()
        for (var i = 0; i < list.length; ++i)
            rowModel.append({ img: EK.plainText(list[i].img), name: EK.plainText(list[i].name), price: EK.plainText(list[i].price) })
        _initialRows = JSON.stringify(_rowList())
    }
    function _rowList() {
        var out = []
        for (var i = 0; i < rowModel.count; ++i) {
            var r = rowModel.get(i)
            out.push({ img: r.img, name: r.name, price: r.price })
        }
        return out
    }

    // Pictures go into the project; a failed copy keeps the row's picture.
    // Unchanged rows are not written back.
    function write(live) {
        var picked = _rowList()
        if (JSON.stringify(picked) === _initialRows)
            return 0
        if (_modelExpression !== "") {
            message = EK.boundListMessage(_modelExpression)
            return false
        }
        var written = [], brought = []
        for (var i = 0; i < picked.length; ++i) {
            var img = picked[i].img
            var s = EK.rowFile(img)
            if (s !== "" && s !== String(img))
                brought.push(s)
            written.push({ img: s !== "" ? s : img, name: picked[i].name, price: picked[i].price })
        }
        message = EK.commit(live, [{ key: "model", text: EK.jsonText(written), value: picked, after: function () {
            // A picture brought into the project enters the file map anew.
            for (var k = 0; k < brought.length; ++k) {
                EK.ejs().removeFileFromDirmap(brought[k])
                EK.ejs().addFileToDirmap(brought[k])
            }
        } }])
        return message === ""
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
                // 60 dp, wider when the price needs it to show whole.
                width: page.withName ? Math.max(60 * dp, fitWidth) : parent.width - 64 * dp - removeButton.width - 12 * dp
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
    PageMessage {
        anchors.left: parent.left
        anchors.right: buttons.left
        anchors.verticalCenter: buttons.verticalCenter
        anchors.margins: 8 * dp
        text: page.message
        size: page.size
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
            objectName: "applyButton"
            size: page.size
            onClicked: page.apply(page.radEditor)
        }
    }
}
