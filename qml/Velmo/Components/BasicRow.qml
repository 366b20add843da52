import QtQuick 2.15
import "frame"

CellLine {
    cPrototype: "BasicRow {\n    width: 700\n    height: 100\n    spacing: 10\n    hMargin: 20\n    vMargin: 20\n}"
}
