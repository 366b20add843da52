// Value texts and file import shared by the effect, video and particle editor pages.

// A string literal whose content reads back as the value.
function quoted(v) {
    return JSON.stringify(String(v)).replace(/\u2028/g, "\\u2028").replace(/\u2029/g, "\\u2029")
}

// The value of a string literal as written in the source, or the text itself.
function unquoted(text) {
    var t = String(text === undefined || text === null ? "" : text).trim()
    if (t.length >= 2 && (t[0] === '"' || t[0] === "'") && t[t.length - 1] === t[0]) {
        try {
            return t[0] === '"' ? JSON.parse(t) : JSON.parse('"' + t.slice(1, -1).replace(/"/g, '\\"') + '"')
        } catch (e) {
            return t.slice(1, -1)
        }
    }
    return t
}

// Copies the chosen file into the project's "images" folder and writes its
// relative name under key. Returns "same" when nothing was chosen or the
// item already shows it, "failed" when the copy failed, else "written".
function bringFile(vapi, ejs, chosen, current, key, desktop, setLive) {
    var c = String(chosen === undefined || chosen === null ? "" : chosen)
    if (c === "" || c === String(current))
        return "same"
    var s = vapi.copyFileToDir(c, "images")
    if (!s)
        return "failed"
    var old = ejs.getProperty(key)
    if (desktop && setLive)
        setLive(c)
    ejs.updateProperty(key, quoted(s))
    ejs.addFileToDirmap(s)
    if (old !== undefined && old !== null && unquoted(old) !== "" && unquoted(old) !== s)
        ejs.removeFileFromDirmap(unquoted(old))
    return "written"
}

// The end of every Apply: flags, then the desktop's refresh and history step
// or the touch editor's leaving of the page.
function finish(vapi, ejs, desktop, stackView) {
    ejs.propertyEdited = true
    ejs.codeEdited = true
    if (desktop) {
        ejs.selectItem(ejs.elementObj)
        vapi.saveEditingState()
    } else if (stackView) {
        stackView.pop()
    }
}

// The local-file URL of a folder path.
function localUrl(path) {
    var p = String(path)
    if (p.indexOf("file:") === 0)
        return p
    return p[0] === "/" ? "file://" + p : "file:///" + p
}
