// File services seen from QML's side: what lands on disk and what comes back.
#include "api/vapi.h"
#include "app/startup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QUrl>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// A file that cannot be opened reads as "<missing>", so a comparison tells it apart from an empty
// file and shows the cause in the failure output.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Writes a file directly, without VAPI, and makes its parent folders first. A failing check in
// here returns from this helper alone: the test is marked as failed, but its caller runs on.
void put(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(data), qint64(data.size()));
}

// Limits the size of files this process may write (a full disk, for root too).
class FileSizeLimit
{
public:
    // A write past the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored the write fails with an error instead, which is what the code under test has to
    // handle. The signal stays ignored after the object is gone.
    explicit FileSizeLimit(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit l = saved;
        // Only the soft limit is lowered. Lowering the hard one too would keep a process that is
        // not root from raising it again in the destructor.
        l.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &l);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved); }

private:
    rlimit saved{};
};

} // namespace

// One VAPI object serves the whole run, while init() gives each test function and data row its own
// project folder. The tests act through VAPI with project-relative names and check the disk
// through absolute paths under the project, so a wrong base folder shows up as a missing file.
class TstFiles : public QObject
{
    Q_OBJECT

    VAPI *api = nullptr;
    QString project; // absolute path of the current project
    // Holds source files that belong to no project; the folder is removed together with this
    // object.
    QTemporaryDir outside;
    int serial = 0;

private slots:
    void initTestCase()
    {
        Startup::setIdentity();
        api = new VAPI(nullptr, nullptr);
        QVERIFY(outside.isValid());
    }
    void cleanupTestCase() { delete api; }

    // Each test gets a fresh current project.
    void init()
    {
        // The counter goes up before each test or data row, giving P1, P2 and so on, so files left
        // by one never meet those of the next.
        const QString name = QStringLiteral("P%1").arg(++serial);
        QVERIFY(api->createProject(name));
        api->setBaseFolder(name);
        project = api->getBaseFolder();
        QCOMPARE(project, api->getWorkDirectory() + '/' + name);
    }

    void nestedWriteThenShorterRewrite()
    {
        QVERIFY(api->writeToFile("a rather long first text\n", "sub/dir/a.txt"));
        QCOMPARE(bytesOf(project + "/sub/dir/a.txt"), QByteArray("a rather long first text\n"));
        // The second text is shorter on purpose. Writing over the old bytes without cutting the
        // file would leave "shorther long first text".
        QVERIFY(api->writeToFile("short", "sub/dir/a.txt"));
        QCOMPARE(bytesOf(project + "/sub/dir/a.txt"), QByteArray("short"));
        QCOMPARE(api->readTextFile("sub/dir/a.txt"), QString("short"));
        QVERIFY(api->fileExist("sub/dir"));
        QVERIFY(!api->fileExist("sub/none"));
    }

