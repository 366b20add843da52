// Timers and animations of a page the player shows follow the wall clock,
// under the render loop Qt picks and under those a user may ask for.
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

class TstTiming : public QObject
{
    Q_OBJECT

    QString probe = qEnvironmentVariable("VELMO_SHELL_PROBE");
    QString pages = qEnvironmentVariable("VELMO_SOURCE_DIR") + "/tests/app/pages/";

private slots:
    void timedThingsFollowTheWallClock_data()
    {
        QTest::addColumn<QString>("loop"); // QSG_RENDER_LOOP, empty: unset
        QTest::addColumn<bool>("stalls");  // the page keeps the GUI thread busy now and then
        QTest::addColumn<QString>("chosen");
        QTest::newRow("Qt's choice") << QString() << false << "threaded";
        QTest::newRow("Qt's choice, busy GUI thread") << QString() << true << "threaded";
        QTest::newRow("threaded") << "threaded" << false << "threaded";
        QTest::newRow("basic") << "basic" << false << "basic";
        QTest::newRow("windows") << "windows" << false << "windows";
        QTest::newRow("windows, busy GUI thread") << "windows" << true << "windows";
    }

    void timedThingsFollowTheWallClock()
    {
        QFETCH(QString, loop);
        QFETCH(bool, stalls);
        QFETCH(QString, chosen);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("QSG_RENDER_LOOP");
        env.remove("QSG_FIXED_ANIMATION_STEP");
        if (!loop.isEmpty())
            env.insert("QSG_RENDER_LOOP", loop);
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        QStringList args = {pages + "timing.qml"};
        if (stalls)
            args << "--stalls";
        p.start(probe, args);
        QVERIFY(p.waitForFinished(60000));
        const QString out = QString::fromLocal8Bit(p.readAll());
        QCOMPARE(p.exitCode(), 0);

        // The page reports the frames shown a second and measured / nominal
        // time of a repeating 500 ms timer over 5.5 s, a 5 s animation and a
        // 4 s animator.
        const QRegularExpressionMatch m =
            QRegularExpression("timing: fps ([0-9.]+) timer ([0-9.]+) animation ([0-9.]+) animator ([0-9.]+)")
                .match(out);
        QVERIFY2(m.hasMatch(), qPrintable(out));
        // No more frames than the display's refresh rate (Xvfb reports 60 Hz),
        // however fast they render; the basic loop draws on a timer of its own.
        const double fps = m.captured(1).toDouble();
        if (chosen != "basic")
            QVERIFY2(fps <= 63, qPrintable(QString("%1 frames a second").arg(fps)));
        const QStringList names = {"timer", "animation", "animator"};
        for (int i = 0; i < names.size(); ++i) {
            const double ratio = m.captured(i + 2).toDouble();
            QVERIFY2(
                qAbs(ratio - 1) <= 0.05,
                qPrintable(QString("the %1 ran at %2 times the wall clock").arg(names[i]).arg(1 / ratio)));
        }

        // What was chosen is said once, naming the loop.
        QCOMPARE(out.count("frame timing:"), 1);
        QVERIFY2(out.contains("frame timing: " + chosen + " render loop"), qPrintable(out));
    }
};

QTEST_GUILESS_MAIN(TstTiming)
#include "tst_timing.moc"
