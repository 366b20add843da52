// Shared helpers of the component editor pages. Import it from a page of this
// module as `import "editorkit.js" as EK`; it reads `VAPI` and `stackView`
// from the page's context and the editor's state from `Ejs`.
//
// Value texts (what a page hands to Ejs.updateProperty):
//   stringText(s)          double-quoted literal that reads back as s (quotes,
//                          backslashes, line breaks, non-ASCII escaped)
//   colorText(c)           quoted "#rrggbb", or "#aarrggbb" when not opaque
//   boolText(b)            "true" / "false"
//   jsonText(v)            JSON text of a list of records, non-ASCII escaped
//   checkNumber(text, o)   reads a typed number; o = { integer, min, max,
//                          leadingDigits }. Returns { ok, value, text, message }:
//                          text is the locale-independent form; integer keys
//                          refuse fractions; min/max clamp; when ok is false
//                          the page keeps the old value and shows message.
//   integerText(v)         a slider's value rounded to an integer text
//   ejs()                  the editor library (Ejs) the pages work with
// Keys of live items:
//   setPath(obj, key, v)   sets "font.family"-style paths on an item
// Apply (both forms; rad is the page's radEditor):
//   write(rad, key, live, valueText)   desktop: live item first; then the text
//   writeText(rad, key, s) write of a plain text key
//   textItemWrites(bar)    the writes of a card's textItem colour, family and
//                          size from a TextToolBar (a bad size is left out)
//   checkFontSize(bar)     checkNumber of a TextToolBar's size (whole, >= 1)
//   writeFont(rad, bar, size, colorKey, fontKey)  a TextToolBar's colour,
//                          family and checked size, written in that order
//   addSlide(show, props)  a new slide of show, its text added to the source
//                          (null when either fails); props set on creation
//   showSlides(show)       rebuilds show's slides and selects it
//   slideColours           the tag colours schedule slides take in turn
//   finish(rad)            flags, then pop (touch) or select-and-save (desktop)
//   commit(rad, writes)    every key checked, then all written, or none
//   wanted(key, t, t0, always)  whether a key is written: changed by the
//                          user, or always written and no expression lost
//   wantedWrites(all, t0, always), textsByKey(writes)  the same for a list
//   sourceRows(key)        { list, expression }: the rows of a list key from
//                          the text; from the live item where the text has
//                          none or binds it (expression: the binding, or "")
//   boundListMessage(e)    why a list bound to expression e is not written
//   plainText(v)           v as a string; "" for undefined and null
//   sourceKind(key)        "none", "literal" or "expression" in the text
// Files:
//   imageFilters, videoFilters, chromaVideoFilters, pictureFilters
//   projectFolderUrl()     where a page's file browser starts
//   bringFile(url)         copies a chosen file into "images" and returns its
//                          project-relative name ("" on failure); a file
//                          already in "images" keeps its name, another file of
//                          the same name gets a new unique name, so nothing a
//                          page names there is ever replaced
//   rowFile(value)         the picture of a list row as it is to be stored:
//                          names already in the project or the library stay
//                          as they are (no copy on every Apply); a chosen
//                          local file is brought in with bringFile
//   applyFile(rad, key, chosen, current)  the file rule of a single-file
//                          page: copies, writes the key, fixes the dirmap;
//                          returns { chosen: a different file was picked,
//                          written: the text changed }
.import Velmo.Editor 1.0 as EdLib
.import "editorseam.js" as Seam
.import "boards.js" as Boards

// The editor library the pages work with.
function ejs() {
    if (Seam.ejs !== null)
        return Seam.ejs
    // A library instance made after a cache clear learns VAPI here.
    if (typeof EdLib.Ejs.attach === "function")
        EdLib.Ejs.attach(VAPI)
    return EdLib.Ejs
}

var imageFilters = ["*.jpg", "*.png", "*.jpeg", "*.svg", "*.JPG", "*.PNG", "*.JPEG", "*.SVG"]
var videoFilters = ["*.mov", "*.mp4", "*.mpg", "*.avi", "*.MOV", "*.MP4", "*.MPG", "*.AVI"]
var chromaVideoFilters = ["*.mov", "*.mp4", "*.mpg", "*.avi"]
var pictureFilters = ["*.jpg", "*.png"]

