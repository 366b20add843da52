import QtQuick 2.15
import QtTest 1.2

// A project exported and installed again the way the pages call VAPI.
TestCase {
    name: "ProjectsFromQml"

    SignalSpy {
        id: zipSpy
        target: VAPI
        signalName: "onGenerateZipFinished"
    }
    SignalSpy {
        id: extractSpy
        target: VAPI
        signalName: "onExtractFinishedChanged"
    }

    function test_exportAndInstall() {
        var work = VAPI.getWorkDirectory()
        var archive = "file://" + work + "/../QmlMenu.zip"
        VAPI.removeProject("QmlMenu")
        verify(VAPI.createProject("QmlMenu"))
        VAPI.setBaseFolder("QmlMenu")
        verify(VAPI.writeToFile("import QtQuick 2.0\nText { text: \"Grüße\" }\n", "main.qml"))
        verify(VAPI.writeToFile("a", "images/a.png"))

        VAPI.generateZipFile(archive, "QmlMenu")
        compare(zipSpy.count, 2)
        verify(VAPI.generateZipFinished)
        verify(VAPI.fileExist(archive))

        verify(VAPI.removeProject("QmlMenu"))
        verify(!VAPI.fileExist(work + "/QmlMenu"))
        compare(VAPI.extractToWorkDirectory(archive), "QmlMenu")
        tryCompare(VAPI, "extractFinished", true, 10000)
        compare(extractSpy.count, 2)
        compare(VAPI.readTextFile("main.qml"), "import QtQuick 2.0\nText { text: \"Grüße\" }\n")
        verify(VAPI.getProjectList().indexOf("QmlMenu") >= 0)
    }

    function test_refusedArchiveGivesNoName() {
        var work = VAPI.getWorkDirectory()
        verify(VAPI.writeToFile("not a zip", "file://" + work + "/../junk.zip"))
        extractSpy.clear()
        compare(VAPI.extractToWorkDirectory("file://" + work + "/../junk.zip"), "")
        compare(extractSpy.count, 0)
        verify(VAPI.extractFinished)
    }
}
