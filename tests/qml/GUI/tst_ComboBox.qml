import QtQuick 2.15
import QtTest 1.2
import Velmo.GUI 1.0 as BGUI

Item {
    id: scene
    property real dp: 2
    width: 900
    height: 700

    Component { id: comboC; BGUI.ComboBox {} }

    TestCase {
        name: "Inputs"
        when: windowShown

        function test_comboBoxPopup() {
            var c = createTemporaryObject(comboC, scene, { model: ["One", "A much longer entry", "Three"], x: 20, y: 20 })
            mouseClick(c)
            tryCompare(c.popup, "opened", true)
            var list = c.popup.contentItem
            tryCompare(list, "count", 3)
            fuzzyCompare(c.popup.y, c.height - 2, 0.01)
            tryVerify(function () { return c.popup.width > c.width }, 1000, "as wide as its widest entry")
            fuzzyCompare(c.popup.height, list.contentHeight + 2 * c.popup.padding, 1)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            tryCompare(c.popup, "visible", false)
            compare(c.currentText, "A much longer entry")
            compare(list.count, 0, "the list is filled only while open")
        }

        function test_comboBoxSize() {
            var c = createTemporaryObject(comboC, scene, { model: ["One", "Two"] })
            var label = c.contentItem
            fuzzyCompare(c.implicitHeight, 2 * 6 * 2 + label.implicitHeight, 0.01)
            fuzzyCompare(c.implicitWidth, 3 * 12 * 2 + label.implicitWidth + c.iconImplicitWidth + 4 * 2, 0.01)
            compare(c.indicator.text, faIcons["fa-angle-down"])
            fuzzyCompare(c.indicator.font.pixelSize, c.height * 3 / 4, 0.01)
        }
    }
}
