.pragma library
// The pages' shared client of the realtime database and the identity
// service, and the few values pages hand to each other.

var qmlFileName = ""
var JVAPI = null
var commandsSubscription = null
var playersSubscription = null
var projectSubscriptions = []

// Service values come from the deployment configuration through VAPI.
var firebaseAuth = ""
var firebaseWebApiKey = ""
var databaseUrl = ""
var identityUrl = ""

// The text the dashboard writes into an unpaired player's command field.
var pairingPrefix = "joinAccount:"

// Pages call this on completion: a cleared component cache (the share-down
// clears it) gives pages compiled afterwards a fresh library instance.
function attach(vapi) {
    if (!JVAPI)
        JVAPI = vapi
}

// The player's own record, from its settings.
function ownPlayerPath() {
    return playerPath(JVAPI.getSSetting("userEmail"), JVAPI.getSSetting("playerUID"))
}

function loadConfiguration() {
    if (!JVAPI)
        return
    databaseUrl = JVAPI.configValue("database/url")
    if (databaseUrl !== "" && databaseUrl.charAt(databaseUrl.length - 1) !== "/")
        databaseUrl += "/"
    firebaseAuth = JVAPI.configValue("database/secret")
    identityUrl = JVAPI.configValue("identity/url")
    while (identityUrl.length > 0 && identityUrl.charAt(identityUrl.length - 1) === "/")
        identityUrl = identityUrl.substring(0, identityUrl.length - 1)
    firebaseWebApiKey = JVAPI.configValue("identity/apiKey")
}

function databaseConfigured() {
    if (databaseUrl === "")
        loadConfiguration()
    return databaseUrl !== ""
}

function identityConfigured() {
    if (identityUrl === "")
        loadConfiguration()
    return identityUrl !== ""
}

// ---- keys ----

function withoutDots(s) {
    return String(s === undefined || s === null ? "" : s).split(".").join("")
}

function userKey(email) { return withoutDots(email) }
function playerKey(uid) { return withoutDots(uid) }

// The text when a project name cannot be a database key.
var projectKeyRefused = "Project names may not contain $ # [ ] or control characters"

