import QtQuick 2.15
import QtTest 1.2
import Velmo.GUI 1.0 as BGUI

Item {
    id: scene
    property real dp: 2
    width: 900
    height: 700

    Component { id: toolBarC; BGUI.TextToolBar { width: 800 } }
    Component { id: textC; Text {} }

    TestCase {
        name: "Inputs"
        when: windowShown

        function test_toolBarFamilies() {
            var bar = createTemporaryObject(toolBarC, scene)
            var combo = bar.children[0]
            combo.model = ["Sans", "Serif"]
            bar.setFontFamily("Serif")
            compare(bar.fontFamily, "Serif")
            bar.setFontFamily("Lobster Two")
            compare(combo.model[0], "Lobster Two")
            compare(combo.model.length, 3)
            compare(bar.fontFamily, "Lobster Two")
            bar.setFontFamily("Sans")
            bar.setFontFamily("Lobster Two")
            compare(combo.model.length, 3, "an entry already listed is selected, not added again")
            compare(combo.currentIndex, 0)
            bar.setFont(Qt.font({ family: "Serif", pixelSize: 33 }))
            compare(bar.fontFamily, "Serif")
            compare(bar.fontPixelSize, "33")
        }

        function test_toolBarLabelColour_data() {
            return [
                { tag: "dark grey 0.2", colour: Qt.rgba(0.2, 0.2, 0.2, 1), text: "white" },
                { tag: "yellow, mean 2/3", colour: "yellow", text: "black" },
                { tag: "black", colour: "black", text: "white" },
                { tag: "white", colour: "white", text: "black" },
                { tag: "mean just below 0.5", colour: Qt.rgba(127 / 255, 127 / 255, 127 / 255, 1), text: "white" },
                { tag: "mean just above 0.5", colour: Qt.rgba(128 / 255, 128 / 255, 128 / 255, 1), text: "black" },
            ]
        }
        function test_toolBarLabelColour(data) {
            var bar = createTemporaryObject(toolBarC, scene)
            bar.setColor(data.colour)
            var label = bar.children[2]
            compare(String(label.textColor), String(Qt.lighter(data.text, 1.0)))
            compare(String(bar.textColor), String(Qt.lighter(data.colour, 1.0)))
            compare(label.text, String(Qt.lighter(data.colour, 1.0)))
        }

        function test_toolBarInitFromTextObj() {
            var bar = createTemporaryObject(toolBarC, scene)
            var t = createTemporaryObject(textC, scene, { color: "red", "font.family": "Serif", "font.pixelSize": 41 })
            bar.initFromTextObj(t)
            compare(bar.fontFamily, "Serif")
            compare(bar.fontPixelSize, "41")
            compare(String(bar.textColor), "#ff0000")
            compare(bar.spinboxSizes.width, 80 * 2)
        }
    }
}
