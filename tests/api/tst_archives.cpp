// Projects of the work folder and project archives: layout, round trip,
// hostile archives, and the extraction flag as QML sees it.
#include "api/archive.h"
#include "api/vapi.h"
#include "app/startup.h"
#include "tests/harness/vapiseam.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QtConcurrent>
#include <QtTest>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>
#include <quazipnewinfo.h>
#include <zlib.h>

#include "base/freespace.h"

namespace {

// One entry of a test archive in aggregate order, so {"Evil/"} is an empty folder and
// {"Evil/passwd", "/etc/passwd", true} is a link. Entries keeps the order in which makeZip writes
// them, which matters because several tests depend on which entry comes first.
struct Entry
{
    // Written unchanged. A trailing '/' makes makeZip treat the entry as a folder.
    QString name;
    // File contents, or the target path when `link` is set.
    QByteArray data;
    bool link = false;
};
using Entries = QList<Entry>;

// A zip written entry by entry exactly as given, however hostile.
bool makeZip(const QString &path, const Entries &entries, int method = Z_DEFLATED)
{
    // Nothing is normalised or checked here, so names with "..", drive letters or double slashes
    // reach the archive as they are. Method 0 stores the bytes verbatim, which tests need when
    // they search for or alter content inside the zip.
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (const Entry &e : entries) {
        QuaZipNewInfo info(e.name);
        // The upper 16 bits of a zip entry's external attributes hold the Unix mode. Octal 0120000
        // is the symbolic link type and 0777 its permissions, so the entry is a link by its
        // attributes alone, whatever its name looks like.
        if (e.link)
            info.externalAttr = 0120777u << 16;
        QuaZipFile f(&zip);
        const bool folder = e.name.endsWith('/');
        // Folder entries are stored at level 0; files use the chosen method with zlib's default
        // level (-1).
        if (!f.open(QIODevice::WriteOnly, info, nullptr, 0, folder ? 0 : method, folder ? 0 : -1))
            return false;
        if (f.write(e.data) != e.data.size())
            return false;
        f.close();
    }
    // Closing writes the central directory, so the error state is read only afterwards; a failure
    // there would otherwise go unnoticed.
    zip.close();
    return zip.getZipError() == ZIP_OK;
}

// Writes a whole file, replacing any earlier contents. A failed check returns from this helper
// only: the test is marked as failed, but the caller continues with its next line.
void put(const QString &path, const QByteArray &data)
{
    // Creates missing parent folders, so tests can name nested files directly. When a parent turns
    // out to be a file, the open below fails instead.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(data), qint64(data.size()));
}

// Everything below `root`: relative name -> contents, "<dir>" or "<link>".
QMap<QString, QByteArray> snapshot(const QString &root)
{
    // A QMap sorts by key, so two snapshots compare equal whatever order the file system lists its
    // entries in.
    QMap<QString, QByteArray> out;
    // Hidden entries are included so that a leftover dot folder shows up as a difference. Without
    // FollowSymlinks the iterator does not descend into linked folders, so a link to "." cannot
    // loop.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        QByteArray value;
        // Links are tested first because isDir() follows them: a link to a folder would otherwise
        // be recorded as "<dir>".
        if (info.isSymLink()) {
            value = "<link>" + info.symLinkTarget().toUtf8();
        } else if (info.isDir()) {
            value = "<dir>";
        } else {
            QFile f(path);
            value = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
        }
        // Drops the root and its slash: with root "/t/W" (4 characters), "/t/W/a/b.txt" becomes
        // "a/b.txt". The root must therefore come without a trailing slash.
        out.insert(path.mid(root.size() + 1), value);
    }
    return out;
}

// Stores `v` in little-endian order, as zip headers require: 1000 (0x3E8) becomes the bytes E8 03
// 00 00. The four bytes from `at` on must already exist.
void putLe32(QByteArray &b, int at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xff);
}

// Rewrites the CRC and the uncompressed size that the local and the central
// header of the entry `name` declare, leaving its compressed bytes alone.
bool redeclare(const QString &zipPath, const QByteArray &name, quint32 crc, quint32 size)
{
    QFile f(zipPath);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    QByteArray b = f.readAll();
    int patched = 0;
    // The name directly follows the fixed part of a header, 30 bytes in a local header and 46 in a
    // central one. Each hit is therefore checked for a signature that far back, and a hit without
    // one, such as the same text inside file contents, is passed over.
    for (int at = 0; (at = b.indexOf(name, at)) >= 0; at += name.size()) {
        if (at >= 30 && b.mid(at - 30, 4) == QByteArray("PK\x03\x04", 4)) {
            // A local header holds the CRC at offset 14 and the uncompressed size at 22. The
            // compressed size between them, at 18, stays true, so a reader still finds the end of
            // the stream.
            putLe32(b, at - 30 + 14, crc);
            putLe32(b, at - 30 + 22, size);
            ++patched;
        } else if (at >= 46 && b.mid(at - 46, 4) == QByteArray("PK\x01\x02", 4)) {
            // The central header holds the same two fields two bytes later, at 16 and 24.
            putLe32(b, at - 46 + 16, crc);
            putLe32(b, at - 46 + 24, size);
            ++patched;
        }
    }
    // The patched bytes have the same length as the file, so overwriting from the start needs no
    // truncation.
    f.seek(0);
    // Two patches are expected, one for each kind of header. With another count nothing is
    // written, and the caller's check fails rather than running on a half-changed archive.
    return patched == 2 && f.write(b) == b.size();
}

