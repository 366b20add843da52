import QtQuick 2.15
import Velmo.Native 1.0
import Velmo.Components 1.0
// import Velmo.Editor 1.0 in a comment counts for nothing
Image { source: Qt.resolvedUrl("../images/folder.png") }
