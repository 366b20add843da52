// The player keeps playing a page with a web view: as root (the browser
// engine's sandbox is off then) and when the engine cannot start.
#include <QProcess>
#include <QtTest>
#include <unistd.h>

// Each row plays the same page in a child process and checks two things: that the player is still
// running after the given time, and what it logged about the browser engine.
class TstWebView : public QObject
{
    Q_OBJECT

    QString probe = qEnvironmentVariable("VELMO_SHELL_PROBE");
    QString pages = qEnvironmentVariable("VELMO_SOURCE_DIR") + "/tests/app/pages/";

    // Plays the page for a few seconds; returns what the player logged, or
    // a null string when it ended meanwhile.
    static QString playFor(QProcess &p, int ms)
    {
        QByteArray out;
        QElapsedTimer t;
        t.start();
        // The loop ends early when the player dies, so a crash is noticed at once instead of after
        // the full time.
        while (t.elapsed() < ms && p.state() == QProcess::Running) {
            p.waitForReadyRead(100);
            out += p.readAll();
        }
        if (p.state() != QProcess::Running) {
            out += p.readAll();
            // The caller gets only a null string in this case, so the output is logged here before
            // it is lost.
            qWarning("the player ended (exit code %d):\n%s", p.exitCode(), out.constData());
            return QString();
        }
        p.kill();
        p.waitForFinished();
        // Output that arrived between the last read and the kill is still in the buffer and is
        // added to the result.
        return QString::fromLocal8Bit(out + p.readAll());
    }

private slots:
    void pageWithWebViewKeepsPlaying_data()
    {
        QTest::addColumn<QString>("helper"); // QTWEBENGINEPROCESS_PATH, empty: unset
        QTest::addColumn<QString>("loaded");
        QTest::newRow("engine starts") << QString() << "webview: loaded";
        // The path leads nowhere on purpose: the page has to report a failed load while the player
        // goes on.
        QTest::newRow("engine's helper missing") << "/nonexistent/QtWebEngineProcess"
                                                 << "webview: load failed";
    }

    void pageWithWebViewKeepsPlaying()
    {
        QFETCH(QString, helper);
        QFETCH(QString, loaded);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Settings inherited from the tester's shell would change the result. A preset sandbox
        // variable or switch, for example, keeps start-up from turning the sandbox off itself, and
        // the root warning counted below goes with that step.
        for (const char *name :
             {"QTWEBENGINE_DISABLE_SANDBOX", "QTWEBENGINE_CHROMIUM_FLAGS", "QTWEBENGINEPROCESS_PATH"})
            env.remove(name);
        if (!helper.isEmpty())
            env.insert("QTWEBENGINEPROCESS_PATH", helper);
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(probe, {pages + "webview.qml"});
        QVERIFY(p.waitForStarted());
        const QString out = playFor(p, 8000);
        QVERIFY2(!out.isNull(), "the player did not keep playing");
        QVERIFY2(out.contains(loaded), qPrintable(out));
        QVERIFY2(!out.contains("QtWebEngine::initialize()"), qPrintable(out));

        // Either the real or the effective user being root is enough.
        const bool root = ::getuid() == 0 || ::geteuid() == 0;
        const QString warning = "running as root: web views start the browser engine without its sandbox";
        // The exact count also catches a warning that is repeated, or one shown to a normal user.
        QCOMPARE(out.count(warning), root ? 1 : 0);
        // The message has to name the very path from the variable, so that a user can see which
        // setting is wrong.
        if (!helper.isEmpty())
            QVERIFY2(out.contains("the browser engine cannot start: its helper QtWebEngineProcess is missing "
                                  "(looked for " +
                                  helper + "); web views show nothing"),
                     qPrintable(out));
        else
            QVERIFY2(!out.contains("the browser engine cannot start"), qPrintable(out));
    }
};

QTEST_GUILESS_MAIN(TstWebView)
#include "tst_webview.moc"