// CRC-32 as zip headers declare it; the inner call with Z_NULL returns zlib's starting value.
quint32 crcOf(const QByteArray &data)
{
    return quint32(
        crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
}

// Random bytes hardly compress, so an archive entry made of them stays about as large as its
// contents. Each byte is assigned below, which is why the array may start uninitialised.
QByteArray randomBytes(int size)
{
    QByteArray b(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        b[i] = char(QRandomGenerator::global()->bounded(256));
    return b;
}

} // namespace

// Lets the Entries type travel through QVariant, which addColumn and QFETCH need. The macro has to
// stand at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(Entries)

class TstArchives : public QObject
{
    Q_OBJECT

    VAPI *api = nullptr;
    // Work folder as `api` reports it. Tests append "/Name" to it to reach a project.
    QString work;
    QString testRoot; // everything the test may touch lies below it
    // Holds the archives and link targets of the tests; its contents are deleted with the test
    // object.
    QTemporaryDir outside;

    // Polls for up to 20 seconds while the event loop runs, so notifications queued for this
    // thread are delivered in the meantime.
    void waitUntilNoExtractionRuns() { QTRY_VERIFY_WITH_TIMEOUT(api->getExtractFinished(), 20000); }

private slots:
    void initTestCase()
    {
        Startup::setIdentity();
        api = new VAPI(nullptr, nullptr);
        work = api->getWorkDirectory();
        // Without the variable, the parent of the work folder serves as root, so snapshots also
        // cover the work folder's siblings.
        testRoot = qEnvironmentVariable("VELMO_TEST_TMP");
        if (testRoot.isEmpty())
            testRoot = QFileInfo(work).absolutePath();
        QVERIFY(outside.isValid());
    }
    void cleanupTestCase() { delete api; }
    void cleanup()
    {
        // Waiting comes first: an extraction still running could otherwise see the overrides below
        // change, or write into folders that the next test is setting up.
        waitUntilNoExtractionRuns();
        // Also after a failed check: no seam leaks into the next test.
        FreeSpace::setAvailableForTesting(-1);
        Archive::setMaxEntriesForTesting(0);
    }

    void compressedEntryOrder_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("expected");
        // The project folder is itself the first entry. Within each folder, the subfolders with
        // their contents come before the folder's own files, so images/a.png precedes main.qml.
        QTest::newRow("folders before files")
            << QStringList{"main.qml", "images/a.png"}
            << QStringList{"Menu/", "Menu/images/", "Menu/images/a.png", "Menu/main.qml"};
        // A case-sensitive order would put Zeta before alpha; here alpha comes first. Hidden names
        // are left out at both levels: .hidden and .git at the top, alpha/.x inside a folder.
        QTest::newRow("name order ignoring case, hidden left out")
            << QStringList{"b.qml",   "A.qml",       "Zeta/z.txt", "alpha/a.txt",
                           ".hidden", ".git/config", "alpha/.x"}
            << QStringList{"Menu/",           "Menu/alpha/", "Menu/alpha/a.txt", "Menu/Zeta/",
                           "Menu/Zeta/z.txt", "Menu/A.qml",  "Menu/b.qml"};
    }
    void compressedEntryOrder()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, expected);
        // Rows share the project name, so files of the previous row have to go before the exact
        // entry list is compared.
        api->removeProject("Menu");
        QVERIFY(api->createProject("Menu"));
        // Makes the relative target "Menu.zip" used below resolve to a file inside this project.
        api->setBaseFolder("Menu");
        const QString project = work + "/Menu";
        for (const QString &f : files)
            put(project + '/' + f, "content of " + f.toUtf8());
        put(outside.path() + "/elsewhere/secret.txt", "not for the archive");
        // Links are never followed: no loop, nothing from outside.
        QVERIFY(QFile::link(".", project + "/loop"));
        QVERIFY(QFile::link(outside.path() + "/elsewhere", project + "/linkedFolder"));
        QVERIFY(QFile::link(outside.path() + "/elsewhere/secret.txt", project + "/linkedFile.txt"));
        // Zip entries store times in steps of two seconds, hence the even second here and the
        // tolerance of two seconds below.
        const QDateTime stamp(QDate(2021, 3, 4), QTime(5, 6, 8));
        QFile mainFile(project + '/' + files.first());
        QVERIFY(mainFile.open(QIODevice::ReadWrite));
        // The time is set through the open file after its contents were written, since a later
        // write would move it again.
        QVERIFY(mainFile.setFileTime(stamp, QFileDevice::FileModificationTime));
        mainFile.close();

        QSignalSpy spy(api, &VAPI::onGenerateZipFinished);
        // Once outside the project, once inside it over a stale archive.
        const QString outsideZip = outside.path() + "/Menu.zip";
        for (const QString &target : {QUrl::fromLocalFile(outsideZip).toString(), QString("Menu.zip")}) {
            spy.clear();
            // The stale file lies inside the folder being packed, yet `expected` has no Menu.zip:
            // the archive may contain neither its older version nor itself.
            if (target == "Menu.zip")
                put(project + "/Menu.zip", "stale");
            api->generateZipFile(target, "Menu");
            // Both notifications, false at the start and true at the end, have arrived when the
            // call returns, so no waiting is needed before the archive is read.
            QCOMPARE(spy.count(), 2);
            QCOMPARE(spy.at(0).at(0).toBool(), false);
            QCOMPARE(spy.at(1).at(0).toBool(), true);
            const QString path = api->resolvePath(target);
            QCOMPARE(Archive::entryNames(path), expected);

            QuaZip zip(path);
            QVERIFY(zip.open(QuaZip::mdUnzip));
            for (const QuaZipFileInfo64 &info : zip.getFileInfoList64()) {
                // Folder entries must be stored (method 0) and empty, file entries deflated.
                if (info.name.endsWith('/')) {
                    QCOMPARE(info.method, quint16(0));
                    QCOMPARE(info.uncompressedSize, quint64(0));
                } else {
                    QCOMPARE(info.method, quint16(Z_DEFLATED));
                }
                if (info.name == "Menu/" + files.first())
                    QVERIFY(qAbs(info.dateTime.secsTo(stamp)) <= 2);
            }
        }
        // The filter matches names containing ".Menu.zip", with the leading dot. The finished
        // Menu.zip does not match, but a temporary file named after it would.
        QCOMPARE(QDir(project).entryList(QDir::Files | QDir::Hidden).filter(".Menu.zip"), QStringList());
    }

    void failedCompressionLeavesNoArchive_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("zipName");
        // In the first row an older archive exists under the target name and must be gone
        // afterwards. In the second, a plain file sits where the archive's folder would be, so no
        // archive can be created.
        QTest::newRow("no such project") << "NoSuchProject"
                                         << "out/NoSuch.zip";
        QTest::newRow("archive folder is a file") << "Menu2"
                                                  << "blocker/Menu2.zip";
    }
    void failedCompressionLeavesNoArchive()
    {
        QFETCH(QString, folder);
        QFETCH(QString, zipName);
        // The result is ignored because the second row finds the project already there, for which
        // createProject returns false.
        api->createProject("Menu2");
        put(work + "/Menu2/main.qml", "Item {}");
        put(outside.path() + "/blocker", "a file where a folder is needed");
        const QString archive = outside.path() + '/' + zipName;
        // Skipped for the blocker row, where the parent of the archive path is a file and put
        // would fail.
        if (!zipName.startsWith("blocker"))
            put(archive, "an older archive of that name");
        QSignalSpy spy(api, &VAPI::onGenerateZipFinished);
        api->generateZipFile(QUrl::fromLocalFile(archive).toString(), folder);
        // A failed run also reports false and then true, so anything bound to the flag does not
        // stay in its busy state.
        QCOMPARE(spy.count(), 2);
        QVERIFY(api->getGenerateZipFinished());
        QVERIFY(!QFileInfo::exists(archive));
    }

    // Packs a project, moves the original aside, installs the archive and compares both folders by
    // snapshot. The files cover incompressible data, mixed line ends, a non-ASCII name, an empty
    // file, an empty folder and nested folders.
    void roundTripInstallsTheSameProject()
    {
        const QString project = work + "/Trip";
        // Both names must be free: renameDir below needs TripOrig not to exist, and createProject
        // needs the same of Trip.
        api->removeProject("Trip");
        api->removeProject("TripOrig");
        QVERIFY(api->createProject("Trip"));
        const QByteArray picture = randomBytes(300000);
        put(project + "/main.qml", "import QtQuick 2.0\r\nItem {}\n");
        put(project + "/images/a.png", picture);
        put(project + QString::fromUtf8("/images/caf\u00e9 menu.png"), "non-ASCII name");
        put(project + "/empty.txt", QByteArray());
        put(project + "/sub/deeper/x.js", QByteArray(50000, 'j'));
        QVERIFY(QDir().mkpath(project + "/empty folder"));
        put(project + "/.git/config", "hidden");
        QVERIFY(QFile::link(".", project + "/self"));
        put(outside.path() + "/far/away.txt", "outside");
        QVERIFY(QFile::link(outside.path() + "/far", project + "/far"));

        const QString zipPath = outside.path() + "/Trip.zip";
        api->generateZipFile(QUrl::fromLocalFile(zipPath).toString(), "Trip");
        QVERIFY(QFileInfo::exists(zipPath));
        if (!QStandardPaths::findExecutable("unzip").isEmpty()) {
            // Another reader accepts the archive as it is.
            QProcess unzip;
            unzip.start("unzip", {"-tqq", zipPath});
            QVERIFY(unzip.waitForFinished(30000));
            QCOMPARE(unzip.exitCode(), 0);
        }

        // The renamed original serves as the reference, and the name Trip becomes free, so
        // whatever appears there comes from the archive.
        QVERIFY(api->renameDir("Trip", "TripOrig"));
        QSignalSpy spy(api, &VAPI::onExtractFinishedChanged);
        QCOMPARE(api->extractToWorkDirectory(QUrl::fromLocalFile(zipPath).toString()), QString("Trip"));
        waitUntilNoExtractionRuns();
        // One change to false at the start and one back to true at the end.
        QCOMPARE(spy.count(), 2);

        QMap<QString, QByteArray> expected = snapshot(work + "/TripOrig");
        // Hidden entries and links are not packed, so they are taken out of the expectation.
        // Requiring remove() to return 1 also proves that they were present in the original and
        // that the comparison covers their omission.
        for (const QString &left : {".git", ".git/config", "self", "far"})
            QVERIFY(expected.remove(left) == 1);
        QCOMPARE(snapshot(project), expected);
        QVERIFY(VAPI::TestSeam::projectList(*api).contains("Trip"));
        // No folder with ".install" in its name may remain in the work folder after an
        // installation.
        QCOMPARE(QDir(work).entryList(QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot).filter(".install"),
                 QStringList());
    }

    void hostileArchivesAreRefused_data()
    {
        QTest::addColumn<Entries>("entries");
        QTest::addColumn<QString>("escape"); // a path below the test root that must not appear
        // The test body replaces ABS in entry names by testRoot, so a file written to such an
        // absolute path would land inside the area that the snapshots cover.
        const QString abs = QStringLiteral("ABS");
        // The first ".." cancels "Evil" and the other three climb above the extraction folder,
        // although the name starts with the right project folder.
        QTest::newRow("parent segment")
            << Entries{{"Evil/"}, {"Evil/../../../../escape.txt", "x"}} << "escape.txt";
        QTest::newRow("parent segment as first entry") << Entries{{"../"}, {"../escape.txt", "x"}} << "";
        QTest::newRow("absolute path")
            << Entries{{"Evil/"}, {abs + "/abs-escape.txt", "x"}} << "abs-escape.txt";
        QTest::newRow("absolute first entry")
            << Entries{{abs + "/"}, {abs + "/abs-escape.txt", "x"}} << "abs-escape.txt";
        QTest::newRow("drive letter") << Entries{{"C:/"}, {"C:/evil.txt", "x"}} << "";
        QTest::newRow("backslash") << Entries{{"Evil/"}, {"Evil/..\\..\\escape.txt", "x"}} << "";
        // The name is harmless here; only the link mode set by makeZip tells the entry from a
        // plain file.
        QTest::newRow("symbolic link") << Entries{{"Evil/"}, {"Evil/passwd", "/etc/passwd", true}} << "";
        QTest::newRow("link as the project folder")
            << Entries{{"Evil/", "/etc", true}, {"Evil/x", "x"}} << "";
        // The first entry fixes the project folder, so an entry under another top-level folder
        // refuses the whole archive, including the valid files before it.
        QTest::newRow("outside the first folder")
            << Entries{{"Evil/"}, {"Evil/main.qml", "Item {}"}, {"Other/main.qml", "x"}} << "";
        QTest::newRow("first entry is a file")
            << Entries{{"main.qml", "Item {}"}, {"images/a.png", "x"}} << "";
        QTest::newRow("first entry with two slashes") << Entries{{"Menu//"}, {"Menu//main.qml", "x"}} << "";
        QTest::newRow("empty first name") << Entries{{"/"}, {"/x", "x"}} << "";
        QTest::newRow("no entries") << Entries{} << "";
        // JUNK and MISSING are markers for the test body: the first writes raw bytes instead of a
        // zip, the second leaves the path without a file.
        QTest::newRow("not an archive") << Entries{{"JUNK", "this is not a zip file"}} << "";
        QTest::newRow("no archive at all") << Entries{{"MISSING"}} << "";
    }
    void hostileArchivesAreRefused()
    {
        QFETCH(Entries, entries);
        QFETCH(QString, escape);
        for (Entry &e : entries)
            e.name.replace("ABS", testRoot);
        const QString zipPath = outside.path() + "/hostile.zip";
        // Rows share one path; without the removal, the MISSING row would find the archive of the
        // row before it.
        QFile::remove(zipPath);
        if (!entries.isEmpty() && entries.first().name == "JUNK") {
            put(zipPath, entries.first().data);
        } else if (entries.isEmpty() || entries.first().name != "MISSING") {
            QVERIFY(makeZip(zipPath, entries));
            QStringList names;
            for (const Entry &e : entries)
                names << e.name;
            // Confirms that the zip library kept the unusual names. Had it cleaned them up, the
            // refusal below would prove nothing.
            QCOMPARE(Archive::entryNames(zipPath), names); // written as meant
        }

        // Taken after the archive is written, so the archive itself cannot count as a change.
        const QMap<QString, QByteArray> before = snapshot(testRoot);
        const QStringList listBefore = VAPI::TestSeam::projectList(*api);
        QSignalSpy spy(api, &VAPI::onExtractFinishedChanged);
        // Both entry points are tried, the one that reports through signals and the direct
        // installation; each must return an empty name.
        QCOMPARE(api->extractToWorkDirectory(QUrl::fromLocalFile(zipPath).toString()), QString());
        QCOMPARE(VAPI::TestSeam::installProjectArchive(*api, zipPath), QString());
        // Gives a queued notification time to arrive. None may: a refused archive never starts an
        // extraction, so the flag stays true throughout.
        QTest::qWait(50);
        QCOMPARE(spy.count(), 0);
        QVERIFY(api->getExtractFinished());
        QCOMPARE(VAPI::TestSeam::projectList(*api), listBefore);
        QCOMPARE(snapshot(testRoot), before);
        if (!escape.isEmpty()) {
            QDirIterator it(testRoot, {escape}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            QVERIFY(!it.hasNext());
        }
    }

    // The project name in the work folder is a link to a folder elsewhere. Installing an archive
    // of that name must be refused and leave the target as it was; removing the project then
    // deletes the link but not what it points to.
    void installNeverWritesThroughALinkedProject()
    {
        put(outside.path() + "/target/keep.txt", "outside");
        QVERIFY(QFile::link(outside.path() + "/target", work + "/Linked"));
        const QString zipPath = outside.path() + "/linked.zip";
        QVERIFY(makeZip(zipPath, {{"Linked/"}, {"Linked/main.qml", "Item {}"}}));
        QCOMPARE(VAPI::TestSeam::installProjectArchive(*api, zipPath), QString());
        QCOMPARE(snapshot(outside.path() + "/target"), (QMap<QString, QByteArray>{{"keep.txt", "outside"}}));
        QVERIFY(!VAPI::TestSeam::projectList(*api).contains("Linked"));
        QVERIFY(api->removeProject("Linked"));
        QVERIFY(QFileInfo::exists(outside.path() + "/target/keep.txt"));
    }

    void damagedArchiveInstallsNothing()
    {
        const QString zipPath = outside.path() + "/damaged.zip";
        const QByteArray marker = "MARKER-0123456789-MARKER";
        // Method 0 stores the contents uncompressed, so the marker can be found and altered in the
        // raw file. The intact a.txt comes before the damaged entry, so the failure shows only
        // after an earlier entry was sound.
        QVERIFY(makeZip(zipPath, {{"Broken/"}, {"Broken/a.txt", "fine"}, {"Broken/main.qml", marker}}, 0));
        QFile f(zipPath);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        const int at = bytes.indexOf(marker);
        QVERIFY(at > 0);
        // Turns MARKER into MARXER. The length stays the same and only the stored CRC no longer
        // fits.
        bytes[at + 3] = 'X';
        f.seek(0);
        f.write(bytes);
        f.close();

        QSignalSpy spy(api, &VAPI::onExtractFinishedChanged);
        // The layout is sound, so the extraction starts; the damage shows while extracting.
        QCOMPARE(api->extractToWorkDirectory(zipPath), QString("Broken"));
        waitUntilNoExtractionRuns();
        QCOMPARE(spy.count(), 2);
        QVERIFY(!QFileInfo::exists(work + "/Broken"));
        QVERIFY(!VAPI::TestSeam::projectList(*api).contains("Broken"));
        // The direct installation does the work before it returns, so it reports the damage as an
        // empty name, whereas the call above had already returned "Broken" when the damage showed.
        QCOMPARE(VAPI::TestSeam::installProjectArchive(*api, zipPath), QString());
        QVERIFY(!QFileInfo::exists(work + "/Broken"));
        QCOMPARE(QDir(work).entryList(QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot).filter(".install"),
                 QStringList());
    }

    // An archive whose entries declare more than the work folder's free
    // space (less the margin) is refused before anything is written; the
    // project it would replace stays whole.
    void archiveBeyondTheFreeSpaceIsRefused_data()
    {
        QTest::addColumn<qint64>("room");
        QTest::addColumn<bool>("installed");
        // The archive declares 200 * 1024 + 3 = 204803 bytes: the zeros plus the three bytes of
        // "new". A room of 204803 is accepted and 204802 refused, so the limit is inclusive and
        // counts unpacked sizes.
        QTest::newRow("fits") << qint64(300 * 1024) << true;
        QTest::newRow("fits exactly") << qint64(200 * 1024 + 3) << true;
        QTest::newRow("one byte short") << qint64(200 * 1024 + 2) << false;
        QTest::newRow("no room") << qint64(0) << false;
    }
    void archiveBeyondTheFreeSpaceIsRefused()
    {
        QFETCH(qint64, room);
        QFETCH(bool, installed);
        api->removeProject("Roomy");
        QVERIFY(api->createProject("Roomy"));
        put(work + "/Roomy/main.qml", "old");
        const QMap<QString, QByteArray> before = snapshot(work + "/Roomy");
        const QString zipPath = outside.path() + "/roomy.zip";
        // 200 KiB of zeros packs into a few hundred bytes.
        QVERIFY(
            makeZip(zipPath,
                    {{"Roomy/"}, {"Roomy/main.qml", "new"}, {"Roomy/zeros.bin", QByteArray(200 * 1024, 0)}}));
        // The margin is added on top, so exactly `room` bytes remain once it is subtracted.
        FreeSpace::setAvailableForTesting(FreeSpace::kSafetyMargin + room);
        const QString viaPool = api->extractToWorkDirectory(zipPath);
        // The first extraction has to end before the second starts, since both write to Roomy and
        // both need the free-space override still in place.
        waitUntilNoExtractionRuns();
        const QString inPlace = VAPI::TestSeam::installProjectArchive(*api, zipPath);
        // Lifted before the comparisons, because a failing QCOMPARE leaves the function at once.
        FreeSpace::setAvailableForTesting(-1);
        QCOMPARE(viaPool, installed ? QString("Roomy") : QString());
        QCOMPARE(inPlace, installed ? QString("Roomy") : QString());
        if (installed)
            QCOMPARE(QFileInfo(work + "/Roomy/zeros.bin").size(), qint64(200 * 1024));
        else
            QCOMPARE(snapshot(work + "/Roomy"), before);
        QCOMPARE(QDir(work).entryList(QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot).filter(".install"),
                 QStringList());
    }

    // An entry whose stream inflates beyond the size it declares (its CRC
    // made to match the declared prefix), or falls short of it, stops the
    // extraction: nothing of the archive stays and the old project is whole.
    void entryNotMatchingItsDeclaredSizeIsRefused_data()
    {
        QTest::addColumn<int>("declared");
        QTest::addColumn<int>("method");
        QTest::addColumn<QString>("reason"); // the extraction stops with it, as soon as it shows
        // The real content is 4 MiB (4194304 bytes). Declaring 1000 makes the stream too long,
        // declaring 16 MiB (16777216) makes it too short; both cases run deflated and stored.
        QTest::newRow("inflates beyond") << 1000 << int(Z_DEFLATED) << "inflates beyond its declared size";
        QTest::newRow("inflates to less") << 16 * 1024 * 1024 << int(Z_DEFLATED) << "is damaged";
        QTest::newRow("stored, longer") << 1000 << 0 << "inflates beyond its declared size";
        QTest::newRow("stored, shorter") << 16 * 1024 * 1024 << 0 << "is damaged";
    }
    void entryNotMatchingItsDeclaredSizeIsRefused()
    {
        QFETCH(int, declared);
        QFETCH(int, method);
        QFETCH(QString, reason);
        api->removeProject("Bomb");
        QVERIFY(api->createProject("Bomb"));
        put(work + "/Bomb/main.qml", "old");
        put(work + "/Bomb/big.bin", "old big");
        const QMap<QString, QByteArray> before = snapshot(work + "/Bomb");
        const QByteArray content(4 * 1024 * 1024, 0);
        const QString zipPath = outside.path() + "/bomb.zip";
        QVERIFY(makeZip(zipPath, {{"Bomb/"}, {"Bomb/main.qml", "new"}, {"Bomb/big.bin", content}}, method));
        // For 1000 the CRC covers the first 1000 bytes; for 16 MiB qMin picks 4194304, the whole
        // content. The CRC thus fits the data up to the point where the size goes wrong, and a CRC
        // check alone would not explain the refusal.
        const QByteArray prefix = content.left(qMin(declared, content.size()));
        QVERIFY(redeclare(zipPath, "Bomb/big.bin", crcOf(prefix), quint32(declared)));

        const QRegularExpression stopped("stopped at entry Bomb/big.bin - entry " + reason + "$");
        // Each call takes care of one message, and a message that never arrives fails the test.
        // Two calls therefore require both extractions below to stop at this entry for this
        // reason.
        QTest::ignoreMessage(QtWarningMsg, stopped);
        QTest::ignoreMessage(QtWarningMsg, stopped);
        // The name is returned although the extraction fails later: entry names and layout are
        // sound, and the wrong size shows only while unpacking.
        QCOMPARE(api->extractToWorkDirectory(zipPath), QString("Bomb"));
        waitUntilNoExtractionRuns();
        QCOMPARE(VAPI::TestSeam::installProjectArchive(*api, zipPath), QString());
        QCOMPARE(snapshot(work + "/Bomb"), before);
        QCOMPARE(QDir(work).entryList(QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot).filter(".install"),
                 QStringList());
    }

    void absurdEntryCountsAreRefused_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<bool>("installed");
        // The folder entry counts too: 9 files plus "Many/" make 10, the limit set below, and 10
        // files make 11.
        QTest::newRow("at the limit") << 9 << true;
        QTest::newRow("one over") << 10 << false;
    }
    void absurdEntryCountsAreRefused()
    {
        QFETCH(int, files);
        QFETCH(bool, installed);
        // The project must not exist beforehand, because its presence at the end is what tells an
        // installation from a refusal.
        api->removeProject("Many");
        Entries entries{{"Many/"}};
        for (int i = 0; i < files; ++i)
            entries.append({"Many/" + QString::number(i), "x"});
        const QString zipPath = outside.path() + "/many.zip";
        QVERIFY(makeZip(zipPath, entries));
        Archive::setMaxEntriesForTesting(10);
        const QString name = VAPI::TestSeam::installProjectArchive(*api, zipPath);
        Archive::setMaxEntriesForTesting(0);
        QCOMPARE(name, installed ? QString("Many") : QString());
        QCOMPARE(QFileInfo::exists(work + "/Many"), installed);
    }

    // Installing over a project merges: files in the archive replace those of the same name, new
    // ones are added, and own.txt, which the archive lacks, survives. The project is still listed
    // once.
    void installOverExistingProjectKeepsOtherFiles()
    {
        api->removeProject("Keep");
        QVERIFY(api->createProject("Keep"));
        put(work + "/Keep/own.txt", "mine");
        put(work + "/Keep/main.qml", "old");
        const QString zipPath = outside.path() + "/keep.zip";
        QVERIFY(makeZip(zipPath,
                        {{"Keep/"}, {"Keep/main.qml", "new"}, {"Keep/images/"}, {"Keep/images/a.png", "p"}}));
        QCOMPARE(VAPI::TestSeam::installProjectArchive(*api, zipPath), QString("Keep"));
        QCOMPARE(snapshot(work + "/Keep"),
                 (QMap<QString, QByteArray>{
                     {"own.txt", "mine"}, {"main.qml", "new"}, {"images", "<dir>"}, {"images/a.png", "p"}}));
        QCOMPARE(VAPI::TestSeam::projectList(*api).count("Keep"), 1);
    }

    // Starts two extractions and expects the flag to change only twice, to false with the first
    // start and to true after the last end. A change per extraction would give four values in
    // `seen`.
    void extractFinishedCountsRunningExtractions()
    {
        const QString a = outside.path() + "/alpha.zip";
        const QString b = outside.path() + "/beta.zip";
        // Two million random bytes keep Alpha busy longer than the tiny Beta, so the two are
        // likely to overlap.
        QVERIFY(
            makeZip(a, {{"Alpha/"}, {"Alpha/main.qml", "Item {}"}, {"Alpha/big.bin", randomBytes(2000000)}}));
        QVERIFY(makeZip(b, {{"Beta/"}, {"Beta/main.qml", "Item {}"}}));
        api->removeProject("Alpha");
        api->removeProject("Beta");

        QList<bool> seen;
        QList<bool> onGuiThread;
        QList<bool> bothThere;
        // With a direct connection the lambda runs in the emitting thread, so currentThread()
        // shows where the signal was really sent. A queued delivery would land on the GUI thread
        // in any case and hide a wrong sender.
        auto c = connect(
            api, &VAPI::onExtractFinishedChanged, this,
            [&](bool v) {
                seen << v;
                onGuiThread << (QThread::currentThread() == qApp->thread());
                bothThere << (QFileInfo::exists(work + "/Alpha/big.bin") &&
                              QFileInfo::exists(work + "/Beta/main.qml"));
            },
            Qt::DirectConnection);
        QCOMPARE(api->extractToWorkDirectory(a), QString("Alpha"));
        QCOMPARE(api->extractToWorkDirectory(b), QString("Beta"));
        QVERIFY(!api->getExtractFinished());
        waitUntilNoExtractionRuns();
        // Leaves time for a surplus signal to arrive before the list is compared.
        QTest::qWait(50);
        // The lambda refers to local lists while `api` lives on, so the connection must end before
        // this function returns.
        disconnect(c);
        QCOMPARE(seen, (QList<bool>{false, true}));
        QCOMPARE(onGuiThread, (QList<bool>{true, true}));
        // When the flag turns true, the files of both projects must already be in place, since
        // listeners may read them at once.
        QCOMPARE(bothThere.last(), true);
        QVERIFY(VAPI::TestSeam::projectList(*api).contains("Alpha"));
        QVERIFY(VAPI::TestSeam::projectList(*api).contains("Beta"));
        QVERIFY(api->getProjectList().contains("Alpha"));
    }

    // The installation runs on a pool thread, yet its signals must be sent from the GUI thread.
    void installFromAWorkerThreadReportsOnTheGuiThread()
    {
        const QString zipPath = outside.path() + "/worker.zip";
        QVERIFY(makeZip(zipPath, {{"Worker/"}, {"Worker/main.qml", "Item {}"}}));
        api->removeProject("Worker");
        QList<bool> seen;
        QList<bool> onGuiThread;
        auto c = connect(
            api, &VAPI::onExtractFinishedChanged, this,
            [&](bool v) {
                seen << v;
                onGuiThread << (QThread::currentThread() == qApp->thread());
            },
            Qt::DirectConnection);
        QFuture<QString> done =
            QtConcurrent::run([this, zipPath]() { return VAPI::TestSeam::installProjectArchive(*api, zipPath); });
        // Blocks the GUI thread without running its event loop, so the installation must be able
        // to finish without waiting for that thread.
        done.waitForFinished();
        QCOMPARE(done.result(), QString("Worker"));
        QVERIFY(QFileInfo::exists(work + "/Worker/main.qml"));
        // The files are there once the call is done, but the signals may still be queued;
        // QTRY_COMPARE runs the event loop until both have arrived.
        QTRY_COMPARE(seen, (QList<bool>{false, true}));
        disconnect(c);
        QCOMPARE(onGuiThread, (QList<bool>{true, true}));
        QVERIFY(VAPI::TestSeam::projectList(*api).contains("Worker"));
    }

    void createProjectNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("created");
        // Only a new, plain name creates a project. An existing name, an empty one, and names with
        // "..", a slash or a backslash return false and change nothing on disk.
        QTest::newRow("new") << "Fresh" << true;
        QTest::newRow("existing") << "Existing" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("parent") << ".." << false;
        QTest::newRow("nested") << "Existing/inner" << false;
        QTest::newRow("backslash") << "a\\b" << false;
    }
    void createProjectNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, created);
        api->removeProject("Fresh");
        api->createProject("Existing");
        put(work + "/Existing/main.qml", "kept");
        const QMap<QString, QByteArray> before = snapshot(testRoot);
        QCOMPARE(api->createProject(name), created);
        QMap<QString, QByteArray> after = snapshot(testRoot);
        // take() removes the new folder from the second snapshot, so the rest must equal the
        // first. With testRoot "/t" and work "/t/Work", the key for Fresh is "Work/Fresh".
        if (created)
            QCOMPARE(after.take(QFileInfo(work + '/' + name).absoluteFilePath().mid(testRoot.size() + 1)),
                     QByteArray("<dir>"));
        QCOMPARE(after, before);
    }

    void removeProjectNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("result");
        // Name in the work folder that must disappear; empty when the disk must stay unchanged.
        QTest::addColumn<QString>("gone");
        QTest::newRow("empty") << "" << false << "";
        QTest::newRow("parent") << ".." << false << "";
        QTest::newRow("dot") << "." << false << "";
        QTest::newRow("nested") << "Victim/sub" << false << "";
        QTest::newRow("backslash") << "..\\Work" << false << "";
        // Removing a project that does not exist counts as success, unlike an invalid name, which
        // returns false.
        QTest::newRow("no such project") << "Nothing" << true << "";
        QTest::newRow("a project") << "Victim" << true << "Victim";
        QTest::newRow("a linked project") << "LinkedAway" << true << "LinkedAway";
    }
    void removeProjectNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, result);
        QFETCH(QString, gone);
        // Set up again for each row, because the rows that succeed delete the project or the link.
        put(work + "/Victim/sub/main.qml", "Item {}");
        put(outside.path() + "/away/keep.txt", "keep");
        // The result is ignored: the link is still there from an earlier row unless that row
        // removed it.
        QFile::link(outside.path() + "/away", work + "/LinkedAway");
        api->getProjectList();
        const QMap<QString, QByteArray> before = snapshot(testRoot);
        const QString awayBefore = snapshot(outside.path() + "/away").value("keep.txt");
        QCOMPARE(api->removeProject(name), result);
        QMap<QString, QByteArray> after = snapshot(testRoot);
        QMap<QString, QByteArray> expected = before;
        if (!gone.isEmpty()) {
            const QString prefix = QString(work + '/' + gone).mid(testRoot.size() + 1);
            // Drops the project and everything below it from the expectation. Comparing with
            // prefix + '/' keeps a sibling that merely starts with the same letters, so
            // "Work/Victim2" would stay when "Work/Victim" goes. erase() returns the next
            // position, which is why the loop header has no increment.
            for (auto it = expected.begin(); it != expected.end();)
                it = (it.key() == prefix || it.key().startsWith(prefix + '/')) ? expected.erase(it) : it + 1;
            QVERIFY(!VAPI::TestSeam::projectList(*api).contains(gone));
        }
        QCOMPARE(after, expected);
        QCOMPARE(snapshot(outside.path() + "/away").value("keep.txt"), awayBefore);
    }

    void renameDirNames_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("result");
        QTest::newRow("plain") << "Old"
                               << "New" << true;
        // On POSIX systems a plain rename replaces an empty target folder without complaint, so an
        // existing project has to be refused explicitly, even an empty one.
        QTest::newRow("onto an empty project") << "Old"
                                               << "Empty" << false;
        QTest::newRow("missing") << "Nope"
                                 << "New" << false;
        QTest::newRow("out of the work folder") << "Old"
                                                << "../Old" << false;
        // A source that leaves the work folder by ".." is refused even where the path leads back
        // into it.
        QTest::newRow("from outside") << "../Work/Old"
                                      << "New" << false;
    }
    void renameDirNames()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, result);
        // An earlier row may have left any of the three behind, and a leftover New would make the
        // plain rename fail.
        api->removeProject("New");
        api->removeProject("Old");
        api->removeProject("Empty");
        put(work + "/Old/main.qml", "old");
        QVERIFY(api->createProject("Empty"));
        QCOMPARE(api->renameDir(from, to), result);
        // The file must be at exactly one of the two places: under New after a success, still
        // under Old after a refusal.
        QCOMPARE(QFileInfo::exists(work + "/Old/main.qml"), !result);
        QCOMPARE(QFileInfo::exists(work + "/New/main.qml"), result);
        QVERIFY(QFileInfo(work + "/Empty").isDir());
    }

    // A name no project has (an assignment that dropped its dots, say)
    // leaves the base folder where it is.
    void baseFolderOnlyMovesToAProject()
    {
        QDir().mkpath(work + "/Here");
        api->setBaseFolder("Here");
        api->setBaseFolder("Nowhere");
        QCOMPARE(api->getBaseProjectName(), QString("Here"));
        QCOMPARE(api->baseFolder(), work + "/Here");
    }

    void baseFolderFollowsTheCurrentProject()
    {
        QDir().mkpath(work + "/Menu");
        QDir().mkpath(work + "/Clock");
        // An entry for an unrelated project, which switching projects must leave alone.
        VAPI::TestSeam::projectsToUpdate(*api).insert("Other", "r7");
        api->setBaseFolder("Menu");
        api->setBaseFolder("Clock");
        // Choosing Clock drops the entry that Menu got as current project and adds one for Clock
        // with an empty value; Other keeps its "r7".
        QCOMPARE(VAPI::TestSeam::projectsToUpdate(*api), (QMap<QString, QString>{{"Clock", ""}, {"Other", "r7"}}));
        QCOMPARE(api->baseFolder(), work + "/Clock");
        QCOMPARE(api->getBaseFolder(), QDir::cleanPath(work + "/Clock"));
        QCOMPARE(api->getBaseProjectName(), QString("Clock"));
        QCOMPARE(api->resolvePath("images/a.png"), work + "/Clock/images/a.png");
        // Invalid names leave the current project as it is, including "../Clock", which leads out
        // of the folder first.
        for (const QString &bad : {"", "..", "../Clock", "a/b"}) {
            api->setBaseFolder(bad);
            QCOMPARE(api->baseFolder(), work + "/Clock");
        }
        // The refused names must not have added entries either: only Clock and Other remain.
        QCOMPARE(VAPI::TestSeam::projectsToUpdate(*api).size(), 2);
    }
};

// Creates the application object whose thread the signal tests compare against, then runs the
// private slots; a function ending in _data supplies the rows for the test it is named after.
QTEST_MAIN(TstArchives)
#include "tst_archives.moc"
