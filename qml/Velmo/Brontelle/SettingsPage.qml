import QtQuick 2.15
import Velmo.GUI 1.0 as BGUI
import "SharedVars.js" as SS

// The account and the player's own settings.
Rectangle {
    id: page
    objectName: "settingsPage"
    color: "#F1F1F1"

    readonly property string userEmail: VAPI.getSSetting("userEmail")
    readonly property real labelWidth: Math.max(l1.implicitWidth, l2.implicitWidth, l3.implicitWidth,
                                                l4.implicitWidth, l5.implicitWidth, l6.implicitWidth)
    readonly property string website: VAPI.configValue("app/website")
    property bool ready: false
    property bool reverting: false
    // The cloud check of a rename runs a listing: actions wait for it.
    property bool working: false
    property bool backPending: false

    // The part of an identifier that the host-name field shows.
    function hostPart(uid) {
        var i = uid.indexOf("_")
        return i < 0 ? uid : uid.substring(0, i)
    }

    // The identifier with exactly the shown part replaced.
    function withHost(uid, host) {
        var i = uid.indexOf("_")
        return host + (i < 0 ? "" : uid.substring(i))
    }

    function goBack() {
        if (working)
            backPending = true
        else
            stackView.pop()
    }

    function logout() {
        // Cloud sync belongs to an account: it ends with it.
        VAPI.setSetting("shareFolder", false)
        VAPI.setSetting("userEmail", "")
        VAPI.reStartApp()
    }

    function cloudChosen() {
        if (!ready || reverting)
            return
        if (page.userEmail === "") {
            Qt.callLater(function () {
                reverting = true
                cloudRadio.checked = false
                noneRadio.checked = true
                syncGroup.update()
                reverting = false
            })
            busy.quitWithMessage("Sign in to an account first to sync with the cloud", 4000)
            return
        }
        VAPI.setSetting("shareFolder", true)
    }

    function noneChosen() {
        if (!ready || reverting)
            return
        VAPI.setSetting("shareFolder", false)
    }

    // Whether the account may take the name: its cloud projects are followed by
    // name, so a local project renamed onto one of them would overwrite it.
    // Asked only while cloud sync is on. Returns "" or the reason for refusing.
    function cloudNameRefusal(name) {
        var list = []
        var ok = false
        working = true
        try {
            list = VAPI.getCloudProjectList(page.userEmail + "/ShareFolder")
            ok = VAPI.lastListingOk()
        } finally {
            working = false
        }
        if (!ok)
            return "Could not reach the cloud to check the name " + name
        for (var i = 0; i < list.length; i++)
            if (list[i].name === name)
                return "The account already has a cloud project named " + name
        return ""
    }

    // What the folder itself says against the rename, before anything is written.
    function localNameRefusal(oldName, newName) {
        if (!SS.isPlainProjectName(newName))
            return "\"" + newName + "\" is not a project name"
        if (!VAPI.fileExist(VAPI.getWorkDirectory() + "/" + oldName))
            return "The folder of the project " + oldName + " is missing"
        if (VAPI.fileExist(VAPI.getWorkDirectory() + "/" + newName))
            return "A project named " + newName + " already exists"
        return ""
    }

    // Everything is checked before anything is written: a refused rename
    // leaves every setting as it was and says why.
    function save() {
        if (working)
            return
        var oldName = VAPI.getSSetting("lastProject")
        var newName = projectField.text
        if (oldName === "" || newName === oldName) {
            projectField.text = oldName
            commit("")
            return
        }
        var refusal = localNameRefusal(oldName, newName)
        if (refusal !== "") {
            refuse(refusal)
            return
        }
        if (!VAPI.getBSetting("shareFolder") || page.userEmail === "") {
            commit(newName)
            return
        }
        // The listing may take a while: the indicator shows first.
        working = true
        busy.runWithMessage("Checking the name " + newName + " in the cloud...")
        cloudCheck.newName = newName
        cloudCheck.restart()
    }

    Timer {
        id: cloudCheck
        interval: 10
        property string newName: ""
        onTriggered: {
            var refusal = page.cloudNameRefusal(newName)
            if (page.backPending) {
                page.backPending = false
                stackView.pop()
                return
            }
            if (refusal !== "") {
                page.refuse(refusal)
                return
            }
            busy.visible = false
            busy.running = false
            page.commit(newName)
        }
    }

    function refuse(reason) {
        projectField.text = VAPI.getSSetting("lastProject")
        busy.quitWithMessage(reason + "\nNothing was saved", 5000)
    }

    // Writes the checked settings: the rename first, as the one write that
    // can still fail, then the start screen and the host name.
    function commit(newName) {
        if (newName !== "") {
            var oldName = VAPI.getSSetting("lastProject")
            if (!VAPI.renameDir(oldName, newName)) {
                refuse("Could not rename the project " + oldName)
                return
            }
            VAPI.setSetting("lastProject", newName)
            // Its revision was that of another name's cloud project.
            var rev = VAPI.getWorkDirectory() + "/" + newName + "/revision"
            if (VAPI.fileExist(rev))
                VAPI.removeFile(rev)
            VAPI.trimComponentCache()
        }
        if (mainRadio.checked)
            VAPI.setSetting("doOnStart", "")
        else if (playRadio.checked)
            VAPI.setSetting("doOnStart", "play")
        else if (editRadio.checked)
            VAPI.setSetting("doOnStart", "edit")
        else if (dashRadio.checked)
            VAPI.setSetting("doOnStart", "dashboard")

        if (hostField.text !== "") {
            var uid = VAPI.getSSetting("playerUID")
            if (hostField.text !== hostPart(uid))
                VAPI.setSetting("playerUID", withHost(uid, hostField.text))
            VAPI.reStartApp()
            return
        }
        stackView.pop()
    }

    Rectangle {
        id: header
        width: parent.width
        height: 56 * dp
        color: "#1F69BA"
        Text {
            anchors.left: parent.left
            anchors.leftMargin: 16 * dp
            anchors.right: backButton.left
            anchors.verticalCenter: parent.verticalCenter
            text: "Settings"
            color: "white"
            font.pixelSize: 22 * dp
            elide: Text.ElideRight
        }
        BGUI.ActionButton {
            id: backButton
            objectName: "backButton"
            anchors.right: parent.right
            anchors.rightMargin: 16 * dp
            anchors.verticalCenter: parent.verticalCenter
            width: 40 * dp
            height: 40 * dp
            faIcon: "fa-arrow-circle-left"
            iconSize: 24 * dp
            iconColor: "white"
            KeyNavigation.right: logoutButton
            KeyNavigation.down: logoutButton
            onClicked: page.goBack()
        }
    }

    BGUI.RadioGroup { id: syncGroup }
    BGUI.RadioGroup { id: startGroup }

    Flickable {
        id: flick
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 8 * dp
        contentHeight: column.height + 16 * dp
        clip: true
        flickableDirection: Flickable.VerticalFlick
        Keys.onRightPressed: saveButton.forceActiveFocus()
        Keys.onDownPressed: saveButton.forceActiveFocus()

        Column {
            id: column
            x: 8 * dp
            y: 8 * dp
            spacing: 8 * dp

            Row {
                spacing: 4 * dp
                Text { id: l1; width: page.labelWidth; text: "User Email:  "; font.pixelSize: 12 * dp; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    objectName: "userEmail"
                    text: page.userEmail
                    textFormat: Text.PlainText
                    font.pixelSize: 12 * dp
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            BGUI.Button {
                id: logoutButton
                objectName: "logoutButton"
                text: "Logout"
                option: "danger"
                KeyNavigation.right: noneRadio
                KeyNavigation.down: noneRadio
                onClicked: if (!page.working) page.logout()
            }
            Item { width: 1; height: 30 * dp }
            Row {
                spacing: 4 * dp
                Text { id: l2; width: page.labelWidth; text: "Cloud Sync:  "; font.pixelSize: 12 * dp; anchors.verticalCenter: parent.verticalCenter }
                BGUI.Radio {
                    id: noneRadio
                    objectName: "noneRadio"
                    text: "None"
                    group: syncGroup
                    checked: !VAPI.getBSetting("shareFolder")
                    onCheckedChanged: if (checked) page.noneChosen()
                    KeyNavigation.right: cloudRadio
                    KeyNavigation.down: cloudRadio
                }
                BGUI.Radio {
                    id: cloudRadio
                    objectName: "cloudRadio"
                    text: "Cloud"
                    group: syncGroup
                    checked: VAPI.getBSetting("shareFolder")
                    onCheckedChanged: if (checked) page.cloudChosen()
                    KeyNavigation.right: playRadio
                    KeyNavigation.down: playRadio
                }
            }
            Row {
                spacing: 4 * dp
                Text { id: l3; width: page.labelWidth; text: "Start Screen: "; font.pixelSize: 12 * dp; anchors.verticalCenter: parent.verticalCenter }
                Row {
                    spacing: 2 * dp
                    BGUI.Radio {
                        id: playRadio
                        objectName: "playRadio"
                        text: "Play"
                        group: startGroup
                        checked: VAPI.getSSetting("doOnStart") === "play"
                        KeyNavigation.right: editRadio
                        KeyNavigation.down: editRadio
                    }
                    BGUI.Radio {
                        id: editRadio
                        objectName: "editRadio"
                        text: "Edit"
                        group: startGroup
                        checked: VAPI.getSSetting("doOnStart") === "edit"
                        KeyNavigation.right: dashRadio
                        KeyNavigation.down: dashRadio
                    }
                    BGUI.Radio {
                        id: dashRadio
                        objectName: "dashRadio"
                        text: "Dash"
                        group: startGroup
                        checked: VAPI.getSSetting("doOnStart") === "dashboard"
                        KeyNavigation.right: mainRadio
                        KeyNavigation.down: mainRadio
                    }
                    BGUI.Radio {
                        id: mainRadio
                        objectName: "mainRadio"
                        text: "Main"
                        group: startGroup
                        checked: VAPI.getSSetting("doOnStart") === ""
                        KeyNavigation.right: projectField
                        KeyNavigation.down: projectField
                    }
                }
            }
            Row {
                spacing: 4 * dp
                Text { id: l4; width: page.labelWidth; text: "Project Name:  "; font.pixelSize: 12 * dp; anchors.verticalCenter: parent.verticalCenter }
                BGUI.Input {
                    id: projectField
                    objectName: "projectField"
                    width: 250 * dp
                    text: VAPI.getSSetting("lastProject")
                    KeyNavigation.down: hostField
                    Keys.onRightPressed: if (_textInput.cursorPosition === text.length) hostField.forceActiveFocus(); else event.accepted = false
                }
            }
            Row {
                spacing: 4 * dp
                Text { id: l5; width: page.labelWidth; text: "Host Name:  "; font.pixelSize: 12 * dp; anchors.verticalCenter: parent.verticalCenter }
                BGUI.Input {
                    id: hostField
                    objectName: "hostField"
                    width: 250 * dp
                    text: page.hostPart(VAPI.getSSetting("playerUID"))
                    validator: RegularExpressionValidator { regularExpression: /[A-Za-z0-9-]*/ }
                    KeyNavigation.down: saveButton
                    Keys.onRightPressed: if (_textInput.cursorPosition === text.length) saveButton.forceActiveFocus(); else event.accepted = false
                }
            }
            Row {
                spacing: 4 * dp
                Text { id: l6; width: page.labelWidth; text: "App version:  "; font.pixelSize: 12 * dp; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    objectName: "version"
                    text: VAPI.getSSetting("version")
                    textFormat: Text.PlainText
                    font.pixelSize: 12 * dp
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            BGUI.Button {
                id: saveButton
                objectName: "saveButton"
                text: "save"
                option: "primary"
                KeyNavigation.right: backButton
                KeyNavigation.down: backButton
                onClicked: page.save()
            }
            Text {
                id: link
                objectName: "websiteLink"
                visible: page.website !== ""
                width: page.width - 32 * dp
                horizontalAlignment: Text.AlignHCenter
                text: page.website
                textFormat: Text.PlainText
                color: "#1F69BA"
                font.pixelSize: 12 * dp
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: {
                        link.font.pixelSize = 14 * dp
                        linkTimer.restart()
                        Qt.openUrlExternally(page.website)
                    }
                }
                Timer {
                    id: linkTimer
                    interval: 100
                    onTriggered: link.font.pixelSize = 12 * dp
                }
            }
        }
    }

    BGUI.CustomBuzyInd {
        id: extracting
        anchors.centerIn: parent
        z: 100
        visible: !VAPI.extractFinished
        running: !VAPI.extractFinished
        msg: "Please wait..."
    }

    BGUI.CustomBuzyInd {
        id: busy
        objectName: "busy"
        anchors.centerIn: parent
        z: 101
        visible: false
        running: false
        textFormat: Text.PlainText
    }

    Keys.onPressed: {
        if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back) {
            event.accepted = true
            page.goBack()
        }
    }

    Component.onCompleted: {
        SS.attach(VAPI)
        backButton.forceActiveFocus()
        ready = true
    }
}
