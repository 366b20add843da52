import QtQuick 2.15
import QtTest 1.15
import Velmo.Components 1.0

Item {
    id: root
    width: 800
    height: 400

    Component {
        id: kImageComponent
        KImage { width: 50; height: 50; kTime: 300 }
    }

    TestCase {
        name: "Effects"

        function test_kimage_zoom_data() {
            return [
                { tag: "zoom in", s0: 1, s1: 1.2 },
                { tag: "zoom out", s0: 1.5, s1: 1 },
            ]
        }
        function test_kimage_zoom(data) {
            var k = createTemporaryObject(kImageComponent, root, { kScale0: data.s0, kScale1: data.s1 })
            k.restart()
            compare(k.scale, data.s0)
            wait(150)
            verify(data.s1 > data.s0 ? k.scale > data.s0 && k.scale < data.s1 : k.scale < data.s0 && k.scale > data.s1)
            tryCompare(k, "scale", data.s1, 1000)
            k.visible = false
            verify(!k.animation.running)
            k.visible = true
            verify(k.animation.running)
            compare(k.scale, data.s0)
        }
    }
}
