import QtQuick 2.15
import Velmo.GUI 1.0 as BGUI

BGUI.Input {
    id: root
    property int element: -1
    property var editor
    property var preview
    property string cPrototype: "BasicEdit {\n    text: 'BasicEdit'\n    fontPixelSize: 50\n    width: 250\n}"

    function evaluate(str) { eval(str) }

    text: "BasicEdit"
    fontPixelSize: 50
    width: 250
}
