.pragma library
// The editor's shared script library: one instance for the whole program.
// It holds the selection, the object map and the file map of the page being
// edited, and changes the page text in VAPI by offsets, keeping the map in
// step so that the text never has to be parsed again between rebuilds.

var itemsAt = []
var editorUi
var selectItem
var codeToEdit = ""
var beg = 0
var end = 0
var codeEdited = false
var propertyEdited = false
var map = []
var element = 0
var elementObj = {}
var dirmap = {}
var editorObj
var JVAPI = null

// Pages and the canvas call this on completion: a cleared component cache
// (the share-down clears it) gives whatever is compiled afterwards a fresh
// library instance, which does not know VAPI yet.
function attach(vapi) {
    if (!JVAPI)
        JVAPI = vapi
}

function isLive(entry) {
    return entry !== undefined && entry !== null && typeof entry.pfirst === "number"
}

// The property entries of an entry as a list, kept on the entry out of
// sight (not enumerable): enumerating keys costs far more than the shift
// itself, and every edit shifts most entries. A new "properties" object
// (a page that replaces it) gets a new list.
function propertyList(e) {
    var cache = e.propertyListCache
    if (cache === undefined || cache.owner !== e.properties) {
        var ps = e.properties
        var list = []
        var keys = Object.keys(ps)
        for (var i = 0; i < keys.length; i++)
            list.push(ps[keys[i]])
        cache = { owner: ps, list: list }
        Object.defineProperty(e, "propertyListCache", { value: cache, writable: true, configurable: true, enumerable: false })
    }
    return cache.list
}

// Moves offsets by corr: starts from `from` on, ends from `endsFrom` on.
function shiftEntries(from, endsFrom, corr) {
    for (var i = 0; i < map.length; i++) {
        var e = map[i]
        if (e === undefined || e === null || typeof e.pfirst !== "number" || e.plast < endsFrom)
            continue
        if (e.pfirst >= from)
            e.pfirst += corr
        // Just after "{": it ends the opening brace.
        if (e.pfirstL >= endsFrom)
            e.pfirstL += corr
        e.plast += corr
        var list = propertyList(e)
        for (var k = 0; k < list.length; k++) {
            var p = list[k]
            if (p.plast < endsFrom)
                continue
            if (p.pfirst >= from)
                p.pfirst += corr
            p.plast += corr
        }
    }
}

// Shifts every offset strictly after `at` by corr, as the pages expect.
function updateMap(at, corr) {
    shiftEntries(at + 1, at + 1, corr)
}

// The shift after an edit made at `at` by this library: what starts at `at`
// lies behind the new text, what ends at `at` stays in front of it.
function shiftAfterEdit(at, corr) {
    shiftEntries(at, at + 1, corr)
}

