import QtQuick 2.15
import "frame"
import "editorkit.js" as EK

FeedPage {
    key: "currentFeed"
    label: "feed:"
    function refreshLive() {
        EK.ejs().elementObj.reload()
    }
}
