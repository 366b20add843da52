import QtQuick 2.15
import QtTest 1.2
import Velmo.GUI 1.0 as BGUI

Item {
    id: scene
    property real dp: 2
    width: 600
    height: 400

    Component { id: busyC; BGUI.CustomBuzyInd {} }

    TestCase {
        name: "BusyIndicator"
        when: windowShown

        function test_layout() {
            var b = createTemporaryObject(busyC, scene)
            compare(b.height, 64 * 2)
            compare(b.running, true)
            compare(b.hideTimer.interval, 4000)
            compare(b.children[0].width, b.height)
            verify(!b.children[1].visible, "no message box without a message")
            b.msg = "Saving"
            verify(b.children[1].visible)
        }

        function test_quitHidesAfterInterval() {
            var b = createTemporaryObject(busyC, scene)
            b.quitWithMessage("Done", 150)
            compare(b.running, false)
            compare(b.visible, true)
            compare(b.msg, "Done")
            tryCompare(b, "visible", false, 2000)
            // The interval stays for later calls without one.
            b.quitWithMessage("Again")
            compare(b.hideTimer.interval, 150)
            compare(b.visible, true)
            tryCompare(b, "visible", false, 2000)
            b.quitWithMessage("Null keeps it", null)
            compare(b.hideTimer.interval, 150)
        }

        function test_quitRestartsTimer() {
            var b = createTemporaryObject(busyC, scene)
            b.quitWithMessage("One", 300)
            wait(200)
            b.quitWithMessage("Two")
            wait(200)
            compare(b.visible, true, "the second call started the interval anew")
            tryCompare(b, "visible", false, 2000)
        }

        function test_runStopsPendingHide() {
            var b = createTemporaryObject(busyC, scene)
            b.quitWithMessage("Saved", 150)
            b.runWithMessage("Uploading")
            compare(b.hideTimer.running, false)
            wait(400)
            compare(b.visible, true, "the new message stays until its own result")
            compare(b.running, true)
            compare(b.msg, "Uploading")
        }

        function test_clickOnMessageHidesWhenStopped() {
            var b = createTemporaryObject(busyC, scene)
            b.runWithMessage("Working")
            mouseClick(b.children[1])
            compare(b.visible, true, "not while the spinner runs")
            b.quitWithMessage("Failed", 10000)
            mouseClick(b.children[1])
            compare(b.visible, false)
        }
    }
}
