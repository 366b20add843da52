import QtQuick 2.15
import QtQuick.Controls 2.15 as QQC2

// One named slider of a page's table of values.
Row {
    property alias label: name.text
    property alias from: slider.from
    property alias to: slider.to
    property alias value: slider.value
    property alias sliderWidth: slider.width
    spacing: 6 * dp
    Text { id: name; width: 50 * dp; font.pixelSize: 14 * dp }
    QQC2.Slider { id: slider; handle.height: 20 * dp }
}
