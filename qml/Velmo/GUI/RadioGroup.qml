import QtQml 2.15

// Keeps at most one of its radios checked.
QtObject {
    id: root
    // Radios in the order they stand in the item tree (for radios made one
    // after another, the order they were added), and the index of the checked one.
    property var radios: []
    property int checkedIndex: -1

    // Child indices from the top of the tree down to the item.
    function _path(item) {
        var path = []
        for (var it = item; it && it.parent; it = it.parent) {
            var i = -1
            var kids = it.parent.children
            for (var k = 0; kids && k < kids.length; ++k)
                if (kids[k] === it) {
                    i = k
                    break
                }
            path.unshift(i)
        }
        return path
    }

    function _before(a, b) {
        var pa = _path(a), pb = _path(b)
        for (var i = 0; i < Math.min(pa.length, pb.length); ++i)
            if (pa[i] !== pb[i])
                return pa[i] < pb[i]
        return pa.length < pb.length
    }

    // Radios declared in QML are completed in no fixed order: the place in the
    // tree, not the moment of adding, decides which checked one is first.
    function add(radio) {
        var list = radios
        var at = list.length
        while (at > 0 && _before(radio, list[at - 1]))
            --at
        list.splice(at, 0, radio)
        var current = checkedIndex >= 0 && checkedIndex < at ? checkedIndex
                    : checkedIndex >= at ? checkedIndex + 1 : -1
        if (radio.checked && (current === -1 || current > at)) {
            if (current >= 0)
                list[current].checked = false
            current = at
        } else {
            radio.checked = false
        }
        radios = list
        checkedIndex = current
    }

    function update() {
        for (var i = 0; i < radios.length; ++i) {
            if (radios[i].checked && i !== checkedIndex) {
                if (checkedIndex >= 0)
                    radios[checkedIndex].checked = false
                checkedIndex = i
                return
            }
        }
    }
}
