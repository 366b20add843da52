import QtQuick 2.15
import QtQuick.Dialogs 1.3

// Font family, pixel size and colour of a text, in one row.
Row {
    id: root
    property alias textColor: colorLabel.backColor
    property alias fontFamily: families.currentText
    property string size: "base"
    property string option: "default"
    property bool round: true
    property alias fontPixelSize: sizeField.text
    property alias spinboxSizes: sizeField

    spacing: 12 * dp
    height: sizeField.height

    function _labelTextColor(c) {
        var col = Qt.darker(c, 1.0)
        return (col.r + col.g + col.b) / 3 > 0.5 ? "black" : "white"
    }

    function _families() {
        var list = []
        var m = families.model
        for (var k = 0; m && k < m.length; ++k)
            list.push(m[k])
        return list
    }

    function setFontFamily(ff) {
        var list = _families()
        var i = list.indexOf(ff)
        if (i < 0) {
            list.unshift(ff)
            families.model = list
            i = 0
        }
        families.currentIndex = i
    }
    function setFont(ff) {
        setFontFamily(ff.family)
        sizeField.text = ff.pixelSize
    }
    function setColor(cc) {
        colorLabel.backColor = cc
        dialog.color = cc
    }
    function initFromTextObj(obj) {
        setFont(obj.font)
        setColor(obj.color)
    }
    function init(font, color) {
        setFont(font)
        setColor(color)
    }

    ComboBox {
        id: families
        typeFont: true
        size: root.size
        option: root.option
        round: root.round
        width: Math.max(0, (root.parent ? root.parent.width : root.width) - sizeField.width - colorLabel.width - 2 * root.spacing)
        model: []
        Component.onCompleted: {
            var fonts = VAPI.getFonts(false)
            var list = []
            for (var i = 0; i < fonts.length; ++i)
                list.push(fonts[i])
            model = list
        }
    }
    Input {
        id: sizeField
        width: 80 * dp
        size: root.size
        round: root.round
        text: "50"
        triggerAceptedWhenEditFinish: true
    }
    Label {
        id: colorLabel
        size: root.size
        round: root.round
        anchors.verticalCenter: parent.verticalCenter
        backColor: "black"
        text: backColor.toString()
        textColor: root._labelTextColor(backColor)
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: dialog.open()
        }
    }
    ColorDialog {
        id: dialog
        title: "Choose a color"
        onAccepted: colorLabel.backColor = color
    }
}
