import QtQuick 2.15
import QtTest 1.2
import Velmo.Components 1.0

Item {
    id: scene
    property real dp: 1
    width: 800
    height: 600

    TestCase {
        name: "WebView"
        when: windowShown

        // The default page is the configured one; the program carries none.
        function test_webViewProtocol() {
            var configured = VAPI.configValue("webview/defaultUrl")
            compare(configured, "about:blank#velmo-test")
            var view = Qt.createQmlObject("import Velmo.Components 1.0; BasicWebView {}", scene)
            compare(view.element, -1)
            compare(String(view.url), configured)
            compare(view.enabled, false)
            compare(view.width, 400)
            compare(view.height, 300)
            compare(typeof view.evaluate, "function")
            tryCompare(view.editor, "status", Component.Ready)
            var map = VAPI.parseAndGetMap(view.cPrototype)
            compare(map.length, 1)
            compare(map[0].typename, "BasicWebView")
            compare(map[0].properties["url"].value, "\"" + configured + "\"")
            var made = Qt.createQmlObject("import QtQuick 2.15; import Velmo.Components 1.0;\n" + view.cPrototype, scene)
            verify(String(made).indexOf("BasicWebView_QMLTYPE") === 0, String(made))
            compare(String(made.url), configured)
            made.destroy()
            view.destroy()
        }
    }
}
