// The real start-up in child processes: quitting, restarting, a broken page.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>
#include <signal.h>

// Each case drives a separate child process and judges it from outside, by its exit state, its
// merged output or a file it leaves in the temporary folder. The environment must name the probe
// and the source folder, otherwise no child starts.
class TstLifecycle : public QObject
{
    Q_OBJECT

    QString probe = qEnvironmentVariable("VELMO_SHELL_PROBE");
    QString pages = qEnvironmentVariable("VELMO_SOURCE_DIR") + "/tests/app/pages/";

    // Signal 0 delivers nothing; kill() only reports whether the process can be signalled. A pid
    // of 0 would address the caller's own group and count as alive, so a log line without a number
    // ends in a timeout.
    static bool alive(qint64 pid) { return ::kill(pid_t(pid), 0) == 0; }

private slots:
    void quitEndsWithExitCodeZero()
    {
        QProcess p;
        p.start(probe, {pages + "quit.qml"});
        QVERIFY(p.waitForFinished(20000));
        // The exit code means something only after a normal exit, so the status is compared first.
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
    }

    // At exit the pages go while VAPI still exists: their destruction
    // handlers reach it (the mark is written through it) and nothing runs
    // against a destroyed object (a sanitizer build turns that into a crash).
    void pagesThatCallVapiWhileTornDownEndCleanly()
    {
        const QString mark = QDir::temp().filePath("velmo-teardown-" + QString::number(QCoreApplication::applicationPid()));
        // A mark left by an earlier run with the same pid would let the test pass without the
        // handler having run.
        QFile::remove(mark);
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(probe, {pages + "teardown.qml", mark});
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        QFile f(mark);
        QVERIFY2(f.open(QIODevice::ReadOnly), "the page's destruction handler did not reach VAPI");
        QCOMPARE(f.readAll(), QByteArray("ended with 118"));
        f.close();
        QFile::remove(mark);
    }

    // Qt's warning about a picture that did not load quotes its URL; what the
    // program writes out keeps the object's name and masks the signature.
    void signedUrlOfAFailedPictureIsMaskedInTheLog()
    {
        // A loopback server that has no such object.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QObject::connect(&server, &QTcpServer::newConnection, &server, [&server] {
            // One newConnection signal can stand for several pending sockets, hence the loop.
            while (QTcpSocket *s = server.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [s] {
                    s->readAll();
                    s->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    s->disconnectFromHost();
                });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(probe, {pages + "signedimage.qml", QString::number(server.serverPort())});
        // The server lives in this thread and answers only while events are processed. A blocking
        // waitForFinished() would leave the page without its 404.
        QTRY_VERIFY_WITH_TIMEOUT(p.state() == QProcess::NotRunning, 20000);
        QCOMPARE(p.exitCode(), 0);
        const QString out = QString::fromUtf8(p.readAll());
        // Finding the object's name proves that the warning was written at all; without it the
        // missing signature would prove nothing.
        QVERIFY2(out.contains("VELMO/store/screenshots/Demo.jpg"), qPrintable(out));
        QVERIFY2(!out.contains("SECRETSIGNATURE"), qPrintable(out));
    }

    // The QProcess covers the first process only. Its successor is known solely through the log,
    // which is therefore polled until the second line appears.
    void restartStartsOneNewProcessWithTheSameArguments()
    {
        const QString log = QDir::temp().filePath("velmo-restart-" + QString::number(QCoreApplication::applicationPid()));
        QFile::remove(log);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The successor has to inherit this variable for its line to land in the same file.
        env.insert("VELMO_PROBE_LOG", log);
        p.setProcessEnvironment(env);
        p.start(probe, {"--restart", pages + "restart.qml", pages + "quit.qml"});
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitCode(), 0);

        QStringList lines;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 20000) {
            QFile f(log);
            if (f.open(QIODevice::ReadOnly))
                lines = QString::fromLatin1(f.readAll()).split('\n', Qt::SkipEmptyParts);
            if (lines.size() >= 2)
                break;
            QTest::qWait(50);
        }
        QCOMPARE(lines.size(), 2);
        // A line such as "4711 4" splits into pid and argc; 4 is the program, --restart and the
        // two pages. Passing the program path on again would make it 5.
        const QStringList first = lines[0].split(' ');
        const QStringList second = lines[1].split(' ');
        QVERIFY(first[0] != second[0]);
        // argc stays the same: the program path is not passed on again.
        QCOMPARE(second[1], first[1]);
        const qint64 child = second[0].toLongLong();
        // The successor plays quit.qml, so it must disappear by itself before the log is removed.
        QTRY_VERIFY_WITH_TIMEOUT(!alive(child), 20000);
        QFile::remove(log);
    }

    void brokenRootPageIsReportedAndTheWindowStays()
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(probe, {pages + "broken.qml"});
        QVERIFY(p.waitForStarted());
        QByteArray out;
        QElapsedTimer t;
        t.start();
        // The output is collected over all reads because the message may arrive in pieces. The
        // short wait lets the time limit be checked even when the child is silent.
        while (!out.contains("the root page failed to load") && t.elapsed() < 20000) {
            p.waitForReadyRead(200);
            out += p.readAll();
        }
        QVERIFY2(out.contains("the root page failed to load"), out.constData());
        QVERIFY(out.contains("NoSuchType"));
        // The pause gives a program that quits right after the error time to do so, and the
        // running event loop keeps the process state current.
        QTest::qWait(300);
        QCOMPARE(p.state(), QProcess::Running); // still showing its window
        p.kill();
        p.waitForFinished();
    }

    void programShowsItsRootPage()
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        // This is the program itself, not the probe, started without arguments so that it picks
        // its own page.
        p.start(qEnvironmentVariable("VELMO_VELMO"), QStringList());
        QVERIFY(p.waitForStarted());
        QTest::qWait(1500);
        QCOMPARE(p.state(), QProcess::Running);
        const QByteArray out = p.readAll();
        QVERIFY2(!out.contains("failed to load") && !out.contains("Error"), out.constData());
        p.kill();
        p.waitForFinished();
    }
};

QTEST_GUILESS_MAIN(TstLifecycle)
#include "tst_lifecycle.moc"