    void failedWriteKeepsOldText_data()
    {
        QTest::addColumn<bool>("append");
        QTest::addColumn<QString>("cause");
        QTest::newRow("write, read-only folder") << false << "read-only";
        QTest::newRow("write, disk full") << false << "full";
        QTest::newRow("append, disk full") << true << "full";
    }
    void failedWriteKeepsOldText()
    {
        QFETCH(bool, append);
        QFETCH(QString, cause);
        const QByteArray old("import QtQuick 2.0\nItem {}\n");
        put(project + "/main.qml", old);
        // 200000 ASCII characters make 200000 bytes in UTF-8, well past the 65536 allowed below,
        // so the write breaks off after it may already have stored a part.
        const QString big(200000, QChar('x'));
        bool ok = true;
        if (cause == "read-only") {
            // Root may create files in a folder without write permission, so the call would
            // succeed and prove nothing.
            if (geteuid() == 0)
                QSKIP("file modes do not stop root");
            // Only the folder loses its write permission, not main.qml. A call that opened
            // main.qml and wrote straight into it would still succeed, and the test would fail.
            QVERIFY(QFile::setPermissions(project, QFile::ReadOwner | QFile::ExeOwner));
            ok = append ? api->appendToFile(big, "main.qml") : api->writeToFile(big, "main.qml");
            // The permission comes back before the checks, since a failing check leaves the
            // function at once and would leave a folder that cannot be emptied.
            QFile::setPermissions(project, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        } else {
            // The limit ends with this block, before the results are checked.
            FileSizeLimit limit(64 * 1024);
            ok = append ? api->appendToFile(big, "main.qml") : api->writeToFile(big, "main.qml");
        }
        QVERIFY(!ok);
        QCOMPARE(bytesOf(project + "/main.qml"), old);
        // No temporary file left behind.
        QCOMPARE(QDir(project).entryList(QDir::Files | QDir::Hidden), QStringList{"main.qml"});
    }

    void appendAddsLines()
    {
        // The first append has to create both the folder and the file. Each call ends its text
        // with a newline, so "a" and "b" become "a\nb\n".
        QVERIFY(api->appendToFile("a", "log/notes.txt"));
        QVERIFY(api->appendToFile("b", "log/notes.txt"));
        QCOMPARE(bytesOf(project + "/log/notes.txt"), QByteArray("a\nb\n"));
    }

    void textIsUtf8WhateverTheLocale()
    {
        // Runs with LC_ALL=C, which Qt 5.15 maps to UTF-8; a Latin-1 locale
        // codec stands for a platform whose locale encoding is not UTF-8.
        QTextCodec *const localeCodec = QTextCodec::codecForLocale();
        QTextCodec::setCodecForLocale(QTextCodec::codecForName("ISO-8859-1"));
        // The codec is global to the process. The guard puts it back even when a check below
        // returns early, so later tests do not run with Latin-1.
        const auto restore = qScopeGuard([localeCodec] { QTextCodec::setCodecForLocale(localeCodec); });
        // Latin-1 has ü and ß but not the Japanese characters, so going through the locale codec
        // would lose text. The last symbol takes two QChars and four UTF-8 bytes, and "\r\n" would
        // reveal a translation of line ends.
        const QString text = QString::fromUtf8("Grüße – 日本語 ✓ 𝄞\r\nline two\n");
        QVERIFY(api->writeToFile(text, "u.txt"));
        QCOMPARE(bytesOf(project + "/u.txt"), text.toUtf8());
        QCOMPARE(api->readTextFile("u.txt"), text);
        QVERIFY(api->appendToFile(QString::fromUtf8("é"), "u.txt"));
        QCOMPARE(bytesOf(project + "/u.txt"), (text + QString::fromUtf8("é\n")).toUtf8());
    }

    void byteOrderMarkSelectsEncoding_data()
    {
        QTest::addColumn<QByteArray>("codec");
        QTest::addColumn<QByteArray>("bom");
        QTest::newRow("UTF-8") << QByteArray("UTF-8") << QByteArray("\xEF\xBB\xBF");
        QTest::newRow("UTF-16LE") << QByteArray("UTF-16LE") << QByteArray("\xFF\xFE");
        QTest::newRow("UTF-16BE") << QByteArray("UTF-16BE") << QByteArray("\xFE\xFF");
        // The length is given because the mark contains zero bytes. Without it the array would end
        // after FF FE, which is the UTF-16LE mark. For the same reason a reader has to test for
        // the longer mark first.
        QTest::newRow("UTF-32LE") << QByteArray("UTF-32LE") << QByteArray("\xFF\xFE\x00\x00", 4);
    }
    void byteOrderMarkSelectsEncoding()
    {
        QFETCH(QByteArray, codec);
        QFETCH(QByteArray, bom);
        const QString text = QString::fromUtf8("Ünïcode ✓\r\n");
        // IgnoreHeader keeps the encoder from writing a mark of its own, so the file holds exactly
        // the one from the data row.
        QScopedPointer<QTextEncoder> encoder(
            QTextCodec::codecForName(codec)->makeEncoder(QTextCodec::IgnoreHeader));
        put(project + "/bom.txt", bom + encoder->fromUnicode(text));
        QCOMPARE(api->readTextFile("bom.txt"), text);
    }

    // QString() equals an empty string here, so this checks for no text, not for a null string.
    void unreadableFileReadsEmpty() { QCOMPARE(api->readTextFile("no/such.qml"), QString()); }

    void copyToItselfLeavesFile_data()
    {
        QTest::addColumn<QString>("dest");
        QTest::newRow("same text") << "images/a.png";
        QTest::newRow("dot segment") << "./images/a.png";
        QTest::newRow("parent segment") << "images/../images/a.png";
        QTest::newRow("file URL") << "URL";
        QTest::newRow("link to the source") << "link.png";
    }
    // Each destination leads back to the source. A copy that first removed or emptied its
    // destination would destroy the picture, so the call has to succeed and leave the bytes alone.
    void copyToItselfLeavesFile()
    {
        QFETCH(QString, dest);
        put(project + "/images/a.png", "picture");
        QVERIFY(QFile::link(project + "/images/a.png", project + "/link.png"));
        // The data function runs before init() has made this row's project, so the row carries
        // only a marker and the URL is built here.
        if (dest == "URL")
            dest = QUrl::fromLocalFile(project + "/images/a.png").toString();
        QVERIFY(api->copyFile("images/a.png", dest));
        QCOMPARE(bytesOf(project + "/images/a.png"), QByteArray("picture"));
        // The link must still be a link and not have been replaced by a regular copy.
        QVERIFY(QFileInfo(project + "/link.png").isSymLink());
    }

    void copyReplacesOnlyWhenComplete()
    {
        put(project + "/old.png", "old destination");
        put(project + "/new.png", "new picture");
        QVERIFY(!api->copyFile("missing.png", "old.png"));
        QCOMPARE(bytesOf(project + "/old.png"), QByteArray("old destination"));
        QVERIFY(api->copyFile("new.png", "deep/er/copy.png"));
        QCOMPARE(bytesOf(project + "/deep/er/copy.png"), QByteArray("new picture"));
        QVERIFY(api->copyFile("new.png", "old.png"));
        QCOMPARE(bytesOf(project + "/old.png"), QByteArray("new picture"));
        put(project + "/huge.png", QByteArray(100000, 'h'));
        {
            // 100000 bytes against a limit of 4096 make the copy fail partway. The old destination
            // must survive that, as it survived the missing source above.
            FileSizeLimit limit(4096);
            QVERIFY(!api->copyFile("huge.png", "old.png"));
        }
        QCOMPARE(bytesOf(project + "/old.png"), QByteArray("new picture"));
    }

    void copyFileToDirNames_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two suffixes") << "photo.thumb.png"
                                      << "images/photo.thumb.png";
        QTest::newRow("no suffix") << "README"
                                   << "images/README";
        QTest::newRow("hidden") << ".hidden"
                                << "images/.hidden";
        QTest::newRow("non-ASCII") << QString::fromUtf8("caf\u00e9.jpg")
                                   << QString::fromUtf8("images/caf\u00e9.jpg");
    }
    void copyFileToDirNames()
    {
        QFETCH(QString, source);
        QFETCH(QString, expected);
        // The two encodings differ only when the name has a character beyond ASCII: "README" is
        // the same in both, while "café.jpg" takes 8 bytes in Latin-1 and 9 in UTF-8.
        if (QTextCodec::codecForLocale()->name() != "UTF-8" && source.toLatin1() != source.toUtf8())
            QSKIP("file names beyond ASCII need a UTF-8 locale in Qt 5");
        const QString src = outside.path() + '/' + source;
        put(src, "bytes of " + source.toUtf8());
        // The source goes in as a file URL and the result is a path relative to the project, ready
        // to be used as the source of the second copy.
        QCOMPARE(api->copyFileToDir(QUrl::fromLocalFile(src).toString(), "images"), expected);
        QCOMPARE(bytesOf(project + '/' + expected), "bytes of " + source.toUtf8());
        // Copying the project's own copy again gives the same name.
        QCOMPARE(api->copyFileToDir(expected, "images"), expected);
        QCOMPARE(bytesOf(project + '/' + expected), "bytes of " + source.toUtf8());
        // A missing source gives an empty string, the only sign of failure the caller gets.
        QCOMPARE(api->copyFileToDir(outside.path() + "/missing.png", "images"), QString());
    }

