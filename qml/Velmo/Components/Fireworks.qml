import QtQuick 2.15
import QtQuick.Particles 2.15

// Launches `number` rockets every second; each flies to a random point,
// spraying sparks, and is destroyed when its life ends.
Item {
    id: fireworks
    property int element: -1
    property var editor
    property var preview
    property string cPrototype: "Fireworks {\n    number: 5\n    width: 400\n    height: 300\n    source: \"qrc:///Velmo/Components/icons/star.png\"\n}"

    property int number: 5
    property alias source: sparks.source
    property real lwidth: width
    property real lheight: height
    readonly property alias running: sparkSystem.running
    // Seams for tests: the launch period and the source of random numbers in [0, 1).
    property int launchInterval: 1000
    property var randomSource: Math.random
    // The rockets in flight; every one leaves this list when it is destroyed.
    property var rockets: []

    width: 400
    height: 300

    function evaluate(str) { return eval(str) }
    function start() { launcher.restart(); sparkSystem.start() }
    function stop() { launcher.stop(); sparkSystem.stop() }
    function pause() { launcher.stop(); sparkSystem.pause() }
    function resume() { launcher.start(); sparkSystem.resume() }

    function launch() {
        for (var k = 1; k <= number; ++k) {
            var r = rocketComponent.createObject(fireworks, {
                x: randomSource() * lwidth,
                y: randomSource() * lheight,
                targetX: randomSource() * lwidth,
                targetY: randomSource() * lheight,
                life: Math.round(randomSource() * 2400) + 500,
                emitRate: Math.round(randomSource() * 32) + 32
            })
            if (r)
                rockets.push(r)
        }
    }
    function retire(r) {
        var k = rockets.indexOf(r)
        if (k >= 0)
            rockets.splice(k, 1)
        r.destroy()
    }

    Component.onCompleted: editor = Qt.createComponent("FireworksEditor.qml")
    Component.onDestruction: {
        var list = rockets
        rockets = []
        for (var k = 0; k < list.length; ++k)
            if (list[k])
                list[k].destroy()
    }

    // Not named "system": inside the rocket that name is the emitter's own property.
    ParticleSystem {
        id: sparkSystem
        anchors.fill: parent
    }
    ImageParticle {
        id: sparks
        system: sparkSystem
        source: "qrc:///Velmo/Components/icons/star.png"
        color: "white"
        alpha: 0.1
        colorVariation: 0.6
    }
    Timer {
        id: launcher
        interval: fireworks.launchInterval
        repeat: true
        running: true
        triggeredOnStart: true
        onTriggered: fireworks.launch()
    }

    Component {
        id: rocketComponent
        Emitter {
            id: rocket
            property real targetX: 0
            property real targetY: 0
            property int life: 500
            system: sparkSystem
            width: 1
            height: 1
            lifeSpan: 600
            size: 24
            endSize: 8
            Emitter {
                system: sparkSystem
                anchors.fill: parent
                emitRate: 128
                lifeSpan: 1000
                size: 16
                endSize: 8
                velocity: AngleDirection { angleVariation: 360; magnitude: 90 }
            }
            ParallelAnimation {
                running: true
                NumberAnimation { target: rocket; property: "x"; to: rocket.targetX; duration: rocket.life }
                NumberAnimation { target: rocket; property: "y"; to: rocket.targetY; duration: rocket.life }
            }
            // A timer, not the flight animation, ends the rocket: it fires
            // whether the item is shown, hidden or paused.
            Timer {
                interval: rocket.life
                running: true
                onTriggered: fireworks.retire(rocket)
            }
        }
    }
}
