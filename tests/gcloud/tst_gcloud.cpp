// Storage client against the local stand-in: request shapes, listings,
// folder synchronisation and its behaviour under transfer faults.
#include "tests/harness/cloudenv.h"

#include "base/config.h"
#include "base/dirmap.h"
#include "gcloud/gcloud.h"
#include "gcloud/webfile.h"

#include <QDir>
#include <QFile>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QtTest>

using namespace cloudtest;

// One CloudEnv serves the whole class. init() resets it before each test function and each data
// row, so a test puts its own objects and faults in place and cannot count on those of an earlier
// one.
class TstGCloud : public QObject
{
    Q_OBJECT

    CloudEnv env;
    QString tmp;

    // Returns an empty folder, whatever an earlier row or run left under that name. The last path
    // component matters: folder synchronisation uses it as the folder's name in the cloud, so
    // freshDir("up") goes with the cloud root ".../ShareFolder/up".
    QString freshDir(const QString &name)
    {
        const QString d = tmp + '/' + name;
        QDir(d).removeRecursively();
        QDir().mkpath(d);
        return d;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(env.start(), "cloud stand-in did not start");
        tmp = QDir::cleanPath(qEnvironmentVariable("VELMO_TEST_TMP", QDir::tempPath())) + "/gcloud";
        QDir().mkpath(tmp);
        // The timing is static and so applies to each Webfile in the process, including those
        // GCloud uses. cleanupTestCase() sets it back to zeros.
        Webfile::setTimingForTesting(300, 20000);
    }
    // Emptying userEmail makes the share folder "VELMO/users/guess/ShareFolder/", the root that
    // the folder tests below write out literally. It also undoes the address set by
    // cloudShareFolderWithoutEmail().
    void init()
    {
        env.reset();
        QSettings().setValue("userEmail", QString());
    }
    void cleanupTestCase() { Webfile::setTimingForTesting(0, 0); }

    // Object names travel percent-encoded in API requests ("/" as %2F, a
    // blank as %20) and keep their slashes in signed URLs.
    void encodings()
    {
        GCloud cloud;
        const QString name = "VELMO/store/projects/my demo.zip";
        env.putObject(name, "zipbytes");
        QByteArray out;
        QVERIFY(cloud.downloadData(name, &out));
        QCOMPARE(out, QByteArray("zipbytes"));
        QVERIFY(env.lastTarget("GET").endsWith("/o/VELMO%2Fstore%2Fprojects%2Fmy%20demo.zip?alt=media"));

        QByteArray data("hello");
        QVERIFY(cloud.uploadData(&data, "VELMO/users/a b/x.txt"));
        QVERIFY(env.lastTarget("POST").contains("uploadType=media&name=VELMO%2Fusers%2Fa%20b%2Fx.txt"));
        QCOMPARE(env.object("VELMO/users/a b/x.txt"), QByteArray("hello"));

        QStringList names;
        QVERIFY(cloud.listFiles("VELMO/users/a b/", &names, QString()));
        // The delimiter keeps its bare slash while the slashes in the prefix are encoded, so the
        // two parameters cannot share one encoding step without breaking this line.
        QVERIFY(env.lastTarget("GET").contains("delimiter=/&prefix=VELMO%2Fusers%2Fa%20b%2F"));

        env.putObject("VELMO/store/screenshots/my shot.jpg", "jpeg");
        const QString url = cloud.getSignedUrl("VELMO/store/screenshots/my shot.jpg");
        QVERIFY2(url.contains("/VELMO/store/screenshots/my%20shot.jpg?GoogleAccessId="), qPrintable(url));
        QVERIFY(url.contains("&Expires=") && url.contains("&Signature="));
        // The stand-in checks the signature over the same encoded path.
        Webfile web(url);
        QByteArray body;
        // The buffer must be open for writing before get() is called, as the reply body is written
        // through it into body.
        QBuffer buf(&body);
        buf.open(QIODevice::WriteOnly);
        QVERIFY2(web.get(&buf), "signed URL refused");
        QCOMPARE(body, QByteArray("jpeg"));
    }

