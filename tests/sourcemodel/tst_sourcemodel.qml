import QtQuick 2.15
import QtTest 1.2

// The source model as the editor pages reach it from QML.
TestCase {
    name: "SourceModelFromQml"

    function test_readFailureIsAResult() {
        // A folder stands where the page should be.
        VAPI.setSourceCode("earlier")
        compare(VAPI.readSourceCode("file:///"), false)
        compare(VAPI.editedSourceCode(), "")
        // Callers that ignore the result keep working.
        VAPI.readSourceCode("file:///")
        compare(VAPI.readSourceCode("no-such-page.qml"), true)
    }

    function test_buildAndMap() {
        var page = "import QtQuick 2.15\nRectangle {\n    width: 100\n    Text { text: \"ä\" }\n}\n"
        VAPI.setSourceCode(page)
        var code = VAPI.generateEditor()
        var item = Qt.createQmlObject(code, this, "instrumented")
        compare(item.element, 1)
        item.evaluate("width = 7")
        compare(item.width, 7)
        item.destroy()

        var map = VAPI.getMap()
        compare(map.length, 2)
        compare(map[0].typename, "Text")
        compare(map[1].typename, "Rectangle")
        compare(page.substring(map[1].pfirst, map[1].plast).indexOf("Rectangle {"), 0)
        var width = map[1].properties["width"]
        compare(width.value, "100")
        compare(page.substring(width.pfirst, width.plast), "width: 100")
        compare(VAPI.generateEditor(page, 4).indexOf("property int element: 5"), code.indexOf("property int element: 1"))
    }

    function test_searchDefaults() {
        VAPI.setSourceCode("ab ab")
        compare(VAPI.posInSourceCode("ab"), 0)
        compare(VAPI.posInSourceCode("ab", 1), 3)
        compare(VAPI.prevPosInSourceCode("ab"), 0)
        compare(VAPI.prevPosInSourceCode("ab", -1), 3)
    }
}
