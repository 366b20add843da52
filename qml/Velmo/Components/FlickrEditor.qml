import QtQuick 2.15
import "frame"
import "editorkit.js" as EK

FeedPage {
    key: "tags"
    label: "tags:"
    function refreshLive() {
        EK.ejs().elementObj.getPicsForTags(fieldText)
    }
}
