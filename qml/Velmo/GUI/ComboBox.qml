import QtQuick 2.15
import QtQuick.Controls 2.15 as QQC2

// The Controls combo box in the kit's look.
QQC2.ComboBox {
    id: root
    property bool typeFont: false
    property string size: "base"
    property string option: "default"
    property bool round: true
    property var fontPixelSize
    property real iconImplicitWidth: 10 * dp
    // Text.PlainText for entries that come from outside.
    property int textFormat: Text.AutoText

    readonly property real _pixelSize: fontPixelSize !== undefined && fontPixelSize !== null
                                       ? fontPixelSize : bs["font-size-" + size] * dp
    // The root page loads the text font under the id opensans.
    readonly property string _textFamily: typeof opensans !== "undefined" && opensans ? opensans.name : ""

    function _familyFor(entry) { return typeFont ? entry : _textFamily }

    implicitWidth: 3 * bs["padding-" + size + "-horizontal"] * dp + label.implicitWidth + iconImplicitWidth + 4 * dp
    implicitHeight: 2 * bs["padding-" + size + "-vertical"] * dp + label.implicitHeight
    height: implicitHeight
    leftPadding: 0
    rightPadding: 0
    topPadding: 0
    bottomPadding: 0

    contentItem: Text {
        id: label
        leftPadding: bs["padding-" + root.size + "-horizontal"]
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: Text.AlignLeft
        text: root.displayText
        textFormat: root.textFormat
        color: bs["btn-" + root.option + "-color"]
        font.pixelSize: root._pixelSize
        font.family: root._familyFor(root.displayText)
        elide: Text.ElideRight
    }

    indicator: FontAwesomeIcon {
        id: arrow
        anchors.right: parent.right
        anchors.rightMargin: bs["padding-" + root.size + "-horizontal"]
        anchors.verticalCenter: parent.verticalCenter
        faIcon: "fa-angle-down"
        fontPixelSize: root.height * 3 / 4
        color: bs["btn-" + root.option + "-color"]
        Component.onCompleted: root.iconImplicitWidth = implicitWidth
    }

    background: Rectangle {
        color: bs["btn-" + root.option + "-bg"]
        border.width: 1 * dp
        border.color: bs["btn-" + root.option + "-border"]
        radius: root.round ? bs["border-radius-" + root.size] : 0
    }

    delegate: QQC2.ItemDelegate {
        width: root.popup.width - 2 * root.popup.padding
        // The popup is as wide as its widest entry; entries then span it.
        function _measure() { root.popup._widest = Math.max(root.popup._widest, implicitWidth) }
        onImplicitWidthChanged: _measure()
        Component.onCompleted: _measure()
        highlighted: root.highlightedIndex === index
        contentItem: Text {
            text: root.textRole ? (Array.isArray(root.model) ? modelData[root.textRole] : model[root.textRole]) : modelData
            textFormat: root.textFormat
            color: "black"
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
            font.pixelSize: root._pixelSize
            font.family: root._familyFor(text)
        }
    }

    popup: QQC2.Popup {
        property real _widest: 0
        y: root.height - 1 * dp
        padding: 1 * dp
        width: _widest + 2 + 2 * padding
        onClosed: _widest = 0
        implicitHeight: list.contentHeight + 2 * padding
        contentItem: ListView {
            id: list
            clip: true
            implicitHeight: contentHeight
            model: root.popup.visible ? root.delegateModel : null
            currentIndex: root.highlightedIndex
            QQC2.ScrollIndicator.vertical: QQC2.ScrollIndicator {}
        }
        background: Rectangle {
            color: "white"
            border.color: bs["btn-" + root.option + "-border"]
            radius: 2 * dp
        }
    }
}
