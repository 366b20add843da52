// Room on a file system for data from outside: the real figure, the safety
// margin, and the test seam.
#include "base/freespace.h"

#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

class TstFreeSpace : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { FreeSpace::setAvailableForTesting(-1); }

    // The figure is the file system's, also for a path not made yet.
    void availableIsTheFileSystems_data()
    {
        QTest::addColumn<QString>("below");
        QTest::newRow("the folder itself") << QString();
        QTest::newRow("a path not made yet") << QString("/not/made/yet.txt");
    }
    void availableIsTheFileSystems()
    {
        QFETCH(QString, below);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const qint64 ours = FreeSpace::available(dir.path() + below);
        const qint64 theirs = QStorageInfo(dir.path()).bytesAvailable();
        QVERIFY(ours > 0);
        // Other programs write meanwhile: the two readings agree to within 64 MiB.
        QVERIFY2(qAbs(ours - theirs) < (qint64(64) << 20),
                 qPrintable(QString("%1 %2").arg(ours).arg(theirs)));
    }

    void usableKeepsTheMargin_data()
    {
        QTest::addColumn<qint64>("available");
        QTest::addColumn<qint64>("usable");
        QTest::newRow("plenty") << FreeSpace::kSafetyMargin + 1000 << qint64(1000);
        QTest::newRow("just the margin") << FreeSpace::kSafetyMargin << qint64(0);
        QTest::newRow("less than the margin") << qint64(1000) << qint64(0);
        QTest::newRow("nothing") << qint64(0) << qint64(0);
    }
    void usableKeepsTheMargin()
    {
        QFETCH(qint64, available);
        QFETCH(qint64, usable);
        FreeSpace::setAvailableForTesting(available);
        QCOMPARE(FreeSpace::available("/"), available);
        QCOMPARE(FreeSpace::usable("/"), usable);
    }
};

QTEST_GUILESS_MAIN(TstFreeSpace)
#include "tst_freespace.moc"
