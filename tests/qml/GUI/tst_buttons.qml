import QtQuick 2.15
import QtTest 1.2
import Velmo.GUI 1.0 as BGUI

// dp is 2 here so that a length missing its "x dp" shows.
Item {
    id: scene
    property real dp: 2
    width: 900
    height: 700

    Column {
        id: column
        width: 400
        spacing: 4
    }

    Component { id: buttonC; BGUI.Button {} }
    Component { id: actionC; BGUI.ActionButton {} }
    Component { id: itemC; BGUI.ItemButton {} }
    Component { id: labelC; BGUI.Label {} }
    Component { id: iconC; BGUI.FontAwesomeIcon {} }
    Component { id: textC; Text {} }
    Component { id: checkC; BGUI.CheckBox {} }
    Component { id: radioC; BGUI.Radio {} }
    Component { id: groupC; BGUI.RadioGroup {} }
    // Radios declared in QML, as pages write them.
    Component {
        id: declaredC
        Row {
            property var start: [false, false, false]
            property alias group: g
            property var radios: [r0, r1, r2]
            BGUI.RadioGroup { id: g }
            BGUI.Radio { id: r0; text: "A"; group: g; checked: parent.start[0] }
            BGUI.Radio { id: r1; text: "B"; group: g; checked: parent.start[1] }
            BGUI.Radio { id: r2; text: "C"; group: g; checked: parent.start[2] }
        }
    }

    TestCase {
        name: "Buttons"
        when: windowShown

        function sameColour(actual, expected) {
            compare(String(actual), String(Qt.lighter(expected, 1.0)))
        }
        function textWidth(t, pixelSize) {
            var m = createTemporaryObject(textC, scene, { text: t, "font.pixelSize": pixelSize })
            return m.implicitWidth
        }
        function textHeight(pixelSize) {
            return createTemporaryObject(textC, scene, { text: "X", "font.pixelSize": pixelSize }).implicitHeight
        }
        function glyphWidth(name, pixelSize) {
            return createTemporaryObject(iconC, scene, { faIcon: name, fontPixelSize: pixelSize }).implicitWidth
        }

        function test_buttonImplicitSize_data() {
            return [
                { tag: "base, no icon", size: "base", icon: "", padH: 12, padV: 6, font: 14 },
                { tag: "base, icon", size: "base", icon: "fa-cog", padH: 12, padV: 6, font: 14 },
                { tag: "xsmall, icon", size: "xsmall", icon: "fa-check", padH: 5, padV: 1, font: 12 },
                { tag: "large, no icon", size: "large", icon: "", padH: 16, padV: 10, font: 18 },
                { tag: "xlarge, icon", size: "xlarge", icon: "fa-home", padH: 16, padV: 10, font: 21 },
            ]
        }
        function test_buttonImplicitSize(data) {
            var b = createTemporaryObject(buttonC, scene, { text: "Apply", size: data.size, faIcon: data.icon })
            var content = textWidth("Apply", data.font * 2)
            if (data.icon !== "")
                content += glyphWidth(data.icon, (data.font - 4) * 2) + 3 * 2
            fuzzyCompare(b.implicitWidth, 2 * data.padH * 2 + content, 0.01)
            fuzzyCompare(b.implicitHeight, 2 * data.padV * 2 + textHeight(data.font * 2), 0.01)
            compare(b.width, b.implicitWidth)
            compare(b.border.width, 2)
            compare(b.radius, bs["border-radius-" + data.size])
        }

        function test_labelSizes() {
            var l = createTemporaryObject(labelC, scene, { text: "New", option: "success" })
            fuzzyCompare(l.implicitWidth, 2 * 10 * 2 + textWidth("New", 12 * 2), 0.01)
            sameColour(l.color, bs["btn-success-bg"])
            sameColour(l.border.color, bs["btn-success-border"])
            l.enabled = false
            compare(l.opacity, 0.65)
        }

        function test_hoverColours_data() {
            return [
                { tag: "default", option: "default" },
                { tag: "primary", option: "primary" },
                { tag: "danger", option: "danger" },
            ]
        }
        function test_hoverColours(data) {
            var b = createTemporaryObject(buttonC, scene, { text: "Hover", option: data.option, x: 500, y: 500 })
            var bg = bs["btn-" + data.option + "-bg"], border = bs["btn-" + data.option + "-border"]
            mouseMove(scene, 10, 10)
            sameColour(b.color, bg)
            sameColour(b.border.color, border)
            mouseMove(b, b.width / 2, b.height / 2)
            tryVerify(function () { return String(b.color) === String(Qt.darker(bg, 1.3)) })
            sameColour(b.border.color, Qt.darker(border, 1.1))
            mouseMove(scene, 10, 10)
            tryVerify(function () { return String(b.color) === String(Qt.lighter(bg, 1.0)) })
            b.enabled = false
            compare(b.opacity, 0.65)
        }

        function test_defaultButtonLook() {
            var b = createTemporaryObject(buttonC, scene, { text: "Plain" })
            sameColour(b.color, "#fff")
            sameColour(b.border.color, "#ccc")
            b.forceActiveFocus()
            sameColour(b.color, Qt.darker("#fff", 1.3))
        }

        function test_itemButtonHover() {
            var r = createTemporaryObject(itemC, column, { text: "Row" })
            column.forceLayout()
            compare(r.width, column.width)
            fuzzyCompare(r.height, 2 * 6 * 2 + textHeight(14 * 2), 0.01)
            mouseMove(scene, 890, 690)
            mouseMove(r, 20, r.height / 2)
            tryVerify(function () { return String(r.color) === String(Qt.darker(bs["btn-default-bg"], 1.4)) })
            sameColour(r.border.color, Qt.darker(bs["btn-default-border"], 1.4))
            mouseMove(scene, 890, 690)
        }

        // Without a text the button is the glyph alone: no empty line under it,
        // so that it centres on what it stands beside.
        function test_actionButtonWithoutText() {
            var a = createTemporaryObject(actionC, scene, { faIcon: "fa-cog" })
            var gw = glyphWidth("fa-cog", 16 * 2)
            var glyph = createTemporaryObject(iconC, scene, { faIcon: "fa-cog", fontPixelSize: 16 * 2 })
            fuzzyCompare(a.implicitWidth, gw, 0.01)
            fuzzyCompare(a.implicitHeight, glyph.implicitHeight, 0.01)
            compare(a.border.width, 0)
            a.forceActiveFocus()
            compare(a.border.width, 2 * 2)
            compare(String(a.border.color), String(Qt.lighter(bs["input-border-focus"], 1.0)))
        }

        function test_actionButtonWithText() {
            var a = createTemporaryObject(actionC, scene, { faIcon: "fa-cog", text: "Open" })
            var glyph = createTemporaryObject(iconC, scene, { faIcon: "fa-cog", fontPixelSize: 16 * 2 })
            var line = textHeight(14 * 2)
            fuzzyCompare(a.implicitWidth, Math.max(glyph.implicitWidth, textWidth("Open", 14 * 2)), 0.01)
            fuzzyCompare(a.implicitHeight, Math.max(glyph.implicitHeight, line) + line, 0.01)
        }

        // A button given less width than its text elides it inside its frame.
        function test_narrowButtonKeepsItsText() {
            var b = createTemporaryObject(buttonC, scene, { text: "A rather long caption", width: 80 })
            var label = null
            for (var i = 0; i < b.children.length; i++)
                if (b.children[i].children.length === 2)
                    label = b.children[i].children[1]
            verify(label)
            verify(label.truncated, "the text is elided")
            var right = label.mapToItem(b, label.width, 0).x
            verify(right <= b.width - 12 * 2 + 0.5, "text ends at " + right + " in a button of " + b.width)
            b.width = b.implicitWidth
            verify(!label.truncated)
        }

        function test_tableKindsInQml() {
            compare(typeof faIcons["fa-cog"], "string")
            compare(faIcons["fa-cog"].length, 1)
            compare(faIcons["fa-reply-all"], faIcons["fa-mail-reply-all"])
            compare(faIcons["fa-nothing"], undefined)
            compare(typeof bs["brand-primary"], "string")
            compare(typeof bs["font-size-base"], "number")
            compare(typeof bs["gray"], "object")
            compare(String(bs["gray"]), "#565656")
            compare(bs["padding-info-horizontal"], undefined)
        }

        function test_imageWidgetSizes() {
            var src = "qrc:/Velmo/images/folder.png" // 96 x 96
            var t = createTemporaryObject(thumbC, scene, { source: src })
            tryCompare(t, "status", Image.Ready)
            compare(t.implicitWidth, 96 + 2 + 2 * 4 * 2)
            compare(t.radius, 4 * 2)
            t.round = false
            compare(t.radius, 0)
            var rt = createTemporaryObject(roundThumbC, scene, { source: src, radius: 12 })
            tryCompare(rt, "status", Image.Ready)
            compare(rt.implicitWidth, 96 + 2 * (2 + 4 * 2))
            compare(rt.implicitHeight, 96 + 2 * (2 + 4 * 2))
            var ri = createTemporaryObject(roundC, scene, { source: src })
            tryCompare(ri, "status", Image.Ready)
            compare(ri.implicitWidth, 96)
            compare(ri.implicitHeight, 96)
            var sc = createTemporaryObject(scopeC, scene, { source: src, magnification: 2 })
            tryCompare(sc, "status", Image.Ready)
            compare(sc.implicitWidth, 96)
            compare(sc.paintedWidth, 192)
        }
        Component { id: thumbC; BGUI.Thumbnail {} }
        Component { id: roundThumbC; BGUI.RoundedThumbnail {} }
        Component { id: roundC; BGUI.RoundedImage {} }
        Component { id: scopeC; BGUI.ImageScope {} }

        function test_iconLookup_data() {
            return [
                { tag: "known", name: "fa-cog", glyph: "\uf013" },
                { tag: "unknown shows question", name: "fa-no-such-icon", glyph: "\uf128" },
                { tag: "empty shows nothing", name: "", glyph: "" },
            ]
        }
        function test_iconLookup(data) {
            var i = createTemporaryObject(iconC, scene, { faIcon: data.name })
            compare(i.text, data.glyph)
            compare(i.font.family, "FontAwesome")
            compare(i.font.pixelSize, (14 - 4) * 2)
        }

        function test_returnAndEnterClick_data() {
            return [
                { tag: "Button, Return", comp: buttonC, key: Qt.Key_Return },
                { tag: "Button, Enter", comp: buttonC, key: Qt.Key_Enter },
                { tag: "ActionButton, Return", comp: actionC, key: Qt.Key_Return },
                { tag: "ItemButton, Enter", comp: itemC, key: Qt.Key_Enter },
            ]
        }
        function test_returnAndEnterClick(data) {
            var b = createTemporaryObject(data.comp, column, { text: "Key" })
            column.forceLayout()
            var spy = createTemporaryObject(spyC, scene, { target: b, signalName: "clicked" })
            b.forceActiveFocus()
            keyClick(data.key)
            compare(spy.count, 1)
            mouseClick(b)
            compare(spy.count, 2)
        }
        Component { id: spyC; SignalSpy {} }

        function test_pressedShade() {
            var b = createTemporaryObject(buttonC, scene, { text: "Press", x: 300, y: 300 })
            compare(b.pressed, false)
            mousePress(b)
            compare(b.pressed, true)
            mouseRelease(b)
            compare(b.pressed, false)
        }

        function test_checkBox_data() {
            return [
                { tag: "toggles", readOnly: false, start: false, after: true },
                { tag: "toggles back", readOnly: false, start: true, after: false },
                { tag: "read-only keeps state", readOnly: true, start: false, after: false },
                { tag: "read-only checked", readOnly: true, start: true, after: true },
            ]
        }
        function test_checkBox(data) {
            var c = createTemporaryObject(checkC, column, { text: "Option", readOnly: data.readOnly, checked: data.start })
            column.forceLayout()
            var spy = createTemporaryObject(spyC, scene, { target: c, signalName: "clicked" })
            mouseClick(c, c.width - 2, c.height / 2)
            compare(c.checked, data.after)
            compare(spy.count, 1)
            c.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(c.checked, data.start) // a second toggle brings it back
            compare(spy.count, 2)
        }

        function test_checkBoxSize() {
            var c = createTemporaryObject(checkC, scene, { text: "Box" })
            var g = createTemporaryObject(iconC, scene, { faIcon: "fa-square" })
            fuzzyCompare(c.implicitWidth, g.implicitWidth + 2 * 12 * 2 + textWidth("Box", 28), 0.01)
            fuzzyCompare(c.implicitHeight, 2 * 6 * 2 + Math.max(g.implicitHeight, textHeight(28)), 0.01)
        }

        function makeRadios(group, states) {
            var list = []
            for (var i = 0; i < states.length; ++i)
                list.push(createTemporaryObject(radioC, column, { text: "R" + i, checked: states[i], group: group }))
            column.forceLayout()
            return list
        }
        function checkedOf(list) {
            return list.map(function (r) { return r.checked })
        }

        function test_radioGroup_data() {
            return [
                { tag: "three declared checked: first stays", start: [true, true, true], clicks: [],
                  checked: [true, false, false], index: 0 },
                { tag: "click second unchecks first", start: [true, true, true], clicks: [1],
                  checked: [false, true, false], index: 1 },
                { tag: "none checked: first click checks", start: [false, false, false], clicks: [2],
                  checked: [false, false, true], index: 2 },
                { tag: "none checked: next click moves", start: [false, false, false], clicks: [2, 0],
                  checked: [true, false, false], index: 0 },
                { tag: "click on checked does nothing", start: [false, true, false], clicks: [1, 1],
                  checked: [false, true, false], index: 1 },
            ]
        }
        function test_radioGroup(data) {
            var group = createTemporaryObject(groupC, scene)
            var radios = makeRadios(group, data.start)
            compare(group.radios.length, radios.length)
            for (var i = 0; i < data.clicks.length; ++i)
                mouseClick(radios[data.clicks[i]], 4, radios[data.clicks[i]].height / 2)
            compare(checkedOf(radios), data.checked)
            compare(group.checkedIndex, data.index)
        }

        function test_radioGroupDeclaredInQml_data() {
            return [
                { tag: "all three checked", start: [true, true, true], checked: [true, false, false], index: 0 },
                { tag: "second and third checked", start: [false, true, true], checked: [false, true, false], index: 1 },
            ]
        }
        function test_radioGroupDeclaredInQml(data) {
            var row = createTemporaryObject(declaredC, scene, { start: data.start })
            compare(checkedOf(row.radios), data.checked)
            compare(group_index(row), data.index)
            compare(row.group.radios, row.radios, "members in declaration order")
            mouseClick(row.radios[2], 4, row.radios[2].height / 2)
            compare(checkedOf(row.radios), [false, false, true])
        }
        function group_index(row) { return row.group.checkedIndex }

        function test_radioReadOnlyAndKeys() {
            var group = createTemporaryObject(groupC, scene)
            var radios = makeRadios(group, [true, false])
            radios[1].readOnly = true
            mouseClick(radios[1], 4, radios[1].height / 2)
            compare(checkedOf(radios), [true, false])
            radios[1].readOnly = false
            radios[1].forceActiveFocus()
            keyClick(Qt.Key_Enter)
            compare(checkedOf(radios), [false, true])
        }
    }
}
