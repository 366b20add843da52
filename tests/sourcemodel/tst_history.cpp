// Undo/redo history: the ring on its own, and through VAPI with its signals.
#include "api/vapi.h"
#include "sourcemodel/editingstatering.h"

#include <QDir>
#include <QtTest>

namespace {

// Ops: "+X" pushes X, "<" steps back, ">" steps forward. Each expectation is
// "<cursor state> <atNewest> <atOldest>".
QString stateOf(const EditingStateRing &r)
{
    return QStringLiteral("%1 %2 %3").arg(r.cursorState()).arg(int(r.atNewest())).arg(int(r.atOldest()));
}

// Builds the push ops for the numbers from..to, both included: pushes("p", 1, 3) gives "+p1",
// "+p2", "+p3".
QStringList pushes(const QString &prefix, int from, int to)
{
    QStringList ops;
    for (int i = from; i <= to; ++i)
        ops << QStringLiteral("+%1%2").arg(prefix).arg(i);
    return ops;
}

} // namespace

// Tests the history at two levels with small op scripts. ring() drives an EditingStateRing
// directly, and throughVapi() runs similar scripts through VAPI, where a step also changes the
// page text and emits signals. In both tables expected[i] belongs to ops[i], so the two lists of a
// row must have the same length.
class TstHistory : public QObject
{
    Q_OBJECT

    const QString project = QStringLiteral("history");

private slots:
    void ring_data()
    {
        QTest::addColumn<int>("capacity");
        QTest::addColumn<QStringList>("ops");
        QTest::addColumn<QStringList>("expected");

        // With room for one state the cursor is at the newest and the oldest state at once, so
        // both flags stay 1 and a step returns the same state.
        QTest::newRow("capacity 1: a push replaces, no steps")
            << 1 << QStringList{"+A", "+B", "<", ">"} << QStringList{"A 1 1", "B 1 1", "B 1 1", "B 1 1"};
        // Pushing D drops A and leaves B, C, D. Two steps back reach B, and the third stays there.
        QTest::newRow("capacity 3: oldest dropped, steps stop at both ends")
            << 3 << QStringList{"+A", "+B", "+C", "+D", "<", "<", "<", ">", ">", ">"}
            << QStringList{"A 1 1", "B 1 0", "C 1 0", "D 1 0", "C 0 0",
                           "B 0 1", "B 0 1", "C 0 0", "D 1 0", "D 1 0"};
        // After D the ring holds B, C, D and the cursor goes back to B. Pushing E drops C and D,
        // which leaves B, E; after two steps back, F replaces E in the same way. G then makes B,
        // F, G, which just fits, so B is still the oldest.
        QTest::newRow("capacity 3: push after stepping back drops newer states")
            << 3
            << QStringList{"+A", "+B", "+C", "+D", "<", "<", "+E", ">", "<", "<", "+F", "+G", "<", "<", "<"}
            << QStringList{"A 1 1", "B 1 0", "C 1 0", "D 1 0", "C 0 0", "B 0 1", "E 1 0", "E 1 0",
                           "B 0 1", "B 0 1", "F 1 0", "G 1 0", "F 0 0", "B 0 1", "B 0 1"};
        // An empty ring has an empty cursor state, so the expected text starts with the space, and
        // it counts as being at both ends.
        QTest::newRow("empty history") << 3 << QStringList{"<", ">"} << QStringList{" 1 1", " 1 1"};

        // R and p1 to p25 are 26 states for 20 places, so R and p1 to p5 drop out and p6 becomes
        // the oldest.
        QStringList ops = QStringList{"+R"} + pushes("p", 1, 25);
        QStringList expected{"R 1 1"};
        for (int i = 1; i <= 25; ++i)
            expected << QStringLiteral("p%1 1 0").arg(i);
        // 19 steps lead from p25 back to p6; only the last of them reports the oldest end.
        for (int i = 24; i >= 6; --i) {
            ops << "<";
            expected << QStringLiteral("p%1 0 %2").arg(i).arg(int(i == 6));
        }
        // One step more than there are states must stay at p6.
        ops << "<";
        expected << "p6 0 1";
        QTest::newRow("capacity 20: 25 pushes after the read keep the 20 newest") << 20 << ops << expected;
    }
    void ring()
    {
        QFETCH(int, capacity);
        QFETCH(QStringList, ops);
        QFETCH(QStringList, expected);
        EditingStateRing r(capacity);
        QCOMPARE(r.capacity(), capacity);
        for (int i = 0; i < ops.size(); ++i) {
            const QString &op = ops[i];
            QString returned;
            if (op.startsWith('+')) {
                r.push(op.mid(1));
                returned = r.cursorState();
            } else if (op == "<") {
                returned = r.backward();
            } else {
                returned = r.forward();
            }
            QVERIFY(r.size() <= capacity);
            // A step returns the state it lands on, also when it cannot move.
            QCOMPARE(returned, r.cursorState());
            QCOMPARE(stateOf(r), expected[i]);
        }
    }

    // A reset both drops the stored states and replaces the capacity: 20 pushes then fit into a
    // ring made for one.
    void resetEmptiesAndSetsCapacity()
    {
        EditingStateRing r(1);
        r.push("A");
        r.reset(20);
        QVERIFY(r.isEmpty());
        QCOMPARE(r.capacity(), 20);
        for (const QString &op : pushes("p", 1, 20))
            r.push(op);
        QCOMPARE(r.size(), 20);
    }

