.pragma library
.import "editor.js" as Edit
// A step through the editing history that changed literal values of one
// object is applied to the live item instead of rebuilding the scene, when
// the map's own edits give the history's text byte for byte.

var literalPattern = /^(-?[0-9]+(\.[0-9]+)?|true|false|"[^"\\\n]*"|'[^'\\\n]*')$/

// before and after as one range of before and the text that replaces it.
function difference(before, after) {
    var n = Math.min(before.length, after.length)
    var p = 0
    while (p < n && before.charCodeAt(p) === after.charCodeAt(p))
        p++
    var s = 0
    while (s < n - p && before.charCodeAt(before.length - 1 - s) === after.charCodeAt(after.length - 1 - s))
        s++
    return { at: p, end: before.length - s, text: after.substring(p, after.length - s) }
}

// A value without the ";" and blanks that may end it.
function expression(value) {
    return value.replace(/\s*;\s*$/, "")
}

// The innermost live entry whose text holds the whole change.
function innermost(d) {
    var map = Edit.map, best = -1
    for (var i = 0; i < map.length; i++) {
        var e = map[i]
        if (Edit.isLive(e) && e.pfirst <= d.at && d.end <= e.plast && (best < 0 || e.pfirst >= map[best].pfirst))
            best = i
    }
    return best
}

// The entry number and the new expressions of a change that lies within
// literal values of one object, the text between them unchanged; null for
// any other change.
function findValueChanges(before, after, d) {
    var element = innermost(d)
    if (element < 0)
        return null
    var props = []
    var ps = Edit.map[element].properties
    for (var k in ps) {
        var p = ps[k]
        if (p.value === "")
            continue
        var vb = p.plast - p.value.length
        var ve = vb + expression(p.value).length
        if (ve >= d.at && vb <= d.end)
            props.push({ key: k, prop: p, vb: vb, ve: ve })
    }
    if (props.length === 0)
        return null
    props.sort(function (a, b) { return a.vb - b.vb })
    var last = props.length - 1
    if (d.at < props[0].vb || d.end > props[last].ve)
        return null
    var pos = props[0].vb
    var changes = []
    for (var j = 0; j <= last; j++) {
        var q = props[j]
        var endAfter, gap = ""
        if (j === last) {
            endAfter = after.length - (before.length - q.ve)
        } else {
            gap = before.substring(q.ve, props[j + 1].vb)
            endAfter = after.indexOf(gap, pos)
        }
        if (endAfter < pos)
            return null
        var oldExpr = before.substring(q.vb, q.ve), newExpr = after.substring(pos, endAfter)
        if (!literalPattern.test(oldExpr) || !literalPattern.test(newExpr))
            return null
        if (newExpr !== oldExpr)
            changes.push({ key: q.key, prop: q.prop, expr: newExpr })
        pos = endAfter + gap.length
    }
    return changes.length > 0 ? { element: element, changes: changes } : null
}

// The page text is after (the history's step from before). Returns the item
// that took the new value, or null when the scene must be rebuilt; the text
// is after either way.
function applyInPlace(vapi, before, after) {
    if (before === after || !Edit.editorObj)
        return null
    var c = findValueChanges(before, after, difference(before, after))
    if (!c)
        return null
    var item = Edit.childrenByElement(Edit.editorObj, c.element)
    if (!item)
        return null
    vapi.setSourceCode(before)
    for (var i = 0; i < c.changes.length; i++)
        Edit.replaceValue(c.changes[i].prop, c.changes[i].expr)
    var ok = vapi.editedSourceCode() === after
    try {
        for (var j = 0; ok && j < c.changes.length; j++) {
            var assignment = c.changes[j].key + "= " + c.changes[j].expr
            if (typeof item.evaluate === "function")
                item.evaluate(assignment)
            else
                (new Function("o", "o." + assignment + ";"))(item)
        }
    } catch (e) {
        ok = false
    }
    if (!ok) {
        // The rebuild that follows reads a fresh map.
        vapi.setSourceCode(after)
        return null
    }
    return item
}

// ---- a whole object taken out or put back ----------------------------

