import QtQuick 2.15
import QtQuick.Controls 1.4 as Controls
import Velmo.GUI 1.0 as BGUI
import Velmo.Native 1.0
import Velmo.Editor 1.0

// One object of the touch editor: its component editor, a list of its
// properties or its whole source text.
Rectangle {
    id: page
    objectName: "propertyEditorPage"
    color: "#F1F1F1"
    focus: true

    readonly property string baseUrl: "file:///" + VAPI.baseFolder() + "/"
    // "editor", "props" or "code"
    property string tab: Ejs.editorUi ? "editor" : "props"
    property var keys: []
    property string shownCode: ""
    property string message: ""

    function fillKeys() {
        var e = Ejs.map[Ejs.element]
        keys = e && e.properties ? Object.keys(e.properties) : []
    }

    function onActivated() {
        page.forceActiveFocus()
        if (Ejs.propertyEdited) {
            fillKeys()
            Ejs.codeEdited = true
        }
    }

    Controls.Stack.onStatusChanged: {
        if (Controls.Stack.status === Controls.Stack.Active)
            onActivated()
    }

    function openProperty(key) {
        var p = Ejs.map[Ejs.element].properties[key]
        Ejs.beg = p.pfirst
        Ejs.end = p.plast
        Ejs.codeToEdit = VAPI.sourceCode(Ejs.beg, Ejs.end)
        Ejs.propertyEdited = false
        var c = Qt.createComponent(Qt.resolvedUrl("PropertyCodeEditor.qml"))
        if (c.status !== Component.Ready) {
            console.warn("page not available: " + c.errorString())
            return
        }
        stackView.push(c)
    }

    function codeButton() {
        if (tab !== "code") {
            var e = Ejs.map[Ejs.element]
            Ejs.beg = e.pfirst
            Ejs.end = e.plast
            Ejs.codeToEdit = VAPI.sourceCode(Ejs.beg, Ejs.end)
            Ejs.codeEdited = false
            shownCode = Ejs.codeToEdit
            code.text = Ejs.codeToEdit
            message = ""
            tab = "code"
            return true
        }
        return applyCode()
    }

    // The whole text must still build; otherwise the text and the scene stay
    // as they were and the page says why.
    function applyCode() {
        var text = VAPI.editedSourceCode()
        var candidate = text.substring(0, Ejs.beg) + code.text + text.substring(Ejs.end)
        var err = PageFiles.buildError(VAPI, candidate, page, baseUrl)
        if (err !== "") {
            message = "Not applied: " + err
            return false
        }
        VAPI.replaceSourceCode(Ejs.beg, Ejs.end, code.text)
        // Keys and values may have changed as well as offsets.
        Ejs.map = VAPI.parseAndGetMap(VAPI.editedSourceCode())
        Ejs.codeEdited = true
        stackView.pop()
        return true
    }

    function back() {
        if (confirm.visible)
            return
        if (tab === "code" && code.text !== shownCode)
            confirm.ask("Throw the edited text away?", "Discard", function () { stackView.pop() }, page)
        else
            stackView.pop()
    }

    Keys.onEscapePressed: back()
    Keys.onBackPressed: back()

    Item {
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: footer.top
        anchors.margins: 8 * dp

        Loader {
            id: editorTab
            objectName: "editorTab"
            anchors.fill: parent
            visible: page.tab === "editor"
            sourceComponent: Ejs.editorUi ? Ejs.editorUi : null
            onLoaded: {
                if (item.radEditor !== undefined)
                    item.radEditor = false
                if (typeof item.init === "function")
                    item.init()
            }
        }

        ListView {
            id: propTab
            objectName: "propertyList"
            anchors.fill: parent
            visible: page.tab === "props"
            clip: true
            spacing: 8 * dp
            model: page.keys
            delegate: BGUI.Button {
                objectName: "property_" + modelData
                size: "large"
                option: "info"
                text: modelData
                onClicked: page.openProperty(modelData)
            }
        }

        Item {
            anchors.fill: parent
            visible: page.tab === "code"
            BGUI.TextArea {
                id: code
                objectName: "codeArea"
                size: "large"
                anchors.fill: parent
                anchors.bottomMargin: messageText.visible ? messageText.height + 4 * dp : 0
                Component.onCompleted: highlighter.setHighlighter(code._textEdit)
            }
            Text {
                id: messageText
                objectName: "codeMessage"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                visible: page.message !== ""
                text: page.message
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                color: "#c9302c"
                font.pixelSize: 16 * dp
            }
        }
        QMLSyntaxHighlighter { id: highlighter }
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
                objectName: "editorButton"
                visible: !!Ejs.editorUi
                text: "Editor"
                size: "large"
                option: page.tab === "editor" ? "primary" : "default"
                onClicked: page.tab = "editor"
            }
            BGUI.Button {
                objectName: "propsButton"
                visible: !!Ejs.editorUi
                text: "Props"
                size: "large"
                option: page.tab === "props" ? "primary" : "default"
                onClicked: page.tab = "props"
            }
            BGUI.Button {
                objectName: "codeButton"
                text: page.tab === "code" ? "Apply" : "Code"
                option: page.tab === "code" ? "success" : "default"
                size: "large"
                onClicked: page.codeButton()
            }
            Item { width: 32 * dp; height: 1 }
            BGUI.Button {
                objectName: "backButton"
                text: "Back"
                size: "large"
                option: "primary"
                onClicked: page.back()
            }
        }
    }

    ConfirmDialog {
        id: confirm
    }

    Component.onCompleted: {
        fillKeys()
        page.forceActiveFocus()
    }
}
