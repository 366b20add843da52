.pragma library
// Control of the stand-in's outside-service routes.

function post(base, path, body) {
    var xhr = new XMLHttpRequest()
    var done = { ok: null }
    xhr.onreadystatechange = function () {
        if (xhr.readyState === XMLHttpRequest.DONE)
            done.ok = xhr.status === 200
    }
    xhr.open(body === null ? "DELETE" : "POST", base + path)
    xhr.setRequestHeader("Content-Type", "application/json")
    xhr.send(body === null ? "" : JSON.stringify(body))
    return done
}

// Sets what the stand-in's outside-service routes answer; fails the test
// case tc when the stand-in refuses.
function feeds(tc, base, body) {
    var d = post(base, "/__control/feeds", body)
    tc.tryVerify(function () { return d.ok !== null }, 5000)
    tc.verify(d.ok)
}
