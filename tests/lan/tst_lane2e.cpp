// Two players in two network namespaces created here find each other by
// broadcast and bring a project folder in line both ways.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

namespace {

// A missing file and an empty one both give an empty array. The comparisons in this test expect
// content, so a missing file fails them.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A program that cannot be started counts as a failure too, since waitForFinished() then returns
// false; the error text may be empty in that case.
bool ip(const QStringList &args, QString *error = nullptr)
{
    QProcess p;
    p.start("ip", args);
    if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        return false;
    }
    return true;
}

// Returns the rest of the first line that starts with the key and a space: for "NAME Player_12"
// and the key NAME that is "Player_12". A null string means no such line. Keys must be ASCII, as
// their length in characters is used to cut bytes.
QString lineValue(const QByteArray &output, const QString &key)
{
    for (const QByteArray &line : output.split('\n'))
        if (line.startsWith(key.toUtf8() + ' '))
            return QString::fromUtf8(line.mid(key.size() + 1)).trimmed();
    return QString();
}

} // namespace

// Builds two isolated networks joined by a virtual cable, runs one player process in each, and
// judges them by the lines they print and the files they leave behind.
class TstLanEndToEnd : public QObject
{
    Q_OBJECT

    QString nsA, nsB;
    // Set only after the namespace was really created, so cleanup() does not try to delete
    // something it has no claim to.
    bool haveA = false, haveB = false;

private slots:
    // Runs after a skip or a failed check as well, which matters because those macros leave the
    // test function early. Deleting a namespace also removes the virtual interface inside it.
    void cleanup()
    {
        if (haveA)
            ip({"netns", "del", nsA});
        if (haveB)
            ip({"netns", "del", nsB});
        haveA = haveB = false;
    }

    void twoPlayersShareAFolder()
    {
        // Checked before the root test, so a missing helper program is a failure even where the
        // test would otherwise be skipped.
        const QString helper = qEnvironmentVariable("VELMO_LAN_PLAYER");
        QVERIFY(QFileInfo(helper).isExecutable());
        if (geteuid() != 0)
            QSKIP("network namespaces need root here; the end-to-end test is skipped");
        // The process id keeps names apart when several runs share a host.
        const QString tag = QString::number(getpid());
        nsA = "velmo_lan_a_" + tag;
        nsB = "velmo_lan_b_" + tag;
        QString error;
        // Failing at the first namespace means the system does not permit them, which is a skip.
        // Once one exists, failing at the second is an error.
        if (!ip({"netns", "add", nsA}, &error))
            QSKIP(qPrintable("network namespaces are not allowed here (" + error + ")"));
        haveA = true;
        QVERIFY2(ip({"netns", "add", nsB}, &error), qPrintable(error));
        haveB = true;
        // Linux limits interface names to 15 characters. Six digits of the process id keep these
        // at 9 or fewer.
        const QString vethA = "vla" + tag.right(6), vethB = "vlb" + tag.right(6);
        if (!ip({"link", "add", vethA, "type", "veth", "peer", "name", vethB}, &error))
            QSKIP(qPrintable("cannot create a veth pair here (" + error + ")"));
        // The ends move first and get their addresses afterwards, because an interface loses its
        // addresses when it changes namespace.
        QVERIFY2(ip({"link", "set", vethA, "netns", nsA}, &error), qPrintable(error));
        QVERIFY2(ip({"link", "set", vethB, "netns", nsB}, &error), qPrintable(error));
        // "brd +" derives the broadcast address from the prefix, here 10.231.77.255. Discovery by
        // broadcast depends on it.
        QVERIFY2(ip({"-n", nsA, "addr", "add", "10.231.77.1/24", "brd", "+", "dev", vethA}, &error),
                 qPrintable(error));
        QVERIFY2(ip({"-n", nsB, "addr", "add", "10.231.77.2/24", "brd", "+", "dev", vethB}, &error),
                 qPrintable(error));
        // The loopback interface of a new namespace starts out down.
        for (const QString &ns : {nsA, nsB})
            QVERIFY2(ip({"-n", ns, "link", "set", "lo", "up"}, &error), qPrintable(error));
        QVERIFY2(ip({"-n", nsA, "link", "set", vethA, "up"}, &error), qPrintable(error));
        QVERIFY2(ip({"-n", nsB, "link", "set", vethB, "up"}, &error), qPrintable(error));

        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        // The seeds cover three cases: main.qml is on both sides with A's number higher (4 against
        // 2), mine.txt exists only at A, and img/theirs.png only at B.
        QVERIFY(writeBytes(tmp.path() + "/seedA/dirmap", "main.qml 4\nmine.txt 0\n"));
        QVERIFY(writeBytes(tmp.path() + "/seedA/main.qml", "A4"));
        QVERIFY(writeBytes(tmp.path() + "/seedA/mine.txt", "from A"));
        QVERIFY(writeBytes(tmp.path() + "/seedB/dirmap", "main.qml 2\nimg/theirs.png 3\n"));
        QVERIFY(writeBytes(tmp.path() + "/seedB/main.qml", "B2"));
        QVERIFY(writeBytes(tmp.path() + "/seedB/img/theirs.png", "from B"));

        // Separate home and XDG folders keep the two players from sharing a work folder or
        // settings, as namespaces here divide the network but not the disk.
        const auto start = [&](QProcess &p, const QString &ns, const QString &who, const QString &role) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            const QString home = tmp.path() + "/home" + who;
            QDir().mkpath(home);
            env.insert("HOME", home);
            env.insert("XDG_DATA_HOME", home + "/data");
            env.insert("XDG_CONFIG_HOME", home + "/config");
            p.setProcessEnvironment(env);
            p.start("ip", {"netns", "exec", ns, helper, "--seed", tmp.path() + "/seed" + who, "--role", role,
                           "--timeout-ms", "60000"});
        };
        QProcess serve, fetch;
        start(serve, nsB, "B", "serve");
        start(fetch, nsA, "A", "fetch");
        // Longer than the players' own limit of 60 seconds, so a stuck player can still print
        // TIMEOUT and exit with 2. The serving side ends after the fetching one, once its link has
        // finished.
        QVERIFY(fetch.waitForFinished(90000));
        QVERIFY(serve.waitForFinished(30000));
        const QByteArray outA = fetch.readAllStandardOutput(), outB = serve.readAllStandardOutput();
        const QString diag = QString::fromUtf8(outA + "\n--\n" + outB + "\n--\n" +
                                               fetch.readAllStandardError() + serve.readAllStandardError());
        // The player exits with 3 when seeding or the server setup failed and with 2 on its
        // timeout; the collected output tells which.
        QVERIFY2(fetch.exitCode() == 0 && serve.exitCode() == 0, qPrintable(diag));

