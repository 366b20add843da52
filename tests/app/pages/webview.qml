// A page with a web view, as a project shows one; logs how its load ended.
import QtQuick 2.15
import QtWebEngine 1.10
import Velmo.Components 1.0

Rectangle {
    color: "white"
    BasicWebView {
        anchors.fill: parent
        url: "data:text/html,<body style='background:%23c03'><h1>web view</h1></body>"
        onLoadingChanged: {
            if (loadRequest.status === WebEngineView.LoadSucceededStatus)
                console.log("webview: loaded")
            else if (loadRequest.status === WebEngineView.LoadFailedStatus)
                console.log("webview: load failed")
        }
    }
}
