// The autosave on every tenth saved editing state of the process. The
// counter is process-wide, so this file runs in its own executable and its
// one test walks the calls in order.
#include "api/vapi.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

class TstAutosave : public QObject
{
    Q_OBJECT

    static QString autosaveText(VAPI &vapi)
    {
        QFile f(vapi.resolvePath(QStringLiteral("main.savestatus")));
        if (!f.open(QIODevice::ReadOnly))
            return QStringLiteral("<none>");
        return QString::fromUtf8(f.readAll());
    }

private slots:
    void everyTenthCallOfTheProcessWrites()
    {
        auto first = std::make_unique<VAPI>(nullptr);
        // The base folder moves only to a project folder that exists.
        QDir().mkpath(first->getWorkDirectory() + QStringLiteral("/one"));
        first->setBaseFolder(QStringLiteral("one"));
        QVERIFY(first->readSourceCode(QStringLiteral("main.qml")));

        for (int call = 1; call <= 9; ++call) {
            first->setSourceCode(QStringLiteral("state %1").arg(call));
            first->saveEditingState();
            QCOMPARE(autosaveText(*first), QStringLiteral("<none>"));
        }
        // The 10th call writes the text it pushes, before pushing it.
        QSignalSpy newer(first.get(), &VAPI::newerEditingState);
        first->setSourceCode(QStringLiteral("state 10 é😀\r\n"));
        first->saveEditingState();
        QCOMPARE(autosaveText(*first), QStringLiteral("state 10 é😀\r\n"));
        QCOMPARE(newer.count(), 1);

        for (int call = 11; call <= 15; ++call) {
            first->setSourceCode(QStringLiteral("state %1").arg(call));
            first->saveEditingState();
            QCOMPARE(autosaveText(*first), QStringLiteral("state 10 é😀\r\n"));
        }

        // Another project, even another VAPI object: the count goes on. A
        // read does not reset it either.
        first.reset();
        VAPI second(nullptr);
        QDir().mkpath(second.getWorkDirectory() + QStringLiteral("/two"));
        second.setBaseFolder(QStringLiteral("two"));
        QVERIFY(second.readSourceCode(QStringLiteral("main.qml")));
        for (int call = 16; call <= 19; ++call) {
            second.setSourceCode(QStringLiteral("state %1").arg(call));
            second.saveEditingState();
            QCOMPARE(autosaveText(second), QStringLiteral("<none>"));
        }
        second.setSourceCode(QStringLiteral("state 20"));
        second.saveEditingState();
        QCOMPARE(autosaveText(second), QStringLiteral("state 20"));

        // A failed write (a folder stands where the file goes) is silent and
        // the state is still pushed.
        QDir().mkpath(second.getWorkDirectory() + QStringLiteral("/three"));
        second.setBaseFolder(QStringLiteral("three"));
        QVERIFY(QDir().mkpath(second.resolvePath(QStringLiteral("main.savestatus"))));
        for (int call = 21; call <= 29; ++call) {
            second.setSourceCode(QStringLiteral("state %1").arg(call));
            second.saveEditingState();
        }
        QSignalSpy older(&second, &VAPI::olderEditingState);
        second.setSourceCode(QStringLiteral("state 30"));
        second.saveEditingState();
        QCOMPARE(older.count(), 1);
        QVERIFY(QFileInfo(second.resolvePath(QStringLiteral("main.savestatus"))).isDir());
        QCOMPARE(second.getBackwardSource(), QStringLiteral("state 29"));
        QCOMPARE(second.getForwardSource(), QStringLiteral("state 30"));
    }
};

QTEST_MAIN(TstAutosave)
#include "tst_autosave.moc"
