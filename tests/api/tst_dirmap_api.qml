import QtQuick 2.15
import QtTest 1.2

// The file map as the editor pages use it: read, raise a revision, write the
// map back; and the list form that deletes what is no longer listed.
TestCase {
    name: "DirmapApi"

    function initTestCase() {
        VAPI.createProject("dirmapProject")
        VAPI.setBaseFolder("dirmapProject")
    }

    function test_noMapIsEmpty() {
        VAPI.removeFile("dirmap")
        compare(Object.keys(VAPI.dirmap()).length, 0)
    }

    function test_listThenMap() {
        verify(VAPI.writeToFile("Item {}", "main.qml"))
        verify(VAPI.writeToFile("old", "old.png"))
        verify(VAPI.updateDirmapFile("main.qml\nold.png"))
        verify(VAPI.updateDirmapFile("main.qml\nimages/my photo.png"))
        verify(!VAPI.fileExist("old.png"), "a file no longer listed is deleted")
        var map = VAPI.dirmap()
        compare(map["main.qml"], 1)
        compare(map["images/my photo.png"], 0)

        map["main.qml"] = map["main.qml"] + 1 // a script number
        verify(VAPI.updateDirmapFile(map))
        compare(VAPI.readTextFile("dirmap"), "images/my photo.png 0\nmain.qml 2\n")
        compare(VAPI.dirmap()["main.qml"], 2)
    }
}
