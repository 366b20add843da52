import QtQuick 2.15
import "boards.js" as Boards

// The public photo feed for a set of tags as a slideshow of zooming pictures.
Rectangle {
    id: root
    width: 600
    height: 700
    radius: 10
    border.color: "lightgray"

    property int element: -1
    property var editor
    property var preview: Component {
        Image {
            anchors.fill: parent
            anchors.margins: 4 * dp
            fillMode: Image.PreserveAspectFit
            source: "icons/flickr.png"
        }
    }
    property string cPrototype: "Flickr {\n    width: 600\n    height: 700\n    tags: 'home'\n    quality: 'high'\n}"

    property string tags: "home"
    property string quality: "high"
    property int textSize: 28
    readonly property var loadingEntry: ({ img: "qrc:///Velmo/Components/icons/noImage.png", details: "loading", name: "loading" })
    property var model: [loadingEntry]
    property alias slideshow: slideshow
    property alias titleText: title.text
    property int feedTimeoutMs: Boards.kFeedTimeoutMs
    property int maxReplyBytes: Boards.kMaxReplyBytes
    property int maxPictureBytes: Boards.kMaxPictureBytes
    readonly property int refreshMs: 900000
    readonly property bool busy: _run !== null
    // Downloaded pictures live in a folder of their own per tag set.
    readonly property string cacheFolder: Boards.folderName("images/photofeed", tags)

    property var _run: null
    property bool _offLogged: false

    LoggingCategory { id: log; name: "velmo.components" }
    Timer { id: requestTimer }
    Timer { id: probeTimer }

    function feedUrl(t) {
        var base = VAPI.configValue("photos/url")
        if (base === "")
            return ""
        return base + "/services/feeds/photos_public.gne?" + (t !== "" ? "tags=" + encodeURIComponent(t) + "&" : "")
               + "format=json"
    }

    // The feed wraps its JSON object in a function call.
    function parseFeed(text) {
        try {
            var r = JSON.parse(String(text).substring(15, String(text).length - 1))
            return r && Array.isArray(r.items) ? r : null
        } catch (e) {
            return null
        }
    }

    function caption(item, k, n) {
        var author = String(item.author === undefined ? "" : item.author)
        author = author.substring(20, author.length - 2)
        return "<b>" + Boards.escapeHtml(author) + "</b>:  " + Boards.escapeHtml(item.title === undefined ? "" : item.title)
    }

    function getPicsForTags(t) {
        t = t === undefined || t === null ? "" : String(t)
        var url = feedUrl(t)
        if (url === "") {
            if (!_offLogged)
                console.warn(log, "photo feed is off: photos/url is not configured")
            _offLogged = true
            return false
        }
        if (_run)
            return false
        // Everything this refresh writes goes to the project it started in.
        var run = { alive: true, project: VAPI.getBaseFolder(), folder: cacheFolder, tags: t }
        run.target = run.project + "/" + run.folder
        _run = run
        title.text = t + " …"
        showEntries([loadingEntry, loadingEntry])
        run.request = Boards.get(url, { "Accept": "application/json", "Content-type": "application/json" }, feedTimeoutMs,
                   requestTimer, function (ok, status, text, timedOut) {
            if (!run.alive)
                return
            var feed = ok ? parseFeed(text) : null
            if (!feed) {
                console.warn(log, timedOut ? "photo feed timed out" : ok ? "photo feed reply could not be read"
                                                                      : "photo feed failed with status " + status)
                finishRun(run, null)
                return
            }
            fetchPictures(run, feed.items, 0, [])
        }, VAPI, maxReplyBytes)
        return true
    }

    // Pictures one after another; each is checked for its size first.
    function fetchPictures(run, items, k, entries) {
        if (!run.alive)
            return
        if (k >= items.length) {
            finishRun(run, entries)
            return
        }
        var item = items[k] || {}
        title.text = run.tags + " " + k + "/" + items.length
        var m = item.media && typeof item.media.m === "string" ? item.media.m : ""
        var big = m.length > 6 ? m.slice(0, -6) + "_b" + m.slice(-4) : m
        var entry = { img: "", name: caption(item, k, items.length), details: "" }
        if (!Boards.isWebUrl(big)) {
            entries.push(entry)
            fetchPictures(run, items, k + 1, entries)
            return
        }
        // A picture the feed names on a private or loopback host is not fetched at all.
        if (!VAPI.isFetchableContentUrl(big)) {
            entries.push(entry)
            fetchPictures(run, items, k + 1, entries)
            return
        }
        entry.img = big
        probe(run, big, function (fits) {
            if (!run.alive)
                return
            if (fits) {
                var name = Boards.pictureName(big)
                if (VAPI.getFile(big, run.target, name, maxPictureBytes, true))
                    entry.img = run.folder + "/" + name
                else if (VAPI.lastDownloadError() !== "failed")
                    // Shown from its address, it would be fetched whole into memory.
                    entry.img = ""
                if (!run.alive)
                    return
                if (VAPI.getBaseFolder() !== run.project) {
                    console.warn(log, "photo feed refresh stopped: the project changed")
                    run.alive = false
                    _run = null
                    return
                }
            } else {
                entry.img = ""
            }
            entries.push(entry)
            fetchPictures(run, items, k + 1, entries)
        })
    }

    // fits(true) when the picture answers and is not larger than the bound.
    function probe(run, url, fits) {
        var xhr = new XMLHttpRequest()
        var finished = false
        function end(v) {
            if (finished)
                return
            finished = true
            Boards.releaseTimer(probeTimer, onTimeout)
            if (run.alive)
                fits(v)
        }
        function onTimeout() {
            xhr.onreadystatechange = function () {}
            xhr.abort()
            end(true)
        }
        probeTimer.interval = Boards.kProbeTimeoutMs
        probeTimer.repeat = false
        probeTimer.triggered.connect(onTimeout)
        xhr.onreadystatechange = function () {
            // Once the item is gone its scope is too: touch nothing of it.
            if (xhr.readyState !== XMLHttpRequest.DONE || !run.alive)
                return
            var len = Number(xhr.getResponseHeader("Content-Length"))
            if (xhr.status === 200 && !isNaN(len) && len > maxPictureBytes) {
                console.warn(log, "photo feed picture refused: larger than " + maxPictureBytes + " bytes")
                end(false)
            } else {
                end(true)
            }
        }
        xhr.open("HEAD", url)
        probeTimer.start()
        xhr.send()
    }

    function finishRun(run, entries) {
        run.alive = false
        _run = null
        title.text = run.tags
        if (entries === null || entries.length === 0)
            return
        for (var k = 0; k < entries.length; ++k)
            if (entries[k].img === "")
                entries[k].img = "qrc:///Velmo/Components/icons/noImage.png"
        showEntries(entries)
        keepOnly(run, entries)
    }

    // New slides for new entries; the slide timer runs when there are several.
    function showEntries(entries) {
        slideshow.mainTimer.stop()
        slideshow.offsetTimer.stop()
        model = entries
        slidesFromRepeater()
        if (entries.length > 1)
            slideshow.mainTimer.start()
        else if (slideshow.slides.length === 1)
            slideshow.slides[0].visible = true
    }

    // The folder's index names this refresh's pictures; the others go.
    function keepOnly(run, entries) {
        var keep = {}
        var names = []
        for (var k = 0; k < entries.length; ++k) {
            var img = entries[k].img
            if (img.indexOf(run.folder + "/") === 0) {
                var n = img.substr(run.folder.length + 1)
                keep[n] = true
                names.push(n)
            }
        }
        var index = run.target + "/index.txt"
        var old = VAPI.fileExist(index) ? VAPI.readTextFile(index).split("\n") : []
        for (var i = 0; i < old.length; ++i) {
            var o = old[i].trim()
            if (/^[0-9a-f]{16}\.(jpg|jpeg|png|gif|webp)$/.test(o) && !keep[o])
                VAPI.removeFile(run.target + "/" + o)
        }
        if (names.length > 0 || old.length > 0)
            VAPI.writeToFile(names.join("\n") + "\n", index)
    }

    function slidesFromRepeater() {
        var list = []
        for (var k = 0; k < slideRepeater.count; ++k) {
            var s = slideRepeater.itemAt(k)
            if (s && s.isSlide === true) {
                s.i = list.length
                s.visible = false
                list.push(s)
            }
        }
        slideshow.slides = list
        slideshow.mainTimer.i = 0
        slideshow.mainTimer.prev = -1
    }

    Image {
        id: logo
        x: 10
        y: 10
        width: root.height / 9
        height: width
        fillMode: Image.PreserveAspectFit
        source: "icons/flickr.png"
    }
    Text {
        id: title
        anchors.left: logo.right
        anchors.leftMargin: 10
        anchors.top: logo.top
        height: logo.height
        width: root.width - logo.width - 30
        verticalAlignment: Text.AlignVCenter
        text: root.tags
        textFormat: Text.PlainText
        font.bold: true
        font.pixelSize: root.textSize
        color: "#365899"
        elide: Text.ElideLeft
    }
    Slideshow {
        id: slideshow
        anchors.top: logo.bottom
        anchors.topMargin: 10
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 1
        color: "transparent"
        clip: true
        Repeater {
            id: slideRepeater
            model: root.model
            Slide {
                id: slide
                objectName: "photoSlide"
                property var entry: modelData
                property alias picture: picture
                property alias captionItem: captionText
                readonly property bool zoomIn: Math.random() < 0.5
                // A picture whose download failed is shown from its address,
                // fetched within the same bound.
                readonly property bool fromWeb: Boards.isWebUrl(entry.img)
                duration: 7000 + Math.round(Math.random() * 999)
                width: slideshow.width
                height: slideshow.height
                Image {
                    anchors.fill: parent
                    source: picture.source
                    sourceSize.width: 9
                    sourceSize.height: 9
                    fillMode: Image.PreserveAspectCrop
                    visible: picture.status === Image.Ready
                    opacity: 0.6
                }
                FeedPicture {
                    id: webCopy
                    visible: false
                    url: slide.fromWeb ? String(slide.entry.img) : ""
                    maxBytes: root.maxPictureBytes
                    sourceSize.width: 9
                    sourceSize.height: 9
                }
                KImage {
                    id: picture
                    element: -1
                    anchors.fill: parent
                    fillMode: Image.PreserveAspectFit
                    sourceSize.width: Boards.kMaxPictureSide
                    sourceSize.height: Boards.kMaxPictureSide
                    kScale0: slide.zoomIn ? 1 : 1.2
                    kScale1: slide.zoomIn ? 1.2 : 1
                    kTime: Math.max(1, slide.duration - 1000)
                    source: slide.fromWeb ? webCopy.source
                                          : slide.entry.img === undefined ? "" : VAPI.resolveUrl(String(slide.entry.img))
                }
                LiveText {
                    id: captionText
                    element: -1
                    x: 10 * dp
                    y: slide.height - height - 10
                    text: slide.entry.name === undefined ? "" : String(slide.entry.name)
                    color: "#365899"
                    font.pixelSize: root.textSize
                    textItem.width: slide.width - 20 * dp
                    textItem.textFormat: Text.StyledText
                    textItem.horizontalAlignment: Text.AlignLeft
                    textItem.wrapMode: Text.WordWrap
                    textItem.maximumLineCount: 4
                    textItem.elide: Text.ElideRight
                    animation: [textAnimations.rollLeft, textAnimations.sweepRight,
                                textAnimations.sweepUp][slideshow.rand(3)]
                    enterTime: 0
                    exitTime: Math.max(0, slide.duration - 1000)
                    borderColor: "black"
                    borderWidth: 1
                }
            }
        }
        Component.onCompleted: root.slidesFromRepeater()
    }
    Timer {
        interval: root.refreshMs
        running: true
        repeat: true
        onTriggered: root.getPicsForTags(root.tags)
    }
    Component.onDestruction: {
        if (_run)
            _run.alive = false
    }
    Component.onCompleted: {
        editor = Qt.createComponent("FlickrEditor.qml")
        getPicsForTags(tags)
    }
}
