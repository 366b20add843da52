import QtQuick 2.15
import Velmo.GUI 1.0 as BGUI

BGUI.Button {
    faIcon: "fa-times"
    option: "danger"
}
