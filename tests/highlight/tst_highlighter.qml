import QtQuick 2.15
import QtQuick.Controls 2.15 as C
import QtTest 1.2
import Velmo.Native 1.0

Item {
    id: root
    width: 400
    height: 300

    QMLSyntaxHighlighter { id: highlighter }

    Column {
        TextEdit {
            id: plainEdit
            font.pixelSize: 48
            font.bold: true
            color: "black"
            text: "Item"
        }
        C.TextArea {
            id: controlsArea
            font.pixelSize: 48
            font.bold: true
            color: "black"
            background: null
            text: "Item"
            Component.onCompleted: highlighter.setHighlighter(controlsArea)
        }
        TextEdit {
            id: untouched
            font.pixelSize: 48
            font.bold: true
            color: "black"
            text: "Item"
        }
    }

    TestCase {
        name: "QMLSyntaxHighlighter"
        when: windowShown

        // Counts pixels whose colour is close to the QML type colour #008000.
        function greenPixels(item) {
            var img = grabImage(item)
            var n = 0
            for (var y = 0; y < img.height; ++y) {
                for (var x = 0; x < img.width; ++x) {
                    var c = img.pixel(x, y)
                    if (c.g > 0.35 && c.r < 0.2 && c.b < 0.2)
                        ++n
                }
            }
            return n
        }

        function test_textEditIsColoured() {
            compare(greenPixels(plainEdit), 0)
            highlighter.setHighlighter(plainEdit)
            tryVerify(function() { return greenPixels(plainEdit) > 20 }, 3000,
                      "a QML type word takes its colour")
            // Colour follows edits: the word stops being a type.
            plainEdit.text = "Itemz"
            tryVerify(function() { return greenPixels(plainEdit) === 0 }, 3000)
        }

        // Only the area handed over is coloured; the same text beside it
        // stays plain until it is handed over too.
        function test_controlsTextAreaFromCompletion() {
            tryVerify(function() { return greenPixels(controlsArea) > 20 }, 3000)
            compare(greenPixels(untouched), 0)
            highlighter.setHighlighter(untouched)
            tryVerify(function() { return greenPixels(untouched) > 20 }, 3000,
                      "the plain text above was plain because nobody coloured it")
        }

        // Objects without a text document change nothing, and the next real
        // text is still coloured.
        function test_withoutTextDocumentIgnored() {
            var probe = createTemporaryQmlObject(
                'import QtQuick 2.15; TextEdit { font.pixelSize: 48; font.bold: true; color: "black"; text: "Item" }', root)
            verify(probe)
            compare(greenPixels(probe), 0)
            highlighter.setHighlighter(root)
            highlighter.setHighlighter(null)
            highlighter.setHighlighter(highlighter)
            wait(50)
            compare(greenPixels(probe), 0)
            highlighter.setHighlighter(probe)
            tryVerify(function() { return greenPixels(probe) > 20 }, 3000)
        }
    }
}
