import QtQuick 2.15
import Velmo.GUI 1.0 as BGUI
import "boards.js" as Boards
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

    function init() {
        var item = EK.ejs().elementObj
        var list = Boards.parseListText(EK.ejs().getProperty("model"))
        if (list === null)
            list = Boards.toArray(item.model)
        rowModel.clear()
        for (var i = 0; i < list.length; ++i)
            rowModel.append({ name: str(list[i].name), price: str(list[i].price), details: str(list[i].details) })
        titleField.text = item.title
        var f = {}, c = {}
        for (var k = 0; k < parts.length; ++k) {
            var p = parts[k]
            f[p] = { family: item[p + "Font"].family, pixelSize: item[p + "Font"].pixelSize }
            c[p] = String(item[p + "Color"])
        }
        fonts = f
        colors = c
        targetLabel.text = "Name:"
        showTarget("name")
    }
    function str(v) { return v === undefined || v === null ? "" : String(v) }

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

    function write(live) {
        var item = EK.ejs().elementObj
        var list = entries()
        if (live)
            item.model = list
        EK.ejs().updateProperty("model", EK.jsonText(list))
        if (live)
            item.title = titleField.text
        EK.ejs().updateProperty("title", EK.stringText(titleField.text))
        for (var k = 0; k < parts.length; ++k) {
            var p = parts[k]
            if (live) {
                item[p + "Font"].pixelSize = fonts[p].pixelSize
                item[p + "Font"].family = fonts[p].family
                item[p + "Color"] = colors[p]
            }
            EK.ejs().updateProperty(p + "Font.pixelSize", String(fonts[p].pixelSize))
            EK.ejs().updateProperty(p + "Font.family", EK.stringText(fonts[p].family))
            EK.ejs().updateProperty(p + "Color", EK.colorText(colors[p]))
        }
    }

    ListModel { id: rowModel }

    BGUI.Input {
        id: titleField
        objectName: "titleField"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 8 * dp
        size: page.size
        placeHolderText: "Title"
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
            ApplyButton {
                size: page.size
                onClicked: page.apply(page.radEditor)
            }
        }
    }
}
