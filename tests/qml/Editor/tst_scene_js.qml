import QtQuick 2.15
import QtTest 1.2
import Velmo.Editor 1.0

// Pausing and resuming a scene: every item below the root, depth first,
// through the first of its functions that the footer's rule names.
Item {
    id: holder
    property var calls: []
    function note(who, what) { calls.push(who + "." + what) }

    Component {
        id: sceneMaker
        Item {
            objectName: "root"
            function pause() { holder.note(objectName, "pause") }
            function resume() { holder.note(objectName, "resume") }
            Item {
                objectName: "all"
                function pause() { holder.note(objectName, "pause") }
                function resume() { holder.note(objectName, "resume") }
                function start() { holder.note(objectName, "start") }
                function stop() { holder.note(objectName, "stop") }
                function restart() { holder.note(objectName, "restart") }
                Item {
                    objectName: "startStop"
                    visible: false
                    function start() { holder.note(objectName, "start") }
                    function stop() { holder.note(objectName, "stop") }
                    function restart() { holder.note(objectName, "restart") }
                    Item {
                        objectName: "restartOnly"
                        function restart() { holder.note(objectName, "restart") }
                    }
                }
            }
            Item {
                objectName: "plain"
                property bool stop: true
                Item {
                    // Like the videos: paused, but never resumed.
                    objectName: "pauseStop"
                    function pause() { holder.note(objectName, "pause") }
                    function stop() { holder.note(objectName, "stop") }
                }
            }
        }
    }

    TestCase {
        name: "SceneScript"

        function test_walk_data() {
            return [
                { tag: "pause", run: "pauseAll",
                  expect: ["all.pause", "startStop.stop", "pauseStop.pause"] },
                { tag: "resume", run: "resumeAll",
                  expect: ["all.resume", "startStop.start", "restartOnly.restart"] }
            ]
        }

        function test_walk(data) {
            var scene = sceneMaker.createObject(holder)
            holder.calls = []
            Scene[data.run](scene)
            compare(holder.calls, data.expect)
            scene.destroy()
        }
    }
}