    // Ops: "read X" writes X to main.qml and reads it, "save X" sets the page
    // text to X and saves a state, "<" and ">" step. Each expectation is the
    // page text after the op (and the step's result), then the two signals
    // in the order they came.
    void throughVapi_data()
    {
        QTest::addColumn<QStringList>("ops");
        QTest::addColumn<QStringList>("expected");

        // Until a file is read there is room for one state only, so saving B replaces A and
        // neither step leads away from B.
        QTest::newRow("before any read: capacity 1") << QStringList{"save A", "save B", "<", ">"}
                                                     << QStringList{"A newer:1 older:1", "B newer:1 older:1",
                                                                    "B newer:1 older:1", "B newer:1 older:1"};
        // Setting the text emits no signal, so the first expectation is the bare text. Steps in an
        // empty history still emit both signals.
        QTest::newRow("empty history keeps the page text")
            << QStringList{"set X", "<", ">"} << QStringList{"X", "X newer:1 older:1", "X newer:1 older:1"};
        QTest::newRow("read, save, step back to the read")
            << QStringList{"read R", "save S", "save T", "<", "<", "<"}
            << QStringList{"R newer:1 older:1", "S newer:1 older:0", "T newer:1 older:0",
                           "S newer:0 older:0", "R newer:0 older:1", "R newer:0 older:1"};
        QTest::newRow("push after stepping back forgets S and T")
            << QStringList{"read R", "save S", "save T", "<", "<", "save U", ">", "<", "<"}
            << QStringList{"R newer:1 older:1", "S newer:1 older:0", "T newer:1 older:0",
                           "S newer:0 older:0", "R newer:0 older:1", "U newer:1 older:0",
                           "U newer:1 older:0", "R newer:0 older:1", "R newer:0 older:1"};
        // Reading Q drops R and S, so the step back has nowhere to go.
        QTest::newRow("read resets the history") << QStringList{"read R", "save S", "read Q", "<"}
                                                 << QStringList{"R newer:1 older:1", "S newer:1 older:0",
                                                                "Q newer:1 older:1", "Q newer:1 older:1"};
        // X and Z are never saved. Stepping back from Y therefore gives R, and stepping forward
        // gives Y; Z is overwritten and cannot be reached again.
        QTest::newRow("page text edits are not states")
            << QStringList{"read R", "set X", "save Y", "set Z", "<", ">"}
            << QStringList{"R newer:1 older:1", "X", "Y newer:1 older:0", "Z", "R newer:0 older:1",
                           "Y newer:1 older:0"};
    }
    void throughVapi()
    {
        QFETCH(QStringList, ops);
        QFETCH(QStringList, expected);

        // Each row gets its own object, so it starts without a read and with an empty history.
        VAPI vapi(nullptr);
        // The base folder moves only to a project folder that exists; else
        // it stays in the program's folder, which other tests share.
        QDir().mkpath(vapi.getWorkDirectory() + '/' + project);
        vapi.setBaseFolder(project);
        QCOMPARE(vapi.resolvePath(QString()), vapi.getWorkDirectory() + '/' + project);
        QStringList signalLog;
        // Sender and receiver live in the same thread, so both lambdas run inside the emitting
        // call and the log is complete when that call returns.
        connect(&vapi, &VAPI::newerEditingState, this,
                [&](bool ok) { signalLog << QStringLiteral("newer:%1").arg(int(ok)); });
        connect(&vapi, &VAPI::olderEditingState, this,
                [&](bool ok) { signalLog << QStringLiteral("older:%1").arg(int(ok)); });

        for (int i = 0; i < ops.size(); ++i) {
            signalLog.clear();
            const QString op = ops[i];
            // The part after the first space; empty for "<" and ">".
            const QString arg = op.section(' ', 1);
            if (op.startsWith("read ")) {
                QFile f(vapi.resolvePath("main.qml"));
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write(arg.toUtf8());
                // Closing flushes the text to disk before VAPI reads the file.
                f.close();
                QVERIFY(vapi.readSourceCode("main.qml"));
            } else if (op.startsWith("save ")) {
                vapi.setSourceCode(arg);
                vapi.saveEditingState();
            } else if (op.startsWith("set ")) {
                vapi.setSourceCode(arg);
            } else {
                // A step replaces the page text too, so its result must equal editedSourceCode().
                const QString returned = op == "<" ? vapi.getBackwardSource() : vapi.getForwardSource();
                QCOMPARE(returned, vapi.editedSourceCode());
            }
            QCOMPARE((QStringList{vapi.editedSourceCode()} + signalLog).join(' '), expected[i]);
        }
        // A saved state writes this file on every tenth call of the process. The rows above make 9
        // saves together, so a single added one would leave the file in the project folder.
        QFile::remove(vapi.resolvePath("main.savestatus"));
    }

    // Only saveEditingState() and a read may fill the history; generating, replacing and parsing
    // must not.
    void generateEditorAndReplaceDoNotPush()
    {
        VAPI vapi(nullptr);
        QDir().mkpath(vapi.getWorkDirectory() + '/' + project);
        vapi.setBaseFolder(project);
        QSignalSpy newer(&vapi, &VAPI::newerEditingState);
        vapi.setSourceCode("Item {}");
        vapi.generateEditor();
        vapi.replaceSourceCode(0, 0, "// x\n");
        vapi.parseAndGetMap("Item {}");
        QCOMPARE(newer.count(), 0);
        // With no stored state a step back returns the page text. That text has the replacement
        // put in at position 0, and parseAndGetMap() has not overwritten it with its own argument.
        QCOMPARE(vapi.getBackwardSource(), QStringLiteral("// x\nItem {}"));
    }
};

QTEST_MAIN(TstHistory)
#include "tst_history.moc"
