.pragma library
// Pausing and resuming everything that runs in an edited scene.

function visitBelow(root, f) {
    var kids = root.children
    for (var i = 0; i < kids.length; i++) {
        f(kids[i])
        visitBelow(kids[i], f)
    }
}

function pauseAll(root) {
    visitBelow(root, function (it) {
        if (typeof it.pause === "function")
            it.pause()
        else if (typeof it.stop === "function")
            it.stop()
    })
}

function resumeAll(root) {
    visitBelow(root, function (it) {
        if (typeof it.resume === "function")
            it.resume()
        else if (typeof it.start === "function")
            it.start()
        else if (typeof it.restart === "function")
            it.restart()
    })
}