// A project name as a database key: dots dropped as for the other keys; ""
// when it holds a character the database refuses ($ # [ ] / or a control
// character), which callers report instead of sending.
function projectKey(name) {
    var key = withoutDots(name)
    if (key === "" || /[$#\[\]\/\x00-\x1f\x7f]/.test(key))
        return ""
    return key
}

function playerPath(user, player) {
    return "Users/" + userKey(user) + "/Players/" + playerKey(player)
}

// A plain project folder name: not empty, no "/", "\", ".." or control characters.
function isPlainProjectName(name) {
    if (typeof name !== "string" || name === "" || name === "." || name === "..")
        return false
    if (name.indexOf("/") >= 0 || name.indexOf("\\") >= 0 || name.indexOf("..") >= 0)
        return false
    for (var i = 0; i < name.length; i++) {
        var c = name.charCodeAt(i)
        if (c < 0x20 || c === 0x7f)
            return false
    }
    return true
}

// A local-file URL for an absolute path, with every segment percent-encoded.
function localFileUrl(path) {
    var p = String(path).split("\\").join("/")
    var parts = p.split("/")
    for (var i = 0; i < parts.length; i++) {
        if (!(i === 0 && /^[A-Za-z]:$/.test(parts[i])))
            parts[i] = encodeURIComponent(parts[i])
    }
    p = parts.join("/")
    return p.charAt(0) === "/" ? "file://" + p : "file:///" + p
}

// ---- requests ----

function parseBody(text) {
    if (text === undefined || text === null || text === "")
        return undefined
    try {
        return JSON.parse(text)
    } catch (e) {
        return { error: "bad reply" }
    }
}

function startRequest(xhr, timerTimeOut) {
    if (timerTimeOut) {
        timerTimeOut.request = xhr
        timerTimeOut.start()
    }
}

// Calls `done(status, text)` exactly once, after stopping the timer.
function watch(xhr, timerTimeOut, done) {
    var reported = false
    xhr.onreadystatechange = function () {
        if (xhr.readyState !== XMLHttpRequest.DONE || reported)
            return
        reported = true
        // The page that owned the timer may be gone by now.
        try {
            if (timerTimeOut)
                timerTimeOut.stop()
        } catch (e) {}
        done(xhr.status, xhr.responseText)
    }
}

function reportRead(callback, status, text) {
    if (!callback)
        return
    var body = parseBody(text)
    if (status === 200)
        callback(true, body === undefined ? null : body)
    else
        callback(false, body === undefined ? { error: "not conection" } : body)
}

// Empty segments ("Users//Players/x" of an unpaired player) are dropped here:
// nothing promises that the database collapses them. A trailing "/" stays,
// as the database documents it.
function collapsePath(child) {
    return String(child).replace(/\/{2,}/g, "/").replace(/^\//, "")
}

function dbUrl(child, query) {
    return databaseUrl + collapsePath(child) + ".json?auth=" + firebaseAuth + (query ? query : "")
}

function offline(callback, isWrite) {
    if (callback)
        callback(false, isWrite ? undefined : { error: "not conection" })
}

// A read-like request (GET, DELETE): reports the body, or "not conection".
function readRequest(method, child, callback, timerTimeOut, query) {
    if (!databaseConfigured())
        return offline(callback, false)
    var xhr = new XMLHttpRequest()
    watch(xhr, timerTimeOut, function (status, text) { reportRead(callback, status, text) })
    xhr.open(method, dbUrl(child, query))
    startRequest(xhr, timerTimeOut)
    xhr.send()
    return xhr
}

function firebaseGet(child, callback, timerTimeOut, query) {
    return readRequest("GET", child, callback, timerTimeOut, query)
}

function firebaseSet(child, json, callback, timerTimeOut) {
    if (!databaseConfigured())
        return offline(callback, true)
    var xhr = new XMLHttpRequest()
    watch(xhr, timerTimeOut, function (status, text) {
        if (!callback)
            return
        var body = parseBody(text)
        if (status === 200)
            callback(true, body === undefined ? null : body)
        else
            callback(false, body)
    })
    xhr.open("POST", dbUrl(child))
    xhr.setRequestHeader("X-HTTP-Method-Override", "PATCH")
    xhr.setRequestHeader("Content-Type", "application/json")
    startRequest(xhr, timerTimeOut)
    xhr.send(typeof json === "string" ? json : JSON.stringify(json))
    return xhr
}

function firebaseDelete(child, callback, timerTimeOut) {
    return readRequest("DELETE", child, callback, timerTimeOut)
}

function identityRequest(path, email, password, callback, timerTimeOut, onSuccess) {
    if (!identityConfigured())
        return offline(callback, false)
    var xhr = new XMLHttpRequest()
    watch(xhr, timerTimeOut, function (status, text) {
        var body = parseBody(text)
        if (status === 200 && body && !body.error)
            onSuccess(body)
        else if (callback)
            callback(false, body === undefined ? { error: "not conection" } : body)
    })
    xhr.open("POST", identityUrl + path + "?key=" + firebaseWebApiKey)
    xhr.setRequestHeader("Content-Type", "application/json")
    startRequest(xhr, timerTimeOut)
    xhr.send(JSON.stringify({ email: email, password: password, returnSecureToken: true }))
    return xhr
}

function login(email, password, callback, timerTimeOut) {
    return identityRequest("/identitytoolkit/v3/relyingparty/verifyPassword", email, password,
                           callback, timerTimeOut, function (reply) {
        joinAccount(reply.email, function () { if (callback) callback(true, reply) })
    })
}

function signupNewUser(email, password, callback, timerTimeOut) {
    // The reply's e-mail, as for sign-in, so that one account has one key.
    return identityRequest("/identitytoolkit/v3/relyingparty/signupNewUser", email, password,
                           callback, timerTimeOut, function (reply) {
        joinAccount(reply.email ? reply.email : email, function () { if (callback) callback(true, reply) })
    })
}

function joinAccount(user, callback) {
    var player = JVAPI.getSSetting("playerUID")
    JVAPI.setSetting("userEmail", user)
    firebaseDelete("Users/Players/" + playerKey(player), function () {
        if (callback)
            callback(true, null)
    })
}

// ---- player record and registry ----

function heartbeat(user, player, callback, timerTimeOut) {
    return firebaseSet(playerPath(user, player), { heartbeat: { ".sv": "timestamp" } }, callback, timerTimeOut)
}

function getPlayers(user, callback, timerTimeOut) {
    return firebaseGet("Users/" + userKey(user) + "/Players", callback, timerTimeOut)
}

function deletePlayer(user, player, callback, timerTimeOut) {
    return firebaseDelete(playerPath(user, player), callback, timerTimeOut)
}

function setPlayerProject(user, player, project, callback, timerTimeOut) {
    return firebaseSet(playerPath(user, player), { project: withoutDots(project) }, callback, timerTimeOut)
}

function updateRev(user, project, callback, timerTimeOut) {
    if (projectKey(project) === "") {
        console.warn(projectKeyRefused)
        if (callback)
            callback(false, { error: projectKeyRefused })
        return null
    }
    var path = "Users/" + userKey(user) + "/Projects/" + projectKey(project)
    return firebaseGet(path, function (ok, r) {
        if (!ok) {
            if (callback)
                callback(false, r)
            return
        }
        var record = (r === null || typeof r !== "object") ? { revision: 0 } : r
        if (r !== null && typeof r === "object")
            record.revision = (Number(r.revision) || 0) + 1
        firebaseSet(path, record, callback, timerTimeOut)
    }, timerTimeOut)
}

// Whether an unpaired key is one the typed identifier names: the key ends
// in that text, however short (the exactly-one rule below tells keys apart).
function pairingKeyMatches(key, typed) {
    var t = String(typed)
    return t !== "" && key.length >= t.length && key.substring(key.length - t.length) === t
}

// Pairs only when exactly one unpaired player matches: several matches write
// nothing and report {error: "several players match", matches: n}.
function addPlayerToAccount(id_last_digits, callback, timerTimeOut) {
    return firebaseGet("Users/Players/", function (ok, r) {
        if (!ok) {
            if (callback)
                callback(false, r)
            return
        }
        var keys = (r === null || typeof r !== "object") ? [] : Object.keys(r)
        var found = keys.filter(function (k) { return pairingKeyMatches(k, id_last_digits) })
        if (found.length !== 1) {
            if (callback)
                callback(false, found.length > 1 ? { error: "several players match", matches: found.length }
                                                 : { error: "no player matches" })
            return
        }
        firebaseSet("Users/Players/" + found[0],
                    { command: pairingPrefix + JVAPI.getSSetting("userEmail") }, callback, timerTimeOut)
    }, timerTimeOut, "&shallow=true")
}

// ---- event streams ----

// Splits the stream into complete events (a blank line ends one) and keeps
// the node's value up to date from put and patch events. Calls
// onValue(value) after every event that changed it.
function newStreamState() {
    return { buffer: "", value: null, hasValue: false }
}

function setAtPath(root, path, value, merge) {
    var parts = String(path).split("/").filter(function (s) { return s !== "" })
    if (parts.length === 0) {
        if (merge && root !== null && typeof root === "object" && value !== null && typeof value === "object") {
            for (var k in value) {
                if (value[k] === null)
                    delete root[k]
                else
                    root[k] = value[k]
            }
            return root
        }
        if (merge && value !== null && typeof value === "object") {
            var fresh = {}
            for (var k2 in value)
                if (value[k2] !== null)
                    fresh[k2] = value[k2]
            return fresh
        }
        return value
    }
    if (root === null || typeof root !== "object")
        root = {}
    var node = root
    for (var i = 0; i < parts.length - 1; i++) {
        if (node[parts[i]] === null || typeof node[parts[i]] !== "object")
            node[parts[i]] = {}
        node = node[parts[i]]
    }
    var last = parts[parts.length - 1]
    var updated = setAtPath(node[last] === undefined ? null : node[last], "/", value, merge)
    if (updated === null)
        delete node[last]
    else
        node[last] = updated
    return root
}

function feedStream(state, piece, onValue) {
    // Lines end in "\r\n", "\n" or a lone "\r". A "\r" at the very end may
    // be the first half of a "\r\n" cut between pieces: it waits for the
    // next piece, so the text reads the same however the stream was cut.
    var text = state.buffer + String(piece)
    var held = text.charAt(text.length - 1) === "\r" ? "\r" : ""
    if (held !== "")
        text = text.substring(0, text.length - 1)
    state.buffer = text.replace(/\r\n?/g, "\n") + held
    var end
    while ((end = state.buffer.indexOf("\n\n")) >= 0) {
        var block = state.buffer.substring(0, end)
        state.buffer = state.buffer.substring(end + 2)
        var event = "", data = ""
        var lines = block.split("\n")
        for (var i = 0; i < lines.length; i++) {
            if (lines[i].indexOf("event:") === 0)
                event = lines[i].substring(6).trim()
            else if (lines[i].indexOf("data:") === 0)
                data += (data === "" ? "" : "\n") + lines[i].substring(5).replace(/^ /, "")
        }
        if (event !== "put" && event !== "patch")
            continue
        var msg
        try {
            msg = JSON.parse(data)
        } catch (e) {
            continue
        }
        if (msg === null || typeof msg !== "object")
            continue
        state.value = setAtPath(state.value, msg.path === undefined ? "/" : msg.path,
                                msg.data === undefined ? null : msg.data, event === "patch")
        state.hasValue = true
        onValue(state.value)
    }
}

function subscribe(path, onValue) {
    var sub = JVAPI.newFirebaseSubscriber()
    if (!sub)
        return null
    var state = newStreamState()
    sub.dataReceived.connect(function (piece) { feedStream(state, piece, onValue) })
    // A reopened stream starts with the node's whole value; a half event of
    // the stream before it must not run into it.
    sub.streamOpened.connect(function () { state.buffer = "" })
    if (databaseConfigured())
        sub.subscribe(dbUrl(path))
    return sub
}

function subscribeToPlayerCommand(user, player, evaluator) {
    return subscribe(playerPath(user, player) + "/command", function (value) {
        if (value === null || value === undefined || value === "")
            return
        var text = String(value)
        firebaseSet(playerPath(user, player), { command: "" }, function (ok) {
            // Only a cleared command runs, so it cannot come back after a restart.
            if (ok)
                evaluator.evaluate(text)
        })
    })
}

function subscribeToPlayerProject(user, player) {
    var seen = false, last = null
    playersSubscription = subscribe(playerPath(user, player) + "/project", function (value) {
        if (value === null || value === undefined)
            return
        if (typeof value !== "string") {
            console.warn("ignored project assignment that is not a text")
            return
        }
        var name = value
        if (!isPlainProjectName(name)) {
            console.warn("ignored project assignment that is not a plain project name")
            return
        }
        // A reopened stream starts with the value it had: nothing to do then.
        if (seen && name === last)
            return
        seen = true
        last = name
        // The record holds the name without dots: the current project's own
        // key stands for the current project.
        var current = JVAPI.getSSetting("lastProject")
        if (name !== current && name !== withoutDots(current)) {
            JVAPI.setSetting("lastProject", name)
            // A project not here yet is fetched first; the base folder moves
            // only to a folder that exists or is being fetched.
            if (!JVAPI.fileExist(JVAPI.getWorkDirectory() + "/" + name + "/main.qml"))
                JVAPI.doOneShareDown(name, "0")
            JVAPI.setBaseFolder(name)
        }
        JVAPI.reloadPlayer()
    })
}

// Assignments for a player whatever page it shows (the player page follows
// them itself): onAssigned(name) runs, while cloud sync is on, for a project
// that is not the current one. The value found when the stream opens counts
// only for a player without a current project; for the others it is the past.
function subscribeToAssignment(user, player, onAssigned) {
    var opened = false
    return subscribe(playerPath(user, player) + "/project", function (value) {
        var initial = !opened
        opened = true
        if (typeof value !== "string" || !isPlainProjectName(value) || !JVAPI.getBSetting("shareFolder"))
            return
        var current = JVAPI.getSSetting("lastProject")
        if (value === current || value === withoutDots(current) || (initial && current !== ""))
            return
        onAssigned(value)
    })
}

function subscribeToProjectRevision(user, project) {
    if (projectKey(project) === "") {
        console.warn(projectKeyRefused)
        return null
    }
    return subscribe("Users/" + userKey(user) + "/Projects/" + projectKey(project) + "/revision", function (value) {
        if (value === null || value === undefined)
            return
        JVAPI.doOneShareDown(project, String(value))
    })
}
