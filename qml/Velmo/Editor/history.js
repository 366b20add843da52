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
