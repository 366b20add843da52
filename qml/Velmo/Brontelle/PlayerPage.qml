import QtQuick 2.15
import QtQuick.Controls 1.4 as Controls
import "SharedVars.js" as SS

Item {
    id: page
    objectName: "playerPage"

    // Status text follows the loader's error state until the first update.
    property bool statusByUpdates: false
    property bool waitingForProject: false
    property var followed: []
    // The editor's preview of its unsaved text: pinned to the project folder
    // it was opened on, it neither follows nor takes cloud updates.
    property bool preview: false

    function checkSource() {
        // A fresh script library (see SS.attach) knows no file name yet.
        SS.attach(VAPI)
        if (SS.qmlFileName === "")
            SS.qmlFileName = "main.qml"
        VAPI.getFonts()
        var file = VAPI.baseFolder() + "/" + SS.qmlFileName
        if (!VAPI.fileExist(file)) {
            if (page.preview)
                return undefined
            VAPI.trimComponentCache()
            waitingForProject = true
            var wanted = VAPI.getSSetting("lastProject")
            VAPI.doOneShareDown(wanted, "0")
            // Its download is under way now, so the base folder may move there.
            VAPI.setBaseFolder(wanted)
            return undefined
        }
        waitingForProject = false
        return SS.localFileUrl(file)
    }

    // Called after each good heartbeat: a project that could not be fetched
    // is asked for again.
    function retryMissingProject() {
        if (waitingForProject && player.status !== Loader.Ready)
            player.source = checkSource() || ""
    }

    function scaleToFitScreen(item) {
        if (!item)
            return
        var w = item.width, h = item.height
        var sw = stackView.width, sh = stackView.height
        if (Math.min(sw, w, sh, h) <= 0)
            return
        var s
        if ((w >= h && sw >= sh) || (w < h && sw < sh)) {
            item.transform = []
            item.transformOrigin = Item.TopLeft
            s = Math.min(sw / w, sh / h)
            item.scale = s
            item.x = (sw - w * s) / 2
            item.y = (sh - h * s) / 2
        } else {
            shift.y = w
            item.transform = [turn, shift]
            item.transformOrigin = Item.TopRight
            s = Math.min(sw / h, sh / w)
            item.scale = s
            item.x = (sw - h * s) / 2
            item.y = (sh - w * s) / 2
        }
    }

    function follow(project) {
        if (followed.indexOf(project) >= 0)
            return
        var sub = SS.subscribeToProjectRevision(VAPI.getSSetting("userEmail"), project)
        SS.projectSubscriptions.push(sub)
        followed.push(project)
    }

    Rotation { id: turn; angle: -90; origin.x: 0; origin.y: 0 }
    Translate { id: shift; y: 1080 }

    Loader {
        id: player
        objectName: "thePlayer"
        // No size of its own: a sized loader would resize the scene to it,
        // and the scene keeps its own size to be fitted.
        asynchronous: false
        focus: true
        property bool fullScreen: true
        source: page.checkSource() || ""
        onLoaded: page.scaleToFitScreen(item)
        Keys.onPressed: {
            if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back) {
                event.accepted = true
                stackView.pop()
            }
        }
    }

    Text {
        id: status
        objectName: "statusText"
        z: 10
        anchors.left: parent.left
        anchors.top: parent.top
        font.italic: true
        font.pixelSize: 16 * dp
        style: Text.Raised
        styleColor: "grey"
        text: "Error loading... "
        visible: page.statusByUpdates ? shown : player.status === Loader.Error
        property bool shown: false
    }

    Rectangle {
        objectName: "connectionDot"
        z: 10
        width: 10
        height: 10
        radius: 5
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 5
        color: VAPI.iConnected ? "white" : "red"
    }

    Timer {
        id: fullScreenTimer
        interval: 5000
        repeat: true
        triggeredOnStart: true
        running: true
        property int ticks: 0
        onTriggered: {
            VAPI.setFullScreen(player.fullScreen)
            ticks += 1
            if (ticks >= 24)
                stop()
        }
    }

    Timer {
        id: failureTimer
        interval: 5000
        onTriggered: if (status.text === "Update failed") status.shown = false
    }

    Connections {
        target: VAPI
        function onReloadPlayer() {
            if (page.preview)
                return
            page.statusByUpdates = true
            status.shown = false
            status.text = "Error loading... "
            // The same URL again must load again.
            player.source = ""
            player.source = page.checkSource() || ""
            if (VAPI.getBSetting("shareFolder"))
                page.follow(VAPI.getBaseProjectName())
        }
        function onStartUpdating() {
            page.statusByUpdates = true
            status.text = "Updating"
            status.shown = true
        }
        function onUpdateFailed(project) {
            // The old project keeps playing; the pass is tried again later.
            page.statusByUpdates = true
            status.text = "Update failed"
            status.shown = true
            failureTimer.restart()
        }
        function onProjectUpdated(localRevision) {
            SS.firebaseSet(SS.ownPlayerPath(), { revision: localRevision })
        }
    }

    onWidthChanged: scaleToFitScreen(player.item)
    onHeightChanged: scaleToFitScreen(player.item)

    Component.onCompleted: {
        if (VAPI.getBSetting("shareFolder") && !preview) {
            var list = []
            if (player.item && player.item.listOfProjectsToUpdate !== undefined && player.item.listOfProjectsToUpdate)
                for (var i = 0; i < player.item.listOfProjectsToUpdate.length; i++)
                    list.push(String(player.item.listOfProjectsToUpdate[i]))
            var current = VAPI.getBaseProjectName()
            if (list.indexOf(current) < 0)
                list.push(current)
            for (var j = 0; j < list.length; j++)
                follow(list[j])
            SS.setPlayerProject(VAPI.getSSetting("userEmail"), VAPI.getSSetting("playerUID"),
                                VAPI.getSSetting("lastProject"))
            SS.subscribeToPlayerProject(VAPI.getSSetting("userEmail"), VAPI.getSSetting("playerUID"))
        }
        player.forceActiveFocus()
    }

    Component.onDestruction: {
        for (var i = 0; i < SS.projectSubscriptions.length; i++)
            if (SS.projectSubscriptions[i])
                SS.projectSubscriptions[i].unsubscribe()
        SS.projectSubscriptions = []
        if (SS.playersSubscription)
            SS.playersSubscription.unsubscribe()
    }
}
