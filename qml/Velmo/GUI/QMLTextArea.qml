import QtQuick 2.15
import QtQuick.Controls 2.15 as QQC2
import Velmo.Native 1.0

// Code editor with line numbers, syntax colours and automatic indentation.
FocusScope {
    id: root
    property bool lineNumbers: true
    property alias text: editor.text
    property alias readOnly: editor.readOnly
    property alias cursorPosition: editor.cursorPosition
    property alias selectionStart: editor.selectionStart
    property bool predictiveText: false

    function undo() { editor.undo() }
    function redo() { editor.redo() }
    function copy() { editor.copy() }
    function paste() { editor.paste() }
    function moveCursorSelection(position) { editor.moveCursorSelection(position) }

    implicitWidth: 320
    implicitHeight: 240
    clip: true

    QMLSyntaxHighlighter { id: highlighter }

    Row {
        anchors.fill: parent

        Item {
            id: gutter
            visible: root.lineNumbers
            width: Math.max(45, numbers.width + 10)
            height: parent.height
            clip: true
            Column {
                id: numbers
                objectName: "lineNumberColumn"
                y: 4 - flick.contentY
                Repeater {
                    model: root.lineNumbers ? editor.lineCount : 0
                    Text {
                        width: gutter.width - 10
                        height: editor.lineCount > 0 ? editor.contentHeight / editor.lineCount : 0
                        horizontalAlignment: Text.AlignRight
                        verticalAlignment: Text.AlignVCenter
                        text: index + 1
                        color: "#474a53"
                        font: editor.font
                        renderType: Text.NativeRendering
                    }
                }
            }
        }

        Flickable {
            id: flick
            width: parent.width - (gutter.visible ? gutter.width : 0)
            height: parent.height
            clip: true
            QQC2.ScrollBar.vertical: QQC2.ScrollBar {}
            QQC2.ScrollBar.horizontal: QQC2.ScrollBar {}

            QQC2.TextArea.flickable: QQC2.TextArea {
                id: editor
                objectName: "codeEditor"
                focus: true
                wrapMode: TextEdit.NoWrap
                color: "black"
                selectByMouse: true
                inputMethodHints: root.predictiveText ? Qt.ImhNone : Qt.ImhNoPredictiveText
                background: Rectangle { color: "white" }

                property int _lastLength: 0
                property bool _ownInsert: false

                onTextChanged: root._autoIndent()
                Component.onCompleted: {
                    _lastLength = length
                    highlighter.setHighlighter(editor)
                    forceActiveFocus()
                }
            }
        }
    }

    // Indent the new line after a newline by the previous line's leading
    // blanks plus four per brace it leaves open.
    function _autoIndent() {
        var len = editor.length
        if (len < editor._lastLength) {
            editor._lastLength = len
            return
        }
        editor._lastLength = len
        if (editor._ownInsert) {
            editor._ownInsert = false
            return
        }
        var pos = editor.cursorPosition
        if (pos < 1 || editor.getText(pos - 1, pos) !== "\n")
            return
        var t = editor.getText(0, pos)
        var start = 0
        for (var i = pos - 2; i >= 1; --i) {
            if (t.charAt(i) === "\n") {
                start = i + 1
                break
            }
        }
        var line = t.substring(start, pos - 1)
        if (line.length === 0)
            return
        var depth = 0
        for (var k = 0; k < line.length; ++k) {
            if (line.charAt(k) === "{")
                ++depth
            else if (line.charAt(k) === "}")
                --depth
        }
        var lead = line.search(/[^ ]/)
        if (lead < 0)
            lead = 0
        var count = lead + 4 * depth
        if (count > 0) {
            editor._ownInsert = true
            editor.insert(pos, " ".repeat(count))
        }
    }
}
