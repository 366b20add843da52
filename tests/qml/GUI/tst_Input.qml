import QtQuick 2.15
import QtTest 1.2
import Velmo.GUI 1.0 as BGUI

Item {
    id: scene
    property real dp: 2
    width: 900
    height: 700

    Component { id: inputC; BGUI.Input { width: 300 } }
    Component { id: spyC; SignalSpy {} }
    // Another field: a user leaves an input by clicking into it.
    BGUI.Input { id: elsewhere; x: 500; y: 600; width: 300 }

    TestCase {
        name: "Inputs"
        when: windowShown

        function test_inputAccepted_data() {
            return [
                { tag: "Return, trigger on", trigger: true, action: "return", count: 1 },
                { tag: "Enter, trigger on", trigger: true, action: "enter", count: 1 },
                { tag: "Return, trigger off", trigger: false, action: "return", count: 1 },
                { tag: "leave by click, trigger on", trigger: true, action: "leave", count: 1 },
                { tag: "leave by click, trigger off", trigger: false, action: "leave", count: 0 },
                { tag: "Return, handler moves focus", trigger: true, action: "returnMoves", count: 1 },
            ]
        }
        function test_inputAccepted(data) {
            var input = createTemporaryObject(inputC, scene, { triggerAceptedWhenEditFinish: data.trigger })
            var spy = createTemporaryObject(spyC, scene, { target: input, signalName: "accepted" })
            // The page's own handler takes the focus to its next field.
            if (data.action === "returnMoves")
                input.accepted.connect(function () { elsewhere._textInput.forceActiveFocus() })
            mouseClick(input._textInput)
            verify(input._textInput.activeFocus)
            keyClick("a")
            if (data.action === "return" || data.action === "returnMoves")
                keyClick(Qt.Key_Return)
            else if (data.action === "enter")
                keyClick(Qt.Key_Enter)
            else
                mouseClick(elsewhere._textInput)
            wait(20)
            compare(spy.count, data.count)
            // A later Return is a new one and counts again.
            if (data.action === "return") {
                mouseClick(input._textInput)
                keyClick(Qt.Key_Return)
                wait(20)
                compare(spy.count, 2)
            }
        }

        function test_inputStartEditingAndKeys() {
            // As a page that declares its input focused: the frame has the focus.
            var input = createTemporaryObject(inputC, scene, { focus: true })
            var spy = createTemporaryObject(spyC, scene, { target: input, signalName: "startEditing" })
            compare(input.activeFocus, true)
            verify(!input._textInput.activeFocus)
            compare(spy.count, 0)
            keyClick(Qt.Key_Return)
            verify(input._textInput.activeFocus, "Return on the frame gives the field the focus")
            compare(spy.count, 1)
        }

        function test_inputHeightAndFrame_data() {
            return [
                { tag: "base", size: "base", padV: 6, padH: 12, font: 14 },
                { tag: "small", size: "small", padV: 5, padH: 10, font: 12 },
                { tag: "xlarge", size: "xlarge", padV: 10, padH: 16, font: 21 },
            ]
        }
        function test_inputHeightAndFrame(data) {
            var props = data.size === "base" ? {} : { size: data.size }
            var input = createTemporaryObject(inputC, scene, props)
            var field = input._textInput
            fuzzyCompare(input.height, 1 * 2 + 2 * data.padV * 2 + field.height, 0.01)
            fuzzyCompare(field.width, 300 - 2 * (2 + data.padH * 2), 0.01)
            compare(field.font.pixelSize, data.font * 2)
            compare(String(field.color), String(bs["input-color"]))
        }
    }
}