    // listings() sorts what it receives, so the expected lists must be written in sorted order.
    // QString compares by character code, which puts "B.ZIP" before "a.zip".
    void listings_data()
    {
        QTest::addColumn<QStringList>("objects");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<int>("pageSize");

        const QString share = "VELMO/users/u@x.org/ShareFolder/";
        QTest::newRow("two projects") << QStringList{share + "lobby/main.qml", share + "menu/main.qml"} << share
                                      << QString() << QStringList() << QStringList{"lobby", "menu"} << 0;
        QTest::newRow("zip filter ignores case")
            << QStringList{"VELMO/demos/a.zip", "VELMO/demos/B.ZIP", "VELMO/demos/readme.txt"} << "VELMO/demos/"
            << "zip" << QStringList{"B.ZIP", "a.zip"} << QStringList() << 0;
        QStringList many;
        QStringList manyNames;
        for (int i = 0; i < 7; ++i) {
            many << QString("VELMO/demos/p%1.zip").arg(i);
            manyNames << QString("p%1.zip").arg(i);
        }
        // Seven files at three a page arrive as 3, 3 and 1. A client that ignored the continuation
        // token would return three names.
        QTest::newRow("files over three pages") << many << "VELMO/demos/" << "zip" << manyNames << QStringList()
                                                << 3;
        QStringList projects;
        QStringList projectNames;
        for (int i = 0; i < 5; ++i) {
            projects << share + QString("proj%1/dirmap").arg(i);
            projectNames << QString("proj%1").arg(i);
        }
        // Here each folder holds one file, so the five folders themselves spread over the pages as
        // 3 and 2.
        QTest::newRow("folders over two pages")
            << projects << share << QString() << QStringList() << projectNames << 3;
        // Many files in one folder: pages that looked only at names of a
        // folder already listed come back empty, with a token to go on.
        QStringList crowded;
        // The i % 2 repeats the two small folders, so the loop leaves nine different objects:
        // seven under big/ and one in each of small0 and small1. With top.zip that makes ten, read
        // two at a time.
        for (int i = 0; i < 7; ++i)
            crowded << share + QString("big/file%1.qml").arg(i) << share + QString("small%1/main.qml").arg(i % 2);
        crowded << share + "top.zip";
        // The filter concerns the files alone: listFolders() takes none, so the three folders are
        // expected although nothing in them is a zip. Files inside the folders must not show up
        // among the files either.
        QTest::newRow("folders past empty pages")
            << crowded << share << "zip" << QStringList{"top.zip"} << QStringList{"big", "small0", "small1"} << 2;
    }
    void listings()
    {
        QFETCH(QStringList, objects);
        QFETCH(QString, prefix);
        QFETCH(QString, filter);
        QFETCH(QStringList, files);
        QFETCH(QStringList, folders);
        QFETCH(int, pageSize);
        for (const QString &o : objects)
            env.putObject(o, "x");
        env.setPageSize(pageSize);
        GCloud cloud;
        QStringList gotFiles, gotFolders;
        QVERIFY(cloud.listFiles(prefix, &gotFiles, filter));
        QVERIFY(cloud.listFolders(prefix, &gotFolders));
        // The order of arrival is not part of the check, but repetition is: sorting keeps
        // duplicates, so a folder reported once per page would fail the comparison.
        gotFiles.sort();
        gotFolders.sort();
        QCOMPARE(gotFiles, files);
        QCOMPARE(gotFolders, folders);
    }

    void listingFailureIsEmpty()
    {
        env.putObject("VELMO/demos/a.zip", "x");
        env.fault("GET", "/storage/v1/b/", Fault::Status, 500);
        GCloud cloud;
        // The list starts with an old entry, so the test shows that a failed listing clears it and
        // does not leave earlier names looking like a result.
        QStringList names{"stale"};
        QVERIFY(!cloud.listFiles("VELMO/demos/", &names, "zip"));
        QVERIFY(names.isEmpty());
    }

    // Without a configured storage host the service is off: nothing is sent.
    void unconfiguredStorageSendsNothing()
    {
        // The configuration is shared by the whole process. The host is put back before the first
        // check, because a failing QVERIFY returns from the function and would leave storage
        // switched off for the tests that follow.
        const QString host = VelmoConfig::global().value("storage/apiHost");
        VelmoConfig::global().setValueForTesting("storage/apiHost", QString());
        env.clearLog();
        GCloud cloud;
        QByteArray data("x"), out;
        QStringList names;
        // The chain stops at the first call that claims success, and that alone fails the test.
        // When each one refuses, as expected, all five operations are tried before the request log
        // is counted.
        const bool any = cloud.uploadData(&data, "VELMO/x") || cloud.downloadData("VELMO/x", &out)
                         || cloud.listFiles("VELMO/", &names, QString()) || !cloud.getSignedUrl("VELMO/x").isEmpty()
                         || cloud.downloadFolder(freshDir("off"), QString());
        VelmoConfig::global().setValueForTesting("storage/apiHost", host);
        QVERIFY(!any);
        QCOMPARE(env.requests("download").size() + env.requests("upload").size() + env.requests("list").size(), 0);
    }

    // Without an address the user part of the path becomes "guess". With one, the address goes in
    // unchanged, "@" and dots included; encoding is left to the request.
    void cloudShareFolderWithoutEmail()
    {
        QSettings().setValue("userEmail", QString());
        QCOMPARE(GCloud().cloudShareFolder(), QString("VELMO/users/guess/ShareFolder/"));
        QSettings().setValue("userEmail", "a.b@c.org");
        QCOMPARE(GCloud().cloudShareFolder(), QString("VELMO/users/a.b@c.org/ShareFolder/"));
    }

