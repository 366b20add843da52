import QtQuick 2.15
import QtQuick.Controls 1.4 as Controls
import Velmo.GUI 1.0 as BGUI
import Velmo.Native 1.0
import Velmo.Editor 1.0

// The source text of one property.
Rectangle {
    id: page
    objectName: "propertyCodeEditorPage"
    color: "#F1F1F1"
    focus: true

    readonly property string baseUrl: "file:///" + VAPI.baseFolder() + "/"
    property string message: ""

    // The whole text must still build; otherwise nothing changes and the
    // page says why.
    function apply() {
        var text = VAPI.editedSourceCode()
        var candidate = text.substring(0, Ejs.beg) + area.text + text.substring(Ejs.end)
        var err = PageFiles.buildError(VAPI, candidate, page, baseUrl)
        if (err !== "") {
            message = "Not applied: " + err
            return false
        }
        Ejs.propertyEdited = true
        VAPI.replaceSourceCode(Ejs.beg, Ejs.end, area.text)
        // The key and the value may have changed as well as the offsets.
        Ejs.map = VAPI.parseAndGetMap(VAPI.editedSourceCode())
        stackView.pop()
        return true
    }

    function back() {
        if (confirm.visible)
            return
        if (area.text !== Ejs.codeToEdit)
            confirm.ask("Throw the edited text away?", "Discard", function () { stackView.pop() }, page)
        else
            stackView.pop()
    }

    Keys.onEscapePressed: back()
    Keys.onBackPressed: back()

    Controls.Stack.onStatusChanged: {
        if (Controls.Stack.status === Controls.Stack.Active)
            page.forceActiveFocus()
    }

    Rectangle {
        id: title
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: 56 * dp
        color: "#1F69BA"
        Text {
            anchors.left: parent.left
            anchors.leftMargin: 16 * dp
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: "Property"
            color: "white"
            font.pixelSize: 22 * dp
            elide: Text.ElideRight
        }
    }

    BGUI.TextArea {
        id: area
        objectName: "codeArea"
        size: "large"
        anchors.top: title.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: messageText.visible ? messageText.top : footer.top
        anchors.margins: 5
        text: Ejs.codeToEdit
        Component.onCompleted: highlighter.setHighlighter(area._textEdit)
    }
    QMLSyntaxHighlighter { id: highlighter }

    Text {
        id: messageText
        objectName: "codeMessage"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: footer.top
        anchors.margins: 5
        visible: page.message !== ""
        text: page.message
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        color: "#c9302c"
        font.pixelSize: 16 * dp
    }

    Rectangle {
        id: footer
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        color: Qt.rgba(0, 0, 0, 0.1)
        z: 999
        height: buttons.height + 10 * dp

        Row {
            id: buttons
            anchors.centerIn: parent
            spacing: 8 * dp
            BGUI.Button {
                objectName: "backButton"
                text: "Back"
                size: "large"
                option: "primary"
                onClicked: page.back()
            }
            BGUI.Button {
                objectName: "applyButton"
                text: "Apply"
                size: "large"
                option: "success"
                onClicked: page.apply()
            }
        }
    }

    ConfirmDialog {
        id: confirm
    }

    Component.onCompleted: page.forceActiveFocus()
}
