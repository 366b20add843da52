import QtQuick 2.15
import QtTest 1.2
import Velmo.Components 1.0
import "qrc:/Velmo/Components/boards.js" as Boards
import "feedsim.js" as FeedSim

// The photo feed downloads into the project it started in, and only there.
TestCase {
    id: tc
    name: "PhotoFeed"
    when: windowShown
    visible: true
    width: 900
    height: 800

    Component { id: feedComp; Flickr {} }
    // What a caption should show, laid out as plain text in the caption's font.
    Text { id: reference; textFormat: Text.PlainText; visible: false }

    property int projectNo: 0
    property string project: ""
    property var held: null

    function feeds(body) { FeedSim.feeds(tc, CloudSim.baseUrl, body) }
    function newProject() {
        var name = "Feeds" + (++projectNo)
        verify(VAPI.createProject(name))
        VAPI.setBaseFolder(name)
        return name
    }
    function init() {
        CloudSim.reset()
        project = newProject()
    }
    function make(props) {
        var f = createTemporaryObject(feedComp, tc, props)
        tryVerify(function () { return !f.busy }, 10000)
        return f
    }
    function pictureUrl(id) { return CloudSim.baseUrl + "/photos/" + id + "_b.png" }
    function stored(f, id) { return f.cacheFolder + "/" + Boards.pictureName(pictureUrl(id)) }

    function test_tagsInTheQuery_data() {
        return [
            { tag: "home", tags: "home", query: "tags=home&format=json", count: 2 },
            { tag: "empty tags", tags: "", query: "format=json", count: 3 },
            { tag: "number sign and ampersand", tags: "#home&x", query: "tags=%23home%26x&format=json", count: 0 },
            { tag: "two tags", tags: "home,garden", query: "tags=home%2Cgarden&format=json", count: 1 },
        ]
    }
    function test_tagsInTheQuery(row) {
        var f = make({ tags: row.tags })
        var seen = CloudSim.requests("photos")
        compare(seen.length, 1)
        compare(seen[0].query, row.query)
        compare(seen[0].path, "/services/feeds/photos_public.gne")
        if (row.count > 0)
            compare(f.model.length, row.count)
        compare(f.titleText, row.tags)
    }

    function test_picturesGoIntoTheProject() {
        var f = make({ tags: "home" })
        compare(f.model.length, 2)
        compare(f.model[0].img, stored(f, "p1"))
        compare(f.model[1].img, stored(f, "p2"))
        verify(f.cacheFolder.indexOf("images/photofeed-") === 0)
        verify(VAPI.fileExist(VAPI.getBaseFolder() + "/" + stored(f, "p1")))
        verify(VAPI.fileExist(VAPI.getBaseFolder() + "/" + stored(f, "p2")))
        compare(f.model[0].name, "<b>Ann</b>:  Kitchen window")
        // The slideshow took the new slides and runs.
        compare(f.slideshow.slides.length, 2)
        verify(f.slideshow.mainTimer.running)
        tryCompare(f.slideshow.slides[0].picture, "status", Image.Ready, 5000)
        verify(f.slideshow.slides[0].picture.sourceSize.width <= Boards.kMaxPictureSide)
    }

    function test_missingPictureKeepsItsAddress() {
        verify(CloudSim.addFault({ route: "picture", kind: "status", status: 404, pathContains: "/photos/p2_" }))
        var f = make({ tags: "home" })
        compare(f.model[0].img, stored(f, "p1"))
        compare(f.model[1].img, pictureUrl("p2"))
        verify(!VAPI.fileExist(VAPI.getBaseFolder() + "/" + stored(f, "p2")))
    }

    // A picture whose download failed is shown from its address, fetched
    // within the picture bound; one past it shows the no-picture icon.
    function test_failedDownloadShownFromAddress_data() {
        return [
            { tag: "fits", sizes: {}, shown: true },
            { tag: "past the bound", sizes: { "p2_b.png": { head: 1000, get: 300000 } }, shown: false },
        ]
    }
    function test_failedDownloadShownFromAddress(row) {
        feeds({ pictureSizes: row.sizes })
        verify(CloudSim.addFault({ route: "picture", kind: "status", status: 500, method: "GET",
                                   pathContains: "/photos/p2_", times: 1 }))
        var f = make({ tags: "home", maxPictureBytes: 100000 })
        compare(f.model[1].img, pictureUrl("p2"))
        var pic = f.slideshow.slides[1].picture
        tryCompare(pic, "status", Image.Ready, 5000)
        if (row.shown)
            verify(String(pic.source).indexOf("data:") === 0, pic.source)
        else
            compare(String(pic.source), "qrc:///Velmo/Components/icons/noImage.png")
    }

    function test_oldPicturesGo() {
        var f = make({ tags: "home" })
        var p2 = VAPI.getBaseFolder() + "/" + stored(f, "p2")
        verify(VAPI.fileExist(p2))
        feeds({ photos: [{ id: "p1", title: "Kitchen window", author: "Ann", tags: "home" },
                         { id: "p4", title: "Porch", author: "Dee", tags: "home" }] })
        verify(f.getPicsForTags("home"))
        tryVerify(function () { return !f.busy }, 10000)
        verify(!VAPI.fileExist(p2))
        verify(VAPI.fileExist(VAPI.getBaseFolder() + "/" + stored(f, "p1")))
        verify(VAPI.fileExist(VAPI.getBaseFolder() + "/" + stored(f, "p4")))
    }

    function test_unreadableReplyKeepsSlides_data() {
        return [
            { tag: "not JSON", fault: { route: "photos", kind: "status", status: 200, body: "<feed/>" } },
            { tag: "status 500", fault: { route: "photos", kind: "status", status: 500 } },
            { tag: "hang", fault: { route: "photos", kind: "hang" } },
        ]
    }
    function test_unreadableReplyKeepsSlides(row) {
        var f = make({ tags: "home", feedTimeoutMs: 400 })
        compare(f.slideshow.slides.length, 2)
        verify(CloudSim.addFault(row.fault))
        verify(f.getPicsForTags("home"))
        // A refresh starts from two loading entries, and they stay when it fails.
        compare(f.model.length, 2)
        compare(f.model[0].name, "loading")
        compare(f.slideshow.slides.length, 2)
        compare(f.slideshow.slides[1].entry.name, "loading")
        tryVerify(function () { return !f.busy }, 5000)
        compare(f.model.length, 2)
        compare(f.model[1].name, "loading")
        compare(f.slideshow.slides.length, 2)
        compare(f.slideshow.slides[0].entry.name, "loading")
        verify(f.slideshow.mainTimer.running)
        // The failed refresh freed the next one.
        CloudSim.clearFaults()
        verify(f.getPicsForTags("home"))
        tryVerify(function () { return !f.busy }, 10000)
    }

    function test_secondRefreshStartsNothing() {
        verify(CloudSim.addFault({ route: "photos", kind: "delay", delayMs: 300 }))
        var f = createTemporaryObject(feedComp, tc, { tags: "home" })
        verify(f.busy)
        verify(!f.getPicsForTags("home"))
        tryVerify(function () { return !f.busy }, 10000)
        compare(CloudSim.requests("photos").length, 1)
    }

    function test_hostileFeedText() {
        feeds({ photos: [{ id: "h1", title: "<img src='http://127.0.0.1:1/x.png'> & <a href='x'>go</a>",
                           author: "<font color='red'>Mal</font>", tags: "home" },
                         { id: "h2", title: "file", author: "Eve", tags: "home", media: "file:///etc/hostname_m.png" }] })
        var f = make({ tags: "home" })
        compare(f.model[0].name, "<b>&lt;font color='red'&gt;Mal&lt;/font&gt;</b>:  "
                + "&lt;img src='http://127.0.0.1:1/x.png'&gt; &amp; &lt;a href='x'&gt;go&lt;/a&gt;")
        // An address that is not a web address is neither fetched nor shown.
        compare(f.model[1].img, "qrc:///Velmo/Components/icons/noImage.png")
        compare(CloudSim.requests("picture").filter(function (r) { return r.method === "GET" }).length, 1)
    }

    // A caption shows its text as written, apostrophes and markup characters included.
    function test_captionRenderedText_data() {
        return [
            { tag: "apostrophe", title: "Ann's kitchen isn't small" },
            { tag: "quotes and ampersand", title: "\"Tea\" & 'cake'" },
            { tag: "markup characters", title: "<b>no</b> <i>tags</i>" },
        ]
    }
    function test_captionRenderedText(row) {
        feeds({ photos: [{ id: "c1", title: row.title, author: "", tags: "home" },
                         { id: "c2", title: "x", author: "", tags: "home" }] })
        var f = make({ tags: "home" })
        var slide = f.slideshow.slides[0]
        var shown = slide.captionItem.textItem
        tryVerify(function () { return shown.visible }, 3000, "the caption never showed")
        compare(shown.lineCount, 1)
        reference.font = shown.font
        reference.font.bold = false
        // Styled text shows the two blanks after the colon as one.
        reference.text = ": " + row.title
        // The caption's author part is empty and bold; the rest is the title.
        verify(Math.abs(shown.contentWidth - reference.contentWidth) < 2,
               "shown " + shown.contentWidth + " px, expected " + reference.contentWidth + " px")
    }

    // A project switch in the middle of a refresh writes nothing into the other project.
    function test_projectSwitchDuringRefresh() {
        verify(CloudSim.addFault({ route: "picture", kind: "delay", delayMs: 400, method: "GET" }))
        var f = createTemporaryObject(feedComp, tc, { tags: "home" })
        var gets = function () { return CloudSim.requests("picture").filter(function (r) { return r.method === "GET" }).length }
        // The switch comes while the first picture downloads.
        tryVerify(function () { return gets() > 0 }, 5000)
        var first = VAPI.getBaseFolder()
        newProject()
        tryVerify(function () { return !f.busy }, 10000)
        verify(!VAPI.fileExist(VAPI.getBaseFolder() + "/" + f.cacheFolder))
        verify(!VAPI.fileExist(VAPI.getBaseFolder() + "/images"))
        compare(gets(), 1)
        // The picture that was on its way went where the refresh started.
        verify(VAPI.fileExist(first + "/" + stored(f, "p1")))
        // The slides stayed as they were.
        compare(f.model[0].name, "loading")
    }

    // The feed's reply comes after the item has gone: no picture is fetched or stored.
    function test_itemGoneDuringRefresh() {
        verify(CloudSim.addFault({ route: "photos", kind: "delay", delayMs: 400 }))
        held = feedComp.createObject(tc, { tags: "home" })
        var folder = VAPI.getBaseFolder() + "/" + held.cacheFolder
        verify(held.busy)
        held.destroy()
        tryVerify(function () { return held === null }, 5000)
        tryVerify(function () { var r = CloudSim.requests("photos"); return r.length > 0 && r[0].status === 200 }, 5000)
        wait(300)
        compare(CloudSim.requests("picture").length, 0)
        verify(!VAPI.fileExist(folder))
    }

    // A server that lies about a picture's size, or will not say it, is cut
    // off at the bound: nothing of it stays, and it is not shown from its address.
    function test_pictureBoundedWhileDownloading_data() {
        return [
            { tag: "HEAD says 1000 bytes", sizes: { "p1_b.png": { head: 1000, get: 3000000 } } },
            { tag: "HEAD refused", sizes: { "p1_b.png": { head: -1, get: 3000000 } } },
        ]
    }
    function test_pictureBoundedWhileDownloading(row) {
        feeds({ pictureSizes: row.sizes })
        var bound = 100000
        ignoreWarning(new RegExp("download stopped: larger than " + bound + " bytes"))
        var f = make({ tags: "home", maxPictureBytes: bound })
        compare(f.model.length, 2)
        compare(f.model[0].img, "qrc:///Velmo/Components/icons/noImage.png")
        compare(f.model[1].img, stored(f, "p2"))
        verify(!VAPI.fileExist(VAPI.getBaseFolder() + "/" + stored(f, "p1")))
        wait(300)
        var p1 = CloudSim.requests("picture").filter(function (r) { return r.method === "GET" && r.path.indexOf("/photos/p1_") === 0 })
        compare(p1.length, 1)
    }

    // Pictures that feed content names on loopback, by name or on another
    // port, are never asked for; the configured service host is.
    function test_contentOnLoopbackRefused() {
        var port = CloudSim.baseUrl.replace(/^.*:/, "")
        feeds({ photos: [{ id: "l1", title: "name", author: "Eve", tags: "home",
                           media: "http://localhost:" + port + "/photos/l1_m.png" },
                         { id: "l2", title: "other port", author: "Eve", tags: "home",
                           media: "http://127.0.0.1:1/photos/l2_m.png" },
                         { id: "l3", title: "mapped", author: "Eve", tags: "home",
                           media: "http://[::ffff:127.0.0.1]:" + port + "/photos/l3_m.png" },
                         { id: "p1", title: "own", author: "Ann", tags: "home" }] })
        ignoreWarning(/feed address refused/)
        ignoreWarning(/feed address refused/)
        ignoreWarning(/feed address refused/)
        var f = make({ tags: "home" })
        compare(f.model.length, 4)
        for (var k = 0; k < 3; ++k)
            compare(f.model[k].img, "qrc:///Velmo/Components/icons/noImage.png")
        compare(f.model[3].img, stored(f, "p1"))
        wait(300)
        var asked = CloudSim.requests("picture").map(function (r) { return r.path })
        compare(asked.filter(function (p) { return p.indexOf("/photos/l") === 0 }).length, 0, asked.join(" "))
    }

    // A picture larger than the bound is not downloaded and not shown.
    function test_pictureSizeBound() {
        ignoreWarning("photo feed picture refused: larger than 1000 bytes")
        ignoreWarning("photo feed picture refused: larger than 1000 bytes")
        var f = make({ tags: "home", maxPictureBytes: 1000 })
        compare(f.model.length, 2)
        compare(f.model[0].img, "qrc:///Velmo/Components/icons/noImage.png")
        compare(CloudSim.requests("picture").filter(function (r) { return r.method === "GET" }).length, 0)
        verify(!VAPI.fileExist(VAPI.getBaseFolder() + "/" + stored(f, "p1")))
    }
}
