import QtQuick 2.15
import QtTest 1.2
import Velmo.GUI 1.0 as BGUI

Item {
    id: scene
    property real dp: 2
    width: 600
    height: 400

    Component { id: busyC; BGUI.CustomBuzyInd {} }
    Component { id: centredC; BGUI.CustomBuzyInd { anchors.centerIn: parent } }
    Component { id: wideC; BGUI.CustomBuzyInd { anchors.centerIn: parent; width: 500; height: 250 } }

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

        // A result message stands at the centre the indicator was placed at;
        // the stopped spinner takes no room beside it.
        function test_resultMessageIsCentred() {
            var b = createTemporaryObject(centredC, scene)
            b.runWithMessage("Please Wait...")
            var box = b.children[1]
            var runningCentre = box.mapToItem(scene, box.width / 2, 0).x
            fuzzyCompare(runningCentre, scene.width / 2 + b.height / 2, 1)
            b.quitWithMessage("Wrong e-mail or password")
            waitForRendering(b)
            fuzzyCompare(box.mapToItem(scene, box.width / 2, 0).x, scene.width / 2, 1)
        }

        // Sized by a page, the indicator keeps its content in its middle.
        function test_widerThanItsContent() {
            var b = createTemporaryObject(wideC, scene)
            b.quitWithMessage("Done")
            waitForRendering(b)
            var box = b.children[1]
            fuzzyCompare(box.mapToItem(scene, box.width / 2, 0).x, scene.width / 2, 1)
            compare(b.width, 500)
            b.runWithMessage("Busy")
            waitForRendering(b)
            var spinner = b.children[0]
            compare(spinner.height, 250)
            fuzzyCompare(spinner.mapToItem(scene, 0, 0).x - (scene.width - 500) / 2,
                         (500 - spinner.width - box.width) / 2, 1)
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
