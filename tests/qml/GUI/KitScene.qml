import QtQuick 2.15
import Velmo.GUI 1.0 as BGUI

// Every widget of the kit on one page, for a look and for load warnings.
Rectangle {
    id: page
    width: 1280
    height: 960
    color: "#fafafa"

    FontLoader { id: opensans; source: "qrc:///Velmo/Components/fonts/opensans-regular-webfont.ttf" }
    FontLoader { id: lobster; source: "qrc:///Velmo/Components/fonts/lobster.ttf" }

    Column {
        x: 16
        y: 16
        width: 600
        spacing: 10

        Row {
            spacing: 6
            Repeater {
                model: ["default", "primary", "success", "info", "warning", "danger"]
                BGUI.Button { option: modelData; text: modelData; faIcon: index % 2 ? "fa-cog" : "" }
            }
        }
        Row {
            spacing: 6
            Repeater {
                model: ["xsmall", "small", "base", "large", "xlarge"]
                BGUI.Button { option: "primary"; size: modelData; text: modelData; faIcon: "fa-check"; round: index !== 2 }
            }
            BGUI.Button { text: "disabled"; enabled: false }
        }
        Row {
            spacing: 12
            BGUI.ActionButton { faIcon: "fa-floppy-o"; text: "Save" }
            BGUI.ActionButton { faIcon: "fa-undo"; text: "Undo" }
            BGUI.ActionButton { faIcon: "fa-trash-o"; iconColor: "#d9534f" }
            BGUI.FontAwesomeIcon { faIcon: "fa-heart"; color: "red"; size: "xlarge" }
            BGUI.FontAwesomeIcon { faIcon: "fa-not-there"; size: "xlarge" }
            BGUI.Label { text: "Label"; option: "info" }
            BGUI.Label { text: "New"; option: "success"; faIcon: "fa-star" }
            BGUI.Label { text: "#333 on yellow"; backColor: "yellow"; textColor: "#333" }
        }
        Item {
            width: 400
            height: item.height
            BGUI.ItemButton { id: item; text: "Settings row" }
        }
        Row {
            spacing: 16
            BGUI.CheckBox { text: "Checked"; checked: true }
            BGUI.CheckBox { text: "Unchecked" }
            BGUI.CheckBox { text: "Disabled"; enabled: false }
            BGUI.RadioGroup { id: group }
            BGUI.Radio { text: "One"; group: group; checked: true }
            BGUI.Radio { text: "Two"; group: group }
            BGUI.Radio { text: "Three"; group: group }
        }
        BGUI.Input { width: 400; placeHolderText: "Type a name" }
        BGUI.Input { width: 400; text: "secret"; echoMode: TextInput.Password; size: "small" }
        BGUI.TextArea { width: 400; row: 3; placeHolderText: "A longer note" }
        BGUI.ComboBox { width: 200; model: ["First entry", "Second", "Third"] }
        BGUI.TextToolBar { width: 560 }
        BGUI.CustomBuzyInd { msg: "Uploading project..." }
    }

    Column {
        x: 660
        y: 16
        spacing: 10
        BGUI.QMLTextArea {
            width: 600
            height: 200
            text: "import QtQuick 2.15\n\nRectangle {\n    // a comment\n    width: 100; height: 62\n    color: \"red\"\n}\n"
        }
        Row {
            spacing: 10
            BGUI.Thumbnail { source: scenePicture; width: 110; height: 110 }
            BGUI.RoundedImage { source: scenePicture; width: 110; height: 110; radius: 30 }
            BGUI.RoundedThumbnail { source: scenePicture; width: 110; height: 110; radius: 24 }
            BGUI.ImageScope { source: scenePicture; width: 110; height: 110; magnification: 2; scopeX: 140; scopeY: 140; radius: 55 }
        }
        Rectangle {
            width: 600
            height: 440
            color: "transparent"
            border.color: "#999"
            BGUI.FileBrowser {
                id: browser
                anchors.fill: parent
                anchors.margins: 1
                radEditor: true
                folder: sceneFolder
                Component.onCompleted: show()
            }
        }
    }
}