    // Local state x cloud state -> what is fetched and what the local map
    // becomes.
    void downloadFolder_data()
    {
        QTest::addColumn<Files>("local");      // local files incl. "dirmap"
        QTest::addColumn<Files>("cloudFiles"); // under the cloud root incl. "dirmap"
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<Files>("after");         // local files after (others not checked)
        QTest::addColumn<QStringList>("absent");  // relative to the project folder
        // "changed" names fetched files that already had a local copy and therefore wait in
        // staging. A file new to the project is written in place at once, so it appears in
        // "fetched" but not here.
        QTest::addColumn<QStringList>("changed");
        QTest::addColumn<QStringList>("fetched"); // objects fetched besides the dirmap
        // Read only in rows whose result is true; the others leave it empty because nothing is
        // installed after them.
        QTest::addColumn<QByteArray>("finalMap"); // local dirmap once the new copies are in

        using O = GCloud::SyncOutcome;
        const QByteArray baseMap = "main.qml 3\nlogo.png 1\n";
        const Files base{{"dirmap", baseMap}, {"main.qml", "old main"}, {"logo.png", "logo"}};
        // The cloud's main.qml differs in content but carries the same revision 3, so it is not
        // fetched: revisions decide, not bytes. The call returns false here without having failed,
        // and lastSyncOutcome() is what tells the two apart.
        QTest::newRow("equal maps fetch nothing")
            << base << Files{{"dirmap", baseMap}, {"main.qml", "cloud"}} << false << int(O::NoChange) << base
            << QStringList{"main.qml_temp"} << QStringList() << QStringList() << QByteArray();
        // main.qml goes from 3 to 4 while logo.png stays at 1, so one file is fetched. The local
        // dirmap still says 3 after the download, since the old main.qml is still in place until
        // installChangedFiles() runs.
        QTest::newRow("changed file is staged outside the project")
            << base << Files{{"dirmap", "main.qml 4\nlogo.png 1\n"}, {"main.qml", "new main"}} << true
            << int(O::Updated) << Files{{"main.qml", "old main"}, {"dirmap", baseMap}}
            << QStringList{"main.qml_temp"} << QStringList{"main.qml"} << QStringList{"main.qml"}
            << QByteArray("main.qml 4\nlogo.png 1\n");
        // The revision is the last field of the line, so a name may contain blanks: "images/my
        // photo.png 0" is revision 0 of "images/my photo.png".
        const QByteArray withPhoto = "main.qml 3\nimages/my photo.png 0\nlogo.png 1\n";
        // With nothing staged, the new map is already in place when downloadFolder() returns. A
        // local map without the entry counts as out of date even though the cloud revision is 0.
        QTest::newRow("new file in a new sub-folder")
            << base << Files{{"dirmap", withPhoto}, {"images/my photo.png", "png"}} << true << int(O::Updated)
            << Files{{"images/my photo.png", "png"}, {"dirmap", withPhoto}} << QStringList{"images/my photo.png_temp"}
            << QStringList() << QStringList{"images/my photo.png"} << withPhoto;
        QTest::newRow("missing cloud dirmap")
            << base << Files{{"main.qml", "cloud"}} << false << int(O::NoCloudMap) << base
            << QStringList{"main.qml_temp"} << QStringList() << QStringList() << QByteArray();
        // The three forms are a parent path, an absolute path and one that climbs out midway:
        // "sub/../../up" ends at "../up". They are left out of the final map too, while logo.png,
        // going from 1 to 2, is still updated in the same pass.
        QTest::newRow("unsafe entries skipped and dropped")
            << base
            << Files{{"dirmap", "../escape.qml 1\n/etc/abs 1\nsub/../../up 1\nmain.qml 3\nlogo.png 2\n"},
                     {"logo.png", "new logo"}}
            << true << int(O::Updated) << Files{{"dirmap", baseMap}, {"logo.png", "logo"}}
            << QStringList{"../escape.qml", "../up", "logo.png_temp"} << QStringList{"logo.png"}
            << QStringList{"logo.png"} << QByteArray("main.qml 3\nlogo.png 2\n");
        // Without a local map each entry counts as new, so the file lands directly in the project
        // and nothing is left to swap in.
        QTest::newRow("no local copy yet")
            << Files() << Files{{"dirmap", "main.qml 2\n"}, {"main.qml", "fresh"}} << true << int(O::Updated)
            << Files{{"main.qml", "fresh"}, {"dirmap", "main.qml 2\n"}} << QStringList{"main.qml_temp"}
            << QStringList() << QStringList{"main.qml"} << QByteArray("main.qml 2\n");
    }
    void downloadFolder()
    {
        QFETCH(Files, local);
        QFETCH(Files, cloudFiles);
        QFETCH(bool, result);
        QFETCH(int, outcome);
        QFETCH(Files, after);
        QFETCH(QStringList, absent);
        QFETCH(QStringList, changed);
        QFETCH(QStringList, fetched);
        QFETCH(QByteArray, finalMap);

        // The project sits one level below the sandbox, so an entry such as "../escape.qml" would
        // land in a folder the test can read. aboveBefore records that level without the project
        // and is compared again after the download.
        const QString sandbox = freshDir("sandbox");
        const QString dir = sandbox + "/project";
        writeFiles(dir, local);
        const Files aboveBefore = readTree(sandbox, {"project"});
        const QString root = "VELMO/users/guess/ShareFolder/project";
        for (auto it = cloudFiles.cbegin(); it != cloudFiles.cend(); ++it)
            env.putObject(root + '/' + it.key(), it.value());
        // Only requests made by the pass itself may count in the comparison of fetched objects
        // further down.
        env.clearLog();

        GCloud cloud;
        QCOMPARE(cloud.downloadFolder(dir, QString()), result);
        QCOMPARE(int(cloud.lastSyncOutcome()), outcome);
        QCOMPARE(cloud.changedFiles(), changed);
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            QCOMPARE(readFile(dir + '/' + it.key()), it.value());
        for (const QString &a : absent)
            QVERIFY2(!QFileInfo::exists(dir + '/' + a), qPrintable(a));
        QCOMPARE(readTree(sandbox, {"project"}), aboveBefore);
        // The project holds its own files and the new ones, nothing staged.
        QStringList names = local.keys() + after.keys();
        names.removeDuplicates();
        names.sort();
        QCOMPARE(readTree(dir, {}).keys(), names);
        // Each staged copy must already hold the cloud's bytes and lie outside the sandbox
        // altogether, so a program using the project folder does not come across it before the
        // swap.
        for (const QString &c : changed) {
            QCOMPARE(readFile(cloud.stagedCopy(c)), cloudFiles.value(c));
            QVERIFY(!cloud.stagedCopy(c).startsWith(sandbox + '/'));
        }

        // The dirmap is taken out because it is expected in some form in each row. The remaining
        // list is compared in order, so files must be fetched in the order of the cloud map.
        QStringList got = env.downloadedObjects();
        got.removeAll(root + "/dirmap");
        QStringList want;
        for (const QString &f : fetched)
            want << root + '/' + f;
        QCOMPARE(got, want);
        // The cloud map is fetched once: the compared bytes are installed.
        QVERIFY(env.downloadedObjects().count(root + "/dirmap") <= 1);

        // Moving the new copies in completes the map.
        if (result) {
            // Must succeed with an empty list as well: in the rows that only add files there is
            // nothing to move, and the map has to stay as the download left it.
            QVERIFY(cloud.installChangedFiles(dir));
            for (const QString &c : changed) {
                QCOMPARE(readFile(dir + '/' + c), cloudFiles.value(c));
                QVERIFY(!QFileInfo::exists(dir + '/' + c + "_temp"));
            }
            QCOMPARE(readFile(dir + "/dirmap"), finalMap);
        }
    }

