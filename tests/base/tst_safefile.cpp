/*
 * Checks that SafeFile's writes, copies and renames leave either the complete new content or the
 * untouched old file, and that its text reader honours byte-order marks. Failures are real ones:
 * missing folders, a read-only folder, and a lowered file size limit that stops a write part-way.
 * The tests work below one temporary folder, and the write and copy tests then list their folder
 * to show that no temporary file was left. The size limit belongs to the whole process, so it is
 * raised again before a result is checked.
 */
#include "base/safefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

// The marker text keeps a file that cannot be opened apart from one that exists and is empty.
static QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

static bool writeBytes(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// addColumn and QFETCH can carry the mode in a table only once Qt's meta-type system knows the
// type.
Q_DECLARE_METATYPE(SafeFile::Mode)

class TstSafeFile : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;

private slots:
    void initTestCase() { QVERIFY(tmp.isValid()); }

    // A write either replaces the whole file or leaves the old one, and
    // reports which; nothing else is left in the folder.
    void atomicWrite_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("ok");
        QTest::newRow("new file") << "none" << true;
        QTest::newRow("over an old file") << "old" << true;
        QTest::newRow("folder missing") << "nofolder" << false;
        QTest::newRow("target is a folder") << "dir" << false;
        QTest::newRow("write fails part-way, the old file stays") << "fsize" << false;
        QTest::newRow("read-only folder keeps the old file") << "readonly" << false;
    }
    void atomicWrite()
    {
        QFETCH(QString, setup);
        QFETCH(bool, ok);
        // Each row gets a folder named after its tag, so the listing at the end sees that row's
        // files alone.
        const QString dir = tmp.path() + "/write-" + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_');
        QVERIFY(QDir().mkpath(dir));
        QString target = dir + "/page.qml";
        if (setup == "old" || setup == "readonly" || setup == "fsize")
            QVERIFY(writeBytes(target, "old text\n"));
        if (setup == "nofolder")
            target = dir + "/missing/page.qml";
        if (setup == "dir")
            QVERIFY(QDir().mkpath(target));
        if (setup == "readonly") {
            // Permission bits do not stop root, so the write would succeed there and the row would
            // prove nothing.
            if (geteuid() == 0)
                QSKIP("root writes into read-only folders");
            QVERIFY(QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner));
        }
        // The two-byte character and the CR LF would show any re-encoding or line end translation,
        // since the file is compared byte for byte.
        const QByteArray text = QByteArray("new text \xc3\xa9\r\nsecond line\n");
        // A file size limit makes the write itself fail, also for root.
        rlimit oldLimit{};
        if (setup == "fsize") {
            // By default this signal ends the process when a write passes the limit; ignored, the
            // write call returns an error that SafeFile can report.
            std::signal(SIGXFSZ, SIG_IGN);
            QCOMPARE(getrlimit(RLIMIT_FSIZE, &oldLimit), 0);
            // The text is 25 bytes long, so a limit of 8 stops it part-way. The hard limit stays
            // as it was, which is what allows an ordinary user to raise the soft one again.
            const rlimit small{8, oldLimit.rlim_max};
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        }
        const bool wrote = SafeFile::writeAtomically(target, text);
        // Done before any check of the result, because a failing QCOMPARE leaves the function and
        // the limit would then hit later tests.
        if (setup == "fsize")
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &oldLimit), 0);
        // Without write permission the temporary folder could not be emptied when tmp is
        // destroyed.
        if (setup == "readonly")
            QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(wrote, ok);
        if (ok)
            QCOMPARE(readAll(target), text);
        else if (setup == "readonly" || setup == "fsize")
            QCOMPARE(readAll(target), QByteArray("old text\n"));
        // No temporary file stays behind.
        const QStringList expected = setup == "nofolder" ? QStringList() : QStringList{"page.qml"};
        // AllEntries includes folders, so the row whose target is a folder also finds "page.qml"
        // here.
        QCOMPARE(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), expected);
    }

    // Text files are UTF-8 unless a byte-order mark says otherwise; line
    // ends pass unchanged; a missing file reads as failure and empty text.
    void readText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        const QString sample = QString::fromUtf8("Caf\xc3\xa9 \xe2\x82\xac\r\nline\n");
        QTest::newRow("utf-8") << sample.toUtf8() << sample;
        QTest::newRow("utf-8 with mark") << QByteArray("\xef\xbb\xbf") + sample.toUtf8() << sample;
        QByteArray le("\xff\xfe"), be("\xfe\xff");
        // Each UTF-16 unit is written as two bytes. The euro sign, U+20AC, becomes AC 20 in the
        // little-endian text and 20 AC in the big-endian one.
        for (QChar c : sample) {
            le.append(char(c.unicode() & 0xff)).append(char(c.unicode() >> 8));
            be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xff));
        }
        QTest::newRow("utf-16 little-endian mark") << le << sample;
        QTest::newRow("utf-16 big-endian mark") << be << sample;
        // Read as Latin-1 these two bytes would be two characters; as UTF-8 they are the single
        // U+00E9.
        QTest::newRow("not latin-1 without a mark") << QByteArray("\xc3\xa9") << QString(QChar(0xe9));
        QTest::newRow("empty") << QByteArray() << QString();
    }
    void readText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        const QString path = tmp.path() + "/read.txt";
        QVERIFY(writeBytes(path, bytes));
        // The old value shows that readText sets the text itself, on failure as well as for an
        // empty file.
        QString out = "stale";
        QVERIFY(SafeFile::readText(path, &out));
        QCOMPARE(out, text);
        out = "stale";
        QVERIFY(!SafeFile::readText(tmp.path() + "/no-such.txt", &out));
        QCOMPARE(out, QString());
    }

    // The one copy routine: a complete copy or the old target; the mode is
    // the source's or a new file's.
    void copyFile_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<SafeFile::Mode>("mode");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("sizeLimit"); // the copy's writes fail past 1 KB
        QTest::newRow("keep mode") << "src.bin" << SafeFile::Mode::KeepMode << true << false;
        QTest::newRow("new file mode") << "src.bin" << SafeFile::Mode::NewFileMode << true << false;
        QTest::newRow("missing source") << "none.bin" << SafeFile::Mode::KeepMode << false << false;
        QTest::newRow("source is a folder") << "folder" << SafeFile::Mode::KeepMode << false << false;
        QTest::newRow("empty name") << "" << SafeFile::Mode::KeepMode << false << false;
        QTest::newRow("write fails part-way") << "src.bin" << SafeFile::Mode::KeepMode << false << true;
    }
    void copyFile()
    {
        QFETCH(QString, source);
        QFETCH(SafeFile::Mode, mode);
        QFETCH(bool, ok);
        QFETCH(bool, sizeLimit);
        const QString dir = tmp.path() + "/copy";
        QDir(dir).removeRecursively();
        QVERIFY(QDir().mkpath(dir + "/folder"));
        // Larger than one copy chunk, so the loop runs more than once.
        QByteArray data(int(SafeFile::kCopyChunk * 2 + 17), 'x');
        // Different first and last bytes make chunks written in the wrong order visible, which a
        // run of equal bytes would hide.
        data[0] = 'a';
        data[data.size() - 1] = 'z';
        QVERIFY(writeBytes(dir + "/src.bin", data));
        QVERIFY(QFile::setPermissions(dir + "/src.bin", QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(writeBytes(dir + "/dest.bin", "old"));
        // The source lacks read permission for others and the target has it, so this one bit later
        // tells whose mode the target carries.
        QVERIFY(QFile::setPermissions(dir + "/dest.bin", QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
        const QString from = source.isEmpty() ? QString() : dir + '/' + source;
        rlimit oldLimit{};
        // The limit is set after both files are written, so it affects the copy and not the
        // preparation.
        if (sizeLimit) {
            std::signal(SIGXFSZ, SIG_IGN);
            QCOMPARE(getrlimit(RLIMIT_FSIZE, &oldLimit), 0);
            const rlimit small{1024, oldLimit.rlim_max};
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        }
        const bool copied = SafeFile::copyFile(from, dir + "/dest.bin", mode);
        if (sizeLimit)
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &oldLimit), 0);
        QCOMPARE(copied, ok);
        QCOMPARE(readAll(dir + "/dest.bin"), ok ? data : QByteArray("old"));
        const bool readOther = QFileInfo(dir + "/dest.bin").permissions().testFlag(QFile::ReadOther);
        // The bit goes away just when a KeepMode copy succeeds. A failed copy leaves the old
        // target with its own mode, and NewFileMode is expected to give a file others can read.
        QCOMPARE(readOther, !(ok && mode == SafeFile::Mode::KeepMode));
        QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList({"dest.bin", "src.bin"}));
    }

    // A rename replaces the target whole; a failed one leaves both files.
    void replaceWith()
    {
        const QString dir = tmp.path() + "/rename";
        QVERIFY(QDir().mkpath(dir));
        QVERIFY(writeBytes(dir + "/new", "new"));
        QVERIFY(writeBytes(dir + "/old", "old"));
        QVERIFY(SafeFile::replaceWith(dir + "/new", dir + "/old"));
        QCOMPARE(readAll(dir + "/old"), QByteArray("new"));
        QVERIFY(!QFileInfo::exists(dir + "/new"));
        QVERIFY(!SafeFile::replaceWith(dir + "/gone", dir + "/old"));
        // Here the source exists and the target's folder does not, so the rename fails and the
        // source must still be in place afterwards.
        QVERIFY(!SafeFile::renameOver(dir + "/old", dir + "/missing/old"));
        QCOMPARE(readAll(dir + "/old"), QByteArray("new"));
    }
};

QTEST_GUILESS_MAIN(TstSafeFile)
#include "tst_safefile.moc"
