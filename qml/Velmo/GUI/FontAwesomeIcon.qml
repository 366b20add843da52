import QtQuick 2.15

// One glyph of the icon font; unknown names show the question mark.
Text {
    id: root
    property string faIcon: ""
    property string size: "base"
    property var fontPixelSize
    property bool boldFont: false

    readonly property bool _sizeGiven: fontPixelSize !== undefined && fontPixelSize !== null

    text: faIcon === "" ? "" : (faIcons[faIcon] !== undefined ? faIcons[faIcon] : faIcons["fa-question"])
    font.family: "FontAwesome"
    font.pixelSize: _sizeGiven ? fontPixelSize : (bs["font-size-" + size] - 4) * dp
    font.bold: boldFont
}
