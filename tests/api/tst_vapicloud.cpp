// The cloud methods of VAPI against the stand-in, and a project travelling
// from one player to another.
#include "tests/harness/cloudenv.h"

#include "api/vapi.h"
#include "gcloud/gcloud.h"
#include "gcloud/sharedfolderthread.h"
#include "gcloud/webfile.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>
#include <QQuickItem>
#include <QQuickView>
#include <QSettings>
#include <QtTest>

using namespace cloudtest;

class TstVapiCloud : public QObject
{
    Q_OBJECT

    CloudEnv env;

    // Reads one key from each map, keeping list order. A missing key becomes an empty string
    // rather than being skipped, so comparing the result checks count, order and presence at once.
    static QStringList names(const QVariantList &l, const char *key)
    {
        QStringList out;
        for (const QVariant &v : l)
            out << v.toMap().value(key).toString();
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(env.start());
        Webfile::setTimingForTesting(300, 20000);
    }
    // Runs before every data row, not just once per function. Tests rely on that: downloadProject
    // switches the network off, screenshot changes the account and player settings, and
    // projectsToUpdate leaves a last project behind. Anything a test changes in the settings has
    // to be set again here, or it leaks into the next row.
    void init()
    {
        env.reset();
        pretendNetwork(true);
        QSettings s;
        s.setValue("userEmail", "owner@x.org");
        s.setValue("playerUID", "P1");
        s.setValue("lastProject", QString());
        s.sync();
    }

    // Both spellings of the folder must give the same listing, down to the trailing slash in the
    // "folder" value.
    void demosList_data()
    {
        QTest::addColumn<QString>("arg");
        QTest::newRow("without slash") << "demos";
        QTest::newRow("with slash") << "demos/";
    }
    void demosList()
    {
        QFETCH(QString, arg);
        // Of these four objects two may be listed. The suffix is matched without regard to case,
        // so ".ZIP" counts; notes.txt is no archive, and inner.zip lies one folder deeper.
        env.putObject("VELMO/demos/lobby.zip", "z");
        env.putObject("VELMO/demos/Menu Board.ZIP", "z");
        env.putObject("VELMO/demos/notes.txt", "t");
        env.putObject("VELMO/demos/sub/inner.zip", "z");
        VAPI api(nullptr);
        const QVariantList l = api.getDemosList(arg);
        // The order is by character code, not alphabetical as a reader would sort it: "M" (77)
        // comes before "l" (108).
        QCOMPARE(names(l, "name"), QStringList({"Menu Board.ZIP", "lobby.zip"}));
        QCOMPARE(names(l, "folder"), QStringList({"VELMO/demos/", "VELMO/demos/"}));
    }

    // The cloud holds objects, not folders, so project names come from the first path part below
    // the share: "menu/images/a.png" yields "menu" although no object lies directly in it. Unlike
    // the demo listing, "folder" here includes the project name and has no trailing slash.
    void cloudProjectList()
    {
        const QString share = "VELMO/users/owner@x.org/ShareFolder/";
        env.putObject(share + "lobby/main.qml", "x");
        env.putObject(share + "menu/images/a.png", "x");
        VAPI api(nullptr);
        const QVariantList l = api.getCloudProjectList("owner@x.org/ShareFolder");
        QCOMPARE(names(l, "name"), QStringList({"lobby", "menu"}));
        QCOMPARE(names(l, "folder"), QStringList({share + "lobby", share + "menu"}));
        QVERIFY(api.lastListingOk());
        // An account without projects is a listing that worked.
        QVERIFY(api.getCloudProjectList("nobody@x.org/ShareFolder").isEmpty());
        QVERIFY(api.lastListingOk());

        // The fault has to hit both listings below, although they ask for different folders. Each
        // returns an empty list, just as an account without projects does, so lastListingOk() is
        // the only way for a caller to tell failure from emptiness.
        env.fault("GET", "", Fault::Status, 500);
        QVERIFY(api.getCloudProjectList("owner@x.org/ShareFolder").isEmpty());
        QVERIFY(!api.lastListingOk());
        QVERIFY(api.getDemosList("demos").isEmpty());
        QVERIFY(!api.lastListingOk());
    }

