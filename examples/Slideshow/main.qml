import QtQuick 2.15
import Velmo.Components 1.0

// Four pages passing through the slideshow's shader transitions.
Rectangle {
    id: screen
    width: 1920
    height: 1080
    color: "black"

    Slideshow {
        id: show
        anchors.fill: parent
        color: "black"

        Slide {
            duration: 6000
            Rectangle {
                anchors.fill: parent
                gradient: Gradient {
                    GradientStop { position: 0.0; color: "#1a2a6c" }
                    GradientStop { position: 1.0; color: "#b21f1f" }
                }
            }
            LiveText {
                x: parent.width * 0.1
                y: parent.height * 0.4
                text: "Fresh every morning"
                color: "white"
                font.pixelSize: 120
                animation: textAnimations.slideRight
                enterTime: 600
                exitTime: 5200
            }
        }
        Slide {
            duration: 6000
            Rectangle {
                anchors.fill: parent
                gradient: Gradient {
                    GradientStop { position: 0.0; color: "#0f2027" }
                    GradientStop { position: 1.0; color: "#2c5364" }
                }
            }
            Particles {
                anchors.fill: parent
                color: "white"
            }
            ShadedText {
                anchors.centerIn: parent
                width: 1200
                height: 160
                textItem.text: "Open until midnight"
                textItem.font.pixelSize: 120
                textItem.horizontalAlignment: Text.AlignHCenter
            }
        }
        Slide {
            duration: 6000
            Rectangle { anchors.fill: parent; color: "#101018" }
            Fireworks {
                anchors.fill: parent
                number: 4
            }
            LiveText {
                x: parent.width * 0.25
                y: parent.height * 0.75
                text: "Happy New Year"
                color: "#ffd54f"
                font.pixelSize: 110
                animation: textAnimations.sweepUp
                enterTime: 800
                exitTime: 5200
            }
        }
        Slide {
            duration: 6000
            Rectangle {
                anchors.fill: parent
                gradient: Gradient {
                    GradientStop { position: 0.0; color: "#134e5e" }
                    GradientStop { position: 1.0; color: "#71b280" }
                }
            }
            AnimatedItem {
                anchors.centerIn: parent
                width: 600
                height: 600
            }
        }
    }
}
