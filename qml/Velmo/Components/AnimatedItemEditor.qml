import QtQuick 2.15
import "frame"

// Nothing to set: the page shows the discs turning.
PageBase {
    function init() {}
    function save() {}

    AnimatedItem {
        anchors.fill: parent
        anchors.margins: 4 * dp
    }
}
