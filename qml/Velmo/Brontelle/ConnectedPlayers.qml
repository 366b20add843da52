import QtQuick 2.15
import Velmo.GUI 1.0 as BGUI
import "SharedVars.js" as SS

// The account's players: online state, screenshot and project of each, with
// project assignment, removal and pairing of a new player.
Rectangle {
    id: page
    objectName: "playersPage"
    color: "#F1F1F1"

    property bool waiting: false
    // A synchronous listing runs: actions wait for it, a back request too.
    property bool working: false
    property bool backPending: false
    property bool pairing: false
    property bool gone: false
    property bool registryFailed: false
    property int requestTimeout: 30000
    // The clock the ages are measured with (tests put in their own).
    property var clock: function () { return Date.now() }
    readonly property string userEmail: VAPI.getSSetting("userEmail")

    function cardWidthFor(w) {
        var n = Math.max(1, Math.ceil(w / (250 * dp + 12 * dp)))
        return Math.floor((w + 12 * dp) / n - 12 * dp)
    }

    function ageText(ms) {
        var n = Math.round(Math.max(0, ms) / 1000)
        if (n < 60)
            return n + "s"
        if (n < 3600)
            return Math.round(n / 60) + "m"
        if (n < 86400)
            return Math.round(n / 3600) + "h"
        return Math.round(n / 86400) + "d"
    }

    function colourFor(ms) {
        return ms < 180000 ? "#2DB651" : "red"
    }

    function screenshotObject(player) {
        return "VELMO/users/" + userEmail + "/screenshots/" + player + ".jpg"
    }

    // Builds one card's entry from a registry record.
    function entryFor(key, record) {
        var r = (record !== null && typeof record === "object") ? record : {}
        var first = key.indexOf("_")
        var last = key.lastIndexOf("_")
        var hasBeat = typeof r.heartbeat === "number" && isFinite(r.heartbeat)
        var beat = hasBeat ? Math.round(r.heartbeat) : 0
        var age = clock() - beat
        return {
            playerName: first < 0 ? key : key.substring(0, first),
            playerId: last < 0 ? key : key.substring(last + 1),
            heartbeat: beat,
            project: typeof r.project === "string" ? r.project : "",
            player: key,
            pcolor: hasBeat ? colourFor(age) : "red",
            age: hasBeat ? ageText(age) : "",
            screenshotUrl: VAPI.getDownloadUrl(screenshotObject(key))
        }
    }

    function indexOfPlayer(key) {
        for (var i = 0; i < playersModel.count; i++)
            if (playersModel.get(i).player === key)
                return i
        return -1
    }

    function alive() {
        try {
            return !page.gone
        } catch (e) {
            return false
        }
    }

    // Every request gets its own time-out, so replies never cross.
    function newTimer() {
        return requestTimerComponent.createObject(page, { interval: requestTimeout })
    }

    function finish(timer) {
        if (timer)
            timer.destroy()
    }

    function goBack() {
        if (confirm.visible) {
            confirm.answer(false)
            return
        }
        if (working) {
            backPending = true
            return
        }
        stackView.pop()
    }

    function readRegistry() {
        if (userEmail === "") {
            busy.quitWithMessage("Sign in to see your players", 3000)
            return
        }
        waiting = true
        registryFailed = false
        var timer = newTimer()
        SS.getPlayers(userEmail, function (ok, r) {
            if (!alive())
                return
            finish(timer)
            waiting = false
            if (!ok) {
                registryFailed = true
                busy.quitWithMessage("...error connecting", 3000)
                return
            }
            if (r === null || typeof r !== "object")
                return
            for (var key in r)
                playersModel.append(entryFor(key, r[key]))
        }, timer)
    }

    // ---- project chooser ----

    function openChooser(index) {
        if (working || index < 0 || index >= playersModel.count)
            return
        var key = playersModel.get(index).player
        if (chooserModel.count > 0) {
            chooser.show(key)
            return
        }
        busy.runWithMessage(busy.msg)
        if (!VAPI.isConnectedToNetwork()) {
            busy.quitWithMessage("...error connecting", 3000)
            return
        }
        working = true
        var list = []
        var ok = false
        try {
            list = VAPI.getCloudProjectList(userEmail + "/ShareFolder")
            ok = VAPI.lastListingOk()
        } finally {
            working = false
        }
        if (backPending) {
            backPending = false
            stackView.pop()
            return
        }
        if (!ok) {
            busy.quitWithMessage("...error connecting", 3000)
            return
        }
        for (var i = 0; i < list.length; i++)
            chooserModel.append({ name: list[i].name })
        busy.visible = false
        busy.running = false
        chooser.show(key)
    }

    function assign(key, project) {
        // The record keeps names without ".", which then name no project.
        if (project.indexOf(".") >= 0) {
            busy.quitWithMessage("A project whose name contains \".\" cannot be assigned", 3000)
            return
        }
        var timer = newTimer()
        SS.setPlayerProject(userEmail, key, project, function (ok, r) {
            if (!alive())
                return
            finish(timer)
            if (!ok) {
                busy.quitWithMessage("error", 3000)
                return
            }
            if (chooser.visible && chooser.player === key)
                chooser.visible = false
            busy.quitWithMessage("success", 1000)
            var i = indexOfPlayer(key)
            if (i >= 0)
                playersModel.setProperty(i, "project", r && typeof r.project === "string" ? r.project : project)
        }, timer)
    }

    // ---- removal ----

    function askDelete(index) {
        if (working || index < 0 || index >= playersModel.count)
            return
        var e = playersModel.get(index)
        var key = e.player
        confirm.ask("Delete the player " + e.playerName + " (" + e.playerId + ")?", "Delete",
                    function () { removePlayer(key) }, grid)
    }

    function removePlayer(key) {
        busy.runWithMessage(busy.msg)
        var timer = newTimer()
        SS.deletePlayer(userEmail, key, function (ok) {
            if (!alive())
                return
            finish(timer)
            if (!ok) {
                busy.quitWithMessage("error", 3000)
                return
            }
            var i = indexOfPlayer(key)
            if (i >= 0)
                playersModel.remove(i)
            busy.quitWithMessage("success", 1000)
        }, timer)
    }

    // ---- pairing ----

    function pair(text) {
        if (pairing)
            return
        pairing = true
        busy.runWithMessage("Please Wait...")
        var timer = newTimer()
        SS.addPlayerToAccount(text, function (ok, r) {
            if (!alive())
                return
            finish(timer)
            pairing = false
            if (ok) {
                pairDialog.visible = false
                busy.quitWithMessage("Command Sent")
            } else if (r && r.matches > 1) {
                // The dialog stays for more of the identifier.
                busy.quitWithMessage("Several players match: type more of the identifier", 4000)
                pairInput._textInput.forceActiveFocus()
            } else {
                pairDialog.visible = false
                busy.quitWithMessage("Error Sending Command")
            }
        }, timer)
    }

    Component {
        id: requestTimerComponent
        Timer {
            repeat: false
            property var request: null
            onTriggered: if (request) request.abort()
        }
    }

    property alias players: playersModel
    property alias chooserProjects: chooserModel

    ListModel { id: playersModel }
    ListModel { id: chooserModel }

    Rectangle {
        id: header
        width: parent.width
        height: 56 * dp
        color: "#1F69BA"
        Text {
            anchors.left: parent.left
            anchors.leftMargin: 16 * dp
            anchors.verticalCenter: parent.verticalCenter
            text: "Players"
            color: "white"
            font.pixelSize: 22 * dp
        }
        BGUI.ActionButton {
            id: addButton
            objectName: "addButton"
            anchors.right: backButton.left
            anchors.rightMargin: 16 * dp
            anchors.verticalCenter: parent.verticalCenter
            width: 40 * dp
            height: 40 * dp
            size: "large"
            faIcon: "fa-plus"
            iconSize: 24 * dp
            iconColor: "white"
            KeyNavigation.right: grid
            KeyNavigation.down: grid
            onClicked: {
                pairDialog.visible = true
                pairInput._textInput.forceActiveFocus()
            }
        }
        BGUI.ActionButton {
            id: backButton
            objectName: "backButton"
            anchors.right: parent.right
            anchors.rightMargin: 16 * dp
            anchors.verticalCenter: parent.verticalCenter
            width: 40 * dp
            height: 40 * dp
            size: "large"
            faIcon: "fa-arrow-circle-left"
            iconSize: 24 * dp
            iconColor: "white"
            KeyNavigation.right: grid
            KeyNavigation.down: grid
            onClicked: page.goBack()
        }
    }

    Rectangle {
        id: area
        anchors.top: header.bottom
        anchors.topMargin: 12 * dp
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        color: "#F1F1F1"
        clip: true

        readonly property real cardWidth: page.cardWidthFor(width - scrollBar.width)
        readonly property real pictureHeight: (cardWidth - 2) * 0.5625

        GridView {
            id: grid
            objectName: "playersGrid"
            width: parent.width - scrollBar.width + 12 * dp
            height: parent.height
            cellWidth: area.cardWidth + 12 * dp
            cellHeight: area.pictureHeight + 40 * dp + 12 * dp
            boundsBehavior: Flickable.StopAtBounds
            model: playersModel
            delegate: PlayerCard {
                width: grid.cellWidth
                height: grid.cellHeight
                host: page
                cardWidth: area.cardWidth
                pictureHeight: area.pictureHeight
            }
        }

        CardScrollBar {
            id: scrollBar
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            view: grid
        }
    }

    // ---- overlays ----

    ProjectChooser {
        id: chooser
        objectName: "projectChooser"
        host: page
        projects: chooserModel
        returnFocus: grid
        anchors.fill: parent
        visible: false
        z: 50
    }

    MouseArea {
        id: pairDialog
        objectName: "pairDialog"
        anchors.fill: parent
        visible: false
        z: 50
        onClicked: visible = false
        Rectangle {
            anchors.centerIn: parent
            width: 250 * dp
            height: pairColumn.height + 20 * dp
            color: "#F1F1F1"
            border.color: "lightGray"
            border.width: 0.5
            radius: 4 * dp
            MouseArea { anchors.fill: parent }
            Column {
                id: pairColumn
                anchors.centerIn: parent
                spacing: 10 * dp
                BGUI.Input {
                    id: pairInput
                    objectName: "pairInput"
                    width: 200 * dp
                    placeHolderText: "Player Id"
                    text: "1234"
                    KeyNavigation.down: pairButton
                    Keys.onRightPressed: if (_textInput.cursorPosition === text.length) pairButton.forceActiveFocus(); else event.accepted = false
                }
                BGUI.Button {
                    id: pairButton
                    objectName: "pairButton"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Add Player"
                    option: "primary"
                    onClicked: page.pair(pairInput.text)
                }
            }
        }
    }

    BGUI.CustomBuzyInd {
        id: busy
        objectName: "busy"
        anchors.centerIn: parent
        z: 100
        visible: page.waiting
        running: page.waiting
        msg: "Please wait..."
        textFormat: Text.PlainText
    }

    ConfirmDialog {
        id: confirm
    }

    Keys.onPressed: {
        if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back) {
            event.accepted = true
            if (chooser.visible)
                chooser.visible = false
            else if (pairDialog.visible)
                pairDialog.visible = false
            else
                page.goBack()
        }
    }

    Component.onCompleted: {
        SS.attach(VAPI)
        forceActiveFocus()
        readRegistry()
    }
    Component.onDestruction: gone = true
}
