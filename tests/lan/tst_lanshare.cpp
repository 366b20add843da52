// Folder sharing between two players in this process, over a loopback link.
#include "lan/connection.h"
#include "lan/lantemp.h"
#include "lan/localserver.h"
#include "lan/localserverfunctions.h"
#include "lan/threadconnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// The blank in the name puts a space into every project path the tests build, on both players'
// sides.
const QString kProject = "Quibo Quibo";

// A file that can't be opened reads as empty, so an empty result alone does not tell missing from
// empty. Tests that care check existence as well.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opening with WriteOnly truncates, so an existing file is replaced rather than appended to. A
// short write counts as failure.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    // QFile does not create folders, so without this a nested entry such as img/logo.png could not
    // be opened for writing.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A project folder: its dirmap (none when null) and files by relative path.
bool writeProject(const QString &project, const QByteArray &map, const QVariantMap &files)
{
    // Starting from an empty folder keeps files of an earlier setup from satisfying a check by
    // accident.
    QDir(project).removeRecursively();
    QDir().mkpath(project);
    // Null and empty differ here: QByteArray() leaves the project without a dirmap, while an empty
    // but non-null array would write an empty one.
    if (!map.isNull() && !writeBytes(project + "/dirmap", map))
        return false;
    // A key may climb out of the project. For player B, "../escape.txt" cleans to escape.txt
    // directly in workB, beside the project folder.
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        if (!writeBytes(QDir::cleanPath(project + "/" + it.key()), it.value().toByteArray()))
            return false;
    return true;
}

// Both servers use the loopback address, and only the work folder tells their setups apart. Tests
// ask the server for its port instead of assuming a number.
LanSetup loopbackSetup(const QString &work)
{
    LanSetup s;
    s.listenAddress = QHostAddress(QHostAddress::LocalHost);
    s.discoveryPort = 0;
    s.announcePort = 0;
    s.systemAddresses = false;
    s.workFolder = work;
    return s;
}

using Files = QVariantMap;

} // namespace

