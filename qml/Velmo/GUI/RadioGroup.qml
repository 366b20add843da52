import QtQml 2.15

// Keeps at most one of its radios checked.
QtObject {
    id: root
    // Radios in the order they were added, and the index of the checked one.
    property var radios: []
    property int checkedIndex: -1

    function add(radio) {
        var list = radios
        list.push(radio)
        radios = list
        if (radio.checked && checkedIndex === -1)
            checkedIndex = list.length - 1
        else
            radio.checked = false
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
