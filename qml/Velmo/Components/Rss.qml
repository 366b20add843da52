import QtQuick 2.15
import QtQuick.Window 2.15
import QtQuick.XmlListModel 2.15
import "boards.js" as Boards

// The items of an RSS feed that carry Media RSS pictures.
Rectangle {
    id: root
    width: 800
    height: 480
    clip: true

    property int element: -1
    property var editor
    property var preview: Component {
        Image {
            anchors.fill: parent
            anchors.margins: 4 * dp
            fillMode: Image.PreserveAspectFit
            source: "icons/rss.png"
        }
    }
    property string cPrototype: "Rss {\n    width: 800\n    height: 480\n    imgSize: 128\n"
                                + (_defaultFeed !== "" ? "    currentFeed: " + JSON.stringify(_defaultFeed) + "\n" : "") + "}"

    property int imgSize: 128
    property string currentFeed: _defaultFeed
    property bool loading: true
    readonly property bool isPortrait: Screen.primaryOrientation === Qt.PortraitOrientation
    property alias model: feedModel
    property alias list: list
    property int feedTimeoutMs: Boards.kFeedTimeoutMs
    property int maxReplyBytes: Boards.kMaxReplyBytes
    readonly property int refreshMs: 300000
    readonly property bool busy: _request !== null

    readonly property string _defaultFeed: VAPI.configValue("news/feedUrl")
    property var _request: null
    property bool _awaitModel: false
    property bool _offLogged: false

    LoggingCategory { id: log; name: "velmo.components" }
    Timer { id: requestTimer }

    function ageText(pubDate) {
        var a = Boards.rssAge(pubDate, Date.now())
        switch (a.kind) {
        case "now": return qsTr("Just now")
        case "minutes": return a.n + " " + qsTr("minutes ago")
        case "hour": return qsTr("1 hour ago")
        case "hours": return a.n + " " + qsTr("hours ago")
        default: return a.text
        }
    }
    // The age and the item's link; outside text never becomes markup.
    function linkLine(pubDate, link) {
        var age = Boards.escapeHtml(ageText(pubDate))
        if (!Boards.isWebUrl(link))
            return age
        return age + " (<a href=\"" + Boards.escapeHtml(link) + "\">Link</a>)"
    }
    function descriptionText(d) { return Boards.plainText(Boards.removeLinks(d)) }

    function reload() {
        if (currentFeed === "") {
            if (!_offLogged)
                console.warn(log, "news feed is off: no feed address (news/feedUrl is not configured)")
            _offLogged = true
            feedModel.xml = ""
            loading = false
            return false
        }
        if (!Boards.isWebUrl(currentFeed)) {
            console.warn(log, "news feed refused: not a web address")
            feedModel.xml = ""
            loading = false
            return false
        }
        if (_request)
            return false
        loading = true
        _request = Boards.get(currentFeed, {}, feedTimeoutMs, requestTimer, function (ok, status, text, timedOut) {
            _request = null
            if (!ok)
                console.warn(log, timedOut ? "news feed timed out" : "news feed failed with status " + status)
            var next = ok ? text : ""
            if (next === "" || feedModel.xml === next) {
                feedModel.xml = next
                loading = false
                list.positionViewAtBeginning()
            } else {
                // The model's status change ends the loading.
                _awaitModel = true
                feedModel.xml = next
            }
        }, VAPI, maxReplyBytes)
        return true
    }

    XmlListModel {
        id: feedModel
        query: "/rss/channel/item[child::media:content]"
        namespaceDeclarations: "declare namespace media = 'http://search.yahoo.com/mrss/';"
        XmlRole { name: "title"; query: "title/string()" }
        XmlRole { name: "description"; query: "description/string()" }
        XmlRole { name: "image"; query: "media:content[1]/@url/string()" }
        XmlRole { name: "link"; query: "link/string()" }
        XmlRole { name: "pubDate"; query: "pubDate/string()" }
        onStatusChanged: {
            if (!root._awaitModel || status === XmlListModel.Loading)
                return
            root._awaitModel = false
            if (status === XmlListModel.Ready) {
                root.loading = false
                list.positionViewAtBeginning()
                list.currentIndex = 0
            } else if (status === XmlListModel.Error || status === XmlListModel.Null) {
                root.loading = false
            }
        }
    }

    ListView {
        id: list
        anchors.fill: parent
        anchors.margins: 15
        interactive: false
        clip: root.isPortrait
        model: feedModel
        delegate: Column {
            id: itemColumn
            objectName: "newsItem"
            width: list.width
            spacing: 8
            property alias titleItem: titleText
            property alias linkItem: linkText
            property alias descriptionItem: descriptionText
            property alias pictureItem: picture
            Item { width: 1; height: 8 }
            Row {
                width: parent.width
                spacing: 8
                FeedPicture {
                    id: picture
                    y: titleText.font.pixelSize / 4
                    width: root.imgSize
                    height: root.imgSize * 3 / 4
                    fillMode: Image.PreserveAspectFit
                    sourceSize.width: Math.min(Boards.kMaxPictureSide, root.imgSize * 2)
                    sourceSize.height: Math.min(Boards.kMaxPictureSide, root.imgSize * 2)
                    url: model.image
                }
                Text {
                    id: titleText
                    width: parent.width - picture.width - parent.spacing
                    text: model.title
                    textFormat: Text.PlainText
                    font.pixelSize: 26
                    font.bold: true
                    wrapMode: Text.WordWrap
                }
            }
            Text {
                id: linkText
                width: parent.width
                text: root.linkLine(model.pubDate, model.link)
                textFormat: Text.RichText
                font.pixelSize: 12
                font.italic: true
                onLinkActivated: if (Boards.isWebUrl(link)) Qt.openUrlExternally(link)
            }
            Text {
                id: descriptionText
                width: parent.width
                text: root.descriptionText(model.description)
                textFormat: Text.PlainText
                font.pixelSize: 14
                wrapMode: Text.WordWrap
                maximumLineCount: 4
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
        }
    }
    Timer {
        interval: root.refreshMs
        running: true
        repeat: true
        onTriggered: root.reload()
    }
    Component.onCompleted: {
        editor = Qt.createComponent("RssEditor.qml")
        reload()
    }
}
