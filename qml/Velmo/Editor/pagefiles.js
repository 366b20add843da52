.pragma library
// What every editor page needs to write the page it edits, shared by the
// desktop and the touch editor pages:
//  - isPlainProjectName(name): a name "New" may create;
//  - revisionOf(dirmap, file): a file-map revision, 0 when missing or bad;
//  - buildError(vapi, text, parent, baseUrl): "" when the text parses and
//    compiles in parent's engine, else the engine's message; nothing of it
//    is created;
//  - pin(vapi) / pinnedStill(vapi, pin): the project folder a page opened,
//    and whether VAPI still points at it (a cloud assignment can move it);
//  - saveLocal(vapi, text, file, current, base): writes the page, then
//    raises its revision in the file map read again from disk (another
//    writer may have changed it), keeping what the editors changed in memory
//    since base (the map as read or last saved) into current (Ejs.dirmap);
//    returns { ok, message, dirmap };
//  - shareUp(vapi, ss, project, user, timer, done): uploads the project and
//    raises the cloud revision only after a good upload; done(ok, message).
// Pages pass VAPI and the cloud script in; nothing here keeps page state.

var savedLocalText = "Saved local"
var savedCloudText = "Saved Cloud"

function isPlainProjectName(name) {
    var s = String(name)
    if (s.length === 0 || s.trim() !== s)
        return false
    if (s === "." || s.indexOf("..") >= 0 || /[\/\\:*?"<>|]/.test(s))
        return false
    for (var i = 0; i < s.length; i++)
        if (s.charCodeAt(i) < 32 || s.charCodeAt(i) === 127)
            return false
    return true
}

function revisionOf(dirmap, file) {
    if (!dirmap || !dirmap.hasOwnProperty(file))
        return 0
    var r = parseInt(dirmap[file], 10)
    return isNaN(r) ? 0 : r
}

function firstError(e) {
    if (e && e.qmlErrors && e.qmlErrors.length > 0) {
        var q = e.qmlErrors[0]
        return (q.lineNumber ? q.lineNumber + ": " : "") + q.message
    }
    return String(e && e.message ? e.message : e)
}

// Compiled only: creating the page would run its handlers on every save.
function buildError(vapi, text, parent, baseUrl) {
    if (vapi.parseAndGetMap(text).length === 0)
        return "The page holds no object that parses"
    return vapi.compileError(text, baseUrl, parent)
}

function pin(vapi) {
    return { folder: vapi.getBaseFolder(), project: vapi.getBaseProjectName() }
}

function pinnedStill(vapi, p) {
    return p && p.folder !== "" && vapi.getBaseFolder() === p.folder
}

function copyMap(m) {
    var out = {}
    for (var k in m)
        out[k] = m[k]
    return out
}

// The file map on disk with the editors' own changes since base.
function mergedDirmap(disk, current, base) {
    var dm = copyMap(disk)
    if (current) {
        for (var k in current)
            if (!dm.hasOwnProperty(k) || revisionOf(current, k) > revisionOf(dm, k))
                dm[k] = revisionOf(current, k)
        for (var b in base)
            if (!current.hasOwnProperty(b))
                delete dm[b]
    }
    return dm
}

function saveLocal(vapi, text, file, current, base) {
    if (!vapi.writeToFile(text, file))
        return { ok: false, message: "Not saved: can't write " + file }
    var dm = mergedDirmap(vapi.dirmap(), current, base || {})
    dm[file] = revisionOf(dm, file) + 1
    if (!vapi.updateDirmapFile(dm))
        return { ok: false, message: "Saved, but the file map could not be written", dirmap: dm }
    return { ok: true, message: savedLocalText, dirmap: dm }
}

function shareUp(vapi, ss, project, user, timer, done) {
    vapi.setBaseFolder(project)
    if (!vapi.doOneShareUp(project)) {
        done(false, "Saved local, upload failed!")
        return
    }
    ss.updateRev(user, project, function (ok, r) {
        done(ok, ok ? savedCloudText : "Uploaded, revision not raised!")
    }, timer)
}