var keyPattern = /^[A-Za-z_$][A-Za-z0-9_$]*(\.[A-Za-z_$][A-Za-z0-9_$]*)*$/
var objectValuePattern = /^[A-Za-z_$][A-Za-z0-9_$.]*\s*\{/

function normalizeKey(prop) {
    return String(prop).replace(/\s/g, "")
}

// The expression to write: a number or a boolean in its script form; a
// terminating ";" is left to the binding, which keeps its own.
function expressionText(value) {
    var s = String(value).trim()
    if (s.length > 0 && s.charAt(s.length - 1) === ";")
        s = s.substring(0, s.length - 1).trim()
    return s
}

// True when "key: expr" is exactly one script binding with that value, so
// that writing it can neither break the page nor add other members. The
// value is only parsed, never run (handler bodies included).
function isOneBinding(key, expr) {
    if (expr === "")
        return false
    var probe = JVAPI.parseAndGetMap("Item {\n" + key + ": " + expr + "\n}\n")
    if (probe.length !== 1)
        return false
    var p = probe[0].properties[key]
    return p !== undefined && p.value === expr
}

function isBlank(c) {
    return c === " " || c === "\t" || c === "\n" || c === "\r" || c === "\f" || c === "\v"
}

function isIdentChar(c) {
    return (c >= "a" && c <= "z") || (c >= "A" && c <= "Z") || (c >= "0" && c <= "9") || c === "_" || c === "$"
}

// Index just after the bracket that closes the one at `open` in t; strings
// and comments are skipped. -1 when it is not closed.
function matchBracket(t, open) {
    var closeOf = { "{": "}", "[": "]", "(": ")" }
    var stack = [closeOf[t.charAt(open)]]
    var i = open + 1
    while (i < t.length) {
        var c = t.charAt(i)
        if (c === "\"" || c === "'" || c === "`") {
            i++
            while (i < t.length && t.charAt(i) !== c) {
                if (t.charAt(i) === "\\")
                    i++
                i++
            }
            i++
            continue
        }
        if (c === "/" && t.charAt(i + 1) === "/") {
            var nl = t.indexOf("\n", i)
            i = nl < 0 ? t.length : nl + 1
            continue
        }
        if (c === "/" && t.charAt(i + 1) === "*") {
            var ce = t.indexOf("*/", i + 2)
            i = ce < 0 ? t.length : ce + 2
            continue
        }
        if (closeOf[c] !== undefined) {
            stack.push(closeOf[c])
        } else if (c === "}" || c === "]" || c === ")") {
            if (stack.pop() !== c)
                return -1
            if (stack.length === 0)
                return i + 1
        }
        i++
    }
    return -1
}

function skipBlanksAndComments(t, i) {
    for (;;) {
        while (i < t.length && isBlank(t.charAt(i)))
            i++
        if (t.charAt(i) === "/" && t.charAt(i + 1) === "/") {
            var nl = t.indexOf("\n", i)
            i = nl < 0 ? t.length : nl + 1
        } else if (t.charAt(i) === "/" && t.charAt(i + 1) === "*") {
            var ce = t.indexOf("*/", i + 2)
            i = ce < 0 ? t.length : ce + 2
        } else {
            return i
        }
    }
}

// A dotted name at i, blanks around the dots allowed: { name, next }.
function readQualified(t, i) {
    var start = i
    var name = ""
    for (;;) {
        var s = i
        while (i < t.length && isIdentChar(t.charAt(i)))
            i++
        if (i === s)
            return name === "" ? null : { name: name, next: start }
        name += t.substring(s, i)
        start = i
        var j = skipBlanksAndComments(t, i)
        if (t.charAt(j) !== ".")
            return { name: name, next: i }
        name += "."
        i = skipBlanksAndComments(t, j + 1)
    }
}

// The grouped blocks and object bindings written directly in an entry's
// body: { blocks: name -> block, objects: name -> true, complete }. Known
// bindings and numbered children are stepped over by their map ranges.
function directMembers(entry) {
    var result = { blocks: {}, objects: {}, complete: false }
    var base = entry.pfirstL
    var t = JVAPI.sourceCode(base, entry.plast - 1)
    var ends = {}
    for (var k in entry.properties) {
        var p = entry.properties[k]
        ends[p.pfirst] = Math.max(ends[p.pfirst] || 0, p.plast)
    }
    var children = {}
    for (var m = 0; m < map.length; m++) {
        var c = map[m]
        if (isLive(c) && c.pfirst >= base && c.plast < entry.plast && c !== entry)
            if (children[c.pfirst] === undefined || children[c.pfirst].plast < c.plast)
                children[c.pfirst] = c
    }
    var i = 0
    for (;;) {
        i = skipBlanksAndComments(t, i)
        while (t.charAt(i) === ";" || t.charAt(i) === ",")
            i = skipBlanksAndComments(t, i + 1)
        if (i >= t.length)
            break
        var abs = base + i
        if (ends[abs] !== undefined) {
            i = ends[abs] - base
            continue
        }
        var child = children[abs]
        if (child !== undefined) {
            var header = t.substring(i, child.pfirstL - 1 - base).replace(/\s/g, "")
            result.blocks[header] = { entry: child }
            i = child.plast - base
            continue
        }
        var q = readQualified(t, i)
        if (q === null)
            return result
        var j = skipBlanksAndComments(t, q.next)
        var ch = t.charAt(j)
        if (q.name === "function") {
            var paren = t.indexOf("(", j)
            var close = paren < 0 ? -1 : matchBracket(t, paren)
            var body = close < 0 ? -1 : skipBlanksAndComments(t, close)
            if (body < 0 || t.charAt(body) !== "{")
                return result
            i = matchBracket(t, body)
        } else if (ch === "{") {
            var blockEnd = matchBracket(t, j)
            if (blockEnd < 0)
                return result
            result.blocks[q.name] = { header: base + i, brace: base + j, end: base + blockEnd }
            i = blockEnd
        } else if (ch === ":") {
            var v = skipBlanksAndComments(t, j + 1)
            if (t.charAt(v) === "[") {
                i = matchBracket(t, v)
            } else {
                var type = readQualified(t, v)
                var tb = type === null ? -1 : skipBlanksAndComments(t, type.next)
                if (tb < 0 || t.charAt(tb) !== "{")
                    return result
                result.objects[q.name] = true
                i = matchBracket(t, tb)
            }
        } else if (q.name.indexOf(".") < 0 && t.substring(j, j + 2) === "on" && !isIdentChar(t.charAt(j + 2))) {
            // "Behavior on x { }": an object on a property, not its value.
            var target = readQualified(t, skipBlanksAndComments(t, j + 2))
            var ob = target === null ? -1 : skipBlanksAndComments(t, target.next)
            if (ob < 0 || t.charAt(ob) !== "{")
                return result
            i = matchBracket(t, ob)
        } else {
            return result
        }
        if (i < 0)
            return result
    }
    result.complete = true
    return result
}

// The map entry of a grouped block; a block that is not numbered (anchors)
// is read by parsing its own text, offsets moved to the page.
function blockEntry(block) {
    if (block.entry !== undefined)
        return block.entry
    var probe = JVAPI.parseAndGetMap("Item" + JVAPI.sourceCode(block.brace, block.end))
    if (probe.length !== 1)
        return null
    var shift = block.brace - 4
    var props = {}
    var ps = probe[0].properties
    for (var k in ps)
        props[k] = { value: ps[k].value, pfirst: ps[k].pfirst + shift, plast: ps[k].plast + shift }
    return { pfirst: block.header, pfirstL: block.brace + 1, plast: block.end, properties: props }
}

// Where key stands for entry: { owner, name, prop } with prop null when no
// binding exists yet (owner is where it goes), or { refused: reason }.
function locate(entry, key) {
    var ps = entry.properties
    if (ps.hasOwnProperty(key))
        return { owner: entry, name: key, prop: ps[key] }
    if (key.indexOf(".") < 0 && !ps.hasOwnProperty(key) && !hasBlockOrObject(entry, key))
        return { owner: entry, name: key, prop: null }
    var members = directMembers(entry)
    for (var i = key.indexOf("."); i > 0; i = key.indexOf(".", i + 1)) {
        var block = members.blocks[key.substring(0, i)]
        if (block !== undefined) {
            var sub = blockEntry(block)
            if (sub === null)
                return { refused: "its group block could not be read" }
            return locate(sub, key.substring(i + 1))
        }
    }
    if (members.blocks[key] !== undefined || members.objects[key] === true)
        return { refused: "it holds an object" }
    return { owner: entry, name: key, prop: null }
}

// Cheap test before the scan: could the body name key as a block or an
// object binding at all?
function hasBlockOrObject(entry, key) {
    var t = JVAPI.sourceCode(entry.pfirstL, entry.plast - 1)
    var at = t.indexOf(key)
    while (at >= 0) {
        var before = at > 0 ? t.charAt(at - 1) : ""
        if (!isIdentChar(before) && before !== ".") {
            var j = skipBlanksAndComments(t, at + key.length)
            if (t.charAt(j) === "{" || t.charAt(j) === ":")
                return true
        }
        at = t.indexOf(key, at + 1)
    }
    return false
}

function refuse(key, reason) {
    console.warn("Editor: \"" + key + "\" not written: " + reason)
    return false
}

function isSignal(prop) {
    return JVAPI.sourceCode(prop.pfirst, prop.pfirst + 6) === "signal"
}

function replaceValue(prop, expr) {
    var oldLast = prop.plast
    if (prop.value === "") {
        // A declaration without initialiser: ": value" after its name.
        var decl = JVAPI.sourceCode(prop.pfirst, oldLast)
        var at = oldLast
        if (decl.charAt(decl.length - 1) === ";") {
            at = oldLast - 1
            while (at > prop.pfirst && isBlank(decl.charAt(at - 1 - prop.pfirst)))
                at--
        }
        var tail = decl.substring(at - prop.pfirst)
        var ins = ": " + expr
        JVAPI.replaceSourceCode(at, at, ins)
        shiftAfterEdit(at, ins.length)
        prop.plast = oldLast + ins.length
        prop.value = expr + tail
        return
    }
    var vb = oldLast - prop.value.length
    var ve = oldLast
    var keep = ""
    var value = prop.value
    if (value.charAt(value.length - 1) === ";") {
        var n = value.length - 1
        while (n > 0 && isBlank(value.charAt(n - 1)))
            n--
        keep = value.substring(n)
        ve = vb + n
    }
    JVAPI.replaceSourceCode(vb, ve, expr)
    var corr = expr.length - (ve - vb)
    shiftAfterEdit(vb, corr)
    prop.plast = oldLast + corr
    prop.value = expr + keep
}

function addBinding(owner, name, expr) {
    var myfirst, myend
    var anchor = null
    for (var k in owner.properties) {
        var p = owner.properties[k]
        if (anchor === null || p.plast > anchor.plast)
            anchor = p
    }
    if (anchor !== null) {
        myfirst = anchor.pfirst
        myend = anchor.plast
    } else {
        myfirst = owner.pfirst
        myend = owner.plast - 1
    }
    var pline = Math.max(JVAPI.prevPosInSourceCode("\n", myfirst), JVAPI.prevPosInSourceCode(";", myfirst),
                         JVAPI.prevPosInSourceCode("{", myfirst))
    var spaces = myfirst - pline
    var indent = new Array(Math.max(spaces, 1)).join(" ")
    var binding = name + " : " + expr
    var s = (JVAPI.sourceCode(myend - 1, myend) === "\n" ? "" : "\n") + indent + binding
    JVAPI.replaceSourceCode(myend, myend, s)
    shiftAfterEdit(myend, s.length)
    var entry = { value: expr, pfirst: myend + s.length - binding.length, plast: myend + s.length }
    if (typeof owner.pfirst === "number")
        propertyList(owner).push(entry)
    owner.properties[name] = entry
}

// Sets property prop of the selected object to newValue in the page text:
// only the value's expression is replaced (a written ";" stays), a missing
// binding is added after the last one. Returns whether the text changed.
// The selection's beg and end are left alone; callers that apply a code
// pane re-read the object's map entry.
// What writing prop = newValue into the selected object's text would do:
// { refused: reason } or { where, expr }; nothing is changed.
function planUpdate(prop, newValue) {
    var entry = map[element]
    var key = normalizeKey(prop)
    if (!keyPattern.test(key))
        return { key: key, refused: "not a property name" }
    var expr = expressionText(newValue)
    if (!isOneBinding(key, expr))
        return { key: key, refused: "the value is not one binding" }
    var where = locate(entry, key)
    if (where.refused !== undefined)
        return { key: key, refused: where.refused }
    var p = where.prop
    if (p !== null && objectValuePattern.test(p.value))
        return { key: key, refused: "it holds an object" }
    if (p !== null && p.value === "" && isSignal(p))
        return { key: key, refused: "it is a signal" }
    return { key: key, where: where, expr: expr }
}

// Whether updateProperty(prop, newValue) would write; logs the reason if not.
function canUpdateProperty(prop, newValue) {
    var plan = planUpdate(prop, newValue)
    return plan.refused === undefined || refuse(plan.key, plan.refused)
}

function updateProperty(prop, newValue) {
    var plan = planUpdate(prop, newValue)
    if (plan.refused !== undefined)
        return refuse(plan.key, plan.refused)
    if (plan.where.prop === null)
        addBinding(plan.where.owner, plan.where.name, plan.expr)
    else
        replaceValue(plan.where.prop, plan.expr)
    return true
}

// The value text of the selected object's property prop; a script error
// when the object's text has no binding for it.
function getProperty(prop) {
    var key = normalizeKey(prop)
    var where = locate(map[element], key)
    if (where.refused !== undefined || where.prop === null)
        throw new Error("no binding of " + key + " in the selected object")
    return where.prop.value
}

function moveEntry(e, by) {
    e.pfirst += by
    e.pfirstL += by
    e.plast += by
    for (var k in e.properties) {
        e.properties[k].pfirst += by
        e.properties[k].plast += by
    }
}

// Inserts src as the last child of the selected object; obj is the first
// entry of VAPI.parseAndGetMap(src).
function addObject(obj, src, atEnd) {
    if (atEnd === false)
        return
    var myend = map[element].plast - 1
    JVAPI.replaceSourceCode(myend, myend, src)
    updateMap(myend, src.length)
    map.push(obj)
    moveEntry(obj, myend)
}

// Cuts the selected object out. Its entry, and those of the objects inside
// it, stay in place emptied, so that later numbers keep their indexes and
// no stale range names other text.
function removeElement() {
    var e = map[element]
    if (!isLive(e))
        return
    var first = e.pfirst
    var last = e.plast
    JVAPI.replaceSourceCode(first, last, "")
    for (var i = 0; i < map.length; i++) {
        var c = map[i]
        if (isLive(c) && c.pfirst >= first && c.plast <= last) {
            delete c.typename
            delete c.pfirst
            delete c.pfirstL
            delete c.plast
            c.properties = {}
        }
    }
    updateMap(first, -(last - first))
}

// A file new to the project gets revision 0; a file already listed has
// changed and goes one up, so that peers and the cloud see the change.
function addFileToDirmap(file) {
    if (dirmap.hasOwnProperty(file)) {
        var rev = parseInt(dirmap[file], 10)
        dirmap[file] = isNaN(rev) ? 0 : rev + 1
    } else {
        dirmap[file] = 0
    }
}

function removeFileFromDirmap(file) {
    file = String(file)
    if (file.indexOf("\"") >= 0)
        file = file.substring(1, file.length - 1)
    if (dirmap.hasOwnProperty(file) && JVAPI.posInSourceCode(file) === -1)
        delete dirmap[file]
}

// Where the page's first live object begins, the page's imports standing
// before it; -1 when the map holds none.
function headEnd() {
    var first = -1
    for (var i = 0; i < map.length; i++)
        if (isLive(map[i]) && (first < 0 || map[i].pfirst < first))
            first = map[i].pfirst
    return first
}

function isNumbered(item) {
    return item.element !== undefined && item.element !== -1
}

function childrenIn(x, y, parent, root) {
    var kids = parent.children
    for (var i = 0; i < kids.length; i++) {
        var child = kids[i]
        if (!child.visible)
            continue
        var p = root.mapToItem(child, x, y)
        if (child.contains(Qt.point(p.x, p.y)) && isNumbered(child))
            itemsAt.push(child)
        childrenIn(x, y, child, root)
    }
}

function childrenAll(parent) {
    var kids = parent.children
    for (var i = 0; i < kids.length; i++) {
        if (isNumbered(kids[i]))
            itemsAt.push(kids[i])
        childrenAll(kids[i])
    }
}

function childrenByElement(parent, element) {
    var stack = [parent]
    while (stack.length > 0) {
        var item = stack.pop()
        if (item.element === element)
            return item
        var kids = item.children
        if (kids)
            for (var i = 0; i < kids.length; i++)
                stack.push(kids[i])
    }
    return undefined
}