        // Started in the same second, the two players still draw different names.
        const QString nameA = lineValue(outA, "NAME"), nameB = lineValue(outB, "NAME");
        const QRegularExpression form("^Player_[0-9]+$");
        QVERIFY2(form.match(nameA).hasMatch() && form.match(nameB).hasMatch(), qPrintable(diag));
        QVERIFY(nameA != nameB);
        QCOMPARE(lineValue(outA, "STOPPED"), QString("1"));
        QCOMPARE(lineValue(outB, "STOPPED"), QString("1"));
        // The flags print as 1 for true, so both the download and the upload must have succeeded,
        // against the very name the other player drew.
        QCOMPARE(lineValue(outA, "PEER"), nameB + " DOWN 1 UP 1");
        QVERIFY2(lineValue(outB, "FINISHED") == lineValue(outA, "NAME"), qPrintable(diag));

        const QString projectA = lineValue(outA, "WORK") + "/Quibo Quibo";
        const QString projectB = lineValue(outB, "WORK") + "/Quibo Quibo";
        for (const QString &project : {projectA, projectB}) {
            // The higher number wins on both sides: A keeps its main.qml, and B's copy, "B2"
            // before, has been replaced.
            QCOMPARE(readAll(project + "/main.qml"), QByteArray("A4"));
            QCOMPARE(readAll(project + "/mine.txt"), QByteArray("from A"));
            QCOMPARE(readAll(project + "/img/theirs.png"), QByteArray("from B"));
        }
        // The fetching side's map holds what it fetched; the other side keeps its own.
        QCOMPARE(readAll(projectA + "/dirmap"), QByteArray("main.qml 4\nmine.txt 0\nimg/theirs.png 3\n"));
        // B's map still lists main.qml with 2 and has no line for mine.txt, although A's versions
        // of both files are now stored there.
        QCOMPARE(readAll(projectB + "/dirmap"), QByteArray("main.qml 2\nimg/theirs.png 3\n"));
    }
};

QTEST_GUILESS_MAIN(TstLanEndToEnd)
#include "tst_lane2e.moc"
