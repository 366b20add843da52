import QtQuick 2.15
import "frame"
import "editorkit.js" as EK

FeedPage {
    key: "phrase"
    label: "Search:"
    function refreshLive() {
        EK.ejs().elementObj.reload("", fieldText)
    }
}