function _hex4(code) {
    var h = code.toString(16)
    while (h.length < 4)
        h = "0" + h
    return h
}

function stringText(s) {
    var str = (s === undefined || s === null) ? "" : String(s)
    var out = "\""
    for (var i = 0; i < str.length; ++i) {
        var ch = str.charAt(i)
        var code = str.charCodeAt(i)
        if (ch === "\"")
            out += "\\\""
        else if (ch === "\\")
            out += "\\\\"
        else if (ch === "\n")
            out += "\\n"
        else if (ch === "\r")
            out += "\\r"
        else if (ch === "\t")
            out += "\\t"
        else if (code < 0x20 || code > 0x7e)
            // Escaped so the literal survives any file encoding.
            out += "\\u" + _hex4(code)
        else
            out += ch
    }
    return out + "\""
}

function _hex2(v) {
    var n = Math.round(Math.max(0, Math.min(1, v)) * 255)
    var h = n.toString(16)
    return h.length < 2 ? "0" + h : h
}

function colorName(c) {
    var col = (typeof c === "string") ? Qt.darker(c, 1.0) : c
    var rgb = _hex2(col.r) + _hex2(col.g) + _hex2(col.b)
    return col.a < 1 ? "#" + _hex2(col.a) + rgb : "#" + rgb
}

function colorText(c) {
    return "\"" + colorName(c) + "\""
}

function boolText(b) {
    return b ? "true" : "false"
}

function jsonText(v) {
    var s = JSON.stringify(v)
    var out = ""
    for (var i = 0; i < s.length; ++i) {
        var code = s.charCodeAt(i)
        out += code > 0x7e ? "\\u" + _hex4(code) : s.charAt(i)
    }
    return out
}

function integerText(v) {
    return String(Math.round(Number(v)))
}

var _plainNumber = /^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/

function checkNumber(text, o) {
    var opts = o || {}
    var t = (text === undefined || text === null) ? "" : String(text).trim()
    if (t === "")
        return { ok: false, message: "Enter a number" }
    var v
    if (opts.leadingDigits) {
        // Fields that take "12px" for 12.
        var m = /^[+-]?\d+/.exec(t)
        if (!m)
            return { ok: false, message: "\"" + t + "\" is not a number" }
        v = parseInt(m[0], 10)
    } else {
        var plain = t
        if (!_plainNumber.test(plain) && Qt.locale().decimalPoint === ","
                && /^[+-]?\d+,\d+$/.test(plain))
            plain = plain.replace(",", ".")
        if (!_plainNumber.test(plain))
            return { ok: false, message: "\"" + t + "\" is not a number" }
        v = Number(plain)
    }
    if (!isFinite(v))
        return { ok: false, message: "\"" + t + "\" is not a number" }
    if (opts.integer && Math.floor(v) !== v)
        return { ok: false, message: "\"" + t + "\" must be a whole number" }
    var message = ""
    if (opts.min !== undefined && v < opts.min) {
        v = opts.min
        message = "At least " + opts.min
    }
    if (opts.max !== undefined && v > opts.max) {
        v = opts.max
        message = "At most " + opts.max
    }
    if (v === 0)
        v = 0 // no "-0"
    return { ok: true, value: v, text: String(v), message: message }
}

function setPath(obj, key, value) {
    var parts = String(key).split(".")
    var target = obj
    for (var i = 0; i < parts.length - 1; ++i) {
        if (target === undefined || target === null)
            return false
        if (parts.length - i === 2 && typeof target[parts[i]] === "object" && target[parts[i]] !== null
                && target[parts[i]].family !== undefined && target[parts[i]].pixelSize !== undefined) {
            // A font is a value type: change a copy and set it back.
            var f = target[parts[i]]
            f[parts[i + 1]] = value
            target[parts[i]] = f
            return true
        }
        target = target[parts[i]]
    }
    if (target === undefined || target === null)
        return false
    target[parts[parts.length - 1]] = value
    return true
}

