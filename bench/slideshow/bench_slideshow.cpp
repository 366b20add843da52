// Frames per second of a 1920x1080 slideshow in every transition, each as a
// ratio against a plain cross-fade ShaderEffect of the same size measured in
// the same run, and the resident memory after 500 transitions against after 50.
#include "api/vapi.h"
#include "app/startup.h"

#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>

#include <cstdio>

namespace {

// Runs as a chain of callbacks through one shared timer, so only one step may be pending at a
// time. Start-up collects the transition names and measures the baseline; nextTransition() then
// takes the names in turn, measures the baseline again, averages the two and starts memoryCycle().
// Each transition's own animation is stopped and sweep drives progress in a loop, so the effect
// stays busy for the whole window. After 300 ms of warm-up, frames are counted for about 2000 ms
// and divided by the time really passed: 118 frames in 2006 ms give 58.8 fps.
const char *const scene = R"QML(
import QtQuick 2.15
import QtQuick.Window 2.15
import Velmo.Components 1.0

Window {
    id: win
    width: 1920
    height: 1080
    visible: true
    property int frames: 0
    onFrameSwapped: ++frames

    Slideshow {
        id: show
        anchors.fill: parent
        running: false
        Slide {
            id: slideA
            Rectangle {
                anchors.fill: parent
                gradient: Gradient { GradientStop { position: 0; color: "#1a2a6c" } GradientStop { position: 1; color: "#b21f1f" } }
            }
            Text { anchors.centerIn: parent; text: "First slide"; font.pixelSize: 140; color: "white" }
        }
        Slide {
            id: slideB
            Rectangle {
                anchors.fill: parent
                gradient: Gradient { GradientStop { position: 0; color: "#0f2027" } GradientStop { position: 1; color: "#71b280" } }
            }
            Text { anchors.centerIn: parent; text: "Second slide"; font.pixelSize: 140; color: "white" }
        }
    }

    // The baseline: two live sources of the same size and a plain cross-fade.
    Item {
        id: baseline
        anchors.fill: parent
        visible: false
        Rectangle {
            id: baseA
            anchors.fill: parent
            gradient: Gradient { GradientStop { position: 0; color: "#1a2a6c" } GradientStop { position: 1; color: "#b21f1f" } }
            Text { anchors.centerIn: parent; text: "First slide"; font.pixelSize: 140; color: "white" }
        }
        Rectangle {
            id: baseB
            anchors.fill: parent
            gradient: Gradient { GradientStop { position: 0; color: "#0f2027" } GradientStop { position: 1; color: "#71b280" } }
            Text { anchors.centerIn: parent; text: "Second slide"; font.pixelSize: 140; color: "white" }
        }
        ShaderEffect {
            anchors.fill: parent
            property variant from: ShaderEffectSource { sourceItem: baseA; hideSource: true }
            property variant to: ShaderEffectSource { sourceItem: baseB; hideSource: true }
            property real progress: 0
            NumberAnimation on progress { running: baseline.visible; from: 0; to: 1; duration: 1000; loops: Animation.Infinite }
            fragmentShader: "varying highp vec2 qt_TexCoord0; uniform sampler2D from; uniform sampler2D to;
                uniform highp float progress; uniform lowp float qt_Opacity;
                void main() { gl_FragColor = mix(texture2D(from, qt_TexCoord0), texture2D(to, qt_TexCoord0), progress) * qt_Opacity; }"
        }
    }

    NumberAnimation {
        id: sweep
        target: show.transitionEffect
        property: "progress"
        from: 0
        to: 1
        duration: 1000
        loops: Animation.Infinite
    }

    readonly property int warmup: 300
    readonly property int window: 2000
    property var names: []
    property int step: 0
    property var results: []
    property real baseFps: 0
    property int cycles: 0
    property real rss50: 0

    function fps(count, ms) { return count * 1000 / ms }

    Timer { id: later; repeat: false; property var then; onTriggered: then() }
    function after(ms, fn) { later.interval = ms; later.then = fn; later.start() }

    function measure(fn) {
        after(warmup, function () {
            var f0 = win.frames
            var t0 = Date.now()
            after(window, function () { fn(fps(win.frames - f0, Date.now() - t0)) })
        })
    }

    function measureBaseline(next) {
        show.visible = false
        baseline.visible = true
        measure(function (v) {
            baseline.visible = false
            show.visible = true
            next(v)
        })
    }

    function nextTransition() {
        if (step >= names.length) {
            measureBaseline(function (v) {
                baseFps = (baseFps + v) / 2
                Probe.print("cross-fade baseline: " + baseFps.toFixed(1) + " fps")
                for (var k = 0; k < results.length; ++k) {
                    var r = results[k][1] / baseFps
                    Probe.print(results[k][0] + ": " + results[k][1].toFixed(1) + " fps, ratio " + r.toFixed(2)
                                + " (target >= 0.5)" + (r < 0.5 ? "  MISSED" : ""))
                }
                memoryCycle()
            })
            return
        }
        var name = names[step++]
        show.runTransition(slideA, slideB, name)
        show.transitionAnimation.stop()
        sweep.start()
        measure(function (v) {
            sweep.stop()
            show.finishTransition()
            slideB.visible = false
            slideA.visible = true
            results.push([name, v])
            nextTransition()
        })
    }

    function memoryCycle() {
        var from = cycles % 2 === 0 ? slideA : slideB
        var to = cycles % 2 === 0 ? slideB : slideA
        show.runTransition(from, to, names[cycles % names.length])
        after(32, function () {
            show.finishTransition()
            ++cycles
            if (cycles === 50)
                rss50 = Probe.rssKb()
            if (cycles < 500) {
                memoryCycle()
                return
            }
            var rss500 = Probe.rssKb()
            var growth = (rss500 - rss50) * 100 / rss50
            Probe.print("resident memory after 50 transitions: " + rss50 + " kB, after 500: " + rss500 + " kB, growth "
                        + growth.toFixed(1) + " % (target < 5 %)" + (growth >= 5 ? "  MISSED" : ""))
            Probe.done()
        })
    }

    Component.onCompleted: {
        var list = []
        for (var n in show.transType)
            list.push(n)
        names = list
        measureBaseline(function (v) { baseFps = v; nextTransition() })
    }
}
)QML";

