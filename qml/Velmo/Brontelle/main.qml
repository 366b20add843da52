import QtQuick.Controls 1.4
import QtQuick 2.15
import QtQuick.Window 2.15
import QtMultimedia 5.15
import QtWebSockets 1.15
import "SharedVars.js" as SS

StackView {
    id: stackView
    objectName: "theStackView"
    width: asw
    height: ash

    // No initial item: the start sequence puts the home page first. When it
    // opens another page at once, the home page under that one is made only
    // when the page is left, off the way to the first picture.
    readonly property url homePage: Qt.resolvedUrl("./MainPage.qml")
    delegate: StackViewDelegate {}

    // Dashboard assignments, followed whatever page is shown.
    property var assignmentSubscription: null

    FontLoader { id: arialMTRegular; source: "qrc:////Velmo/Components/fonts/Arial-MT-Regular.ttf" }
    FontLoader { id: atkinsBold; source: "qrc:////Velmo/Components/fonts/Atkins-Bold.otf" }
    FontLoader { id: atkinsRegular; source: "qrc:////Velmo/Components/fonts/Atkins-Regular.ttf" }
    FontLoader { id: berkshire; source: "qrc:////Velmo/Components/fonts/BerkshireSwash-Regular.ttf" }
    FontLoader { id: damion; source: "qrc:////Velmo/Components/fonts/Damion-Regular.ttf" }
    FontLoader { id: hotpizza; source: "qrc:////Velmo/Components/fonts/hotpizza.ttf" }
    FontLoader { id: impact; source: "qrc:////Velmo/Components/fonts/Impact.ttf" }
    FontLoader { id: lobster; source: "qrc:////Velmo/Components/fonts/lobster.ttf" }
    FontLoader { id: loraRegular; source: "qrc:////Velmo/Components/fonts/Lora-Regular.ttf" }
    FontLoader { id: meriendaRegular; source: "qrc:////Velmo/Components/fonts/Merienda-Regular.ttf" }
    FontLoader { id: opensans; source: "qrc:////Velmo/Components/fonts/opensans-regular-webfont.ttf" }
    FontLoader { id: ostrich; source: "qrc:////Velmo/Components/fonts/OstrichSans-Heavy.otf" }
    FontLoader { id: robotoThin; source: "qrc:////Velmo/Components/fonts/Roboto-Thin.ttf" }

    // Pages that this build does not carry are not pushed.
    function pushPage(file) {
        var url = Qt.resolvedUrl(file)
        var c = Qt.createComponent(url)
        if (c.status !== Component.Ready) {
            console.warn("page not available: " + file + " " + c.errorString())
            return false
        }
        if (stackView.depth === 0)
            stackView.push([homePage, c])
        else
            stackView.push(c)
        return true
    }

    // Remote commands: only the entries of this table ever run.
    function evaluate(str) {
        var text = String(str)
        if (text.indexOf(SS.pairingPrefix) === 0) {
            var email = text.substring(SS.pairingPrefix.length).trim()
            // A paired player belongs to its account; only an unpaired one joins.
            if (email === "" || VAPI.getSSetting("userEmail") !== "")
                return
            SS.joinAccount(email, function () { VAPI.reStartApp() })
            return
        }
        if (text.indexOf("reStartApp") >= 0)
            VAPI.reStartApp()
    }

    // A project assigned from a dashboard is fetched when missing and played;
    // the player page, when it is the one shown, takes the assignment itself.
    function playAssigned(name) {
        if (stackView.currentItem && stackView.currentItem.objectName === "playerPage")
            return
        VAPI.setSetting("lastProject", name)
        if (!VAPI.fileExist(VAPI.getWorkDirectory() + "/" + name + "/main.qml"))
            VAPI.doOneShareDown(name, "0")
        VAPI.setBaseFolder(name)
        SS.qmlFileName = "main.qml"
        VAPI.trimComponentCache()
        pushPage("./PlayerPage.qml")
    }

    function heartbeatCallback(success, r) {
        if (success) {
            VAPI.iConnected = true
            // Every live stream, also those of pages compiled after the
            // component cache was cleared (they hold their own script copy).
            VAPI.checkUpSubscribers()
            if (stackView.currentItem && typeof stackView.currentItem.retryMissingProject === "function")
                stackView.currentItem.retryMissingProject()
        } else {
            VAPI.iConnected = false
        }
    }

    Timer {
        id: heartbeatTimer
        interval: 1000
        repeat: true
        triggeredOnStart: false
        property int tupload: 0
        onTriggered: stackView.heartbeatTick()
    }

    // One heartbeat; returns whether it also sent a screenshot.
    function heartbeatTick() {
        heartbeatTimer.interval = 60000
        if (timerTimeOut.request) {
            timerTimeOut.stop()
            timerTimeOut.request.abort()
        }
        SS.heartbeat(VAPI.getSSetting("userEmail"), VAPI.getSSetting("playerUID"),
                     stackView.heartbeatCallback, timerTimeOut)
        var screenshot = false
        // A screenshot belongs to an account: none goes up without one.
        if (VAPI.getBSetting("shareFolder") && VAPI.getSSetting("userEmail") !== "") {
            if (heartbeatTimer.tupload % 20 === 0) {
                VAPI.uploadScreenshot(300)
                screenshot = true
            }
            heartbeatTimer.tupload += 1
        }
        return screenshot
    }

    Timer {
        id: timerTimeOut
        interval: 10000
        repeat: false
        property var request: null
        onTriggered: {
            if (request)
                request.abort()
        }
    }

    // What the home page sets when it is made, for the start sequence and
    // the first page while it is not made yet (the editor pages attach the
    // editor library themselves).
    function takeHomePageSettings() {
        if (VAPI.getSSetting("lastProject") !== "")
            VAPI.setBaseFolder(VAPI.getSSetting("lastProject"))
        VAPI.setFullScreen(VAPI.isDevice())
        SS.JVAPI = VAPI
    }

    Component.onCompleted: {
        takeHomePageSettings()
        if (VAPI.getSSetting("playerUID") === "")
            VAPI.setSetting("playerUID", VAPI.hostName() + "_" + String(Date.now()))
        SS.attach(VAPI)
        SS.commandsSubscription = SS.subscribeToPlayerCommand(VAPI.getSSetting("userEmail"),
                                                              VAPI.getSSetting("playerUID"), stackView)
        heartbeatTimer.start()
        if (VAPI.getSSetting("userEmail") === "") {
            if (!pushPage("./LoginPage.qml"))
                stackView.push(homePage)
            return
        }
        SS.firebaseSet(SS.ownPlayerPath(), { version: VAPI.getSSetting("version") })
        assignmentSubscription = SS.subscribeToAssignment(VAPI.getSSetting("userEmail"),
                                                          VAPI.getSSetting("playerUID"), stackView.playAssigned)
        var doOnStart = VAPI.getSSetting("doOnStart")
        if (VAPI.getSSetting("lastProject") !== "") {
            if (doOnStart === "play") {
                SS.qmlFileName = "main.qml"
                VAPI.trimComponentCache()
                pushPage("./PlayerPage.qml")
            } else if (doOnStart === "edit") {
                SS.qmlFileName = VAPI.editorVersion()
                VAPI.trimComponentCache()
                VAPI.createEditorFile()
                pushPage(VAPI.isDevice() ? "./EditorPage.qml" : "./RADEditorPage.qml")
            }
        }
        if (doOnStart === "dashboard") {
            VAPI.trimComponentCache()
            pushPage("./ConnectedPlayers.qml")
        }
        if (stackView.depth === 0)
            stackView.push(homePage)
    }

    Component.onDestruction: {
        if (assignmentSubscription)
            assignmentSubscription.unsubscribe()
        if (SS.commandsSubscription)
            SS.commandsSubscription.unsubscribe()
    }
}
