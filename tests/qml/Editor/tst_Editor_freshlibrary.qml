import QtQuick 2.15
import QtTest 1.2

// Runs in an engine of its own: clearing the component cache here must not
// split the script library between the other tests and their canvas.
Item {
    id: holder
    width: 200
    height: 200

    TestCase {
        name: "EditorFreshLibrary"
        when: windowShown

        // A cache cleared by a share-down gives the canvas loaded afterwards
        // a fresh script library; the canvas hands it VAPI itself.
        function test_freshLibraryAfterClearedCache() {
            verify(TestSupport.attachView())
            VAPI.clearComponentCache()
            var c = Qt.createComponent("qrc:/Velmo/Editor/Editor.qml")
            compare(c.status, Component.Ready, c.errorString())
            var again = c.createObject(holder)
            var probe = Qt.createQmlObject("import QtQuick 2.15\nimport Velmo.Editor 1.0\n" +
                                           "QtObject { function vapi() { return Ejs.JVAPI } }", holder, "probe")
            compare(probe.vapi(), VAPI)
            probe.destroy()
            again.destroy()
            TestSupport.detachView()
        }
    }
}
