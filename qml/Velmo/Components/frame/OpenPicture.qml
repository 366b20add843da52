import QtQuick 2.15

// Open, beside a small preview of the chosen picture, at the page's top left.
Row {
    id: row
    property alias source: picture.source
    property Item page: parent
    anchors.left: parent.left
    anchors.top: parent.top
    anchors.margins: 8 * dp
    spacing: 8 * dp
    OpenButton { page: row.page }
    Image {
        id: picture
        height: Math.min(100 * dp, sourceSize.height)
        width: height
        fillMode: Image.PreserveAspectFit
    }
}
