import QtQuick 2.15
import Velmo.GUI 1.0 as BGUI

BGUI.Button {
    id: root
    property int element: -1
    property var editor
    property var preview
    property string cPrototype: "BasicButton {\n    text: 'Button'\n    option: 'default' // info, danger, success, primary\n    fontPixelSize: 48\n    onClicked: {\n    }\n}"
    // The click script the editor applied last; while set it is the button's
    // only click action, in place of the one its text was built with.
    property var appliedClickHandler: null

    function evaluate(str) { eval(str) }

    text: "Button"
    option: "default"
    fontPixelSize: 48
    width: 250
    height: 120
    onClicked: {
    }

    // The applied script takes the place of the click handler the text was
    // built with; the button's clicked signal fires as before.
    StateGroup {
        state: root.appliedClickHandler !== null ? "applied" : ""
        states: State {
            name: "applied"
            PropertyChanges {
                target: root
                onClicked: root.appliedClickHandler()
            }
        }
    }

    // The label shows what was typed, never markup; so does every text the
    // kit's button draws (its icon too).
    textFormat: Text.PlainText
    function _plainLabels(item) {
        for (var i = 0; i < item.children.length; ++i) {
            var c = item.children[i]
            if (c.textFormat !== undefined)
                c.textFormat = Text.PlainText
            _plainLabels(c)
        }
    }

    Component.onCompleted: {
        _plainLabels(root)
        editor = Qt.createComponent("BasicButtonEditor.qml")
    }
}
