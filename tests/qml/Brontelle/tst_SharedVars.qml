import QtQuick 2.15
import QtTest 1.2
import "qrc:/Velmo/Brontelle/SharedVars.js" as SS

TestCase {
    name: "SharedVars"

    function test_keys_data() {
        return [
            { tag: "player uid", f: "playerKey", input: "host.lan_1632753260000", expected: "hostlan_1632753260000" },
            { tag: "email", f: "userKey", input: "a.b@mail.example.com", expected: "ab@mailexamplecom" },
            { tag: "empty", f: "userKey", input: "", expected: "" },
            { tag: "null", f: "userKey", input: null, expected: "" },
            { tag: "project", f: "withoutDots", input: "spring.menu", expected: "springmenu" },
        ]
    }
    function test_keys(row) {
        compare(SS[row.f](row.input), row.expected)
    }

    function test_playerPathOfUnpairedPlayer() {
        compare(SS.playerPath("", "p.c_1"), "Users//Players/pc_1")
        compare(SS.playerPath("me@x.org", "p_1"), "Users/me@xorg/Players/p_1")
    }

    function test_plainNames_data() {
        return [
            { tag: "plain", name: "Menu", ok: true },
            { tag: "blank inside", name: "Spring Menu", ok: true },
            { tag: "dots inside", name: "spring.menu", ok: true },
            { tag: "empty", name: "", ok: false },
            { tag: "dotdot", name: "..", ok: false },
            { tag: "slash", name: "a/b", ok: false },
            { tag: "backslash", name: "a\\b", ok: false },
            { tag: "traversal", name: "../../etc", ok: false },
            { tag: "control", name: "a\nb", ok: false },
            { tag: "number", name: 12, ok: false },
        ]
    }
    function test_plainNames(row) {
        compare(SS.isPlainProjectName(row.name), row.ok)
    }

    function test_localFileUrl_data() {
        return [
            { tag: "linux", path: "/home/u/Work/Menu/main.qml", url: "file:///home/u/Work/Menu/main.qml" },
            { tag: "blank and hash", path: "/w/My Menu/#1.qml", url: "file:///w/My%20Menu/%231.qml" },
            { tag: "drive", path: "C:/Work/main.qml", url: "file:///C:/Work/main.qml" },
        ]
    }
    function test_localFileUrl(row) {
        compare(SS.localFileUrl(row.path), row.url)
    }

    // Feeds `pieces` to one stream and returns the values it reported.
    function feed(pieces) {
        var state = SS.newStreamState()
        var seen = []
        for (var i = 0; i < pieces.length; i++)
            SS.feedStream(state, pieces[i], function (v) { seen.push(JSON.stringify(v)) })
        return seen
    }

    function test_eventStream_data() {
        var put = 'event: put\ndata: {"path":"/","data":"reStartApp"}\n\n'
        var keep = 'event: keep-alive\ndata: null\n\n'
        return [
            { tag: "one put", pieces: [put], values: ['"reStartApp"'] },
            { tag: "keep-alive only", pieces: [keep], values: [] },
            { tag: "keep-alive and put joined", pieces: [keep + put], values: ['"reStartApp"'] },
            { tag: "two puts joined", pieces: [put + 'event: put\ndata: {"path":"/","data":"x"}\n\n'],
              values: ['"reStartApp"', '"x"'] },
            { tag: "split in the data line", pieces: [put.substring(0, 20), put.substring(20)], values: ['"reStartApp"'] },
            { tag: "split at every byte", pieces: put.split(""), values: ['"reStartApp"'] },
            { tag: "null data", pieces: ['event: put\ndata: {"path":"/","data":null}\n\n'], values: ['null'] },
            { tag: "patch merges", pieces: ['event: put\ndata: {"path":"/","data":{"a":1,"b":2}}\n\n',
                                             'event: patch\ndata: {"path":"/","data":{"b":3}}\n\n'],
              values: ['{"a":1,"b":2}', '{"a":1,"b":3}'] },
            { tag: "put below the node", pieces: ['event: put\ndata: {"path":"/","data":{"a":1}}\n\n',
                                                  'event: put\ndata: {"path":"/c/d","data":5}\n\n'],
              values: ['{"a":1}', '{"a":1,"c":{"d":5}}'] },
            { tag: "crlf framing", pieces: ['event: put\r\ndata: {"path":"/","data":7}\r\n\r\n'], values: ['7'] },
            { tag: "crlf framing split at every byte",
              pieces: ('event: put\r\ndata: {"path":"/","data":7}\r\n\r\n' +
                       'event: put\r\ndata: {"path":"/","data":8}\r\n\r\n').split(""), values: ['7', '8'] },
            { tag: "lone cr framing", pieces: ['event: put\rdata: {"path":"/","data":9}\r\r', 'event: keep-alive\r'],
              values: ['9'] },
            // "\r\r\n" is a line end and an empty line, wherever the pieces are cut.
            { tag: "cr before crlf whole", pieces: ['event: put\ndata: {"path":"/","data":4}\r\r\n'], values: ['4'] },
            { tag: "cr before crlf cut after both crs",
              pieces: ['event: put\ndata: {"path":"/","data":4}\r\r', '\n'], values: ['4'] },
            { tag: "cancel ignored", pieces: ['event: cancel\ndata: "permission denied"\n\n'], values: [] },
            { tag: "bad json ignored", pieces: ['event: put\ndata: {"path":\n\n'], values: [] },
            { tag: "incomplete waits", pieces: ['event: put\ndata: {"path":"/","data":1}\n'], values: [] },
        ]
    }
    function test_eventStream(row) {
        compare(feed(row.pieces), row.values)
    }
}