// An object written in literal values only: type and group names, keys,
// numbers, booleans and plain strings. Anything else may name what lies
// outside the object, which a separately created object would not see.
// Read token by token: no pattern that could backtrack over a long text.
var literalToken = /\s+|[A-Za-z_$][\w$.]*|[{};]|:\s*(?:-?[0-9]+(?:\.[0-9]+)?|true|false|@)(?![\w$.])/g

function literalOnly(text) {
    if (text.indexOf("//") >= 0 || text.indexOf("/*") >= 0 || text.indexOf("@") >= 0)
        return false
    var s = text.replace(/"(?:[^"\\\n]|\\.)*"|'(?:[^'\\\n]|\\.)*'/g, "@")
    literalToken.lastIndex = 0
    var pos = 0, afterName = false
    while (pos < s.length) {
        var m = literalToken.exec(s)
        if (!m || m.index !== pos)
            return false
        pos = literalToken.lastIndex
        var c = m[0].charAt(0)
        if (/\s/.test(c))
            continue
        // A name opens a block or takes a value, and only a name does.
        var name = /[A-Za-z_$]/.test(c)
        var opens = c === "{" || c === ":"
        if (afterName !== opens)
            return false
        afterName = name
    }
    return !afterName
}

// As the native mapShape writes it.
function liveShape(map) {
    var shape = []
    for (var i = 0; i < map.length; i++) {
        var e = map[i]
        if (Edit.isLive(e))
            shape.push(e.pfirst + ":" + e.plast + ":" + e.typename + ":" + Object.keys(e.properties).length)
    }
    return shape.sort().join(",")
}

// The map as edited in place against a fresh parse of the text.
function mapMatches(vapi, text) {
    return liveShape(Edit.map) === vapi.mapShape(text)
}

function liveEntryAt(first, last) {
    for (var i = 0; i < Edit.map.length; i++) {
        var e = Edit.map[i]
        if (Edit.isLive(e) && e.pfirst === first && e.plast === last)
            return i
    }
    return -1
}

// The item numbered i, when it is one the scene can lose: not the root.
function removableItem(i) {
    var item = i >= 0 ? Edit.childrenByElement(Edit.editorObj, i) : undefined
    return item && item !== Edit.editorObj && item.parent ? item : null
}

// Entry i cut out of before's text and out of the map, the selection kept.
function cutEntry(vapi, before, i) {
    vapi.setSourceCode(before)
    var selected = Edit.element
    Edit.element = i
    Edit.removeElement()
    Edit.element = selected
}

function takeOut(vapi, before, after, d) {
    var i = liveEntryAt(d.at, d.end)
    var item = removableItem(i)
    if (!item)
        return null
    cutEntry(vapi, before, i)
    if (vapi.editedSourceCode() !== after || !mapMatches(vapi, after))
        return null
    return { removed: item }
}

// The innermost live entry whose body holds offset at; -1 when none.
function parentAt(at) {
    var map = Edit.map, best = -1
    for (var i = 0; i < map.length; i++) {
        var e = map[i]
        if (Edit.isLive(e) && e.pfirstL <= at && at < e.plast && (best < 0 || e.pfirst > map[best].pfirst))
            best = i
    }
    return best
}

// Whether text from `from` to `at` opens as many braces as it closes,
// strings aside: `at` is then outside any value or group block begun there.
function balanced(text, from, at) {
    var depth = 0, quote = ""
    for (var k = from; k < at; k++) {
        var c = text.charAt(k)
        if (quote) {
            if (c === "\\")
                k++
            else if (c === quote || c === "\n")
                quote = ""
        } else if (c === '"' || c === "'") {
            quote = c
        } else if (c === "{") {
            depth++
        } else if (c === "}") {
            depth--
        }
    }
    return depth === 0 && !quote
}

// The live siblings of an insertion at `at` in the body of entry p: the
// one that starts first after it and the one that ends last before it.
function neighbours(p, at) {
    var map = Edit.map, next = -1, prev = -1
    for (var i = 0; i < map.length; i++) {
        var e = map[i]
        if (!Edit.isLive(e) || e === p)
            continue
        if (e.pfirst >= at && e.plast <= p.plast && (next < 0 || e.pfirst < map[next].pfirst))
            next = i
        if (e.plast <= at && e.pfirst >= p.pfirst && (prev < 0 || e.plast > map[prev].plast))
            prev = i
    }
    return { next: next, prev: prev }
}

