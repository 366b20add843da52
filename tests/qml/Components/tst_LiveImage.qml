import QtQuick 2.15
import QtTest 1.15
import Velmo.Components 1.0

Item {
    id: root
    width: 800
    height: 400

    Component {
        id: liveImageComponent
        LiveImage { x: 100; y: 50; width: 60; height: 40; enterTime: 100; exitTime: 400 }
    }

    TestCase {
        name: "Effects"

        function test_live_image_hidden_mid_run() {
            var img = createTemporaryObject(liveImageComponent, root)
            img.animation = img.imgAnimations.simpleSlideRight
            img.start()
            tryVerify(function () { return img.imageItem.visible }, 300)
            img.visible = false
            verify(!img.animation.running)
            verify(!img.imageItem.visible)
            img.visible = true
            verify(img.animation.running)
            compare(img.x, img.x0 + img.width)
            tryCompare(img, "x", img.x0, 1000)
        }
    }
}
