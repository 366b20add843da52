import QtQuick 2.15
import QtQuick.Particles 2.15

// Sprites that drift, grow and turn inside the item's area.
Item {
    id: particles
    property int element: -1
    property var editor
    property var preview
    property string cPrototype: "Particles {\n    width: 400\n    height: 300\n    source: \"qrc:///Velmo/Components/icons/fade-circle.png\"\n    color: \"white\"\n}"

    property alias source: image.source
    property alias color: image.color
    property alias colorVariation: image.colorVariation
    property alias rotationVariation: image.rotationVariation
    property alias maximumEmitted: emitter.maximumEmitted
    property alias emitRate: emitter.emitRate
    property alias lifeSpan: emitter.lifeSpan
    property alias size: emitter.size
    property alias endSize: emitter.endSize
    property alias sizeVariation: emitter.sizeVariation
    property alias velocityAngle: direction.angle
    property alias angleVariation: direction.angleVariation
    property alias velocity: direction.magnitude
    readonly property alias running: system.running
    property alias emitterItem: emitter
    property alias imageParticleItem: image
    property alias particleSystemItem: system

    width: 400
    height: 300

    function evaluate(str) { return eval(str) }
    function start() { system.start() }
    function stop() { system.stop() }
    function pause() { system.pause() }
    function resume() { system.resume() }

    Component.onCompleted: editor = Qt.createComponent("ParticlesEditor.qml")

    ParticleSystem {
        id: system
        anchors.fill: parent
    }
    ImageParticle {
        id: image
        system: system
        source: "qrc:///Velmo/Components/icons/fade-circle.png"
        color: Qt.rgba(8 / 255, 135 / 255, 216 / 255, 0.2)
        colorVariation: 1
        rotation: 0
        rotationVariation: 45
        rotationVelocity: 15
        rotationVelocityVariation: 15
        entryEffect: ImageParticle.Scale
    }
    Emitter {
        id: emitter
        system: system
        anchors.fill: parent
        maximumEmitted: 40
        emitRate: 3
        lifeSpan: 10000
        lifeSpanVariation: lifeSpan / 4
        size: 100
        endSize: 200
        sizeVariation: 50
        velocity: AngleDirection {
            id: direction
            angle: 0
            angleVariation: 360
            magnitude: 20
            magnitudeVariation: 10
        }
        acceleration: AngleDirection {
            angle: 0
            angleVariation: 360
            magnitude: 5
        }
    }
}
