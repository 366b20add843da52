import QtQuick 2.15
import QtWebEngine 1.10
import "editorkit.js" as EK

WebEngineView {
    id: root
    property int element: -1
    property var editor
    property var preview
    // The default page is deployment configuration, not program text.
    readonly property string defaultUrl: VAPI.configValue("webview/defaultUrl")
    property string cPrototype: "BasicWebView {\n    width: 400\n    height: 300\n    url: " + EK.stringText(defaultUrl)
                                + "\n    enabled: false\n}"

    function evaluate(str) { eval(str) }

    width: 400
    height: 300
    url: defaultUrl
    enabled: false

    Component.onCompleted: editor = Qt.createComponent("BasicWebViewEditor.qml")
}
