import QtQuick 2.15
import "frame"

PictureListPage {
    withName: false
    addOption: "primary"
    newPrice: "9"
}