function write(rad, key, live, valueText) {
    if (rad)
        setPath(ejs().elementObj, key, live)
    ejs().updateProperty(key, valueText)
}

function writeText(rad, key, s) {
    if (rad)
        ejs().elementObj[key] = s
    ejs().updateProperty(key, stringText(s))
}

// The writes of a card's textItem from a TextToolBar; a size that is not a
// whole number above zero is left as it is.
function textItemWrites(bar) {
    var out = [{ key: "textItem.color", text: colorText(bar.textColor), value: bar.textColor },
               { key: "textItem.font.family", text: stringText(bar.fontFamily), value: bar.fontFamily }]
    var size = checkNumber(bar.fontPixelSize, { integer: true, min: 1 })
    if (size.ok)
        out.push({ key: "textItem.font.pixelSize", text: size.text, value: size.value })
    return out
}

function checkFontSize(bar) {
    return checkNumber(bar.fontPixelSize, { integer: true, min: 1 })
}

function writeFont(rad, bar, size, colorKey, fontKey) {
    write(rad, colorKey, bar.textColor, colorText(bar.textColor))
    write(rad, fontKey + ".family", bar.fontFamily, stringText(bar.fontFamily))
    write(rad, fontKey + ".pixelSize", size.value, size.text)
}

// The tag colours of a schedule's slides, in the order slides take them.
var slideColours = ["ivory", "lightcoral", "mediumseagreen", "mediumorchid", "turquoise", "limegreen",
    "mediumslateblue", "dodgerblue", "fuchsia", "olive", "springgreen", "royalblue", "red", "silver", "aqua", "bisque",
    "saddlebrown", "lightgreen", "lightgoldenrodyellow", "blanchedalmond", "lightyellow", "lightsalmon", "darkturquoise",
    "dimgrey", "chartreuse", "hotpink", "indigo", "mediumspringgreen", "orangered", "mintcream", "cornsilk", "orange",
    "lawngreen", "steelblue", "coral", "blueviolet", "plum", "oldlace", "azure", "darkgreen", "sandybrown", "teal",
    "forestgreen", "slateblue", "crimson", "magenta", "wheat", "slategrey", "lightgrey", "goldenrod", "lime",
    "mistyrose", "black", "darkblue", "firebrick", "whitesmoke", "darkgoldenrod", "burlywood", "powderblue",
    "darkkhaki", "honeydew", "lightblue", "seashell", "deepskyblue", "rosybrown", "darkgrey", "purple", "cyan",
    "darkred", "lemonchiffon", "violet", "midnightblue", "salmon", "moccasin", "brown", "navy", "chocolate",
    "paleturquoise", "gold", "cadetblue", "palevioletred", "mediumpurple", "snow", "peru", "darkseagreen",
    "cornflowerblue", "khaki", "beige", "lightsteelblue", "yellowgreen", "ghostwhite", "lightcyan", "lightskyblue",
    "orchid", "darkviolet", "lavender", "antiquewhite", "floralwhite", "pink", "palegreen", "darkslategrey",
    "mediumturquoise", "mediumaquamarine", "deeppink", "darkolivegreen", "green", "darkslateblue", "tomato",
    "lightseagreen", "darkorange", "sienna", "mediumblue", "darkorchid", "maroon", "linen", "aquamarine",
    "indianred", "skyblue", "lightslategrey", "tan", "seagreen", "darksalmon", "darkmagenta", "lavenderblush",
    "olivedrab", "aliceblue", "papayawhip", "navajowhite", "peachpuff", "palegoldenrod", "greenyellow",
    "mediumvioletred", "white", "lightpink", "thistle", "darkcyan", "gainsboro", "grey", "yellow", "blue"]

// Component.Ready, which a script cannot name.
var _componentReady = 1

function addSlide(show, props) {
    var comp = Qt.createComponent("Slide.qml")
    if (comp.status !== _componentReady)
        return null
    var init = { element: ejs().map ? ejs().map.length : -1 }
    for (var k in props)
        init[k] = props[k]
    var s = comp.createObject(show, init)
    if (!s)
        return null
    var text = "\n" + s.cPrototype + "\n"
    var map = VAPI.parseAndGetMap(text)
    if (!map || map.length === 0) {
        s.destroy()
        return null
    }
    ejs().addObject(map[0], text)
    return s
}

