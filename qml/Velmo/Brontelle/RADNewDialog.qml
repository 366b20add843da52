import QtQuick 2.15
import Velmo.Editor 1.0
import Velmo.GUI 1.0 as BGUI

// Asks for the name of a new project, makes it and opens it in the page.
Rectangle {
    id: newDialog
    // The editor page: the template of a new page, and opening it.
    property Item page

    width: newDialog.page.width / 3
    height: newDialog.page.height / 3
    radius: 5
    border.width: 2
    border.color: "gray"
    visible: false
    property alias warning: warningText.text
    function open() {
        warning = ""
        nameInput.text = "Project"
        visible = true
    }

    // Makes the project and opens it; false with the reason shown when the
    // name is unfit or taken.
    function create(name) {
        name = String(name)
        if (!PageFiles.isPlainProjectName(name)) {
            warning = "Not a valid project name"
            return false
        }
        if (VAPI.fileExist(VAPI.getWorkDirectory() + "/" + name + "/main.qml")
                || VAPI.getProjectList().indexOf(name) >= 0) {
            warning = "Project Exist"
            return false
        }
        if (!VAPI.createProject(name)) {
            warning = "Can't create the project"
            return false
        }
        VAPI.setSetting("lastProject", name)
        VAPI.setBaseFolder(name)
        VAPI.writeToFile(page.template, "main.qml")
        VAPI.createEditorFile()
        page.load()
        return true
    }

    MouseArea { anchors.fill: parent }
    Column {
        anchors.centerIn: parent
        spacing: 12 * dp
        width: parent.width - 40 * dp
        Text { text: "New Project Name"; font.pixelSize: 16 * dp }
        BGUI.Input {
            id: nameInput
            objectName: "newNameInput"
            width: parent.width
            text: "Project"
        }
        Text {
            id: warningText
            objectName: "newWarning"
            color: "red"
            visible: text !== ""
        }
        Row {
            spacing: 8 * dp
            BGUI.Button {
                objectName: "newCancel"
                text: "Cancel"
                onClicked: newDialog.visible = false
            }
            BGUI.Button {
                objectName: "newAccept"
                text: "Accept"
                onClicked: {
                    if (newDialog.create(nameInput.text))
                        newDialog.visible = false
                }
            }
        }
    }
}
