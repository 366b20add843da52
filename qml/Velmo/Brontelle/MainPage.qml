import QtQuick 2.15
import QtQuick.Controls 1.4 as Controls
import QtQuick.Layouts 1.15
import QtQuick.Dialogs 1.3
import Qt.labs.settings 1.0
import QtGraphicalEffects 1.15
import Velmo.GUI 1.0 as BGUI
import Velmo.Editor 1.0
import Velmo.Native 1.0
import "SharedVars.js" as SS

Rectangle {
    id: page
    objectName: "mainPage"
    color: "#F1F1F1"

    property bool loading: false
    property var code: function () {}
    readonly property bool projectSet: VAPI.getSSetting("lastProject") !== ""
    readonly property bool device: VAPI.isDevice()
    readonly property bool touch: VAPI.haveTouch()

    function setLastProject() {
        var p = VAPI.getSSetting("lastProject")
        // The name may come from the store or the cloud: shown as text, not markup.
        var shown = p.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
        projectLabel.text = p === "" ? "<b>No Open Project</b>" : "Working on: <b>" + shown + "</b>"
        if (p !== "")
            VAPI.setBaseFolder(p)
    }

    function showMessage(text) {
        footer.text = text
    }

    function runLater(f) {
        code = f
        delayTimer.restart()
    }

    function openEditor() {
        if (VAPI.getSSetting("lastProject") === "") {
            showMessage("Select a Project First")
            return
        }
        loading = true
        SS.qmlFileName = VAPI.editorVersion()
        VAPI.createEditorFile()
        runLater(function () {
            VAPI.trimComponentCache()
            stackView.pushPage(VAPI.isDevice() ? "./EditorPage.qml" : "./RADEditorPage.qml")
            loading = false
        })
    }

    function openPlayer() {
        if (VAPI.getSSetting("lastProject") === "") {
            showMessage("Select a Project First")
            return
        }
        loading = true
        runLater(function () {
            SS.qmlFileName = "main.qml"
            VAPI.trimComponentCache()
            stackView.pushPage("./PlayerPage.qml")
            loading = false
        })
    }

    Timer {
        id: delayTimer
        interval: 10
        repeat: false
        onTriggered: page.code()
    }

    BGUI.ActionButton {
        id: settingsButton
        objectName: "settingsButton"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 16 * dp
        width: 40 * dp
        height: 40 * dp
        size: "large"
        round: false
        faIcon: "fa-cog"
        iconSize: 24 * dp
        iconColor: "#34495E"
        KeyNavigation.right: openButton
        KeyNavigation.down: openButton
        KeyNavigation.tab: openButton
        onClicked: stackView.pushPage("./SettingsPage.qml")
    }

    Rectangle {
        id: labelBox
        color: "#2980B9"
        radius: 8 * dp
        width: projectLabel.implicitWidth + 30 * dp
        height: projectLabel.implicitHeight + 10 * dp
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: settingsButton.bottom
        anchors.topMargin: 40 * dp
        Text {
            id: projectLabel
            objectName: "projectLabel"
            anchors.centerIn: parent
            color: "white"
            font.weight: Font.Thin
            font.pixelSize: 18 * dp
            textFormat: Text.StyledText
        }
    }

    GridLayout {
        id: grid
        anchors.top: labelBox.bottom
        anchors.topMargin: 30 * dp
        anchors.horizontalCenter: parent.horizontalCenter
        columns: page.height > page.width ? 1 : 3
        columnSpacing: 30 * dp
        rowSpacing: 20 * dp

        BGUI.ActionButton {
            id: openButton
            objectName: "openButton"
            Layout.alignment: Qt.AlignHCenter
            size: "large"
            faIcon: "fa-folder-open"
            iconSize: 72 * dp
            iconColor: "#2980B9"
            textColor: "#34495E"
            text: "Open"
            KeyNavigation.right: playButton.visible ? playButton : dashboardButton
            KeyNavigation.down: playButton.visible ? playButton : dashboardButton
            KeyNavigation.tab: playButton.visible ? playButton : dashboardButton
            onClicked: stackView.pushPage("./ProjectsPage.qml")
        }
        BGUI.ActionButton {
            id: editButton
            objectName: "editButton"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: openButton.implicitWidth
            visible: !(page.device && !page.touch)
            size: "large"
            faIcon: "fa-pencil"
            iconSize: 72 * dp
            iconColor: "#2980B9"
            textColor: "#34495E"
            text: "Edit"
            KeyNavigation.right: dashboardButton
            KeyNavigation.down: dashboardButton
            KeyNavigation.tab: dashboardButton
            onClicked: page.openEditor()
        }
        BGUI.ActionButton {
            id: playButton
            objectName: "playButton"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: openButton.implicitWidth
            visible: page.device
            size: "large"
            faIcon: "fa-play"
            iconSize: 72 * dp
            iconColor: "#2980B9"
            textColor: "#34495E"
            text: "Play"
            KeyNavigation.right: dashboardButton.visible ? dashboardButton : settingsButton
            KeyNavigation.down: dashboardButton.visible ? dashboardButton : settingsButton
            KeyNavigation.tab: dashboardButton.visible ? dashboardButton : settingsButton
            onClicked: page.openPlayer()
        }
        BGUI.ActionButton {
            id: dashboardButton
            objectName: "dashboardButton"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: openButton.implicitWidth
            visible: !(page.device && !page.touch)
            size: "large"
            faIcon: "fa-inbox"
            iconSize: 72 * dp
            iconColor: "#2980B9"
            textColor: "#34495E"
            text: "Dashboard"
            KeyNavigation.right: settingsButton
            KeyNavigation.down: settingsButton
            KeyNavigation.tab: settingsButton
            onClicked: {
                VAPI.trimComponentCache()
                stackView.pushPage("./ConnectedPlayers.qml")
            }
        }
    }

    Text {
        id: footer
        objectName: "footer"
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 10 * dp
        anchors.horizontalCenter: parent.horizontalCenter
        color: "red"
        font.pixelSize: 14 * dp
        onTextChanged: if (text !== "") footerTimer.restart()
        Timer {
            id: footerTimer
            interval: 5000
            onTriggered: footer.text = ""
        }
    }

    BGUI.CustomBuzyInd {
        id: busy
        anchors.centerIn: parent
        visible: page.loading
        running: page.loading
        msg: "Loading..."
    }

    Keys.onPressed: {
        if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back) {
            event.accepted = true
            Qt.quit()
            return
        }
        // The page holds the focus when it opens: the first move enters the
        // buttons' ring at its start.
        if (page.activeFocus && (event.key === Qt.Key_Right || event.key === Qt.Key_Down
                                 || event.key === Qt.Key_Tab)) {
            event.accepted = true
            settingsButton.forceActiveFocus()
        }
    }

    Controls.Stack.onStatusChanged: {
        if (Controls.Stack.status === Controls.Stack.Active) {
            loading = false
            forceActiveFocus()
            setLastProject()
            VAPI.setFullScreen(VAPI.isDevice())
        }
    }

    Component.onCompleted: {
        forceActiveFocus()
        setLastProject()
        VAPI.setFullScreen(VAPI.isDevice())
        Ejs.JVAPI = VAPI
        SS.JVAPI = VAPI
    }
}