    // Three ways for a download to fail: an error status, a body that ends early and a dropped
    // connection. The kind is stored as an int because a column needs a type known to Qt's
    // meta-type system; the test casts it back.
    void failedDemoDownloadLeavesNoArchive_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("param");
        QTest::newRow("404") << int(Fault::Status) << 404;
        QTest::newRow("cut") << int(Fault::Cut) << 100;
        QTest::newRow("reset") << int(Fault::Reset) << 0;
    }
    void failedDemoDownloadLeavesNoArchive()
    {
        QFETCH(int, kind);
        QFETCH(int, param);
        // The body is far longer than the cut row's 100, so that transfer ends partway and not at
        // its natural end.
        env.putObject("VELMO/store/projects/lobby.zip", QByteArray(10000, 'z'));
        env.fault("GET", "lobby.zip", Fault(kind), param);
        VAPI api(nullptr);
        // The whole top level of the work folder is compared before and after, not just lobby.zip,
        // so a partial file left under some other visible name fails the test as well.
        const QStringList before = QDir(api.getWorkDirectory()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        QVERIFY(!api.downloadDemoProject("VELMO/store/projects/", "lobby.zip"));
        QCOMPARE(QDir(api.getWorkDirectory()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    }

    // A store archive made by the program itself installs as a project and
    // leaves no archive behind.
    void demoDownloadInstalls()
    {
        VAPI api(nullptr);
        const QString src = api.getWorkDirectory() + "/Cafe";
        writeFiles(src, {{"main.qml", "import QtQuick 2.15\nItem {}\n"}, {"images/a.png", "png"}});
        // The archive is written beside the work folder, not in it. The later check that no
        // Cafe.zip lies in the work folder therefore speaks only of the downloaded copy.
        const QString zip = QDir::cleanPath(api.getWorkDirectory() + "/../Cafe.zip");
        api.generateZipFile(QUrl::fromLocalFile(zip).toString(), "Cafe");
        QVERIFY(QFileInfo(zip).size() > 0);
        env.putObject("VELMO/store/projects/Cafe.zip", readFile(zip));
        // With the source folder gone, the files compared below can only have come out of the
        // downloaded archive.
        QVERIFY(QDir(src).removeRecursively());
        QVERIFY(api.downloadDemoProject("VELMO/store/projects/", "Cafe.zip"));
        QVERIFY(api.lastDownloadError().isEmpty());
        QCOMPARE(readFile(src + "/main.qml"), QByteArray("import QtQuick 2.15\nItem {}\n"));
        QCOMPARE(readFile(src + "/images/a.png"), QByteArray("png"));
        QVERIFY(!QFileInfo::exists(api.getWorkDirectory() + "/Cafe.zip"));
        QVERIFY(api.getProjectList().contains("Cafe"));
    }

    // An archive that holds another project than its name says installs
    // nothing: it would replace that other project.
    void demoWithOtherTopFolderInstallsNothing()
    {
        VAPI api(nullptr);
        const QString other = api.getWorkDirectory() + "/Other";
        // Both folders are cleared first, because demoDownloadInstalls leaves an installed Cafe
        // behind and the check that no Cafe folder appears would then fail for the wrong reason.
        QDir(other).removeRecursively();
        QDir(api.getWorkDirectory() + "/Cafe").removeRecursively();
        writeFiles(other, {{"main.qml", "theirs"}});
        const QString zip = QDir::cleanPath(api.getWorkDirectory() + "/../Other.zip");
        api.generateZipFile(QUrl::fromLocalFile(zip).toString(), "Other");
        // The mismatch is made here: an archive whose top folder is Other is stored under the name
        // Cafe.zip.
        env.putObject("VELMO/store/projects/Cafe.zip", readFile(zip));
        // Written after the archive was made, so the two versions differ: "theirs" is in the zip,
        // "mine" on disk. If the install went ahead, the comparison below would read "theirs".
        writeFiles(other, {{"main.qml", "mine"}});
        QVERIFY(!api.downloadDemoProject("VELMO/store/projects/", "Cafe.zip"));
        // The message must name the folder found in the archive, not just report a failure.
        QVERIFY2(api.lastDownloadError().contains("Other"), qPrintable(api.lastDownloadError()));
        QCOMPARE(readFile(other + "/main.qml"), QByteArray("mine"));
        QVERIFY(!QFileInfo::exists(api.getWorkDirectory() + "/Cafe"));
        QVERIFY(!QFileInfo::exists(api.getWorkDirectory() + "/Cafe.zip"));
        QDir(other).removeRecursively();
    }

    // A file name with ".." is turned down before any network traffic. The object is really stored
    // under that name, so the refusal cannot be explained by a missing object, and the empty
    // request log shows that no download was tried.
    void demoNameOutsideWorkFolderRefused()
    {
        env.putObject("VELMO/store/projects/../x.zip", "z");
        VAPI api(nullptr);
        // Cleared after the VAPI object exists, so that only what downloadDemoProject sends is
        // counted.
        env.clearLog();
        QVERIFY(!api.downloadDemoProject("VELMO/store/projects/", "../x.zip"));
        QVERIFY(env.requests("download").isEmpty());
        QVERIFY(!QFileInfo::exists(api.getWorkDirectory() + "/../x.zip"));
    }

    // The screenshot is a JPEG scaled to fit the size, under the player's name.
    void screenshot()
    {
        const QString page = qEnvironmentVariable("VELMO_TEST_TMP", QDir::tempPath()) + "/shot.qml";
        writeFiles(QFileInfo(page).absolutePath(), {{"shot.qml", "import QtQuick 2.15\nRectangle { color: \"blue\" }\n"}});
        QQuickView view;
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.setSource(QUrl::fromLocalFile(page));
        view.resize(1920, 1080);
        view.show();
        // The window must be on screen before it can be grabbed. A platform that still gives a
        // null image skips the test instead of failing it.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTest::qWait(200);
        if (view.grabWindow().isNull())
            QSKIP("this platform cannot grab the window; the gl run of this function covers it");
        VAPI api(&view);
        api.uploadScreenshot(300);
        const QString name = "VELMO/users/owner@x.org/screenshots/P1.jpg";
        const QByteArray bytes = env.object(name);
        QVERIFY(bytes.startsWith("\xff\xd8"));
        QCOMPARE(env.contentType(name), QByteArray("image/jpeg"));
        QImage img;
        QVERIFY(img.loadFromData(bytes, "JPG"));
        // The 1920x1080 view is fitted into a 300 by 300 box, so the width is the limit: 300 *
        // 1080 / 1920 = 168.75, cut down to 168.
        QCOMPARE(img.size(), QSize(300, 168));
        // The middle pixel is checked against limits rather than exact blue, because JPEG is lossy
        // and shifts colours slightly.
        const QColor c = img.pixelColor(150, 84);
        QVERIFY2(c.blue() > 200 && c.red() < 60, qPrintable(c.name()));

        // Without an account the upload still takes place, with an empty path part where the
        // address would be, hence the double slash. The same VAPI object is used throughout, so
        // the account and player name must be read at each call and not kept from construction.
        QSettings().setValue("userEmail", QString());
        api.uploadScreenshot(300);
        QVERIFY(env.hasObject("VELMO/users//screenshots/P1.jpg"));

        // Named by the record key (no "."), which is what a dashboard card knows.
        QSettings().setValue("userEmail", "owner@x.org");
        // The dot is dropped and the rest kept: "host.lan_1632753260000" becomes
        // "hostlan_1632753260000.jpg".
        QSettings().setValue("playerUID", "host.lan_1632753260000");
        api.uploadScreenshot(300);
        QVERIFY(env.hasObject("VELMO/users/owner@x.org/screenshots/hostlan_1632753260000.jpg"));
        QSettings().setValue("playerUID", "P1");
    }

    // One row succeeds and also shows that a missing target folder is created. The others are
    // refused for the scheme, refused for the target, or fail because the object does not exist.
    // Signed URLs are only marked here and built in the test body, once the object is stored.
    void getFile_data()
    {
        QTest::addColumn<QString>("url"); // "signed:" + object: a signed URL of the stand-in
        QTest::addColumn<QString>("destDir");
        QTest::addColumn<QString>("destName");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("written"); // relative to the project; empty: none
        QTest::newRow("into a new folder") << "signed:VELMO/pub/photo.jpg" << "images" << "p.jpg" << true
                                           << "images/p.jpg";
        QTest::newRow("file scheme refused") << "file:///etc/hostname" << "images" << "p.txt" << false << "";
        QTest::newRow("ftp refused") << "ftp://127.0.0.1/x" << "images" << "p.txt" << false << "";
        QTest::newRow("target above the project")
            << "signed:VELMO/pub/photo.jpg" << "../other" << "p.jpg" << false << "";
        // From the project's images folder, "../../other/p.jpg" goes up to the project, then to
        // the work folder, then into "other". That is the same place the row above aims at, and
        // the test checks that it does not exist.
        QTest::newRow("name climbing out") << "signed:VELMO/pub/photo.jpg" << "images" << "../../other/p.jpg"
                                           << false << "";
        QTest::newRow("absolute target elsewhere")
            << "signed:VELMO/pub/photo.jpg" << QDir::tempPath() << "velmo-getfile-p.jpg" << false << "";
        QTest::newRow("missing object") << "signed:VELMO/pub/none.jpg" << "images" << "none.jpg" << false << "";
    }
    void getFile()
    {
        QFETCH(QString, url);
        QFETCH(QString, destDir);
        QFETCH(QString, destName);
        QFETCH(bool, result);
        QFETCH(QString, written);
        VAPI api(nullptr);
        QDir().mkpath(api.getWorkDirectory() + "/photos");
        api.setBaseFolder("photos");
        // Confirms that the switch of project took effect. The checks below build their paths from
        // baseFolder(), so with another folder in place they would look where nothing was written.
        QCOMPARE(api.baseFolder(), api.getWorkDirectory() + "/photos");
        env.putObject("VELMO/pub/photo.jpg", "jpegdata");
        // Drops the seven characters of "signed:" and has the rest signed, so
        // "signed:VELMO/pub/photo.jpg" becomes a URL for VELMO/pub/photo.jpg.
        if (url.startsWith("signed:"))
            url = GCloud().getSignedUrl(url.mid(7));
        QCOMPARE(api.getFile(url, destDir, destName), result);
        if (!written.isEmpty())
            QCOMPARE(readFile(api.baseFolder() + '/' + written), QByteArray("jpegdata"));
        // These three checks run in every row, the successful one included. They cover the spot
        // both climbing rows aim at, the absolute target, and the file a missing object might have
        // left behind.
        QVERIFY(!QFileInfo::exists(api.getWorkDirectory() + "/other"));
        QVERIFY(!QFileInfo::exists(QDir::tempPath() + "/velmo-getfile-p.jpg"));
        QVERIFY(!QFileInfo::exists(api.baseFolder() + "/images/none.jpg"));
    }

    // Addresses from feed content: the configured service host as configured,
    // any other host only when every address of it is public.
    void contentAddresses_data()
    {
        QTest::addColumn<QString>("url"); // "@" stands for the stand-in's host and port
        QTest::addColumn<bool>("allowed");
        QTest::newRow("configured service host") << "http://@/photos/p1_b.png" << true;
        // The exception for the configured service covers host and port together; a loopback
        // address with a different port is judged like any other host.
        QTest::newRow("loopback, other port") << "http://127.0.0.1:1/x.png" << false;
        QTest::newRow("loopback by name") << "http://localhost/x.png" << false;
        QTest::newRow("loopback 127.8.9.10") << "http://127.8.9.10/x.png" << false;
        QTest::newRow("private 10/8") << "http://10.1.2.3/x.png" << false;
        QTest::newRow("private 172.16/12") << "http://172.31.255.254/x.png" << false;
        QTest::newRow("private 192.168/16") << "https://192.168.1.1/x.png" << false;
        QTest::newRow("shared 100.64/10") << "http://100.64.0.1/x.png" << false;
        QTest::newRow("link-local") << "http://169.254.169.254/latest" << false;
        QTest::newRow("unspecified") << "http://0.0.0.0/x.png" << false;
        QTest::newRow("multicast") << "http://224.0.0.251/x.png" << false;
        QTest::newRow("broadcast") << "http://255.255.255.255/x.png" << false;
        QTest::newRow("IPv6 loopback") << "http://[::1]/x.png" << false;
        QTest::newRow("IPv6 link-local") << "http://[fe80::1]/x.png" << false;
        QTest::newRow("IPv6 unique local") << "http://[fd12:3456::1]/x.png" << false;
        QTest::newRow("IPv6 mapped loopback") << "http://[::ffff:127.0.0.1]/x.png" << false;
        QTest::newRow("IPv6 mapped private") << "http://[::ffff:10.0.0.1]/x.png" << false;
        QTest::newRow("IPv6 documentation") << "http://[2001:db8::1]/x.png" << false;
        QTest::newRow("public IPv4") << "http://8.8.8.8/x.png" << true;
        QTest::newRow("public 172.32") << "http://172.32.0.1/x.png" << true;
        QTest::newRow("public IPv6") << "http://[2606:4700::1111]/x.png" << true;
        QTest::newRow("public mapped IPv4") << "http://[::ffff:8.8.8.8]/x.png" << true;
        QTest::newRow("not a web address") << "file:///etc/hostname" << false;
    }
    void contentAddresses()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        const QUrl base(env.fixture().baseUrl());
        url.replace('@', base.host() + ':' + QString::number(base.port()));
        VAPI api(nullptr);
        // ignoreMessage also works as a check: the test fails if the announced warning never
        // comes. It is announced only for refused http and https addresses, so the file: row does
        // not demand one.
        if (!allowed && url.startsWith("http"))
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("feed address refused"));
        QCOMPARE(api.isFetchableContentUrl(url), allowed);
    }

    // Feed content that names another loopback port is neither fetched nor
    // stored; the configured service's own pictures are, within their bound.
    void getFileFromContent()
    {
        // Runs the same address through getFile twice, first marked as feed content and then
        // unmarked, to show that the mark alone decides. After that a picture from the configured
        // service is fetched with a bound too small for it and with one that is ample.
        VAPI api(nullptr);
        QDir().mkpath(api.getWorkDirectory() + "/feedpics");
        api.setBaseFolder("feedpics");
        env.putObject("VELMO/pub/photo.jpg", "jpegdata");
        // The stand-in's download host: loopback, but not a configured feed service.
        const QString other = GCloud().getSignedUrl("VELMO/pub/photo.jpg");
        QVERIFY(other.startsWith("http://127.0.0.1:"));
        // Cleared after the URL is signed, so the empty log below means that the refused address
        // caused no request at all.
        env.clearLog();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("feed address refused"));
        QVERIFY(!api.getFile(other, "images", "a.jpg", -1, true));
        QCOMPARE(api.lastDownloadError(), QString("refused address"));
        QVERIFY(!QFileInfo::exists(api.baseFolder() + "/images/a.jpg"));
        QVERIFY(env.fixture().requests().isEmpty());
        // Without the mark it is an address the program chose itself.
        QVERIFY(api.getFile(other, "images", "a.jpg"));

        const QString picture = env.fixture().baseUrl() + "/photos/p1_b.png";
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("download stopped: larger than 100 bytes"));
        // The bound of 100 bytes stops the transfer, and no partial b.png may stay behind. The
        // address itself is accepted, so the error is "too large" and not "refused address".
        QVERIFY(!api.getFile(picture, "images", "b.png", 100, true));
        QCOMPARE(api.lastDownloadError(), QString("too large"));
        QVERIFY(!QFileInfo::exists(api.baseFolder() + "/images/b.png"));
        QVERIFY(api.getFile(picture, "images", "c.png", 8 * 1024 * 1024, true));
        // A success clears the error left by the failed call before it.
        QCOMPARE(api.lastDownloadError(), QString());
        // A file that does not decode gives a null QImage of width 0, so this shows that a real
        // picture arrived.
        QCOMPARE(QImage(api.baseFolder() + "/images/c.png").width(), 640);
    }

    // A transfer broken off partway must not touch the file already there. The old content has to
    // survive, and the folder listing shows that no partial file remains beside it, so the new
    // data may replace the target only once it is complete.
    void getFileKeepsGoodFileOnFailure()
    {
        VAPI api(nullptr);
        QDir().mkpath(api.getWorkDirectory() + "/photos/images");
        api.setBaseFolder("photos");
        QCOMPARE(api.baseFolder(), api.getWorkDirectory() + "/photos");
        writeFiles(api.baseFolder(), {{"images/p.jpg", "good"}});
        env.putObject("VELMO/pub/photo.jpg", QByteArray(20000, 'j'));
        env.fault("GET", "photo.jpg", Fault::Cut, 1000);
        GCloud cloud;
        QVERIFY(!api.getFile(cloud.getSignedUrl("VELMO/pub/photo.jpg"), "images", "p.jpg"));
        QCOMPARE(readFile(api.baseFolder() + "/images/p.jpg"), QByteArray("good"));
        QCOMPARE(QDir(api.baseFolder() + "/images").entryList(QDir::Files), QStringList{"p.jpg"});
    }

    // A relative local name is taken inside the current project.
    void uploadFileResolvesItsPath()
    {
        VAPI api(nullptr);
        QDir().mkpath(api.getWorkDirectory() + "/proj");
        api.setBaseFolder("proj");
        QCOMPARE(api.baseFolder(), api.getWorkDirectory() + "/proj");
        writeFiles(api.baseFolder(), {{"notes.txt", "mine"}});
        // The spy has to be connected before the upload, because it records only signals sent
        // after it was made.
        QSignalSpy named(&api, &VAPI::uploadingFile);
        api.uploadFile("notes.txt", "VELMO/users/owner@x.org/notes.txt");
        QCOMPARE(env.object("VELMO/users/owner@x.org/notes.txt"), QByteArray("mine"));
        // The signal carries the name without its suffix. value(0) gives an empty entry if no
        // signal came, so the test then fails on the comparison instead of crashing.
        QCOMPARE(named.value(0).value(0).toString(), QString("notes"));
    }

    // The expected lists are sorted and free of duplicates, and the current project "lobby" is in
    // each of them. Names and revisions are paired by position: with "north,south,east" and "3",
    // south is there only because the first list names it, and east, which has no revision, is
    // left out. Surplus revisions are ignored.
    void projectsToUpdate_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("projects");
        QTest::addColumn<QString>("revisions");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("current project joins") << "south,north" << "" << "" << QStringList{"lobby", "north", "south"};
        // Empty text still counts as one name, an empty one, so the result has two entries.
        QTest::newRow("empty text") << "" << "" << "" << QStringList{"", "lobby"};
        QTest::newRow("revisions add names") << "south" << "north,south" << "3,4"
                                             << QStringList{"lobby", "north", "south"};
        QTest::newRow("more names than revisions") << "south" << "north,south,east" << "3"
                                                   << QStringList{"lobby", "north", "south"};
        QTest::newRow("more revisions than names") << "south" << "north" << "3,4,5"
                                                   << QStringList{"lobby", "north", "south"};
    }
    void projectsToUpdate()
    {
        QFETCH(QString, list);
        QFETCH(QString, projects);
        QFETCH(QString, revisions);
        QFETCH(QStringList, names);
        // Set before the VAPI object is made, which then has lobby as its current project; the
        // comparison below confirms it.
        QSettings().setValue("lastProject", "lobby");
        VAPI api(nullptr);
        QCOMPARE(api.getBaseProjectName(), QString("lobby"));
        api.setListOfProjectsToUpdate(list);
        // Called after the list is set, so the rows show that revisions add names to the list and
        // do not replace it.
        if (!projects.isEmpty())
            api.setProjectsRev(projects, revisions);
        QStringList got;
        for (const QVariant &v : api.getListOfProjectsToUpdate())
            got << v.toString();
        QCOMPARE(got, names);
    }

    void downloadProject_data()
    {
        QTest::addColumn<bool>("network");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("updated");
        QTest::newRow("fetches and swaps") << true << "menu" << true;
        QTest::newRow("no network changes nothing") << false << "menu" << false;
        QTest::newRow("name leading out refused") << true << "../menu" << false;
    }
    // Each line of a dirmap gives a path and a number. The cloud raises main.qml from 1 to 2 and
    // adds images/a.png, so both files are due for download. The result must be all new or all
    // old, never a mixture.
    void downloadProject()
    {
        QFETCH(bool, network);
        QFETCH(QString, name);
        QFETCH(bool, updated);
        VAPI api(nullptr);
        const QString dir = api.getWorkDirectory() + "/menu";
        QDir(dir).removeRecursively();
        writeFiles(dir, {{"dirmap", "main.qml 1\n"}, {"main.qml", "old"}});
        const QString root = "VELMO/users/owner@x.org/ShareFolder/menu";
        env.putObject(root + "/dirmap", "main.qml 2\nimages/a.png 0\n");
        env.putObject(root + "/main.qml", "new");
        env.putObject(root + "/images/a.png", "png");
        // Switched only after the cloud is filled, so in the row without a network the newer
        // project is there but out of reach.
        pretendNetwork(network);
        QCOMPARE(api.downloadProject(name), updated);
        const Files want = updated ? Files{{"dirmap", "main.qml 2\nimages/a.png 0\n"}, {"main.qml", "new"},
                                           {"images/a.png", "png"}}
                                   : Files{{"dirmap", "main.qml 1\n"}, {"main.qml", "old"}};
        // The whole tree is compared with nothing left out, so a stray temporary file in the
        // project fails the test too.
        QCOMPARE(readTree(dir, {}), want);
        // The place "../menu" would lead to, one level above the work folder.
        QVERIFY(!QFileInfo::exists(api.getWorkDirectory() + "/../menu"));
    }

    // What the projects page's Replace gets when nothing differs, when the
    // cloud folder has no file map and when the map cannot be read.
    void downloadProjectOutcomes_data()
    {
        // Null and empty byte arrays mean different things here: the test stores a map unless the
        // value is null. A map that is absent and a map that cannot be read must give different
        // messages.
        QTest::addColumn<QByteArray>("cloudMap"); // null: none in the cloud
        QTest::addColumn<int>("mapStatus");       // a fault on the map's request; 0: none
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("error");
        QTest::newRow("nothing to fetch is success") << QByteArray("main.qml 1\n") << 0 << true << QString();
        QTest::newRow("no file map in the cloud fails")
            << QByteArray() << 0 << false << QString("the cloud has no file map of the project menu");
        QTest::newRow("unreadable file map fails")
            << QByteArray("main.qml 2\n") << 500 << false << QString("could not download the project menu");
    }
    void downloadProjectOutcomes()
    {
        QFETCH(QByteArray, cloudMap);
        QFETCH(int, mapStatus);
        QFETCH(bool, result);
        QFETCH(QString, error);
        VAPI api(nullptr);
        const QString dir = api.getWorkDirectory() + "/menu";
        QDir(dir).removeRecursively();
        // The local main.qml differs from the cloud's "cloud", yet the first row must succeed
        // without fetching it. The numbers in the maps decide what is fetched, not the contents.
        const Files local{{"dirmap", "main.qml 1\n"}, {"main.qml", "mine"}};
        writeFiles(dir, local);
        const QString root = "VELMO/users/owner@x.org/ShareFolder/menu";
        if (!cloudMap.isNull())
            env.putObject(root + "/dirmap", cloudMap);
        env.putObject(root + "/main.qml", "cloud");
        // The slash is percent-encoded because the object name is a single part of the request's
        // URL. Matching on "menu%2Fdirmap" limits the fault to the map and leaves main.qml
        // available.
        if (mapStatus)
            env.fault("GET", "menu%2Fdirmap", Fault::Status, mapStatus);
        env.clearLog();
        QCOMPARE(api.downloadProject("menu"), result);
        QCOMPARE(api.lastDownloadError(), error);
        // The local project stays as it was in every row, and main.qml is never requested, whether
        // the call succeeds or fails.
        QCOMPARE(readTree(dir, {}), local);
        QVERIFY(!env.downloadedObjects().contains(root + "/main.qml"));
    }

    // Player A saves and shares a project; player B, told the new revision,
    // fetches only what changed, swaps it in and reloads.
    void endToEnd()
    {
        QQuickView view;
        VAPI api(&view);
        const QString workA = QDir::cleanPath(api.getWorkDirectory() + "/../WorkA");
        const QString projA = api.getWorkDirectory() + "/lobby"; // A shares from the work folder
        writeFiles(projA, {{"dirmap", "main.qml 0\nimages/logo.png 0\nimages/bg.png 0\n"},
                           {"main.qml", "import QtQuick 2.15\nRectangle { color: \"red\" }\n"},
                           {"images/logo.png", QByteArray(4096, 'l')},
                           {"images/bg.png", QByteArray(4096, 'b')}});
        // The revision is set before sharing; it is the number that ends up in the project's
        // revision file, checked below.
        api.setProjectsRev("lobby", "1");
        api.doOneShareUp("lobby");
        QCOMPARE(readFile(projA + "/revision"), QByteArray("1\n"));

        // Player B has its own work folder and thread; it is on revision 1.
        const QString workB = QDir::cleanPath(api.getWorkDirectory() + "/../WorkB");
        QDir(workB).removeRecursively();
        SharedFolderThread::Services servicesB;
        // The callback refers to api by reference, so api must outlive playerB. It does, being
        // declared earlier and therefore destroyed later.
        servicesB.isConnected = [&api] { return api.isConnectedToNetwork(); };
        SharedFolderThread playerB(servicesB);
        playerB.setFolders(QString(), workB);
        QStringList events;
        // Passing this as the context makes signals sent from another thread run their lambdas on
        // the test's thread, so the event list needs no lock. They arrive through the event loop,
        // which is why the events are waited for even after the thread has finished.
        connect(&playerB, &SharedFolderThread::startUpdating, this, [&] { events << "startUpdating"; });
        connect(&playerB, &SharedFolderThread::projectUpdated, this, [&](QString r) { events << "projectUpdated " + r; });
        connect(&playerB, &SharedFolderThread::reloadPlayer, this, [&] { events << "reloadPlayer"; });
        playerB.startShareDown("lobby", "1");
        QTRY_VERIFY_WITH_TIMEOUT(playerB.isFinished(), 20000);
        QTRY_COMPARE(events.size(), 3);
        QCOMPARE(readTree(workB + "/lobby", {"revision"}), readTree(projA, {"revision"}));

        // A edits main.qml and shares revision 2.
        writeFiles(projA, {{"dirmap", "main.qml 1\nimages/logo.png 0\nimages/bg.png 0\n"},
                           {"main.qml", "import QtQuick 2.15\nRectangle { color: \"green\" }\n"}});
        api.setProjectsRev("lobby", "2");
        env.clearLog();
        api.doOneShareUp("lobby");
        // The order matters: the file goes up first and the map last, so a player that reads the
        // new map finds the file it announces already in place.
        QCOMPARE(env.uploadedObjects(),
                 QStringList({"VELMO/users/owner@x.org/ShareFolder/lobby/main.qml",
                              "VELMO/users/owner@x.org/ShareFolder/lobby/dirmap"}));

        events.clear();
        env.clearLog();
        playerB.startShareDown("lobby", "2");
        QTRY_VERIFY_WITH_TIMEOUT(playerB.isFinished(), 20000);
        QTRY_COMPARE(events, QStringList({"startUpdating", "projectUpdated 2", "reloadPlayer"}));
        // The reverse of the upload order: the map comes first because it tells which files to
        // fetch. Neither image is in the list.
        QCOMPARE(env.downloadedObjects(),
                 QStringList({"VELMO/users/owner@x.org/ShareFolder/lobby/dirmap",
                              "VELMO/users/owner@x.org/ShareFolder/lobby/main.qml"}));
        // The images were not fetched this time but must still be in B's tree, so the swap has to
        // carry them over from revision 1. The revision entry is set outright in the expected tree
        // to the number B was told.
        QCOMPARE(readTree(workB + "/lobby", {}), [&] {
            Files f = readTree(projA, {});
            f["revision"] = "2\n";
            return f;
        }());
        QCOMPARE(readFile(workB + "/lobby/revision"), QByteArray("2\n"));
        Q_UNUSED(workA);
    }
};

// The macro creates the application object the view needs and runs the slots. The moc file is
// included after the class because a Q_OBJECT class defined in a .cpp file needs its generated
// code compiled where the definition is visible.
QTEST_MAIN(TstVapiCloud)
#include "tst_vapicloud.moc"