function putBack(vapi, before, after, d, create) {
    var text = d.text
    if (!literalOnly(text))
        return null
    var own = vapi.parseAndGetMap(text)
    if (own.length === 0 || own[own.length - 1].pfirst !== 0 || own[own.length - 1].plast !== text.length)
        return null
    var pi = parentAt(d.at)
    if (pi < 0)
        return null
    var n = neighbours(Edit.map[pi], d.at)
    if (!balanced(before, n.prev >= 0 ? Edit.map[n.prev].plast : Edit.map[pi].pfirstL, d.at))
        return null
    var holder
    if (n.next < 0 && n.prev < 0) {
        // Alone in its parent: straight into the parent's item, unless that
        // has items of its own (the canvas's selection frame aside), which
        // may hold its children elsewhere.
        holder = Edit.childrenByElement(Edit.editorObj, pi)
        var kids = holder ? holder.children : []
        for (var c = 0; c < kids.length; c++)
            if (!(kids[c].element >= 0) && kids[c].iAmRectSelect !== true)
                return null
    } else {
        var sibling = Edit.childrenByElement(Edit.editorObj, n.next >= 0 ? n.next : n.prev)
        holder = sibling ? sibling.parent : null
    }
    if (!holder)
        return null
    // The page's own imports, so that its types resolve as in a rebuild.
    var header = before.substring(0, Edit.headEnd())
    var item = null
    try {
        item = create(vapi.generateEditor(header + text, Edit.map.length), holder)
    } catch (e) {
        return null
    }
    if (!item)
        return null
    if (item.parent !== holder || item.element !== Edit.map.length + own.length - 1) {
        item.destroy()
        return null
    }
    if (n.next >= 0 || n.prev >= 0)
        vapi.stackItem(item, sibling, n.next >= 0)
    vapi.setSourceCode(before)
    for (var j = 0; j < own.length; j++)
        Edit.moveEntry(own[j], d.at)
    vapi.replaceSourceCode(d.at, d.at, text)
    Edit.updateMap(d.at, text.length)
    for (var k = 0; k < own.length; k++)
        Edit.map.push(own[k])
    if (vapi.editedSourceCode() !== after || !mapMatches(vapi, after)) {
        item.destroy()
        return null
    }
    return { added: item }
}

// A change inside one object that is not the page's root: the object is
// taken out and its new text, when literal, put back in its place.
function replaceObject(vapi, before, after, d, create) {
    var i = innermost(d)
    var item = removableItem(i)
    if (!item)
        return null
    var e = Edit.map[i]
    var first = e.pfirst
    var text = after.substring(first, e.plast + d.text.length - (d.end - d.at))
    if (!literalOnly(text))
        return null
    cutEntry(vapi, before, i)
    var r = putBack(vapi, vapi.editedSourceCode(), after, { at: first, end: first, text: text }, create)
    return r ? { removed: item, added: r.added } : null
}

// Whether text is one object, from its first character to its last.
function oneObject(vapi, text) {
    var own = vapi.parseAndGetMap(text)
    return own.length > 0 && own[own.length - 1].pfirst === 0 && own[own.length - 1].plast === text.length
}

// The page text is after (the history's step from before). A step that
// took one object out, put one literal object back, or changed one object
// that is literal afterwards is made on the live scene, as the editor's own
// delete and paste make it, when the text comes out byte for byte and the
// map matches a fresh parse; then the result names the item removed and the
// item added. Null when the scene must be rebuilt (from a fresh map); the
// text is after either way.
function applyObjectStep(vapi, before, after, create) {
    if (before === after || !Edit.editorObj)
        return null
    var d = difference(before, after)
    var r = null
    try {
        if (d.text === "" && d.end > d.at && liveEntryAt(d.at, d.end) >= 0)
            r = takeOut(vapi, before, after, d)
        else if (d.at === d.end && oneObject(vapi, d.text))
            r = putBack(vapi, before, after, d, create)
        else
            r = replaceObject(vapi, before, after, d, create)
    } catch (e) {
        // Half made: the rebuild reads everything fresh.
        r = null
    }
    if (!r)
        vapi.setSourceCode(after)
    return r
}
