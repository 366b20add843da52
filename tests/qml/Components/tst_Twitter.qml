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
