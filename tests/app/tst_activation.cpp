// The real start-up on an X display without a window manager, as on a
// player driven by a remote: the window takes the keyboard by itself.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

class TstActivation : public QObject
{
    Q_OBJECT

private slots:
    void windowIsActiveWithoutAnyClick()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X display");
        const QString mark = QDir::temp().filePath("velmo-active-" + QString::number(QCoreApplication::applicationPid()));
        QFile::remove(mark);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(qEnvironmentVariable("VELMO_SHELL_PROBE"),
                {qEnvironmentVariable("VELMO_SOURCE_DIR") + "/tests/app/pages/active.qml", mark});
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitCode(), 0);
        QFile f(mark);
        QVERIFY2(f.open(QIODevice::ReadOnly), "the page wrote nothing");
        QCOMPARE(f.readAll(), QByteArray("active"));
        f.close();
        QFile::remove(mark);
    }
};

QTEST_GUILESS_MAIN(TstActivation)
#include "tst_activation.moc"
