.pragma library
.import "editor.js" as Edit
// Finding the selected object again after the page is rebuilt: where an
// object sits in the tree of an object map, and the object of a new map
// that matches a mark taken before the rebuild. Pure functions of the maps.

// The tree of the live entries of map, found from their text ranges:
// { parentOf: index -> parent index (-1 for the top), kids: index -> [index] }.
function treeOf(map) {
    var live = []
    for (var i = 0; i < map.length; i++)
        if (Edit.isLive(map[i]))
            live.push(i)
    live.sort(function (a, b) { return map[a].pfirst - map[b].pfirst || map[b].plast - map[a].plast })
    var parentOf = {}, kids = { "-1": [] }
    var stack = []
    for (var k = 0; k < live.length; k++) {
        var n = live[k]
        while (stack.length > 0 && map[stack[stack.length - 1]].plast <= map[n].pfirst)
            stack.pop()
        var p = stack.length > 0 ? stack[stack.length - 1] : -1
        parentOf[n] = p
        kids[p].push(n)
        kids[n] = []
        stack.push(n)
    }
    return { parentOf: parentOf, kids: kids }
}

// An object's ordinal among its siblings at every level, from the top.
function addressOf(map, index) {
    var t = treeOf(map)
    if (t.parentOf[index] === undefined)
        return null
    var path = []
    for (var n = index; n !== -1; n = t.parentOf[n])
        path.unshift(t.kids[t.parentOf[n]].indexOf(n))
    return path
}

function atAddress(map, path) {
    var t = treeOf(map)
    var n = -1
    for (var i = 0; i < path.length; i++) {
        var list = t.kids[n]
        if (!list || path[i] >= list.length)
            return -1
        n = list[path[i]]
    }
    return n
}

// What identifies entry `element` across a rebuild; sourceCode(b, e) reads
// the page text.
function mark(map, element, sourceCode) {
    var e = map[element]
    return { element: element, text: sourceCode(e.pfirst, e.plast), typename: e.typename,
             path: addressOf(map, element) }
}

// The entry of map that mark names: the one with the same text (the
// nearest to the old number when several have it), else the one at the
// same place in the tree with the same type; -1 when neither is there.
function find(map, mark, sourceCode) {
    var best = -1
    for (var i = 0; i < map.length; i++) {
        var e = map[i]
        if (Edit.isLive(e) && e.plast - e.pfirst === mark.text.length && sourceCode(e.pfirst, e.plast) === mark.text) {
            if (best < 0 || Math.abs(i - mark.element) < Math.abs(best - mark.element))
                best = i
        }
    }
    if (best < 0 && mark.path) {
        var at = atAddress(map, mark.path)
        if (at >= 0 && map[at].typename === mark.typename)
            best = at
    }
    return best
}
