import QtQuick 2.15

Item {
    id: root
    property bool checked: false
    property string text: ""
    property bool readOnly: false
    property string size: "base"
    property bool boldFont: false
    property var fontPixelSize

    signal clicked()

    implicitWidth: glyph.implicitWidth + 2 * bs["padding-" + size + "-horizontal"] * dp + label.implicitWidth
    implicitHeight: 2 * bs["padding-" + size + "-vertical"] * dp + Math.max(glyph.implicitHeight, label.implicitHeight)

    function _activate() {
        if (!readOnly)
            checked = !checked
        clicked()
    }

    Keys.onReturnPressed: _activate()
    Keys.onEnterPressed: _activate()

    FontAwesomeIcon {
        id: glyph
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        faIcon: root.checked ? "fa-check-square" : "fa-square"
        size: root.size
        fontPixelSize: root.fontPixelSize
        color: root.enabled ? bs["input-color"] : bs["gray-lighter"]
    }
    Text {
        id: label
        anchors.left: glyph.right
        anchors.leftMargin: bs["padding-" + root.size + "-horizontal"]
        anchors.verticalCenter: parent.verticalCenter
        text: root.text
        color: bs["input-color"]
        font.bold: root.boldFont
        font.pixelSize: bs["font-size-" + root.size] * dp
    }
    Rectangle {
        visible: root.activeFocus
        width: root.implicitWidth
        height: root.implicitHeight
        color: "transparent"
        border.width: 1
        border.color: "blue"
    }
    MouseArea {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        height: Math.max(glyph.height, label.height)
        cursorShape: Qt.PointingHandCursor
        onClicked: root._activate()
    }
}
