// What a user waits for: the player started with the start action "play"
// on the sample project, to the first rendered frame of that project, and
// the resident memory at that moment; against qmlscene showing the same
// main.qml with the same import paths, so both build the same scene.
// Offscreen (software scene graph) and under Xvfb (OpenGL). Each is started
// several times, alternating, and the medians are compared.
//   bench_startup [--runs N] [--program PATH]   (default 7 runs, the built program)
// The first frame is the first line of the scene graph's render-loop timing
// category, which both processes print the same way. A traced start first
// checks that the program has built the project by then.
#include "bench/benchutil.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <cstdio>

namespace {

struct Sample
{
    double ms = -1;
    qint64 rssKb = -1;
    QByteArray before; // standard error up to the first frame
};

using Bench::rssKb;

// Starts the command and waits for its first frame line on standard error.
Sample firstFrame(const QString &program, const QStringList &args, const QProcessEnvironment &env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setReadChannel(QProcess::StandardError);
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    Sample s;
    if (!p.waitForStarted(10000))
        return s;
    QByteArray err;
    while (t.elapsed() < 30000 && p.state() == QProcess::Running) {
        if (!p.waitForReadyRead(100))
            continue;
        err += p.readAllStandardError();
        const int frame = err.indexOf("Frame rendered with");
        if (frame >= 0) {
            s.ms = t.nsecsElapsed() / 1e6;
            s.rssKb = rssKb(p.processId());
            s.before = err.left(frame);
            break;
        }
    }
    p.kill();
    p.waitForFinished(5000);
    return s;
}

using Bench::median;

// An X server of its own, on a display it picks itself.
struct Xvfb
{
    QProcess process;
    QString display;
    bool start()
    {
        process.start(QStringLiteral("Xvfb"),
                      {"-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"});
        if (!process.waitForStarted(5000))
            return false;
        QElapsedTimer t;
        t.start();
        QByteArray out;
        while (t.elapsed() < 10000 && !out.contains('\n')) {
            process.waitForReadyRead(100);
            out += process.readAllStandardOutput();
        }
        display = QLatin1Char(':') + QString::fromLatin1(out.trimmed());
        return out.contains('\n');
    }
    ~Xvfb()
    {
        process.terminate();
        if (!process.waitForFinished(3000))
            process.kill();
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    int runs = 7;
    if (args.indexOf("--runs") > 0)
        runs = std::max(1, args.value(args.indexOf("--runs") + 1).toInt());
    const QString program =
        args.indexOf("--program") > 0 ? args.value(args.indexOf("--program") + 1) : QStringLiteral(VELMO_EXE);
    // Qt's own binary: the one on PATH may be a chooser that starts it,
    // which would add its own start to the baseline.
    QString qmlscene = QLibraryInfo::location(QLibraryInfo::BinariesPath) + QStringLiteral("/qmlscene");
    if (!QFileInfo(qmlscene).isExecutable())
        qmlscene = QStandardPaths::findExecutable(QStringLiteral("qmlscene"));
    if (qmlscene.isEmpty()) {
        std::printf("qmlscene not found: no baseline\n");
        return 1;
    }

    // A home of its own with the sample project as the current project and
    // "play" as the start action, a user stored (so the login page does not
    // come first); no services configured.
    QTemporaryDir home;
    const QString data = home.filePath("data");
    const QString config = home.filePath("config");
    const QString work = data + "/Velmo/Velmo/Brontelle/Work/Welcome";
    QDir().mkpath(work);
    QDir().mkpath(config + "/Velmo");
    QFile::copy(VELMO_SOURCE_DIR "/examples/Welcome/main.qml", work + "/main.qml");
    {
        QFile conf(config + "/Velmo/Velmo.conf");
        conf.open(QIODevice::WriteOnly);
        conf.write("[General]\nlastProject=Welcome\ndoOnStart=play\nuserEmail=bench@example.invalid\n");
    }
    QFile(home.filePath("velmo.conf")).open(QIODevice::WriteOnly);

    QProcessEnvironment base = QProcessEnvironment::systemEnvironment();
    base.insert("HOME", home.path());
    base.insert("XDG_DATA_HOME", data);
    base.insert("XDG_CONFIG_HOME", config);
    base.insert("XDG_RUNTIME_DIR", home.path());
    base.insert("VELMO_CONFIG", home.filePath("velmo.conf"));
    base.insert("QT_LOGGING_RULES", "qt.scenegraph.time.renderloop.debug=true");

    const QString qmlDir = VELMO_SOURCE_DIR "/qml";
    const QString projectPage = work + "/main.qml";
    const QStringList sceneArgs{"-I", qmlDir, "-I", qmlDir + "/Velmo/Components", projectPage};

    struct Mode
    {
        const char *name;
        QProcessEnvironment env;
    };
    QVector<Mode> modes;
    QProcessEnvironment offscreen = base;
    offscreen.insert("QT_QPA_PLATFORM", "offscreen");
    offscreen.insert("QT_QUICK_BACKEND", "software");
    modes.append({"offscreen", offscreen});
    Xvfb xvfb;
    if (!QStandardPaths::findExecutable("Xvfb").isEmpty() && xvfb.start()) {
        QProcessEnvironment x = base;
        x.insert("QT_QPA_PLATFORM", "xcb");
        x.insert("DISPLAY", xvfb.display);
        modes.append({"Xvfb", x});
    } else {
        std::printf("Xvfb not available: offscreen only\n");
    }

    for (const Mode &mode : modes) {
        // The project's own page is among what the program built before its
        // first frame.
        QProcessEnvironment traced = mode.env;
        traced.insert("QML_IMPORT_TRACE", "1");
        const Sample check = firstFrame(program, {}, traced);
        if (check.ms < 0 || !check.before.contains(QUrl::fromLocalFile(projectPage).toEncoded())) {
            std::printf("%s: the program's first frame is not the project's\n", mode.name);
            return 1;
        }
        QVector<double> ourMs, sceneMs, ourKb, sceneKb;
        for (int i = 0; i < runs; ++i) {
            const Sample ours = firstFrame(program, {}, mode.env);
            const Sample scene = firstFrame(qmlscene, sceneArgs, mode.env);
            if (ours.ms < 0 || scene.ms < 0) {
                std::printf("%s: no first frame (program %s, qmlscene %s)\n", mode.name,
                            ours.ms < 0 ? "none" : "ok", scene.ms < 0 ? "none" : "ok");
                return 1;
            }
            ourMs << ours.ms;
            sceneMs << scene.ms;
            ourKb << double(ours.rssKb);
            sceneKb << double(scene.rssKb);
        }
        const double om = median(ourMs), sm = median(sceneMs), ok = median(ourKb), sk = median(sceneKb);
        std::printf("%-9s first frame: program %7.1f ms, qmlscene %7.1f ms, ratio %.2fx (target <= 1.3x)\n",
                    mode.name, om, sm, om / sm);
        std::printf("%-9s memory then: program %7.0f kB, qmlscene %7.0f kB, ratio %.2fx (target <= 1.3x)\n",
                    mode.name, ok, sk, ok / sk);
    }
    std::printf("(median of %d starts each, alternating)\n", runs);
    return 0;
}
