import QtQuick 2.15
import Velmo.GUI 1.0 as BGUI
import "frame"
import "editorkit.js" as EK

// Editor page of a menu list: the title, the rows and the four text styles.
EditorPage {
    id: page
    frameApply: false
    width: parent ? parent.width : 500 * dp
    height: parent ? parent.height : 700 * dp
    property alias rows: rowModel
    property alias titleText: titleField.text
    // The part the text tool bar edits: "name", "price", "details" or "title".
    property string target: "name"
    property var fonts: ({})
    property var colors: ({})
    readonly property var parts: ["name", "price", "details", "title"]
    property bool _syncing: false

    function showTarget(part) {
        _syncing = true
        toolBar.init(Qt.font(fonts[part]), colors[part])
        _syncing = false
    }

    property string message: ""
    property string _initialRows: ""
    property string _initialTitle: ""
    property var _initialTexts: ({})
    property string _modelExpression: ""

    // Rows from the text's list; from the live item where the text has
    // none or binds it to something else.
    function init() {
        var item = EK.ejs().elementObj
        var rows = EK.sourceRows("model")
        var list = rows.list
        _modelExpression = rows.expression
        rowModel.clear()
        for (var i = 0; i < list.length; ++i)
            rowModel.append({ name: EK.plainText(list[i].name), price: EK.plainText(list[i].price), details: EK.plainText(list[i].details) })
        titleField.text = EK.plainText(item.title)
        var f = {}, c = {}
        for (var k = 0; k < parts.length; ++k) {
            var p = parts[k]
            f[p] = { family: item[p + "Font"].family, pixelSize: item[p + "Font"].pixelSize }
            c[p] = String(item[p + "Color"])
        }
        fonts = f
        colors = c
        _initialRows = JSON.stringify(entries())
        _initialTitle = titleField.text
        _initialTexts = _textWrites()
        targetLabel.text = "Name:"
        showTarget("name")
    }
    // The value texts of the four parts' fonts and colours, by key.
    function _textWrites() {
        var out = {}
        for (var k = 0; k < parts.length; ++k) {
            var p = parts[k]
            out[p + "Font.pixelSize"] = String(fonts[p].pixelSize)
            out[p + "Font.family"] = EK.stringText(fonts[p].family)
            out[p + "Color"] = EK.colorText(colors[p])
        }
        return out
    }
    function selectTarget(part, label) {
        target = part
        targetLabel.text = label
        showTarget(part)
    }
    function toolBarChanged() {
        if (_syncing || !fonts[target])
            return
        var f = fonts, c = colors
        f[target] = { family: toolBar.fontFamily, pixelSize: Number(toolBar.fontPixelSize) || f[target].pixelSize }
        c[target] = String(toolBar.textColor)
        fonts = f
        colors = c
    }

    function entries() {
        var out = []
        for (var i = 0; i < rowModel.count; ++i) {
            var r = rowModel.get(i)
            out.push({ details: r.details, name: r.name, price: r.price })
        }
        return out
    }

    // Only what changed is written, in the page's order.
    function write(live) {
        var writes = []
        var list = entries()
        if (JSON.stringify(list) !== _initialRows) {
            if (_modelExpression !== "") {
                message = EK.boundListMessage(_modelExpression)
                return false
            }
            writes.push({ key: "model", text: EK.jsonText(list), value: list })
        }
        if (titleField.text !== _initialTitle)
            writes.push({ key: "title", text: EK.stringText(titleField.text), value: titleField.text })
        var texts = _textWrites()
        for (var k = 0; k < parts.length; ++k) {
            var p = parts[k]
            var values = [fonts[p].pixelSize, fonts[p].family, colors[p]]
            var keys = [p + "Font.pixelSize", p + "Font.family", p + "Color"]
            for (var j = 0; j < keys.length; ++j) {
                if (texts[keys[j]] !== _initialTexts[keys[j]])
                    writes.push({ key: keys[j], text: texts[keys[j]], value: values[j] })
            }
        }
        if (writes.length === 0)
            return 0
        message = EK.commit(live, writes)
        return message === ""
    }

    ListModel { id: rowModel }

    TitleField {
        id: titleField
        size: page.size
        onStartEditing: page.selectTarget("title", "Title")
    }
    ListView {
        id: list
        anchors.top: titleField.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: bottomBar.top
        anchors.margins: 8 * dp
        spacing: 10 * dp
        clip: true
        model: rowModel
        delegate: Row {
            width: list.width
            height: 100 * dp
            spacing: 4 * dp
            Column {
                width: parent.width - priceField.width - removeButton.width - 8 * dp
                spacing: 4 * dp
                RowInput {
                    width: parent.width
                    size: page.size
                    rows: rowModel; row: index; role: "name"; value: model.name
                    onStartEditing: page.selectTarget("name", "Name")
                }
                BGUI.TextArea {
                    width: parent.width
                    height: 100 * dp - 50 * dp
                    size: page.size
                    text: model.details
                    onTextChanged: if (text !== model.details) rowModel.setProperty(index, "details", text)
                    onStartEditing: page.selectTarget("details", "Details")
                }
            }
            RowInput {
                id: priceField
                width: 100 * dp
                size: page.size
                rows: rowModel; row: index; role: "price"; value: model.price
                onStartEditing: page.selectTarget("price", "Price")
            }
            RemoveRowButton {
                id: removeButton
                size: page.size
                onClicked: rowModel.remove(index)
            }
        }
    }
    Column {
        id: bottomBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 8 * dp
        spacing: 6 * dp
        Text { id: targetLabel; text: "Name:"; font.pixelSize: 14 * dp }
        BGUI.TextToolBar {
            id: toolBar
            width: parent.width
            size: page.size
            onTextColorChanged: page.toolBarChanged()
            onFontFamilyChanged: page.toolBarChanged()
            onFontPixelSizeChanged: page.toolBarChanged()
        }
        Row {
            anchors.right: parent.right
            spacing: 8 * dp
            BGUI.Button {
                text: "Add"
                option: "info"
                size: page.size
                onClicked: rowModel.append({ details: "details", name: "Name", price: "9" })
            }
            PageMessage {
                anchors.verticalCenter: parent.verticalCenter
                width: bottomBar.width - 200 * dp
                text: page.message
                horizontalAlignment: Text.AlignRight
                size: page.size
            }
            ApplyButton {
                objectName: "applyButton"
                size: page.size
                onClicked: page.apply(page.radEditor)
            }
        }
    }
}
