.pragma library
.import "editor.js" as Edit
// Copy and paste of objects as page text: checking what the clipboard holds,
// giving copied ids fresh names, and working out what a paste inserts.
// Nothing here changes the page; the caller applies the result.

// A script literal that reads back as exactly s.
function literal(s) {
    return JSON.stringify(String(s)).replace(/\u2028/g, "\\u2028").replace(/\u2029/g, "\\u2029")
}

// Copied ids get names the page does not use yet.
function freshIds(vapi, code) {
    var m = vapi.parseAndGetMap(code)
    var edits = []
    for (var i = 0; i < m.length; i++) {
        var id = m[i].properties ? m[i].properties["id"] : undefined
        // The stored value runs on over a ";" or a comment after the name.
        var idName = id ? /^[A-Za-z_][A-Za-z0-9_]*(?![\w.])/.exec(id.value) : null
        if (idName)
            edits.push({ value: idName[0], plast: id.plast - id.value.length + idName[0].length })
    }
    edits.sort(function (a, b) { return b.plast - a.plast })
    var used = vapi.editedSourceCode() + code
    for (var k = 0; k < edits.length; k++) {
        var base = edits[k].value.replace(/_\d+$/, "")
        var n = 1, name
        do {
            name = base + "_" + n
            n++
        } while (new RegExp("\\b" + name + "\\b").test(used))
        used += " " + name
        var vb = edits[k].plast - edits[k].value.length
        code = code.substring(0, vb) + name + code.substring(edits[k].plast)
    }
    return code
}

// How many objects code holds side by side, 0 when it does not parse
// as the content of an object.
function topLevelCount(vapi, code) {
    var m = vapi.parseAndGetMap("Item {\n" + code + "\n}")
    var n = 0
    for (var i = 0; i < m.length; i++) {
        var inside = 0
        for (var j = 0; j < m.length; j++)
            if (j !== i && m[j].pfirst <= m[i].pfirst && m[i].plast <= m[j].plast)
                inside++
        // Directly inside the wrapper.
        if (inside === 1)
            n++
    }
    return n
}

// What pasting clip as the last child of entry `element` inserts:
// { ok: true, code, entries (its map, offsets from the code's start), at }
// or { ok: false, message }.
function prepare(vapi, clip, map, element) {
    var code = String(clip)
    if (/(^|[\n;{])\s*import\s/.test(code))
        return { ok: false, message: "Imports can't be pasted into an object" }
    if (vapi.parseAndGetMap(code).length === 0) {
        var several = topLevelCount(vapi, code)
        if (several > 1)
            return { ok: false, message: "The clipboard holds " + several + " objects: copy one object to paste it" }
        return { ok: false, message: "The clipboard holds no object" }
    }
    code = "\n" + freshIds(vapi, code.trim()) + "\n"
    var m = vapi.parseAndGetMap(code)
    var corr = map[element].plast - 1
    var before = vapi.editedSourceCode()
    var after = before.substring(0, corr) + code + before.substring(corr)
    var fresh = vapi.parseAndGetMap(after)
    var liveCount = 0
    for (var i = 0; i < map.length; i++)
        if (Edit.isLive(map[i]))
            liveCount++
    if (m.length === 0 || fresh.length !== liveCount + m.length)
        return { ok: false, message: "The pasted text does not fit here" }
    return { ok: true, code: code, entries: m, at: corr }
}