function showSlides(show) {
    show.createDiapoObjects()
    if (typeof ejs().selectItem === "function")
        ejs().selectItem(show)
}

function markEdited() {
    ejs().propertyEdited = true
    ejs().codeEdited = true
}

function refreshDesktop() {
    if (typeof ejs().selectItem === "function")
        ejs().selectItem(ejs().elementObj)
    if (typeof Seam.onSaveEditingState === "function")
        Seam.onSaveEditingState()
    VAPI.saveEditingState()
}

function leaveTouch() {
    stackView.pop()
}

function finish(rad) {
    markEdited()
    if (rad)
        refreshDesktop()
    else
        leaveTouch()
}

function projectFolderUrl() {
    var base = VAPI.getBaseFolder()
    return base.indexOf("file:") === 0 ? base : "file://" + base
}

function _localPath(url) {
    var s = String(url)
    if (s.indexOf("file://") === 0)
        s = s.substring(7)
    else if (s.indexOf("file:") === 0)
        s = s.substring(5)
    try {
        return decodeURIComponent(s)
    } catch (e) {
        return s // a "%" that is not an escape
    }
}

function _fileName(path) {
    var i = path.lastIndexOf("/")
    return i < 0 ? path : path.substring(i + 1)
}

// The name under which a chosen file enters "images", never one that
// belongs to another file.
function uniqueImageName(url) {
    var path = _localPath(url)
    var name = _fileName(path)
    var base = VAPI.getBaseFolder()
    if (base.indexOf("file:") === 0)
        base = _localPath(base)
    if (path === base + "/images/" + name)
        return "images/" + name
    if (!VAPI.fileExist("images/" + name))
        return "images/" + name
    var dot = name.indexOf(".")
    var stem = dot > 0 ? name.substring(0, dot) : name
    var suffix = dot > 0 ? name.substring(dot) : ""
    for (var n = 1; n < 10000; ++n) {
        var candidate = "images/" + stem + "_" + n + suffix
        if (!VAPI.fileExist(candidate))
            return candidate
    }
    return ""
}

function bringFile(url) {
    if (url === undefined || url === null || String(url) === "")
        return ""
    var name = uniqueImageName(url)
    if (name === "")
        return ""
    return VAPI.copyFile(String(url), name) ? name : ""
}

function _projectPath() {
    var base = VAPI.getBaseFolder()
    return base.indexOf("file:") === 0 ? _localPath(base) : base
}

function rowFile(value) {
    var v = value === undefined || value === null ? "" : String(value)
    if (v === "")
        return ""
    if (v.indexOf("file:") !== 0 && v.indexOf("/") !== 0) {
        // "images/a.png", "icons/noImage.png", "qrc:..." or a web address.
        return v
    }
    var path = _localPath(v)
    var images = _projectPath() + "/images/"
    if (path.indexOf(images) === 0 && path.indexOf("/", images.length) < 0 && VAPI.fileExist(path))
        return "images/" + path.substring(images.length)
    if (path.indexOf(":/Velmo/Components/") === 0)
        return path.substring(":/Velmo/Components/".length)
    return bringFile(v.indexOf("file:") === 0 ? v : "file://" + v)
}

// The value text of a key in the selected object's source, or undefined
// when the object is written without a binding for it.
function sourceValue(key) {
    try {
        var v = ejs().getProperty(key)
        return v === undefined || v === null ? undefined : String(v)
    } catch (e) {
        return undefined
    }
}

function applyFile(rad, key, chosen, current) {
    var result = { chosen: false, written: false }
    var c = chosen === undefined || chosen === null ? "" : String(chosen)
    if (c === "" || c === String(current))
        return result
    result.chosen = true
    var old = sourceValue(key)
    if (old === undefined)
        return result
    var s = bringFile(c)
    if (s === "")
        return result
    if (rad)
        setPath(ejs().elementObj, key, c)
    ejs().updateProperty(key, stringText(s))
    ejs().addFileToDirmap(s)
    ejs().removeFileFromDirmap(old)
    result.written = true
    return result
}