    void resolveUrlBranches_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("in the project and the library") << "tst_files/both.png"
                                                        << "PROJECT";
        QTest::newRow("in the library only") << "tst_files/library_only.png"
                                             << "file::/Velmo/Components/tst_files/library_only.png";
        QTest::newRow("nowhere") << "tst_files/nowhere.png"
                                 << "tst_files/nowhere.png";
        QTest::newRow("network URL") << "http://127.0.0.1/a.png"
                                     << "http://127.0.0.1/a.png";
    }
    void resolveUrlBranches()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        put(project + "/tst_files/both.png", "project copy");
        // The project path is not known when the rows are built, so the marker is replaced here. A
        // path found nowhere and a network URL come back unchanged.
        if (expected == "PROJECT")
            expected = QUrl::fromLocalFile(project + '/' + path).toString();
        QCOMPARE(api->resolveUrl(path), expected);
    }

    void qmlFileListFilters()
    {
        // The png is left out for its suffix, .hidden.qml for being hidden and folder.qml for
        // being a folder, while UPPER.QML shows that the suffix is matched without regard to case.
        for (const char *name : {"main.qml", "notes.txt", "lib.js", "logo.png", "UPPER.QML", ".hidden.qml"})
            put(project + '/' + name, "x");
        QDir(project).mkdir("folder.qml");
        const QStringList listed = api->getQMLFileList();
        // Comparing sets leaves the order open, but it would also hide duplicates; the size check
        // below catches those.
        QCOMPARE(QSet<QString>(listed.begin(), listed.end()),
                 QSet<QString>({"main.qml", "notes.txt", "lib.js", "UPPER.QML"}));
        QCOMPARE(listed.size(), 4);
    }

    void renameRemoveAndExist()
    {
        put(project + "/a.txt", "a");
        put(project + "/b.txt", "b");
        // Renaming onto an existing file is refused and leaves the target's content as it was.
        // Removing the same file twice succeeds once, and fileExist() also accepts folders.
        QVERIFY(!api->renameFile("a.txt", "b.txt"));
        QCOMPARE(bytesOf(project + "/b.txt"), QByteArray("b"));
        QVERIFY(api->renameFile("a.txt", "c.txt"));
        QVERIFY(!api->fileExist("a.txt"));
        QVERIFY(api->removeFile("c.txt"));
        QVERIFY(!api->removeFile("c.txt"));
        QDir(project).mkdir("images");
        QVERIFY(api->fileExist("images"));
    }

    void fontsLoadOnce()
    {
        const QString dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
        const QString liberation = "/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf";
        if (!QFile::exists(dejavu) || !QFile::exists(liberation))
            QSKIP("test fonts not installed");
        QDir(project).mkdir("fonts");
        QVERIFY(QFile::copy(dejavu, project + "/fonts/DejaVuSans.ttf"));
        // The same font under a second name, with its suffix in capitals, must not list its family
        // twice. The broken file must add nothing and not stop the others from loading.
        QVERIFY(QFile::copy(dejavu, project + "/fonts/SameFamily.TTF"));
        QVERIFY(QFile::copy(liberation, project + "/fonts/Serif.ttf"));
        put(project + "/fonts/broken.ttf", "not a font");

        // Taken before the project's fonts are loaded, as the baseline: getFonts() has to return
        // this list first, in the same order, with the new families after it.
        const QStringList before = api->getFonts(false);
        const QStringList first = api->getFonts();
        QCOMPARE(first.mid(0, before.size()), before);
        const QStringList added = first.mid(before.size());
        QCOMPARE(QSet<QString>(added.begin(), added.end()),
                 QSet<QString>({"DejaVu Sans", "Liberation Serif"}));
        QCOMPARE(added.size(), 2);
        // A second call adds nothing, and once loaded the families also appear in getFonts(false).
        QCOMPARE(api->getFonts(), first);
        QCOMPARE(api->getFonts(false), first);
    }
};

// The moc include below is needed because a class with Q_OBJECT is defined in this .cpp and not in
// a header.
QTEST_MAIN(TstFiles)
#include "tst_files.moc"