    // A fault on one file in the middle of a folder: nothing lost or
    // half-written, the failed file keeps its old revision, a later pass
    // completes the job.
    void faultInTheMiddle_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("param");
        QTest::newRow("cut body") << int(Fault::Cut) << 10;
        QTest::newRow("reset") << int(Fault::Reset) << 0;
        QTest::newRow("404") << int(Fault::Status) << 404;
        QTest::newRow("500") << int(Fault::Status) << 500;
        QTest::newRow("hang") << int(Fault::Hang) << 0;
        // This transfer brings no network error or bad status of its own, so it is the digest
        // check that has to turn it into a failure.
        QTest::newRow("corrupted body") << int(Fault::Corrupt) << 10;
    }
    void faultInTheMiddle()
    {
        QFETCH(int, kind);
        QFETCH(int, param);
        const QString dir = freshDir("faulty");
        writeFiles(dir, {{"dirmap", "a.qml 1\nb.qml 1\nc.qml 1\n"},
                         {"a.qml", "old a"},
                         {"b.qml", "old b"},
                         {"c.qml", "old c"}});
        const QString root = "VELMO/users/guess/ShareFolder/faulty";
        const QByteArray big(4096, 'B');
        // Both faulty files stand before c.qml in the map. That c.qml is nevertheless fetched
        // shows that the pass goes on after a failure and does not stop at the first one.
        env.putObject(root + "/dirmap", "a.qml 2\nb.qml 2\nnew.qml 0\nc.qml 2\n");
        env.putObject(root + "/a.qml", "new a");
        env.putObject(root + "/b.qml", big);
        env.putObject(root + "/new.qml", big);
        env.putObject(root + "/c.qml", "new c");
        // The pattern is matched against the encoded request, hence %2F for the slash. One fault
        // hits a file that has a local copy and the other a file new to the project, as the two
        // are written to different places.
        env.fault("GET", "faulty%2Fb.qml", Fault(kind), param);
        env.fault("GET", "faulty%2Fnew.qml", Fault(kind), param);

        GCloud cloud;
        QVERIFY(!cloud.downloadFolder(dir, QString()));
        QCOMPARE(int(cloud.lastSyncOutcome()), int(GCloud::SyncOutcome::Failed));
        QCOMPARE(readFile(dir + "/b.qml"), QByteArray("old b"));
        QVERIFY(!QFileInfo::exists(dir + "/b.qml_temp"));
        QVERIFY(!QFileInfo::exists(dir + "/new.qml"));
        // The files that arrived stay available as staged copies although the pass as a whole
        // reports Failed.
        QCOMPARE(cloud.changedFiles(), QStringList({"a.qml", "c.qml"}));
        // No stray partial file anywhere in the folder.
        const Files tree = readTree(dir, {});
        for (auto it = tree.cbegin(); it != tree.cend(); ++it)
            QVERIFY2(!it.key().contains(".part") && !it.key().contains("new.qml"), qPrintable(it.key()));
        // The failed file is not recorded as current.
        QCOMPARE(readFile(dir + "/dirmap"), QByteArray("a.qml 1\nb.qml 1\nc.qml 1\n"));

        env.clearFaults();
        env.clearLog();
        // A new object takes over no state from the failed one. It compares the dirmap on disk,
        // still at revision 1 throughout, with the cloud's, and so finds a, b and c changed and
        // new.qml missing.
        GCloud again;
        QVERIFY(again.downloadFolder(dir, QString()));
        QVERIFY(again.installChangedFiles(dir));
        QCOMPARE(readFile(dir + "/a.qml"), QByteArray("new a"));
        QCOMPARE(readFile(dir + "/b.qml"), big);
        QCOMPARE(readFile(dir + "/new.qml"), big);
        QCOMPARE(readFile(dir + "/c.qml"), QByteArray("new c"));
        QCOMPARE(readFile(dir + "/dirmap"), QByteArray("a.qml 2\nb.qml 2\nnew.qml 0\nc.qml 2\n"));
    }

    // A staged copy that went missing before the swap leaves the old file
    // and its old revision, so the next pass fetches it again.
    void missingStagedCopyKeepsOldFile()
    {
        const QString dir = freshDir("lost");
        writeFiles(dir, {{"dirmap", "a.qml 1\nb.qml 1\n"}, {"a.qml", "old a"}, {"b.qml", "old b"}});
        const QString root = "VELMO/users/guess/ShareFolder/lost";
        env.putObject(root + "/dirmap", "a.qml 2\nb.qml 2\n");
        env.putObject(root + "/a.qml", "new a");
        env.putObject(root + "/b.qml", "new b");
        GCloud cloud;
        QVERIFY(cloud.downloadFolder(dir, QString()));
        QVERIFY(QFile::remove(cloud.stagedCopy("a.qml")));
        // A missing copy does not make the call fail: it installs what it has and returns true.
        // The map is then a mix, a.qml at 1 and b.qml at 2, each line matching the file that is
        // really on disk.
        QVERIFY(cloud.installChangedFiles(dir));
        QCOMPARE(readFile(dir + "/a.qml"), QByteArray("old a"));
        QCOMPARE(readFile(dir + "/b.qml"), QByteArray("new b"));
        QCOMPARE(readFile(dir + "/dirmap"), QByteArray("a.qml 1\nb.qml 2\n"));
    }

    // A cloud map past the size limit is refused as it arrives: nothing is
    // fetched or changed, and the pass counts as failed.
    void oversizedCloudMapRefused_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("accepted");
        // The limit itself is still allowed, so the comparison must refuse from kMaxBytes + 1
        // upwards. The pair of rows catches a limit that is off by one in either direction.
        QTest::newRow("at the limit") << Dirmap::kMaxBytes << true;
        QTest::newRow("one byte past it") << Dirmap::kMaxBytes + 1 << false;
    }
    void oversizedCloudMapRefused()
    {
        QFETCH(qint64, size);
        QFETCH(bool, accepted);
        const QString dir = freshDir("huge");
        const Files local{{"dirmap", "a.qml 1\n"}, {"a.qml", "old a"}};
        writeFiles(dir, local);
        const QString root = "VELMO/users/guess/ShareFolder/huge";
        QByteArray map("a.qml 2\n");
        // The one entry takes 8 bytes, so size - 8 newlines bring the map to exactly the wanted
        // size without adding anything to fetch.
        map += QByteArray(int(size - map.size()), '\n'); // blank lines: the same entries
        env.putObject(root + "/dirmap", map);
        env.putObject(root + "/a.qml", "new a");
        // The messages must be announced before the call that prints them. Qt Test also fails the
        // row if an announced message does not appear, so these lines check that both warnings are
        // given.
        if (!accepted) {
            // The transfer itself stops at the limit rather than reading on.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("download stopped: larger than " +
                                                                  QString::number(Dirmap::kMaxBytes)));
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression("refused the file map .*huge/dirmap - larger than " +
                                                    QString::number(Dirmap::kMaxBytes) + " bytes"));
        }
        env.clearLog();
        GCloud cloud;
        QCOMPARE(cloud.downloadFolder(dir, QString()), accepted);
        QCOMPARE(cloud.lastSyncOutcome(),
                 accepted ? GCloud::SyncOutcome::Updated : GCloud::SyncOutcome::Failed);
        // The refused map still shows in the log, since its request was sent. What must be missing
        // is the request for a.qml.
        QCOMPARE(env.downloadedObjects(),
                 QStringList{root + "/dirmap"} + (accepted ? QStringList{root + "/a.qml"} : QStringList()));
        if (!accepted)
            QCOMPARE(readTree(dir, {}), local);
    }

    // A file above the size where it pays goes up through a resumable
    // session, with the progress of the whole file; a small one in one body.
    // A session that the service ended (it reports 410 or 404) is started
    // anew once; a second ended session fails the upload.
    void largeFileGoesUpInASession_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("endedStatus"); // 0: none
        QTest::addColumn<int>("endedTimes");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("sessions");
        // The last column counts the resumable sessions opened. The large size is 9437184 + 77 =
        // 9437261 bytes; the odd 77 keeps it off any round chunk size, so the last chunk is a
        // partial one.
        QTest::newRow("small: one body") << qint64(100000) << 0 << 0 << true << 0;
        QTest::newRow("large") << qint64(9 << 20) + 77 << 0 << 0 << true << 1;
        QTest::newRow("large, session expired") << qint64(9 << 20) + 77 << 410 << 1 << true << 2;
        QTest::newRow("large, session unknown") << qint64(9 << 20) + 77 << 404 << 1 << true << 2;
        // Two sessions are opened and no third, which pins the limit of one restart.
        QTest::newRow("large, ended twice") << qint64(9 << 20) + 77 << 410 << 2 << false << 2;
        // A chunk that gets no answer: the file goes up in one body instead.
        QTest::newRow("large, session stalls") << qint64(9 << 20) + 77 << -1 << 1 << true << 1;
    }
    void largeFileGoesUpInASession()
    {
        QFETCH(qint64, size);
        QFETCH(int, endedStatus);
        QFETCH(int, endedTimes);
        QFETCH(bool, ok);
        QFETCH(int, sessions);
        const QString dir = freshDir("big");
        // i * 13 repeats every 256 bytes, and adding i / 4099 shifts the pattern every 4099 bytes.
        // Chunks therefore differ from one another, and one sent twice or at the wrong place shows
        // in the final comparison. At this size the product stays far below the range of int.
        QByteArray content(int(size), Qt::Uninitialized);
        for (int i = 0; i < content.size(); ++i)
            content[i] = char((i * 13 + i / 4099) & 0xff);
        writeFiles(dir, {{"big.bin", content}});
        // The second chunk of a session finds it ended.
        if (endedStatus > 0)
            env.fault("PUT", "", Fault::Status, endedStatus, "upload", 1, endedTimes);
        if (endedStatus < 0) {
            // Set before the upload and put back right after it, ahead of the checks, so that a
            // failing check cannot carry the short timing into later tests.
            Webfile::setTimingForTesting(150, 0);
            env.fault("PUT", "", Fault::Hang, 0, "upload", 1, endedTimes);
        }
        GCloud cloud;
        QSignalSpy progress(&cloud, &GCloud::uploadProgress);
        QCOMPARE(cloud.uploadFile(dir + "/big.bin", "VELMO/store/big.bin"), ok);
        Webfile::setTimingForTesting(0, 0);
        int opened = 0;
        int bodies = 0;
        // A POST with uploadType=resumable opens a session and one with uploadType=media carries a
        // whole body. The chunks are sent with PUT and fall into neither count.
        for (const cloudsim::RequestRecord &r : env.requests("upload"))
            if (r.method == "POST" && r.query.contains("uploadType=resumable"))
                ++opened;
            else if (r.method == "POST" && r.query.contains("uploadType=media"))
                ++bodies;
        QCOMPARE(opened, sessions);
        // The condition reads as (sessions == 0 || endedStatus < 0) ? 1 : 0. One body is expected
        // for the small file and after a stalled session; an ended session is followed by a new
        // session, not by a body.
        QCOMPARE(bodies, sessions == 0 || endedStatus < 0 ? 1 : 0);
        // A failed upload must leave no partial object behind. Its progress is not checked, as the
        // file was not sent in full.
        if (!ok) {
            QVERIFY(!env.fixture().hasObject("VELMO/store/big.bin"));
            return;
        }
        QCOMPARE(env.fixture().object("VELMO/store/big.bin"), content);
        // All of the file, never more; the network layer ends a body's
        // reports with (0, 0).
        QTRY_VERIFY(!progress.isEmpty());
        // A restarted session may report lower figures again, so the highest one is taken. It must
        // equal the file size exactly, and the total must be that of the file, not of a chunk.
        qint64 most = 0;
        for (const QList<QVariant> &p : progress) {
            most = qMax<qint64>(most, p.at(0).toLongLong());
            QVERIFY(p.at(1).toLongLong() == size || p.at(1).toLongLong() == 0);
        }
        QCOMPARE(most, size);
    }

    // Status 500 says nothing about whether a cloud map exists, so it has to end as Failed and not
    // as NoCloudMap or NoChange. All three return false, and the outcome is the one way for a
    // caller to know.
    void failedCloudDirmapIsNotNoChange()
    {
        const QString dir = freshDir("nodirmap");
        writeFiles(dir, {{"dirmap", "a.qml 1\n"}, {"a.qml", "a"}});
        env.putObject("VELMO/users/guess/ShareFolder/nodirmap/dirmap", "a.qml 2\n");
        env.fault("GET", "nodirmap%2Fdirmap", Fault::Status, 500);
        GCloud cloud;
        QVERIFY(!cloud.downloadFolder(dir, QString()));
        QCOMPARE(int(cloud.lastSyncOutcome()), int(GCloud::SyncOutcome::Failed));
        QCOMPARE(readFile(dir + "/dirmap"), QByteArray("a.qml 1\n"));
    }

    void downloadFileKeepsOldOnFailure()
    {
        const QString dir = freshDir("single");
        writeFiles(dir, {{"x.zip", "good old"}});
        env.putObject("VELMO/store/projects/x.zip", QByteArray(8192, 'z'));
        env.fault("GET", "x.zip", Fault::Cut, 100);
        GCloud cloud;
        QVERIFY(!cloud.downloadFile("VELMO/store/projects/x.zip", dir + "/x.zip"));
        QCOMPARE(readFile(dir + "/x.zip"), QByteArray("good old"));
        // Listing the folder shows that the broken transfer left no partial file beside the old
        // one.
        QCOMPARE(QDir(dir).entryList(QDir::Files), QStringList{"x.zip"});
        env.fault("GET", "missing.zip", Fault::Status, 404);
        QVERIFY(!cloud.downloadFile("VELMO/store/projects/missing.zip", dir + "/missing.zip"));
        QVERIFY(!QFileInfo::exists(dir + "/missing.zip"));
        // A body that is not what the service stored replaces nothing either.
        env.clearFaults();
        env.fault("GET", "x.zip", Fault::Corrupt, 4000);
        QVERIFY(!cloud.downloadFile("VELMO/store/projects/x.zip", dir + "/x.zip"));
        QCOMPARE(readFile(dir + "/x.zip"), QByteArray("good old"));
        QCOMPARE(QDir(dir).entryList(QDir::Files), QStringList{"x.zip"});
        QByteArray data;
        // The fault still applies to this second request. In memory there is no old version to
        // keep, so the rule is that the caller's array stays empty and holds no bad bytes.
        QVERIFY(!cloud.downloadData("VELMO/store/projects/x.zip", &data));
        QVERIFY(data.isEmpty());
        env.clearFaults();
        QVERIFY(cloud.downloadFile("VELMO/store/projects/x.zip", dir + "/x.zip"));
        QCOMPARE(readFile(dir + "/x.zip"), QByteArray(8192, 'z'));
    }

    // A token the service no longer knows (revoked, or a token server that
    // lost its state) is replaced at the first 401: one new token, one more
    // send, and the call succeeds at once instead of failing until the cached
    // token nears its own expiry. A storage that refuses every token is not
    // asked a third time.
    void refusedTokenIsRenewedOnce_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("cause"); // revoked, restarted, refused always
        QTest::addColumn<QString>("route");
        // operations and routes are read by the same index and must stay in step. Five operations
        // with three causes give fifteen rows.
        const QStringList operations{"download data", "download file", "list", "upload data", "upload file"};
        const QStringList routes{"download", "download", "list", "upload", "upload"};
        for (const QString &cause : {QStringLiteral("revoked"), QStringLiteral("restarted"),
                                     QStringLiteral("refused always")})
            for (int i = 0; i < operations.size(); ++i)
                QTest::newRow(qPrintable(operations[i] + ", " + cause)) << operations[i] << cause << routes[i];
    }
    void refusedTokenIsRenewedOnce()
    {
        QFETCH(QString, operation);
        QFETCH(QString, cause);
        QFETCH(QString, route);
        const QString dir = freshDir("token");
        writeFiles(dir, {{"local.txt", "local text"}});
        const QString name = "VELMO/store/token/object.txt";
        env.putObject(name, "cloud text");
        GCloud cloud;
        QByteArray warmUp;
        // This download makes the client hold a token. Without it the operation under test would
        // ask for a fresh one from the start and no refusal would take place.
        QVERIFY(cloud.downloadData(name, &warmUp)); // a token is now held
        if (cause == "revoked") {
            env.fixture().onServer([](cloudsim::SimServer &s) {
                s.expireTokens();
                return 0;
            });
        } else if (cause == "restarted") {
            env.reset(); // forgets every token it issued
            env.putObject(name, "cloud text");
        } else {
            env.fault(QByteArray(), QByteArray(), Fault::Status, 401, route);
        }
        // Drops the warm-up from the log, so the counts below belong to the one operation: a
        // single token request and two sends.
        env.clearLog();

        bool ok = false;
        QByteArray data;
        if (operation == "download data") {
            ok = cloud.downloadData(name, &data);
        } else if (operation == "download file") {
            ok = cloud.downloadFile(name, dir + "/fetched.txt");
            data = readFile(dir + "/fetched.txt");
        } else if (operation == "list") {
            QStringList files;
            ok = cloud.listFiles("VELMO/store/token/", &files, QString());
            data = files.join(',').toUtf8();
        } else if (operation == "upload data") {
            QByteArray body("sent text");
            ok = cloud.uploadData(&body, name);
            data = env.object(name);
        } else {
            ok = cloud.uploadFile(dir + "/local.txt", name);
            data = env.object(name);
        }

        const bool refusedAlways = cause == "refused always";
        QCOMPARE(ok, !refusedAlways);
        // The same counts hold when each token is refused: first send, new token, second send,
        // then failure. A higher number would mean that the client goes on retrying.
        QCOMPARE(env.requests("token").size(), 1);
        QCOMPARE(env.requests(route).size(), 2);
        if (refusedAlways) {
            if (operation == "download file")
                QVERIFY(!QFileInfo::exists(dir + "/fetched.txt"));
            return;
        }
        // The listing returns the name without its prefix, hence "object.txt". Both uploads write
        // over "cloud text", so reading that back would mean the repeated send had not carried its
        // body.
        const QByteArray want = operation.startsWith("download") ? QByteArray("cloud text")
                                : operation == "list"             ? QByteArray("object.txt")
                                : operation == "upload data"      ? QByteArray("sent text")
                                                                  : QByteArray("local text");
        QCOMPARE(data, want);
    }

    // Files first, the dirmap last; nothing unchanged; no dirmap after a failure.
    void uploadOrder_data()
    {
        QTest::addColumn<QByteArray>("cloudMap"); // empty: no cloud copy
        // The index counts uploads from 0, so 0 in the last row hits main.qml, the first file
        // sent.
        QTest::addColumn<int>("failing");         // index of the upload that fails; -1: none
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("uploads");
        QTest::newRow("no cloud copy") << QByteArray() << -1 << true
                                       << QStringList{"main.qml", "images/a b.png", "dirmap"};
        QTest::newRow("one changed") << QByteArray("main.qml 1\nimages/a b.png 0\n") << -1 << true
                                     << QStringList{"main.qml", "dirmap"};
        // Equal maps count as success here, unlike in downloadFolder(), which returns false when
        // nothing changed. The local map's extra "../outside 1" must not make the two look
        // different.
        QTest::newRow("equal maps send nothing") << QByteArray("main.qml 2\nimages/a b.png 0\n") << -1
                                                 << true << QStringList();
        // The failed upload appears in the list because it was attempted. The image is still sent
        // after it, but the dirmap is held back, so the cloud does not announce revisions whose
        // files did not arrive.
        QTest::newRow("failed upload keeps the cloud map")
            << QByteArray() << 0 << false << QStringList{"main.qml", "images/a b.png"};
    }
    void uploadOrder()
    {
        QFETCH(QByteArray, cloudMap);
        QFETCH(int, failing);
        QFETCH(bool, result);
        QFETCH(QStringList, uploads);
        const QString dir = freshDir("up");
        writeFiles(dir, {{"dirmap", "main.qml 2\nimages/a b.png 0\n../outside 1\n"},
                         {"main.qml", "main"},
                         {"images/a b.png", "png"}});
        const QString root = "VELMO/users/guess/ShareFolder/up";
        if (!cloudMap.isEmpty())
            env.putObject(root + "/dirmap", cloudMap);
        if (failing >= 0)
            env.faultNth("upload", failing, Fault::Status, 503);
        env.clearLog();
        GCloud cloud;
        QCOMPARE(cloud.uploadFolder(dir, QString()), result);
        QStringList want;
        for (const QString &u : uploads)
            want << root + '/' + u;
        QCOMPARE(env.uploadedObjects(), want);
        // The map that goes up is the filtered one: the "../outside 1" line from the local file is
        // gone and the two real entries keep their order.
        if (result && uploads.contains("dirmap"))
            QCOMPARE(env.object(root + "/dirmap"), QByteArray("main.qml 2\nimages/a b.png 0\n"));
        // After a failure a dirmap exists in the cloud only if one was there before. In the
        // failing row there was none, so none may appear.
        if (!result)
            QCOMPARE(env.hasObject(root + "/dirmap"), !cloudMap.isEmpty());
    }
};

QTEST_MAIN(TstGCloud)
#include "tst_gcloud.moc"
