import QtQuick 2.15
import Velmo.GUI 1.0 as BGUI
import Velmo.Editor 1.0
Item {
    property string made: "import Velmo.Components 1.0; Item {}"
    property string picture: "qrc:///Velmo/Brontelle/logo.png"
    property string font: "qrc:/Velmo/font/icons.ttf"
    property string outside: "../../secret.txt"
}
