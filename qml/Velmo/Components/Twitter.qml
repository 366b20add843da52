import QtQuick 2.15
import QtGraphicalEffects 1.15
import "boards.js" as Boards

// The latest microblog posts that match a search phrase.
Item {
    id: root
    width: 500
    height: 550
    clip: true

    property int element: -1
    property var editor
    property var preview: Component {
        Image {
            anchors.fill: parent
            anchors.margins: 4 * dp
            fillMode: Image.PreserveAspectFit
            source: "icons/twitter.png"
        }
    }
    property string cPrototype: "Twitter {\n    width: 500\n    height: 550\n    phrase: '#nike'\n    limit: 10\n    pixelSize: 20\n    avatarSize: 70\n    spacing: 0\n}"

    property string phrase: "#nike"
    property int limit: 10
    property int pixelSize: 20
    property int avatarSize: 70
    property int spacing: 0
    property alias posts: postModel
    property int feedTimeoutMs: Boards.kFeedTimeoutMs
    property int maxReplyBytes: Boards.kMaxReplyBytes
    readonly property int refreshMs: 900000
    readonly property bool busy: _request !== null

    property var _request: null
    property bool _offLogged: false

    LoggingCategory { id: log; name: "velmo.components" }
    Timer { id: requestTimer }

    // The bearer token comes from the configuration only and is never kept
    // in a property (properties show in the editor and travel with projects).
    function bearerToken() {
        var key = VAPI.configValue("microblog/consumerKey")
        var secret = VAPI.configValue("microblog/consumerSecret")
        if (key === "" || secret === "")
            return VAPI.configValue("microblog/demoToken")
        return VAPI.configValue("microblog/bearerToken")
    }

    function reload(from, phrase) {
        postModel.clear()
        from = from === undefined || from === null ? "" : String(from)
        phrase = phrase === undefined || phrase === null ? "" : String(phrase)
        if (from === "" && phrase === "")
            return false
        var base = VAPI.configValue("microblog/url")
        var token = bearerToken()
        if (base === "" || token === "") {
            if (!_offLogged)
                console.warn(log, "microblog search is off: microblog/url or its token is not configured")
            _offLogged = true
            return false
        }
        if (_request)
            return false
        var url = base + "/1.1/search/tweets.json?from=" + encodeURIComponent(from) + "&count=" + limit
                  + "&include_entities=false&q=" + encodeURIComponent(phrase)
        _request = Boards.get(url, { "Authorization": "Bearer " + encodeURIComponent(token) }, feedTimeoutMs, requestTimer,
                              function (ok, status, text, timedOut) {
            _request = null
            var r = null
            try {
                r = JSON.parse(text)
            } catch (e) {
                r = null
            }
            if (r && r.errors && r.errors.length) {
                console.debug(log, "Error fetching tweets: " + String(r.errors[0].message))
                return
            }
            if (!ok || !r || !Array.isArray(r.statuses)) {
                console.warn(log, timedOut ? "microblog search timed out" : "microblog search failed with status " + status)
                return
            }
            for (var i = 0; i < r.statuses.length; ++i) {
                var s = r.statuses[i]
                var u = s.user || {}
                postModel.append({ statusText: str(s.text), twitterName: str(u.screen_name), name: str(u.name),
                                   userImage: Boards.webPicture(u.profile_image_url), uri: Boards.webPicture(u.url),
                                   published: str(s.created_at) })
            }
        }, VAPI, maxReplyBytes)
        return true
    }
    function str(v) { return v === undefined || v === null ? "" : String(v) }

    ListModel { id: postModel }

    ListView {
        id: list
        anchors.fill: parent
        interactive: false
        spacing: root.spacing
        model: postModel
        delegate: Rectangle {
            objectName: "post"
            property alias nameItem: nameText
            property alias textItem: postText
            property alias avatarItem: avatar
            width: list.width
            height: Math.max(72, postText.y + postText.height + 10)
            color: "white"
            Rectangle { width: parent.width; height: 1; color: "#ECECEC" }
            Rectangle { width: parent.width; height: 1; color: "#ECECEC"; anchors.bottom: parent.bottom }
            FeedPicture {
                id: avatar
                x: 10
                y: 9
                width: root.avatarSize
                height: root.avatarSize
                fillMode: Image.PreserveAspectCrop
                sourceSize.width: Math.min(Boards.kMaxPictureSide, root.avatarSize * 2)
                sourceSize.height: Math.min(Boards.kMaxPictureSide, root.avatarSize * 2)
                url: model.userImage
                visible: false
            }
            Rectangle {
                id: avatarMask
                anchors.fill: avatar
                radius: 10
                visible: false
            }
            OpacityMask {
                anchors.fill: avatar
                source: avatar
                maskSource: avatarMask
            }
            Text {
                id: nameText
                x: avatar.x + avatar.width + 10
                y: avatar.y - 3
                width: parent.width - x - 10
                text: model.name
                textFormat: Text.PlainText
                font.bold: true
                font.pixelSize: root.pixelSize
                color: "#5F5F5F"
                elide: Text.ElideRight
            }
            Text {
                id: postText
                x: nameText.x
                anchors.top: nameText.bottom
                width: parent.width - x - 10
                text: model.statusText
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                font.pixelSize: root.pixelSize
                color: "#5F5F5F"
            }
        }
    }
    Timer {
        interval: root.refreshMs
        running: true
        repeat: true
        onTriggered: root.reload("", root.phrase)
    }
    Component.onCompleted: {
        editor = Qt.createComponent("TwitterEditor.qml")
        reload("", phrase)
    }
}