// Player A is the local side and player B the remote one. A's share object pulls from or pushes to
// B, while the tests prepare and inspect both work folders directly on disk. QtTest runs init and
// cleanup around every data row, so each row gets two new servers, a new link and empty work
// folders. Only the temporary folder and the LanTemp base last for the whole run.
class TstLanShare : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;
    // Both are set anew in init and lie below tmp, which removes what is left of them when the
    // test object goes.
    QString workA, workB;
    std::unique_ptr<LocalServer> a, b;
    std::unique_ptr<LocalServerFunctions> share;

    // Expects each listed file with exactly these bytes, or absent if its value is null. Files
    // that are not listed go unnoticed. A failing macro returns from this helper only: the test is
    // marked as failed, but the caller carries on with its next statement.
    void checkFiles(const QString &project, const Files &expected)
    {
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            const QString path = QDir::cleanPath(project + "/" + it.key());
            // A default QVariant is null, whereas a string value is not. So {"../escape.txt",
            // QVariant()} demands that the file does not exist.
            if (it.value().isNull()) {
                QVERIFY2(!QFile::exists(path), qPrintable(it.key()));
            } else {
                QVERIFY2(QFile::exists(path), qPrintable(it.key()));
                QCOMPARE(readAll(path), it.value().toByteArray());
            }
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        // Must come before the first transfer, so that incoming files gather below the test's own
        // folder, where shareDown looks for leftovers.
        LanTemp::setBase(tmp.path() + "/incoming");
    }

    void cleanupTestCase() { LanTemp::release(); }

    void init()
    {
        workA = tmp.path() + "/a";
        workB = tmp.path() + "/b";
        // Clearing the whole work folder, not just the project, also removes files that a row
        // placed beside the project, such as escape.txt.
        QDir(workA).removeRecursively();
        QDir(workB).removeRecursively();
        QDir().mkpath(workA);
        QDir().mkpath(workB);
        a = std::make_unique<LocalServer>("Player_A", nullptr, loopbackSetup(workA));
        b = std::make_unique<LocalServer>("Player_B", nullptr, loopbackSetup(workB));
        // B has to exist by now, because the link needs the port its server reports.
        ThreadConnection *link = a->openLink(QHostAddress(QHostAddress::LocalHost), b->serverPort());
        QVERIFY(link);
        // The peer's name is not assumed to be known as soon as the link opens. QTRY_COMPARE keeps
        // the event loop running until it matches or times out; the share below picks its peer by
        // this name.
        QTRY_COMPARE(link->peerName(), QString("Player_B"));
        share = std::make_unique<LocalServerFunctions>(a.get(), workA);
        share->setPeer("Player_B");
    }

    void cleanup()
    {
        // The share holds a plain pointer to server A, so it has to go before that server does.
        share.reset();
        a.reset();
        b.reset();
    }

    // A dirmap line is a relative path, a blank and a revision number. The result column is true
    // when at least one file was fetched, even if others were skipped or failed.
    void shareDown_data()
    {
        QTest::addColumn<QByteArray>("localMap");
        QTest::addColumn<Files>("localFiles");
        QTest::addColumn<QByteArray>("remoteMap");
        QTest::addColumn<Files>("remoteFiles");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QByteArray>("mapAfter"); // null: unchanged
        QTest::addColumn<Files>("filesAfter");    // null value: absent

        // main.qml is fetched because 4 is above 3. The logo has revision 0 but no local entry, so
        // a missing entry must rank below 0.
        QTest::newRow("newer remote and a new folder")
            << QByteArray("main.qml 3\n") << Files{{"main.qml", "old"}}
            << QByteArray("main.qml 4\nimg/logo.png 0\n")
            << Files{{"main.qml", "new"}, {"img/logo.png", "PNG"}} << true
            << QByteArray("main.qml 4\nimg/logo.png 0\n")
            << Files{{"main.qml", "new"}, {"img/logo.png", "PNG"}};
        // The contents differ on purpose: an unwanted fetch would show as "theirs".
        QTest::newRow("same revisions")
            << QByteArray("main.qml 5\n") << Files{{"main.qml", "mine"}} << QByteArray("main.qml 5\n")
            << Files{{"main.qml", "theirs"}} << false << QByteArray() << Files{{"main.qml", "mine"}};
        QTest::newRow("older remote never overwrites")
            << QByteArray("main.qml 6\n") << Files{{"main.qml", "mine"}} << QByteArray("main.qml 4\n")
            << Files{{"main.qml", "theirs"}} << false << QByteArray() << Files{{"main.qml", "mine"}};
        // The peer lists its files in another order, so entries must be matched by name, not
        // position. Only a.txt is taken (2 over 1); b.txt stays at 7 against 3 and c.txt is equal
        // at 2. The merged map keeps the local order.
        QTest::newRow("newer, older and equal together")
            << QByteArray("a.txt 1\nb.txt 7\nc.txt 2\n")
            << Files{{"a.txt", "a1"}, {"b.txt", "b7"}, {"c.txt", "c2"}}
            << QByteArray("c.txt 2\nb.txt 3\na.txt 2\n")
            << Files{{"a.txt", "a2"}, {"b.txt", "b3"}, {"c.txt", "cX"}} << true
            << QByteArray("a.txt 2\nb.txt 7\nc.txt 2\n")
            << Files{{"a.txt", "a2"}, {"b.txt", "b7"}, {"c.txt", "c2"}};
        QTest::newRow("local file the peer lacks stays")
            << QByteArray("main.qml 1\nlocal.txt 0\n") << Files{{"main.qml", "a"}, {"local.txt", "keep"}}
            << QByteArray("main.qml 2\n") << Files{{"main.qml", "b"}} << true
            << QByteArray("main.qml 2\nlocal.txt 0\n") << Files{{"main.qml", "b"}, {"local.txt", "keep"}};
        // The file does exist on B's side, so its absence here shows that the entry was refused
        // and not merely failed. It gets no line in the local map either.
        QTest::newRow("entry leaving the folder is skipped")
            << QByteArray() << Files{} << QByteArray("../escape.txt 1\nmain.qml 1\n")
            << Files{{"../escape.txt", "evil"}, {"main.qml", "x"}} << true << QByteArray("main.qml 1\n")
            << Files{{"main.qml", "x"}, {"../escape.txt", QVariant()}};
        // B lists revision 2 but has no such file. The local map must stay at 1; recording 2 would
        // make a later share take the old content for current.
        QTest::newRow("failed fetch is not counted")
            << QByteArray("main.qml 1\n") << Files{{"main.qml", "mine"}} << QByteArray("main.qml 2\n")
            << Files{} << false << QByteArray() << Files{{"main.qml", "mine"}};
        QTest::newRow("one failed fetch among others keeps its revision")
            << QByteArray("a.txt 1\nb.txt 1\n") << Files{{"a.txt", "A1"}, {"b.txt", "B1"}}
            << QByteArray("a.txt 2\nb.txt 2\n") << Files{{"a.txt", "A2"}} << true
            << QByteArray("a.txt 2\nb.txt 1\n") << Files{{"a.txt", "A2"}, {"b.txt", "B1"}};
        QTest::newRow("peer without a dirmap")
            << QByteArray("main.qml 1\n") << Files{{"main.qml", "mine"}} << QByteArray()
            << Files{{"main.qml", "theirs"}} << false << QByteArray() << Files{{"main.qml", "mine"}};
        // The path itself contains a blank, so the revision is what follows the last one. The
        // images folder does not exist locally and has to be created by the fetch.
        QTest::newRow("no local dirmap, names with blanks")
            << QByteArray() << Files{} << QByteArray("images/my photo.png 7\n")
            << Files{{"images/my photo.png", "photo"}} << true << QByteArray("images/my photo.png 7\n")
            << Files{{"images/my photo.png", "photo"}};
    }

    void shareDown()
    {
        QFETCH(QByteArray, localMap);
        QFETCH(Files, localFiles);
        QFETCH(QByteArray, remoteMap);
        QFETCH(Files, remoteFiles);
        QFETCH(bool, result);
        QFETCH(QByteArray, mapAfter);
        QFETCH(Files, filesAfter);
        const QString local = workA + "/" + kProject;
        QVERIFY(writeProject(local, localMap, localFiles));
        QVERIFY(writeProject(workB + "/" + kProject, remoteMap, remoteFiles));

        QCOMPARE(share->shareDown(kProject), result);
        checkFiles(local, filesAfter);
        // A null mapAfter stands for the map the row started with; if that is null too, no dirmap
        // may have appeared.
        const QByteArray expectedMap = mapAfter.isNull() ? localMap : mapAfter;
        if (expectedMap.isNull())
            QVERIFY(!QFile::exists(local + "/dirmap"));
        else
            QCOMPARE(readAll(local + "/dirmap"), expectedMap);
        // Holds for failed fetches as well as successful ones: no received file may stay in the
        // incoming folder.
        QVERIFY(QDir(LanTemp::folder()).entryList(QDir::Files).isEmpty());
    }

    // There is no result column, because shareUp has to return true in every row, even when
    // nothing needs sending. shareDown differs: it returns false when it fetched nothing.
    void shareUp_data()
    {
        QTest::addColumn<QByteArray>("localMap");
        QTest::addColumn<Files>("localFiles");
        QTest::addColumn<QByteArray>("remoteMap");
        QTest::addColumn<Files>("remoteFiles");
        QTest::addColumn<Files>("remoteAfter");

        QTest::newRow("same revisions send nothing")
            << QByteArray("main.qml 5\n") << Files{{"main.qml", "mine"}} << QByteArray("main.qml 5\n")
            << Files{{"main.qml", "theirs"}} << Files{{"main.qml", "theirs"}};
        QTest::newRow("newer here is sent")
            << QByteArray("main.qml 5\nimg/new.png 0\n") << Files{{"main.qml", "mine"}, {"img/new.png", "N"}}
            << QByteArray("main.qml 3\n") << Files{{"main.qml", "theirs"}}
            << Files{{"main.qml", "mine"}, {"img/new.png", "N"}};
        QTest::newRow("older here is not sent")
            << QByteArray("main.qml 2\n") << Files{{"main.qml", "mine"}} << QByteArray("main.qml 3\n")
            << Files{{"main.qml", "theirs"}} << Files{{"main.qml", "theirs"}};
        QTest::newRow("peer without a dirmap gets every file")
            << QByteArray("a.txt 0\nb.txt 1\n") << Files{{"a.txt", "1"}, {"b.txt", "2"}} << QByteArray()
            << Files{} << Files{{"a.txt", "1"}, {"b.txt", "2"}};
        // Revision 4 beats the peer's 1, but there is no file here to send. The peer's copy must
        // survive untouched, and main.qml must still go out.
        QTest::newRow("listed but missing here is not sent as empty")
            << QByteArray("main.qml 1\ngone.txt 4\n") << Files{{"main.qml", "m"}}
            << QByteArray("gone.txt 1\n") << Files{{"gone.txt", "precious"}}
            << Files{{"main.qml", "m"}, {"gone.txt", "precious"}};
        QTest::newRow("entry leaving the folder is not sent")
            << QByteArray("../outside.txt 9\n") << Files{{"../outside.txt", "secret"}} << QByteArray()
            << Files{} << Files{{"../outside.txt", QVariant()}};
    }

    void shareUp()
    {
        QFETCH(QByteArray, localMap);
        QFETCH(Files, localFiles);
        QFETCH(QByteArray, remoteMap);
        QFETCH(Files, remoteFiles);
        QFETCH(Files, remoteAfter);
        QVERIFY(writeProject(workA + "/" + kProject, localMap, localFiles));
        const QString remote = workB + "/" + kProject;
        QVERIFY(writeProject(remote, remoteMap, remoteFiles));

        QVERIFY(share->shareUp(kProject));
        // A round trip after the pushes: the peer has handled them by then.
        QList<int> revisions;
        // The revisions it fills in are not looked at; the call matters for the wait alone.
        // Checking the remote folder right after shareUp could be too early.
        share->readRemoteDirmap(kProject + "/dirmap", revisions);
        checkFiles(remote, remoteAfter);
        // The peer's map is not sent.
        if (remoteMap.isNull())
            QVERIFY(!QFile::exists(remote + "/dirmap"));
        else
            QCOMPARE(readAll(remote + "/dirmap"), remoteMap);
    }

    // Pulling brings theirs.txt and its revision 3 into A's map, while main.qml stays, as 4 is
    // above 2. Pushing then sends main.qml and the unlisted mine.txt, but not theirs.txt, now
    // equal at 3. Both folders end with the same three files.
    void bothWaysLeaveTheFoldersInLine()
    {
        QVERIFY(writeProject(workA + "/" + kProject, "main.qml 4\nmine.txt 0\n",
                             Files{{"main.qml", "A4"}, {"mine.txt", "from A"}}));
        QVERIFY(writeProject(workB + "/" + kProject, "main.qml 2\ntheirs.txt 3\n",
                             Files{{"main.qml", "B2"}, {"theirs.txt", "from B"}}));
        QVERIFY(share->shareDown(kProject));
        QVERIFY(share->shareUp(kProject));
        QList<int> revisions;
        share->readRemoteDirmap(kProject + "/dirmap", revisions);
        const Files all{{"main.qml", "A4"}, {"mine.txt", "from A"}, {"theirs.txt", "from B"}};
        checkFiles(workA + "/" + kProject, all);
        checkFiles(workB + "/" + kProject, all);
    }

    void copyFileKeepsTheOldFileOnFailure_data()
    {
        QTest::addColumn<QString>("source");      // below the temporary folder; empty: missing
        QTest::addColumn<QString>("destination"); // below the temporary folder
        QTest::addColumn<bool>("result");
        QTest::newRow("replaces an existing file") << "copy/new.txt"
                                                   << "copy/old.txt" << true;
        QTest::newRow("creates a new file") << "copy/new.txt"
                                            << "copy/fresh.txt" << true;
        QTest::newRow("missing source") << ""
                                        << "copy/old.txt" << false;
        QTest::newRow("source is a folder") << "copy/folder"
                                            << "copy/old.txt" << false;
        QTest::newRow("destination folder missing") << "copy/new.txt"
                                                    << "copy/none/old.txt" << false;
        QTest::newRow("destination is a folder") << "copy/new.txt"
                                                 << "copy/folder" << false;
    }

    void copyFileKeepsTheOldFileOnFailure()
    {
        QFETCH(QString, source);
        QFETCH(QString, destination);
        QFETCH(bool, result);
        const QString root = tmp.path() + "/";
        QDir(root + "copy").removeRecursively();
        QVERIFY(writeBytes(root + "copy/new.txt", "new content"));
        QVERIFY(writeBytes(root + "copy/old.txt", "old content"));
        QVERIFY(writeBytes(root + "copy/folder/inside.txt", "inside"));
        // Empty when the destination is missing or is a folder, so in those rows the comparison
        // below proves little; the checks on inside.txt and the folder listing carry them.
        const QByteArray before = readAll(root + destination);

        QCOMPARE(copyFile(source.isEmpty() ? root + "copy/missing.txt" : root + source, root + destination),
                 result);
        if (result)
            QCOMPARE(readAll(root + destination), QByteArray("new content"));
        else
            QCOMPARE(readAll(root + destination), before);
        QCOMPARE(readAll(root + "copy/folder/inside.txt"), QByteArray("inside"));
        // No temporary file stays beside the destination.
        QStringList expected{"folder", "new.txt", "old.txt"};
        // Only fresh.txt adds a name, since old.txt is already listed. In the row with the missing
        // destination folder, "none" is not expected, so copyFile must not create it.
        if (result && !expected.contains(QFileInfo(destination).fileName()))
            expected << QFileInfo(destination).fileName();
        expected.sort();
        // Hidden entries are included so that a leftover with a leading dot is noticed too.
        QCOMPARE(
            QDir(root + "copy").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name),
            expected);
    }

    void noLinkToThePlayer()
    {
        QVERIFY(writeProject(workA + "/" + kProject, "main.qml 1\n", Files{{"main.qml", "m"}}));
        // Replaces the peer set in init. The link to Player_B stays open, so the share must not
        // fall back to it.
        share->setPeer("Player_Nobody");
        QElapsedTimer t;
        t.start();
        QVERIFY(!share->shareDown(kProject));
        QVERIFY(!share->shareUp(kProject));
        // Both calls together must end within half a second, so neither may sit waiting for an
        // answer that cannot come.
        QVERIFY(t.elapsed() < 500);
        QVERIFY(!QFile::exists(workB + "/" + kProject + "/main.qml"));
    }
};

// Runs with a QCoreApplication, which supplies the event loop without needing a display.
QTEST_GUILESS_MAIN(TstLanShare)
#include "tst_lanshare.moc"
