import QtQuick 2.15
import QtTest 1.2
import "qrc:/Velmo/Components/boards.js" as Boards

// Outside text and addresses as the feeds take them.
TestCase {
    name: "FeedText"

    // 2002-10-02 13:00:00 UTC
    readonly property real t0: Date.UTC(2002, 9, 2, 13, 0, 0)

    function test_rssDates_data() {
        return [
            { tag: "GMT", text: "Wed, 02 Oct 2002 13:00:00 GMT", utc: 0 },
            { tag: "UT", text: "Wed, 02 Oct 2002 13:00:00 UT", utc: 0 },
            { tag: "Z", text: "Wed, 02 Oct 2002 13:00:00 Z", utc: 0 },
            { tag: "EST", text: "Wed, 02 Oct 2002 08:00:00 EST", utc: 0 },
            { tag: "PDT", text: "Wed, 02 Oct 2002 06:00:00 PDT", utc: 0 },
            { tag: "numeric +0200", text: "Wed, 02 Oct 2002 15:00:00 +0200", utc: 0 },
            { tag: "numeric -0330", text: "Wed, 02 Oct 2002 09:30:00 -0330", utc: 0 },
            { tag: "no seconds", text: "Wed, 02 Oct 2002 13:00 GMT", utc: 0 },
            { tag: "no weekday", text: "02 Oct 2002 13:00:00 GMT", invalid: true },
            { tag: "unknown zone", text: "Wed, 02 Oct 2002 13:00:00 XYZ", invalid: true },
            { tag: "bad month", text: "Wed, 02 Okt 2002 13:00:00 GMT", invalid: true },
        ]
    }
    function test_rssDates(row) {
        var d = Boards.parseRssDate(row.text)
        if (row.invalid) {
            compare(d, null)
            compare(Boards.rssAge(row.text, t0).text, row.text)
            return
        }
        verify(d !== null)
        compare(d.getTime(), t0 + row.utc)
    }

    function test_rssAges_data() {
        return [
            { tag: "just now", minutes: 1, kind: "now" },
            { tag: "30 minutes", minutes: 30, kind: "minutes", n: 30 },
            { tag: "90 minutes", minutes: 90, kind: "hour" },
            { tag: "5 hours", minutes: 300, kind: "hours", n: 5 },
            { tag: "30 hours", minutes: 1800, kind: "date" },
        ]
    }
    function test_rssAges(row) {
        var a = Boards.rssAge("Wed, 02 Oct 2002 13:00:00 GMT", t0 + row.minutes * 60000)
        compare(a.kind, row.kind)
        if (row.n !== undefined)
            compare(a.n, row.n)
        if (row.kind === "date")
            compare(a.text, new Date(t0).toDateString())
    }

    function test_linkRemoval_data() {
        return [
            { tag: "two links", text: "A <a href=\"x\">one</a> middle <a href='y'>two</a> end", out: "A one middle two end" },
            { tag: "no link", text: "plain", out: "plain" },
            { tag: "attributes and case", text: "<A HREF=\"x\" target=_blank>Go</A>!", out: "Go!" },
        ]
    }
    function test_linkRemoval(row) {
        compare(Boards.removeLinks(row.text), row.out)
    }

    function test_plainText_data() {
        return [
            { tag: "tags and entities", text: "<p>Fish &amp; chips &lt;3</p>", out: "Fish & chips <3" },
            { tag: "script dropped", text: "a<script>alert(1)</script>b", out: "a b" },
            { tag: "numeric entity", text: "caf&#233; &#x263A;", out: "café ☺" },
        ]
    }
    function test_plainText(row) {
        compare(Boards.plainText(row.text), row.out)
    }

    function test_webAddresses_data() {
        return [
            { tag: "http", url: "http://127.0.0.1:8080/a.png", ok: true },
            { tag: "https", url: "https://photos.test/x_b.jpg?x=1", ok: true },
            { tag: "file", url: "file:///etc/passwd", ok: false },
            { tag: "qrc", url: "qrc:/Velmo/Components/icons/noImage.png", ok: false },
            { tag: "javascript", url: "javascript:alert(1)", ok: false },
            { tag: "data", url: "data:image/png;base64,AAAA", ok: false },
            { tag: "credentials in host", url: "http://user@host/", ok: false },
            { tag: "blank inside", url: "http://host/a b", ok: false },
            { tag: "empty", url: "", ok: false },
        ]
    }
    function test_webAddresses(row) {
        compare(Boards.isWebUrl(row.url), row.ok)
    }

    function test_pictureNames() {
        var a = Boards.pictureName("http://h/photos/p1_b.png")
        compare(a, Boards.pictureName("http://h/photos/p1_b.png"))
        verify(a !== Boards.pictureName("http://h/photos/p2_b.png"))
        verify(/^[0-9a-f]{16}\.png$/.test(a), a)
        verify(/^[0-9a-f]{16}\.jpg$/.test(Boards.pictureName("http://h/x?y=../../z")))
    }
}