// Apply of a page whose only setting is a file.
function applyFileOnly(rad, key, chosen, current) {
    var r = applyFile(rad, key, chosen, current)
    if (r.written)
        markEdited()
    if (rad) {
        if (r.chosen)
            refreshDesktop()
    } else {
        leaveTouch()
    }
    return r
}

var _literalString = /^(?:'(?:[^'\\\n]|\\[\s\S])*'|"(?:[^"\\\n]|\\[\s\S])*")$/

// Whether a value text is a plain value that a page may write back as it
// shows it: a string, a number, a boolean, a list literal.
function isLiteralText(text) {
    var t = String(text).trim()
    if (t.charAt(t.length - 1) === ";")
        t = t.substring(0, t.length - 1).trim()
    if (_literalString.test(t) || _plainNumber.test(t.replace(/^[+-]/, "")) || t === "true" || t === "false")
        return true
    return t.charAt(0) === "[" && Boards.parseListText(t) !== null
}

// What the selected object's text binds key to: "none" (the item shows
// its own value), "literal" (a plain value) or "expression" (anything
// else, such as a binding to another property).
function sourceRows(key) {
    var src = sourceValue(key)
    var list = src === undefined ? null : Boards.parseListText(src)
    var expression = list === null && src !== undefined ? src.trim() : ""
    if (list === null)
        list = Boards.toArray(ejs().elementObj[key])
    return { list: list, expression: expression }
}

function boundListMessage(expression) {
    return "The list comes from \"" + expression + "\" in the code; change it there."
}

function plainText(v) {
    return v === undefined || v === null ? "" : String(v)
}

function sourceKind(key) {
    var v = sourceValue(key)
    if (v === undefined)
        return "none"
    return isLiteralText(v) ? "literal" : "expression"
}

// Whether Apply writes key: when the user changed its value text from the
// one the page opened with, or, for a key the page always writes, when
// writing it cannot replace an expression of the text.
function wanted(key, text, initialText, always) {
    if (String(text) !== String(initialText))
        return true
    return always === true && sourceKind(key) !== "expression"
}

// The value texts of writes by key: what a page opened with.
function textsByKey(writes) {
    var out = {}
    for (var i = 0; i < writes.length; ++i)
        out[writes[i].key] = writes[i].text
    return out
}

// The writes that Apply makes of all (see wanted), in their order.
function wantedWrites(all, initialTexts, always) {
    var out = []
    for (var i = 0; i < all.length; ++i) {
        if (wanted(all[i].key, all[i].text, initialTexts[all[i].key], always))
            out.push(all[i])
    }
    return out
}

// Writes one edit whole or not at all. writes: [{ key, text, value }] in
// the page's order, value being what the live item takes on the desktop
// form (left out: the item is not set). Every key is checked before the
// first write. Returns "" when written, else why nothing was.
function commit(rad, writes) {
    var e = ejs()
    if (typeof e.planUpdate === "function") {
        for (var i = 0; i < writes.length; ++i) {
            var plan = e.planUpdate(writes[i].key, writes[i].text)
            if (plan.refused !== undefined)
                return "\"" + writes[i].key + "\" is not written: " + plan.refused
        }
    }
    for (var j = 0; j < writes.length; ++j) {
        var w = writes[j]
        if (rad && w.hasOwnProperty("value"))
            setPath(e.elementObj, w.key, w.value)
        e.updateProperty(w.key, w.text)
        if (typeof w.after === "function")
            w.after()
    }
    return ""
}

// Apply that found nothing to write: the touch page still leaves; no
// flag, no editing state.
function finishUnchanged(rad) {
    if (!rad)
        leaveTouch()
}

// Why a handler block does not parse as a script, or "" when it does; the
// script is never run.
function scriptError(block) {
    try {
        new Function("return function()" + block)
        return ""
    } catch (e) {
        return String(e.message)
    }
}
