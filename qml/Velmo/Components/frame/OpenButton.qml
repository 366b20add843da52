import QtQuick 2.15
import Velmo.GUI 1.0 as BGUI

// Opens the page's file browser.
BGUI.Button {
    property Item page: parent
    text: "Open"
    size: page.size
    onClicked: page.showBrowser()
}
