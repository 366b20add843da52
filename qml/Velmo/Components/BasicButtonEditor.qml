import QtQuick 2.15
import QtQuick.Layouts 1.15
import Velmo.GUI 1.0 as BGUI
import "frame"
import "editorkit.js" as EK

EditorPage {
    id: page
    frameApply: false
    property alias buttonText: textField.text
    property alias script: code.text
    readonly property var options: ["default", "primary", "info", "success", "danger"]

    property string message: ""
    property var _initialTexts: ({})

    function init() {
        var item = EK.ejs().elementObj
        textField.text = item.text
        var i = options.indexOf(item.option)
        optionBox.currentIndex = i < 0 ? 0 : i
        var s = EK.sourceValue("onClicked")
        if (s !== undefined)
            code.text = s
        _initialTexts = EK.textsByKey(_writes())
    }

    // A handler's text must stay a block: an empty area still writes one.
    function _block() {
        var s = code.text.trim()
        if (s === "")
            return "{\n}"
        return s.charAt(0) === "{" ? code.text : "{\n" + code.text + "\n}"
    }
    function _writes() {
        var option = optionBox.currentText
        return [{ key: "text", text: EK.stringText(textField.text), value: textField.text },
                { key: "option", text: EK.stringText(option), value: option },
                { key: "onClicked", text: _block() }]
    }

    // All three are written, or none: a script that does not parse keeps
    // the page open and says why.
    function write(rad) {
        var block = _block()
        var why = EK.scriptError(block)
        if (why !== "") {
            message = "The click script does not parse: " + why
            return false
        }
        var writes = EK.wantedWrites(_writes(), _initialTexts, true)
        if (writes.length === 0)
            return 0
        message = EK.commit(rad, writes)
        if (message !== "")
            return false
        if (rad) {
            // The new script takes the place of the old one on the live
            // button: one click runs it once.
            EK.ejs().elementObj.evaluate("appliedClickHandler = function()" + block)
        }
        return true
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 8 * dp
        spacing: 8 * dp

        BGUI.Input {
            id: textField
            size: page.size
            Layout.fillWidth: true
        }
        Text {
            text: "onClicked"
            font.pixelSize: bs["font-size-" + page.size] * dp
        }
        BGUI.QMLTextArea {
            id: code
            lineNumbers: false
            Layout.fillWidth: true
            Layout.preferredHeight: 120 * dp
            Layout.minimumHeight: 40 * dp
        }
        Item { Layout.fillHeight: true }
        RowLayout {
            Layout.fillWidth: true
            BGUI.ComboBox {
                id: optionBox
                size: page.size
                model: page.options
                onActivated: EK.ejs().elementObj.option = currentText
            }
            PageMessage {
                Layout.fillWidth: true
                text: page.message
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
