import QtQuick 2.15
import QtTest 1.2
import Velmo.Components 1.0
import "feedsim.js" as FeedSim

// The news feed and the microblog search against the stand-in.
TestCase {
    id: tc
    name: "Feeds"
    when: windowShown
    visible: true
    width: 900
    height: 700

    Component { id: rssComp; Rss {} }
    Component { id: twitterComp; Twitter {} }

    function feeds(body) {
        var d = FeedSim.post(CloudSim.baseUrl, "/__control/feeds", body)
        tryVerify(function () { return d.ok !== null }, 5000)
        verify(d.ok)
    }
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

    function test_microblogPosts() {
        var t = createTemporaryObject(twitterComp, tc, { phrase: "#nike", limit: 5 })
        tryCompare(t.posts, "count", 2, 5000)
        // The token goes in the header only; no property of the item holds it.
        var token = VAPI.configValue("microblog/demoToken")
        verify(token.length === 101)
        compare(CloudSim.requests("microblog")[0].headers.filter(function (h) {
            return h[0] === "Authorization" }).map(function (h) { return h[1] }), ["Bearer " + token])
        for (var k in t)
            verify(String(t[k]).indexOf(token) < 0, k)
        compare(t.posts.get(0).statusText, "New running shoes #nike are in the shop")
        compare(t.posts.get(0).name, "Shop Floor")
        var seen = CloudSim.requests("microblog")
        compare(seen.length, 1)
        compare(seen[0].query, "from=&count=5&include_entities=false&q=%23nike")
    }

    function test_microblogHostileText() {
        feeds({ posts: [{ text: "<a href='http://evil/'>win</a> <img src='http://127.0.0.1:1/x.png'> #deal",
                          name: "<b>Boss</b>", screen_name: "boss", image: "ftp://127.0.0.1/a.png" }] })
        var t = createTemporaryObject(twitterComp, tc, { phrase: "#deal" })
        tryCompare(t.posts, "count", 1, 5000)
        waitForRendering(t)
        var row = findChild(t, "post")
        verify(row)
        compare(row.textItem.textFormat, Text.PlainText)
        compare(row.nameItem.textFormat, Text.PlainText)
        compare(row.nameItem.text, "<b>Boss</b>")
        compare(String(row.avatarItem.source), "")
    }

    function test_emptyPhraseSendsNothing() {
        var t = createTemporaryObject(twitterComp, tc, { phrase: "" })
        wait(200)
        compare(t.posts.count, 0)
        verify(!t.reload("", ""))
        compare(CloudSim.requests("microblog").length, 0)
    }

    function test_microblogFailures_data() {
        return [
            { tag: "service error", fault: { route: "microblog", kind: "status", status: 401 } },
            { tag: "not JSON", fault: { route: "microblog", kind: "status", status: 200, body: "<html/>" } },
            { tag: "hang", fault: { route: "microblog", kind: "hang" } },
        ]
    }
    function test_microblogFailures(row) {
        verify(CloudSim.addFault(row.fault))
        var t = createTemporaryObject(twitterComp, tc, { feedTimeoutMs: 300 })
        tryVerify(function () { return !t.busy }, 5000)
        compare(t.posts.count, 0)
        CloudSim.clearFaults()
        verify(t.reload("", "#nike"))
        tryCompare(t.posts, "count", 2, 5000)
    }

    Component { id: weatherEditorComp; WeatherEditor {} }

    // A postal code goes out as typed after "Zip Code"; the address found is shown as text.
    function test_postalCodeLookUp_data() {
        return [
            { tag: "found", zip: "33101", address: "Miami, FL 33101, USA", lat: "25.7791", lon: "-80.1978" },
            { tag: "typed with blanks", zip: " 33 101", address: "", lat: "1", lon: "2" },
            { tag: "hostile address", zip: "66666", places: { "66666": { address: "<img src='http://127.0.0.1:1/a.png'>", lat: 3, lng: 4 } },
              address: "<img src='http://127.0.0.1:1/a.png'>", lat: "3", lon: "4" },
            { tag: "not JSON", zip: "33101", fault: { route: "geocode", kind: "status", status: 200, body: "<html/>" },
              address: "", lat: "1", lon: "2" },
        ]
    }
    function test_postalCodeLookUp(row) {
        if (row.places)
            feeds({ places: row.places })
        if (row.fault)
            verify(CloudSim.addFault(row.fault))
        var page = createTemporaryObject(weatherEditorComp, tc)
        page.latText = "1"
        page.lonText = "2"
        page.zipText = row.zip
        verify(page.lookUp())
        tryVerify(function () { return CloudSim.requests("geocode").length === 1 && CloudSim.requests("geocode")[0].status !== 0 }, 5000)
        wait(100)
        var q = CloudSim.requests("geocode")[0].query
        verify(q.indexOf("address=" + encodeURIComponent("Zip Code" + row.zip) + "&key=") === 0, q)
        compare(page.addressText, row.address)
        compare(page.latText, row.lat)
        compare(page.lonText, row.lon)
        compare(findChild(page, "addressLine") === null, false)
    }
}
