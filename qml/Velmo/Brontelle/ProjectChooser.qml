import QtQuick 2.15
import Velmo.GUI 1.0 as BGUI

// The dashboard's project chooser: the account's cloud projects for the
// player it was shown for; a click beside it closes it.
MouseArea {
    id: chooser
    // The dashboard: its height bounds the list; a click assigns there.
    property Item host
    property ListModel projects
    property string player: ""
    // Where the keys go back to when the chooser closes.
    property Item returnFocus: null
    // Shown, the chooser takes the keys: the arrows walk its entries and
    // Return assigns the current one.
    function show(key) {
        player = key
        visible = true
        // Its rows are made at the next layout; the current one then takes
        // the keys from the list.
        chooserList.forceActiveFocus()
    }
    onVisibleChanged: if (!visible && returnFocus) returnFocus.forceActiveFocus()
    onClicked: visible = false
    Rectangle {
        anchors.centerIn: parent
        width: 250 * dp
        height: Math.min(chooserList.contentHeight + 8 * dp, 450 * dp, chooser.host.height)
        color: "#F1F1F1"
        border.color: "lightGray"
        border.width: 0.5
        radius: 4 * dp
        MouseArea { anchors.fill: parent }
        ListView {
            id: chooserList
            anchors.fill: parent
            anchors.margins: 4 * dp
            spacing: 8 * dp
            objectName: "chooserList"
            clip: true
            keyNavigationWraps: false
            highlightMoveDuration: 0
            model: chooser.projects
            delegate: BGUI.Button {
                objectName: "chooserProject"
                x: 2 * dp
                width: chooserList.width - 4 * dp
                text: model.name
                textFormat: Text.PlainText
                option: "info"
                size: "large"
                focus: true
                opacity: model.name.indexOf(".") >= 0 ? 0.65 : 1
                onClicked: chooser.host.assign(chooser.player, model.name)
            }
        }
    }
}
