import QtQuick 2.15
import "boards.js" as Boards

// A picture named by feed content: fetched bounded and from public hosts
// only; one refused or failed shows the no-picture icon.
Image {
    id: pic
    property string url: ""
    property real maxBytes: 0
    property int timeoutMs: Boards.kProbeTimeoutMs
    property var _request: null

    readonly property string noPicture: "qrc:///Velmo/Components/icons/noImage.png"

    function fetch() {
        if (_request)
            _request.abort()
        _request = null
        // What is not a web address is not a picture to fetch.
        if (!Boards.isWebUrl(url)) {
            source = ""
            return
        }
        var r = VAPI.newFeedRequest()
        _request = r
        r.finished.connect(function (ok, status, text, error) {
            if (_request !== r)
                return
            _request = null
            pic.source = ok ? text : pic.noPicture
        })
        r.getPicture(url, maxBytes, timeoutMs)
    }

    onUrlChanged: fetch()
    Component.onCompleted: fetch()
    Component.onDestruction: if (_request) _request.abort()
}
