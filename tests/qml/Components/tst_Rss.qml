import QtQuick 2.15
import QtTest 1.2
import Velmo.Components 1.0
import "feedsim.js" as FeedSim

// The news feed against the stand-in.
TestCase {
    id: tc
    name: "Feeds"
    when: windowShown
    visible: true
    width: 900
    height: 700

    Component { id: rssComp; Rss {} }

    function feeds(body) { FeedSim.feeds(tc, CloudSim.baseUrl, body) }
    function init() { CloudSim.reset() }

    function newsItems(r) {
        var out = []
        for (var i = 0; i < r.list.count; ++i)
            out.push(r.list.itemAtIndex(i))
        return out
    }

    function test_newsItemsWithPictures() {
        var r = createTemporaryObject(rssComp, tc)
        tryCompare(r, "loading", false, 5000)
        // The item without a picture is left out.
        compare(r.model.count, 3)
        waitForRendering(r)
        var items = newsItems(r)
        compare(items[0].titleItem.text, "Harbour festival opens")
        // Each link gives way to its own text.
        compare(items[0].descriptionItem.text, "Boats and music all weekend. Read more about the programme.")
        verify(items[0].linkItem.text.indexOf("30 minutes ago") === 0, items[0].linkItem.text)
        verify(items[1].linkItem.text.indexOf("1 hour ago") === 0, items[1].linkItem.text)
        compare(items[2].linkItem.text.indexOf("ago"), -1)
        tryCompare(items[0].pictureItem, "status", Image.Ready, 5000)
        verify(items[0].pictureItem.sourceSize.width <= 2048)
        compare(CloudSim.requests("rss").length, 1)
    }

    // A feed past the bound is dropped whole: the list stays empty.
    function test_feedBounded() {
        ignoreWarning(/reply stopped: larger than 500 bytes/)
        ignoreWarning(/news feed failed/)
        var r = createTemporaryObject(rssComp, tc, { maxReplyBytes: 500 })
        tryCompare(r, "loading", false, 5000)
        compare(r.model.count, 0)
        compare(CloudSim.requests("rss").length, 1)
    }

    // News pictures on loopback hosts other than the service are never asked for.
    function test_newsPictureOnLoopbackRefused() {
        var port = CloudSim.baseUrl.replace(/^.*:/, "")
        feeds({ news: [{ title: "t", description: "d", link: "http://news.test/1",
                         image: "http://localhost:" + port + "/photos/lo_m.png", ageMinutes: 5 }] })
        ignoreWarning(/feed address refused/)
        var r = createTemporaryObject(rssComp, tc)
        tryCompare(r, "loading", false, 5000)
        compare(r.model.count, 1)
        waitForRendering(r)
        var pic = newsItems(r)[0].pictureItem
        tryCompare(pic, "source", "qrc:///Velmo/Components/icons/noImage.png", 5000)
        compare(CloudSim.requests("picture").length, 0)
    }

    function test_hostileNewsText() {
        feeds({ news: [{ title: "<img src='http://127.0.0.1:1/t.png'><b>Bold</b>",
                         description: "<script>x()</script><p>Fish &amp; chips <a href=\"http://a/\">here</a></p>",
                         link: "javascript:alert(1)", image: "n9_m", ageMinutes: 5 },
                       { title: "Not a web picture", description: "d", link: "http://news.test/\"><img/src=x>",
                         image: "file:///etc/passwd", ageMinutes: 5 }] })
        var r = createTemporaryObject(rssComp, tc)
        tryCompare(r, "loading", false, 5000)
        compare(r.model.count, 2)
        waitForRendering(r)
        var items = newsItems(r)
        compare(items[0].titleItem.text, "<img src='http://127.0.0.1:1/t.png'><b>Bold</b>")
        compare(items[0].titleItem.textFormat, Text.PlainText)
        compare(items[0].descriptionItem.text, "Fish & chips here")
        // A link that is not a web address is not offered.
        compare(items[0].linkItem.text.indexOf("<a"), -1)
        // A quote in a link cannot close the attribute.
        verify(items[1].linkItem.text.indexOf("&quot;&gt;&lt;img") > 0, items[1].linkItem.text)
        compare(String(items[1].pictureItem.source), "")
    }

    function test_newsFailures_data() {
        return [
            { tag: "status 500", fault: { route: "rss", kind: "status", status: 500 } },
            { tag: "not XML", fault: { route: "rss", kind: "status", status: 200, body: "{\"not\": \"xml\"}" } },
            { tag: "hang", fault: { route: "rss", kind: "hang" } },
        ]
    }
    function test_newsFailures(row) {
        verify(CloudSim.addFault(row.fault))
        var r = createTemporaryObject(rssComp, tc, { feedTimeoutMs: 300 })
        tryCompare(r, "loading", false, 5000)
        compare(r.model.count, 0)
        verify(!r.busy)
        // The failed request freed the refresh.
        CloudSim.clearFaults()
        verify(r.reload())
        tryCompare(r.model, "count", 3, 5000)
    }

    function test_secondRefreshStartsNothing() {
        verify(CloudSim.addFault({ route: "rss", kind: "delay", delayMs: 400 }))
        var r = createTemporaryObject(rssComp, tc)
        verify(r.busy)
        verify(!r.reload())
        tryCompare(r, "loading", false, 5000)
        compare(CloudSim.requests("rss").length, 1)
    }
}
