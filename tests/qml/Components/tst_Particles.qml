import QtQuick 2.15
import QtTest 1.15
import QtQuick.Particles 2.15
import Velmo.Components 1.0

Item {
    id: root
    width: 400
    height: 300

    Component {
        id: fireworksComponent
        Fireworks {
            width: 200
            height: 150
            launchInterval: 100
            // Every rocket lives 500 ms.
            randomSource: function () { return 0 }
        }
    }
    Component {
        id: particlesComponent
        Particles {
            width: 200
            height: 150
            emitRate: 30
            lifeSpan: 3000
            maximumEmitted: 5
        }
    }
    // A black stage: whatever the particles draw shows as lit pixels.
    Component {
        id: stageComponent
        Rectangle {
            width: 200
            height: 150
            color: "black"
        }
    }
    Component {
        id: counterComponent
        Affector {
            property int most: 0
            anchors.fill: parent
            onAffectParticles: most = Math.max(most, particles.length)
        }
    }

    TestCase {
        name: "Particles"
        when: windowShown

        // Pixels of the stage brighter than the black background.
        function litPixels(item) {
            var img = grabImage(item)
            var n = 0
            for (var y = 0; y < item.height; y += 2)
                for (var x = 0; x < item.width; x += 2) {
                    var c = img.pixel(x, y)
                    if (c.r + c.g + c.b > 0.15)
                        ++n
                }
            return n
        }

        function test_sparks_on_screen_data() {
            return [
                { tag: "fireworks", make: function (stage) {
                    return fireworksComponent.createObject(stage, { number: 5, launchInterval: 200,
                                                                    randomSource: Math.random })
                } },
                { tag: "particles", make: function (stage) {
                    return particlesComponent.createObject(stage, { maximumEmitted: 40, emitRate: 30 })
                } },
            ]
        }
        function test_sparks_on_screen(data) {
            var stage = createTemporaryObject(stageComponent, root)
            waitForRendering(stage)
            compare(litPixels(stage), 0)
            var item = data.make(stage)
            verify(item)
            // What a viewer sees: a good part of the stage lit within a second.
            tryVerify(function () { return litPixels(stage) > 40 }, 3000, "nothing drawn")
            item.destroy()
        }

        function test_rockets_per_launch_data() {
            return [
                { tag: "five", number: 5 },
                { tag: "two", number: 2 },
                { tag: "none", number: 0 },
            ]
        }
        function test_rockets_per_launch(data) {
            var fw = createTemporaryObject(fireworksComponent, root, { number: data.number, launchInterval: 10000 })
            // The first launch comes at once, from the event loop.
            wait(20)
            compare(fw.rockets.length, data.number)
            var emitters = 0
            for (var k = 0; k < fw.children.length; ++k)
                if (fw.children[k].lifeSpan === 600)
                    ++emitters
            compare(emitters, data.number)
            // Their life ends: every one is destroyed.
            tryCompare(fw.rockets, "length", 0, 2000)
            wait(50)
            var left = 0
            for (var j = 0; j < fw.children.length; ++j)
                if (fw.children[j].lifeSpan === 600)
                    ++left
            compare(left, 0)
        }

        function test_live_objects_flat_over_many_cycles_data() {
            return [
                { tag: "shown", hide: false },
                { tag: "hidden mid-flight", hide: true },
            ]
        }
        function test_live_objects_flat_over_many_cycles(data) {
            var fw = createTemporaryObject(fireworksComponent, root, { number: 3 })
            wait(600)
            if (data.hide)
                fw.visible = false
            var base = fw.children.length - fw.rockets.length
            var most = 0
            for (var k = 0; k < 30; ++k) {
                wait(100)
                most = Math.max(most, fw.rockets.length)
                compare(fw.children.length - fw.rockets.length, base)
            }
            // 500 ms lives launched every 100 ms: six launches in flight at the most.
            verify(most <= 3 * 6 + 3, "rockets alive: " + most)
            verify(most >= 3)
            // A hidden one keeps launching.
            verify(fw.rockets.length > 0)
        }

        function test_rockets_go_with_their_fireworks() {
            var fw = fireworksComponent.createObject(root, { number: 4, launchInterval: 10000 })
            wait(20)
            var flying = fw.rockets.slice()
            compare(flying.length, 4)
            fw.destroy()
            compare(flying[0].life, 500)
            // A destroyed object's wrapper reads back nothing.
            tryVerify(function () {
                for (var k = 0; k < flying.length; ++k)
                    if (flying[k] !== null && flying[k].life !== undefined)
                        return false
                return true
            }, 300)
        }

        function test_control_functions() {
            var fw = createTemporaryObject(fireworksComponent, root, { number: 1 })
            fw.stop()
            verify(!fw.running)
            tryCompare(fw.rockets, "length", 0, 2000)
            wait(300)
            compare(fw.rockets.length, 0)
            fw.start()
            verify(fw.running)
            tryCompare(fw.rockets, "length", 1, 200)
            fw.pause()
            tryCompare(fw.rockets, "length", 0, 2000)
            fw.resume()
            tryVerify(function () { return fw.rockets.length > 0 }, 500)
        }

        function test_particles_capped_by_maximum() {
            var p = createTemporaryObject(particlesComponent, root)
            var counter = counterComponent.createObject(p, { system: p.particleSystemItem })
            wait(1500)
            verify(counter.most > 0, "no particle seen")
            verify(counter.most <= 5, "particles alive: " + counter.most)
            p.pause()
            verify(p.particleSystemItem.paused)
            p.resume()
            verify(!p.particleSystemItem.paused)
            p.stop()
            verify(!p.running)
            p.start()
            verify(p.running)
        }
    }
}
