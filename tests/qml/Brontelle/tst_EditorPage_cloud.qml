import QtQuick 2.15
import QtQuick.Controls 1.4
import QtTest 1.2
import Velmo.Editor 1.0
import "qrc:/Velmo/Brontelle/SharedVars.js" as SS

// The touch editor's network probe and cloud save against the stand-in.
Item {
    id: root
    width: 1000
    height: 700

    StackView {
        id: stackView
        anchors.fill: parent
        initialItem: Item {}
    }

    TestCase {
        name: "TouchEditorCloud"
        when: windowShown

        property var page: null
        readonly property string project: "TouchCloudTest"
        readonly property string user: "me@x.org"
        readonly property string text0: "import QtQuick 2.15\n\nRectangle {\n    width: 400\n    height: 300\n    color: \"white\"\n}\n"

        function initTestCase() {
            TestSupport.setFormFactor(1, 1)
            Ejs.attach(VAPI)
            SS.JVAPI = VAPI
            SS.loadConfiguration()
            CloudSim.putObject("probe.html", "<html>ok</html>")
        }

        function cleanupTestCase() {
            TestSupport.setFormFactor(-1, -1)
            TestSupport.setConfigValue("editor/probeUrl", "")
        }

        function init() {
            CloudSim.clearFaults()
            verify(VAPI.createProject(project) || VAPI.getProjectList().indexOf(project) >= 0)
            VAPI.setBaseFolder(project)
            verify(VAPI.writeToFile(text0, "main.qml"))
            verify(VAPI.updateDirmapFile({ "main.qml": 3 }))
            VAPI.createEditorFile()
            VAPI.setSetting("userEmail", user)
            VAPI.setSetting("lastProject", project)
            VAPI.setSetting("shareFolder", true)
            TestSupport.setConfigValue("editor/probeUrl", "")
        }

        function cleanup() {
            CloudSim.clearFaults()
            while (stackView.depth > 1)
                stackView.pop({ immediate: true })
            page = null
            if (!CloudSim.running())
                verify(CloudSim.start())
            wait(50)
        }

        function openPage() {
            var c = Qt.createComponent("qrc:/Velmo/Brontelle/EditorPage.qml")
            compare(c.status, Component.Ready, c.errorString())
            stackView.push(c)
            page = stackView.currentItem
            verify(page && page.readable)
            tryVerify(function () { return stackView.busy === false })
            return page
        }

        function test_probe_data() {
            return [
                { tag: "answers", path: "/files/probe.html", connected: true },
                { tag: "answers, but not 200", path: "/files/missing.html", connected: false },
                { tag: "refuses", path: "/files/probe.html", stop: true, connected: false },
                { tag: "stalls", path: "/files/probe.html", fault: { kind: "hang", route: "file" }, connected: false, stalls: true }
            ]
        }

        function test_probe(data) {
            var url = CloudSim.baseUrl + data.path
            // Stopping reloads the configuration: the address is set after.
            if (data.stop)
                CloudSim.stop()
            TestSupport.setConfigValue("editor/probeUrl", url)
            if (data.fault)
                verify(CloudSim.addFault(data.fault))
            VAPI.iConnected = true
            var states = []
            var record = function (v) { states.push(v) }
            VAPI.iConnectedChanged.connect(record)
            openPage()
            var timeOut = findChild(page, "probeTimeOut")
            var dot = findChild(page, "connectionDot")
            // Each probe starts by taking the connection for lost.
            compare(states[0], false)
            if (data.stalls) {
                wait(3000)
                verify(timeOut.request !== null, "the stalled probe ended early")
                compare(VAPI.iConnected, false)
                tryVerify(function () { return timeOut.request === null }, 3000, "not aborted after 4 s")
            } else {
                tryVerify(function () { return timeOut.request === null }, 3500)
            }
            VAPI.iConnectedChanged.disconnect(record)
            compare(VAPI.iConnected, data.connected)
            compare(String(dot.color), data.connected ? "#ffffff" : "#ff0000")
        }

        function test_cloudSaveOutcome_data() {
            return [
                { tag: "revision raised: the page closes", fault: null, closes: true, message: "Saved Cloud" },
                { tag: "not shared: saved here, the page closes", share: false, closes: true, rev: 7 },
                { tag: "database fails: the page stays", fault: { kind: "status", status: 500, route: "db" }, closes: false,
                  message: "Uploaded, revision not raised!" }
            ]
        }

        function test_cloudSaveOutcome(data) {
            if (!VAPI.isConnectedToNetwork())
                skip("no usable network interface")
            var path = "Users/" + SS.userKey(user) + "/Projects/" + project
            verify(CloudSim.setDbValue(path, { revision: 7 }))
            VAPI.setSetting("shareFolder", data.share !== false)
            openPage()
            var at = text0.indexOf("\"white\"")
            VAPI.replaceSourceCode(at, at + 7, "\"red\"")
            if (data.fault)
                verify(CloudSim.addFault(data.fault))
            page.saveCloud()
            if (data.closes) {
                tryCompare(stackView, "depth", 1, 15000)
                compare(Number(CloudSim.dbValue(path).revision), data.rev === undefined ? 8 : data.rev)
            } else {
                tryVerify(function () { return page.lastMessage === data.message }, 15000, page.lastMessage)
                compare(stackView.depth, 2)
                compare(Number(CloudSim.dbValue(path).revision), 7)
            }
            // The local save happened in both cases.
            compare(Number(VAPI.dirmap()["main.qml"]), 4)
            VAPI.readSourceCode("main.qml")
            verify(VAPI.editedSourceCode().indexOf("\"red\"") >= 0)
        }
    }
}
