import QtQuick 2.15
import QtTest 1.2
import Velmo.Components 1.0
import "feedsim.js" as FeedSim

// The microblog search against the stand-in.
TestCase {
    id: tc
    name: "Feeds"
    when: windowShown
    visible: true
    width: 900
    height: 700

    Component { id: twitterComp; Twitter {} }

    function feeds(body) { FeedSim.feeds(tc, CloudSim.baseUrl, body) }
    function init() { CloudSim.reset() }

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

    // Avatars come bounded and from public hosts or the configured service
    // only; the others show the no-picture icon and are never asked for.
    function test_avatarsBoundedAndPublic_data() {
        var port = CloudSim.baseUrl.replace(/^.*:/, "")
        return [
            { tag: "the service's own", image: CloudSim.baseUrl + "/photos/own_s.png", shown: true },
            { tag: "loopback by name", image: "http://localhost:" + port + "/photos/lo_s.png", refused: true },
            { tag: "mapped loopback", image: "http://[::ffff:127.0.0.1]:" + port + "/photos/m_s.png", refused: true },
            { tag: "too large", image: CloudSim.baseUrl + "/photos/big_s.png", tooLarge: true },
        ]
    }
    function test_avatarsBoundedAndPublic(row) {
        feeds({ posts: [{ text: "hello #deal", name: "Ann", screen_name: "ann", image: row.image }],
                pictureSizes: { "big_s.png": { get: 3 * 1024 * 1024 } } })
        if (row.refused)
            ignoreWarning(/feed address refused/)
        if (row.tooLarge)
            ignoreWarning(/reply stopped: larger than/)
        var t = createTemporaryObject(twitterComp, tc, { phrase: "#deal" })
        tryCompare(t.posts, "count", 1, 5000)
        var row0 = findChild(t, "post")
        var pic = row0.avatarItem
        tryVerify(function () { return pic.status === Image.Ready }, 5000)
        if (row.shown) {
            verify(String(pic.source).indexOf("data:") === 0)
            verify(pic.implicitWidth > 0)
        } else {
            compare(String(pic.source), "qrc:///Velmo/Components/icons/noImage.png")
        }
        var asked = CloudSim.requests("picture").map(function (r) { return r.path })
        if (row.refused)
            compare(asked.length, 0, asked.join(" "))
    }

    // A search reply past the bound is dropped: the list stays empty.
    function test_replyBounded() {
        ignoreWarning(/reply stopped: larger than 200 bytes/)
        ignoreWarning(/microblog search failed/)
        var t = createTemporaryObject(twitterComp, tc, { phrase: "#nike", maxReplyBytes: 200 })
        tryCompare(t, "busy", false, 5000)
        compare(t.posts.count, 0)
        compare(CloudSim.requests("microblog").length, 1)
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
}
