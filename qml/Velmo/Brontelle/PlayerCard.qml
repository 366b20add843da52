import QtQuick 2.15
import Velmo.GUI 1.0 as BGUI

// One player on the dashboard: online dot and age of its heartbeat, name,
// delete button, its last screenshot and the project it plays. A click or
// Return opens the project chooser for it. A delegate: reads the model's
// roles and index.
FocusScope {
    id: cell
    // The dashboard: what a click, Return or the delete button does.
    property Item host
    property real cardWidth
    property real pictureHeight
    Rectangle {
        id: card
        objectName: "playerCard"
        property string player: model.player
        focus: true
        width: cell.cardWidth
        height: cell.pictureHeight + 40 * dp
        color: "white"
        radius: 3 * dp
        border.color: activeFocus ? "lightblue" : "lightgray"
        border.width: activeFocus ? 3 * dp : 1
        clip: true
        Keys.onReturnPressed: cell.host.openChooser(index)
        Keys.onEnterPressed: cell.host.openChooser(index)

        Rectangle {
            id: dot
            objectName: "onlineDot"
            x: 5 * dp
            anchors.verticalCenter: nameText.verticalCenter
            width: 8 * dp
            height: 8 * dp
            radius: 4 * dp
            color: model.pcolor
        }
        Text {
            id: ageLabel
            objectName: "age"
            anchors.left: dot.right
            anchors.leftMargin: 5 * dp
            anchors.verticalCenter: nameText.verticalCenter
            width: Math.min(implicitWidth, 60 * dp)
            text: model.age
            textFormat: Text.PlainText
            elide: Text.ElideLeft
            font.pointSize: 8
            color: "gray"
        }
        Text {
            id: nameText
            objectName: "playerName"
            anchors.top: parent.top
            anchors.topMargin: 5 * dp
            anchors.left: ageLabel.right
            anchors.leftMargin: 10 * dp
            anchors.right: deleteButton.left
            anchors.rightMargin: 10 * dp
            text: model.playerName
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            font.pointSize: 11
            color: "gray"
        }
        BGUI.ActionButton {
            id: deleteButton
            objectName: "deletePlayer"
            anchors.right: parent.right
            anchors.rightMargin: 7 * dp
            anchors.verticalCenter: nameText.verticalCenter
            faIcon: "fa-times"
            onClicked: cell.host.askDelete(index)
        }
        Rectangle {
            id: line
            anchors.top: nameText.bottom
            anchors.topMargin: 5 * dp
            width: parent.width
            height: 1
            color: "lightGray"
        }
        Image {
            id: shot
            objectName: "screenshot"
            property bool failed: false
            anchors.top: line.bottom
            anchors.topMargin: 5
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: 1
            anchors.rightMargin: 1
            anchors.bottomMargin: 2
            cache: false
            asynchronous: true
            fillMode: Image.PreserveAspectFit
            source: failed ? "qrc:///Velmo/Components/icons/weather-unknown.png" : model.screenshotUrl
            onStatusChanged: if (status === Image.Error && !failed) failed = true
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: {
                    // The clicked card is the current one: the keys come back to it.
                    cell.GridView.view.currentIndex = index
                    card.forceActiveFocus()
                    cell.host.openChooser(index)
                }
            }
        }
        Text {
            objectName: "projectName"
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 5 * dp
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 5 * dp
            horizontalAlignment: Text.AlignHCenter
            text: model.project
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pointSize: 10
            color: "white"
            style: Text.Outline
            styleColor: "gray"
        }
    }
}
