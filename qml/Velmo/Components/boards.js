.pragma library
// Helpers shared by the menu boards, the weather components and the feeds:
// safe handling of outside text and addresses, menu list texts, news dates.

// Bounds for pictures named by feeds and services.
var kMaxPictureBytes = 8 * 1024 * 1024
var kMaxPictureSide = 2048
// Feed and service replies.
var kMaxReplyBytes = 4 * 1024 * 1024
// Time-outs of the feed requests (the weather has its own, fixed values).
var kFeedTimeoutMs = 30000
var kProbeTimeoutMs = 10000

// ---------------------------------------------------------------- text

function escapeHtml(s) {
    return String(s === undefined || s === null ? "" : s)
        .replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
        .replace(/"/g, "&quot;")
}

var entities = { "amp": "&", "lt": "<", "gt": ">", "quot": "\"", "apos": "'", "nbsp": "\u00a0", "#39": "'" }

function decodeEntities(s) {
    return String(s).replace(/&(#x[0-9a-fA-F]+|#[0-9]+|[a-zA-Z]+);/g, function (m, e) {
        if (e.charAt(0) === "#") {
            var code = e.charAt(1) === "x" || e.charAt(1) === "X" ? parseInt(e.substr(2), 16) : parseInt(e.substr(1), 10)
            return isNaN(code) || code <= 0 || code > 0x10ffff ? m : String.fromCodePoint(code)
        }
        return entities.hasOwnProperty(e) ? entities[e] : m
    })
}

// Each link is replaced by its own text; the text between links stays.
function removeLinks(s) {
    return String(s === undefined || s === null ? "" : s).replace(/<a\b[^>]*>([\s\S]*?)<\/a\s*>/gi, "$1")
}

// Markup out, entities decoded: text to show as plain text.
function plainText(s) {
    var t = String(s === undefined || s === null ? "" : s)
    t = t.replace(/<(script|style)\b[\s\S]*?<\/\1\s*>/gi, " ")
    t = t.replace(/<br\s*\/?>/gi, "\n").replace(/<\/p\s*>/gi, "\n")
    t = t.replace(/<[^>]*>/g, "")
    return decodeEntities(t).replace(/[ \t]+/g, " ").replace(/\n\s*\n+/g, "\n").trim()
}

// A number from a service reply, or NaN: null, blanks, booleans and other
// text are not numbers (Number() would read null as 0).
function replyNumber(v) {
    if (typeof v === "number")
        return isFinite(v) ? v : NaN
    if (typeof v === "string" && /^\s*[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?\s*$/.test(v))
        return Number(v)
    return NaN
}

// ---------------------------------------------------------------- addresses

// Outside addresses are used only when they are plain web addresses.
function isWebUrl(u) {
    return /^https?:\/\/[^\/\s?#@]+(?:[\/?#][^\s]*)?$/i.test(String(u === undefined || u === null ? "" : u))
}

// A picture source for an outside address: web addresses only.
function webPicture(u) {
    return isWebUrl(u) ? String(u) : ""
}

// A short stable name for a downloaded picture, from its address.
function pictureName(url) {
    var s = String(url)
    var h1 = 0x811c9dc5, h2 = 0x01000193 ^ s.length
    for (var i = 0; i < s.length; ++i) {
        var c = s.charCodeAt(i)
        h1 = Math.imul(h1 ^ c, 0x01000193) >>> 0
        h2 = Math.imul(h2 ^ c, 0x5bd1e995) >>> 0
    }
    var path = s.replace(/[?#].*$/, "")
    var m = /\.(jpe?g|png|gif|webp)$/i.exec(path)
    var ext = m ? m[1].toLowerCase() : "jpg"
    return ("0000000" + h1.toString(16)).slice(-8) + ("0000000" + h2.toString(16)).slice(-8) + "." + ext
}

function folderName(prefix, text) {
    return prefix + "-" + pictureName(text).replace(/\..*$/, "")
}

// ---------------------------------------------------------------- menu lists

// Reads a list literal as written in a page ("[{name: 'Pasta', ...}]"),
// strings in single or double quotes. Returns null when it is not one.
function parseListText(text) {
    var s = String(text === undefined || text === null ? "" : text)
    var pos = 0
    function fail() { throw new Error("bad list text at " + pos) }
    function ws() {
        for (;;) {
            while (pos < s.length && /\s/.test(s.charAt(pos)))
                ++pos
            if (s.substr(pos, 2) === "//") {
                while (pos < s.length && s.charAt(pos) !== "\n")
                    ++pos
            } else if (s.substr(pos, 2) === "/*") {
                var e = s.indexOf("*/", pos + 2)
                pos = e < 0 ? s.length : e + 2
            } else {
                return
            }
        }
    }
    function str() {
        var q = s.charAt(pos++), out = ""
        while (pos < s.length) {
            var c = s.charAt(pos++)
            if (c === q)
                return out
            if (c === "\\") {
                var n = s.charAt(pos++)
                if (n === "n") out += "\n"
                else if (n === "t") out += "\t"
                else if (n === "r") out += "\r"
                else if (n === "b") out += "\b"
                else if (n === "f") out += "\f"
                else if (n === "u") { out += String.fromCharCode(parseInt(s.substr(pos, 4), 16)); pos += 4 }
                else if (n === "\n") { }
                else out += n
            } else {
                out += c
            }
        }
        fail()
    }
    function value() {
        ws()
        var c = s.charAt(pos)
        if (c === "[") {
            ++pos
            var arr = []
            ws()
            if (s.charAt(pos) === "]") { ++pos; return arr }
            for (;;) {
                arr.push(value())
                ws()
                if (s.charAt(pos) === ",") { ++pos; ws(); if (s.charAt(pos) === "]") { ++pos; return arr } continue }
                if (s.charAt(pos) === "]") { ++pos; return arr }
                fail()
            }
        }
        if (c === "{") {
            ++pos
            var obj = {}
            ws()
            if (s.charAt(pos) === "}") { ++pos; return obj }
            for (;;) {
                ws()
                var key
                if (s.charAt(pos) === "'" || s.charAt(pos) === "\"") {
                    key = str()
                } else {
                    var m = /^[A-Za-z_$][A-Za-z0-9_$]*/.exec(s.substr(pos))
                    if (!m) fail()
                    key = m[0]
                    pos += key.length
                }
                ws()
                if (s.charAt(pos++) !== ":") fail()
                obj[key] = value()
                ws()
                if (s.charAt(pos) === ",") { ++pos; ws(); if (s.charAt(pos) === "}") { ++pos; return obj } continue }
                if (s.charAt(pos) === "}") { ++pos; return obj }
                fail()
            }
        }
        if (c === "'" || c === "\"")
            return str()
        var lit = /^(true|false|null|-?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?)/.exec(s.substr(pos))
        if (!lit) fail()
        pos += lit[0].length
        return lit[0] === "true" ? true : lit[0] === "false" ? false : lit[0] === "null" ? null : Number(lit[0])
    }
    try {
        var v = value()
        ws()
        if (pos !== s.length || !Array.isArray(v))
            return null
        return v
    } catch (e) {
        return null
    }
}

// A model (a JS array or a list the engine hands over) as plain records.
function toArray(model) {
    var out = []
    if (!model)
        return out
    var n = model.length !== undefined ? model.length : (model.count !== undefined ? model.count : 0)
    for (var i = 0; i < n; ++i) {
        var e = model.get ? model.get(i) : model[i]
        var r = {}
        for (var k in e)
            r[k] = e[k]
        out.push(r)
    }
    return out
}

// ---------------------------------------------------------------- news dates

var months = { "jan": 0, "feb": 1, "mar": 2, "apr": 3, "may": 4, "jun": 5, "jul": 6, "aug": 7, "sep": 8,
               "oct": 9, "nov": 10, "dec": 11 }
var zones = { "UT": 0, "UTC": 0, "GMT": 0, "Z": 0, "EST": -300, "EDT": -240, "CST": -360, "CDT": -300,
              "MST": -420, "MDT": -360, "PST": -480, "PDT": -420 }

// Minutes east of UTC for an RFC 822 zone, or NaN.
function zoneOffset(z) {
    var u = String(z).toUpperCase()
    if (zones.hasOwnProperty(u))
        return zones[u]
    // Military letters carry no reliable offset; they count as UTC.
    if (/^[A-IK-Y]$/.test(u))
        return 0
    var m = /^([+-])(\d\d)(\d\d)$/.exec(u)
    if (!m)
        return NaN
    var mins = parseInt(m[2], 10) * 60 + parseInt(m[3], 10)
    return m[1] === "-" ? -mins : mins
}

// "Wed, 02 Oct 2002 13:00:00 GMT" -> a Date, or null.
function parseRssDate(text) {
    var parts = String(text).replace(",", "").split(" ")
    if (parts.length !== 6)
        return null
    var day = parseInt(parts[1], 10)
    var month = months[String(parts[2]).substr(0, 3).toLowerCase()]
    var year = parseInt(parts[3], 10)
    var t = /^(\d\d?):(\d\d)(?::(\d\d))?$/.exec(parts[4])
    var off = zoneOffset(parts[5])
    if (isNaN(day) || month === undefined || isNaN(year) || !t || isNaN(off))
        return null
    if (year < 100)
        year += year < 50 ? 2000 : 1900
    var ms = Date.UTC(year, month, day, parseInt(t[1], 10), parseInt(t[2], 10), t[3] ? parseInt(t[3], 10) : 0)
    return new Date(ms - off * 60000)
}

// Age of a news item: {kind, n, date}; kind "text" keeps the pubDate text.
function rssAge(pubDate, nowMs) {
    var d = parseRssDate(pubDate)
    if (!d || isNaN(d.getTime()))
        return { kind: "text", text: String(pubDate) }
    var minutes = Math.floor((nowMs - d.getTime()) / 60000)
    if (minutes < 1440) {
        if (minutes < 2) return { kind: "now" }
        if (minutes < 60) return { kind: "minutes", n: minutes }
        if (minutes < 120) return { kind: "hour" }
        return { kind: "hours", n: Math.floor(minutes / 60) }
    }
    return { kind: "date", text: d.toDateString() }
}

// ---------------------------------------------------------------- requests

// The caller's timer may be gone with its item by the time a reply comes.
function releaseTimer(timer, handler) {
    try {
        timer.stop()
        timer.triggered.disconnect(handler)
    } catch (e) {
    }
}

// One GET with a time-out; done(ok, status, text, timedOut) is called exactly
// once. timer is a Timer of the caller's, used by one request at a time.
// Given the native API (vapi), the reply is bounded by maxBytes (default
// kMaxReplyBytes; a larger one fails) and the caller keeps the returned
// object for as long as the request runs.
function get(url, headers, timeoutMs, timer, done, vapi, maxBytes) {
    if (vapi)
        return boundedGet(vapi, url, headers, timeoutMs, timer, done, maxBytes > 0 ? maxBytes : kMaxReplyBytes)
    var finished = false
    var xhr = new XMLHttpRequest()
    function onTimeout() {
        if (finished)
            return
        xhr.onreadystatechange = function () {}
        xhr.abort()
        finish(false, 0, "", true)
    }
    function finish(ok, status, text, timedOut) {
        if (finished)
            return
        finished = true
        releaseTimer(timer, onTimeout)
        done(ok, status, text, timedOut === true)
    }
    timer.stop()
    timer.repeat = false
    timer.interval = timeoutMs
    timer.triggered.connect(onTimeout)
    xhr.onreadystatechange = function () {
        if (xhr.readyState === XMLHttpRequest.DONE)
            finish(xhr.status === 200, xhr.status, xhr.responseText)
    }
    xhr.open("GET", url)
    for (var k in headers)
        xhr.setRequestHeader(k, headers[k])
    timer.start()
    xhr.send()
    return { abort: function () { if (!finished) { xhr.onreadystatechange = function () {}; xhr.abort(); finish(false, 0, "") } } }
}

// A destroyed object reads undefined for every property.
function isGone(obj) {
    return obj === null || obj === undefined || obj.objectName === undefined
}

// A reply that comes after the caller's item (the owner of timer) is gone
// is dropped: its callback would run without the item's context.
function boundedGet(vapi, url, headers, timeoutMs, timer, done, maxBytes) {
    var finished = false
    var request = vapi.newFeedRequest()
    request.finished.connect(function (ok, status, text, error) {
        if (finished)
            return
        finished = true
        if (timer && isGone(timer))
            return
        done(ok, status, text, error === "timed out")
    })
    request.get(url, headers, maxBytes, timeoutMs)
    return { request: request,
             abort: function () { if (!finished) { finished = true; request.abort(); done(false, 0, "") } } }
}

// The weather pictures by the forecast service's icon names.
var weatherIcons = {
    "clear-day": "icons/weather-clear-day.png",
    "clear-night": "icons/weather-clear-night.png",
    "partly-cloudy-day": "icons/weather-partly-cloudy-day.png",
    "partly-cloudy-night": "icons/weather-partly-cloudy-night.png",
    "cloudy": "icons/weather-cloudy.png",
    "rain": "icons/weather-rain.png",
    "thunderstorm": "icons/weather-thunderstorm.png",
    "snow": "icons/weather-snow.png",
    "fog": "icons/weather-fog.png",
    "sleet": "icons/weather-sleet.png",
    "wind": "icons/weather-windy.png",
    "unkwow": "icons/weather-unknown.png"
}

function weatherIcon(table, name) {
    return table.hasOwnProperty(name) ? table[name] : table["unkwow"]
}

// Address and headers of a forecast request, or null when the service is off.
function forecastRequest(vapi, la, lo) {
    var base = vapi.configValue("weather/forecastUrl")
    var key = vapi.configValue("weather/forecastKey")
    var headerKey = vapi.configValue("weather/headerKey")
    if (!base || !key || !headerKey)
        return null
    return { url: base + "/forecast/" + encodeURIComponent(key) + "/" + la + "," + lo,
             headers: { "x-api-key": headerKey } }
}

// Address and headers of a postal-code look-up, or null when the service is off.
function geocodeRequest(vapi, zip) {
    var base = vapi.configValue("geocoding/url")
    var key = vapi.configValue("geocoding/key")
    if (!base || !key)
        return null
    return { url: base + "/maps/api/geocode/json?address=" + encodeURIComponent("Zip Code" + zip)
                  + "&key=" + encodeURIComponent(key),
             headers: { "Accept": "application/json", "Content-type": "application/json" } }
}

// The first result of a geocoding reply: {address, lat, lng}, or null.
function geocodeResult(text) {
    try {
        var r = JSON.parse(text)
        var first = r.results[0]
        var loc = first.geometry.location
        if (typeof loc.lat !== "number" || typeof loc.lng !== "number")
            return null
        return { address: String(first.formatted_address === undefined ? "" : first.formatted_address),
                 lat: loc.lat, lng: loc.lng }
    } catch (e) {
        return null
    }
}
