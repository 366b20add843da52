import QtQuick 2.15
import Velmo.Native 1.0
import Velmo.GUI 1.0 as BGUI
import Velmo.Editor 1.0
import Velmo.Components 1.0
import Velmo.Unknown 1.0
Item { property string icon: "qrc:///Velmo/Components/icons/a.png" }
