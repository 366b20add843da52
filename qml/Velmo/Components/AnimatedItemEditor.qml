import QtQuick 2.15

// Nothing to set: the page shows the discs turning.
Item {
    property bool radEditor: false
    property string size: radEditor ? "base" : "large"
    function init() {}
    function save() {}

    AnimatedItem {
        anchors.fill: parent
        anchors.margins: 4 * dp
    }
}
