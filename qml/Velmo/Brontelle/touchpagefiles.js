.pragma library
// Writing the page the touch editor edits, with real outcomes:
//  - revisionOf(dirmap, file): a file-map revision, 0 when missing or bad;
//  - buildError(vapi, text, parent, baseUrl): "" when the text parses and
//    builds, else the engine's first message; the test build is not kept;
//  - saveLocal(vapi, text, file, dirmap): writes the page and raises its
//    revision in dirmap and in the file map on disk; { ok, message };
//  - shareUp(vapi, ss, project, user, timer, done): uploads the project,
//    then raises the cloud revision; done(ok, message).

var savedLocalText = "Saved local"
var savedCloudText = "Saved Cloud"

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

function buildError(vapi, text, parent, baseUrl) {
    if (vapi.parseAndGetMap(text).length === 0)
        return "The page holds no object that parses"
    var obj = null
    try {
        obj = Qt.createQmlObject(text, parent, baseUrl)
    } catch (e) {
        return firstError(e)
    }
    if (!obj)
        return "The page does not build"
    obj.visible = false
    obj.destroy()
    return ""
}

function saveLocal(vapi, text, file, dirmap) {
    if (!vapi.writeToFile(text, file))
        return { ok: false, message: "Not saved: can't write " + file }
    dirmap[file] = revisionOf(dirmap, file) + 1
    if (!vapi.updateDirmapFile(dirmap))
        return { ok: false, message: "Saved, but the file map could not be written" }
    return { ok: true, message: savedLocalText }
}

function shareUp(vapi, ss, project, user, timer, done) {
    vapi.setBaseFolder(project)
    // An upload that says it failed raises no revision.
    if (vapi.doOneShareUp(project) === false) {
        done(false, "Saved local, upload failed!")
        return
    }
    ss.updateRev(user, project, function (ok, r) {
        done(ok, ok ? savedCloudText : "Saved local, cloud revision not raised!")
    }, timer)
}
