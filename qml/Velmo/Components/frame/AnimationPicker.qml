import QtQuick 2.15
import Velmo.GUI 1.0 as BGUI

// Plays and chooses the named animation of a live item.
Row {
    id: picker
    property var target: null
    property var animations: ({})
    property var names: []
    property int _choices: 0
    property string size
    // The play button shows on the desktop form only.
    property bool playable: false
    readonly property alias currentText: combo.currentText
    spacing: 8 * dp

    // Lists the item's animations with its current one chosen; returns the
    // name of that one.
    function load(item, named) {
        target = item
        animations = named
        var list = []
        var current = 0
        for (var name in named) {
            if (named[name] === item.animation)
                current = list.length
            list.push(name)
        }
        names = list
        _choices = 0
        combo.model = list
        combo.currentIndex = current
        return list[current] || ""
    }

    // Puts the item back where it started and plays the chosen animation from its beginning.
    function choose(name) {
        if (!target || !animations[name])
            return
        target.stop()
        target.x = target.x0
        target.y = target.y0
        target.width = target.width0
        target.height = target.height0
        target.visible = true
        target.opacity = 1
        target.animation = animations[name]
        target.start()
    }

    BGUI.Button {
        visible: picker.playable
        size: picker.size
        faIcon: picker.target && picker.target.animation && picker.target.animation.running ? "fa-pause" : "fa-play"
        onClicked: {
            if (!picker.target)
                return
            if (picker.target.animation.running)
                picker.target.stop()
            else
                picker.target.start()
        }
    }
    BGUI.ComboBox {
        id: combo
        size: picker.size
        width: 200 * dp
        onCurrentIndexChanged: {
            // The first entry appears while the list fills; that is not a choice.
            if (picker._choices++ > 0 && currentIndex >= 0)
                picker.choose(picker.names[currentIndex])
        }
    }
}