class Probe : public QObject
{
    Q_OBJECT
public:
    // The scene calls this after cycle 50 and again after cycle 500, and works out the growth
    // between the two: 200000 kB and then 208000 kB print 4.0 %, under the 5 % target. Starting at
    // 50 leaves whatever the first transitions load and cache out of the comparison.
    Q_INVOKABLE qint64 rssKb() const
    {
        QFile f(QStringLiteral("/proc/self/status"));
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        // Files under /proc report a size of 0, so a loop that tests atEnd() could stop before its
        // first line; readAll() reads until no more data comes.
        for (const QByteArray &line : f.readAll().split('\n')) {
            // Takes the number out of a line such as "VmRSS:", a tab, some spaces and "123456 kB":
            // mid(6) drops the label, trimmed() the padding, and the first piece before a space is
            // 123456.
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
        return -1;
    }
    // Receives finished lines; the ratios are worked out in the scene. With baselines of 60 and 58
    // fps the average is 59, so a transition at 45 fps prints 0.76, and one below 29.5 fps is
    // marked as missed.
    Q_INVOKABLE void print(const QString &text) const
    {
        std::printf("%s\n", qPrintable(text));
        // Output to a pipe or file is held in a buffer, so without the flush the lines would not
        // show up while the run goes on.
        std::fflush(stdout);
    }
    // Called once the 500th memory cycle has finished. By then app.exec() is running, which quit()
    // needs to have an effect.
    Q_INVOKABLE void done() const { QCoreApplication::quit(); }
};

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    Startup::initResources();
    Startup::setIdentity();
    // The scene imports Velmo.Components, so the types have to be registered before loadData()
    // compiles it.
    Startup::registerTypes();
    VAPI vapi(nullptr, nullptr);
    // Declared before the engine, as vapi is, and so destroyed after it: the scene and its
    // bindings are gone before the objects they refer to.
    Probe probe;
    QQmlApplicationEngine engine;
    Startup::publishAll(&engine, &vapi);
    // Set before loading so that the name resolves from the first line of script that runs in the
    // scene.
    engine.rootContext()->setContextProperty(QStringLiteral("Probe"), &probe);
    // Component.onCompleted runs inside this call and starts the first timer, which fires only
    // once app.exec() handles events. The URL gives the in-memory text a name for error messages
    // and a base for relative paths.
    engine.loadData(QByteArray(scene), QUrl(QStringLiteral("qrc:/bench_slideshow.qml")));
    // A scene that fails to compile leaves no root object. Without this test app.exec() would wait
    // for ever, as nothing would be there to call done().
    if (engine.rootObjects().isEmpty())
        return 1;
    return app.exec();
}

#include "bench_slideshow.moc"
