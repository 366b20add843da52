/*
 * Checks how the dirmap, a text file with one "name revision" line per project file, is read,
 * rewritten and used to delete files that dropped out of it, and how the one-line revision file is
 * read and written. Each case builds a project in a temporary folder, calls Dirmap or RevisionFile
 * on it and compares the results with the bytes and files on disk. Slots ending in _data supply
 * the rows for the slot of the same name. Names and revisions are parallel lists: entry i of one
 * belongs to entry i of the other.
 */
#include "base/dirmap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

// The marker keeps a file that cannot be opened apart from an empty one when contents are
// compared.
static QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Parent folders are created first, so cases can name nested files directly. A failed QVERIFY
// marks the test as failed but returns only from this helper; the caller goes on.
static void writeBytes(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

class TstDirmap : public QObject
{
    Q_OBJECT

private slots:
    // The last blank separates name and number, so "images/my photo.png 7" keeps the blank in its
    // name. A number that cannot be read becomes 0. Without any blank the name is empty and the
    // whole line is tried as the number: "42" gives 42, "x7" gives 0.
    void reader_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<int>>("revs");
        QTest::newRow("name with blanks")
            << QByteArray("images/my photo.png 7\n") << QStringList{"images/my photo.png"} << QList<int>{7};
        QTest::newRow("not a number")
            << QByteArray("main.qml abc\n") << QStringList{"main.qml"} << QList<int>{0};
        QTest::newRow("negative") << QByteArray("main.qml -2\n") << QStringList{"main.qml"} << QList<int>{-2};
        QTest::newRow("one character skipped") << QByteArray("x\nb 1\n") << QStringList{"b"} << QList<int>{1};
        QTest::newRow("no blank") << QByteArray("x7\n") << QStringList{""} << QList<int>{0};
        QTest::newRow("digits without blank") << QByteArray("42\n") << QStringList{""} << QList<int>{42};
        QTest::newRow("crlf") << QByteArray("a.png 1\r\nb c.png 2\r\n") << QStringList{"a.png", "b c.png"}
                              << QList<int>{1, 2};
        // The reader reports both entries in file order; picking one of them is left to its
        // callers.
        QTest::newRow("duplicates stay")
            << QByteArray("a.png 1\na.png 3\n") << QStringList{"a.png", "a.png"} << QList<int>{1, 3};
        QTest::newRow("no final line feed")
            << QByteArray("a 1\nb 2") << QStringList{"a", "b"} << QList<int>{1, 2};
        // The literal is split because a hex escape takes every hex digit that follows: \x9f
        // directly before the "e" would be read as \x9fe.
        QTest::newRow("utf-8") << QByteArray("bilder/gr\xc3\xbc\xc3\x9f"
                                             "e.png 4\n")
                               << QStringList{QString::fromUtf8("bilder/gr\xc3\xbc\xc3\x9f"
                                                                "e.png")}
                               << QList<int>{4};
        // Without special treatment the mark would become part of the first name, and main.qml
        // would not be found under it.
        QTest::newRow("utf-8 byte-order mark")
            << QByteArray("\xef\xbb\xbfmain.qml 1\n") << QStringList{"main.qml"} << QList<int>{1};
        QTest::newRow("empty name line") << QByteArray(" 0\n") << QStringList{""} << QList<int>{0};
        // Refused are a leading "..", an absolute path, a drive letter, a backslash, a ".."
        // further inside and a control character. Of the seven lines only images/a.png remains,
        // and its revision 6 stays paired with it.
        QTest::newRow("names that leave the project are dropped")
            << QByteArray("../up 1\n/abs 2\nC:/x 3\na\\b 4\nok/../../x 5\nimages/a.png 6\nta\tb 7\n")
            << QStringList{"images/a.png"} << QList<int>{6};
        QTest::newRow("empty lines skipped")
            << QByteArray("\n\r\na 1\n\n") << QStringList{"a"} << QList<int>{1};
        // 99999999999 exceeds the int range (2147483647) and counts as unreadable, so it gives 0
        // and not a truncated value.
        QTest::newRow("too large for int")
            << QByteArray("a 99999999999\n") << QStringList{"a"} << QList<int>{0};
        // Blank lines fill a map to the size of the case.
        const auto sized = [](qint64 size) {
            QByteArray map("a 1\n");
            // The entry takes 4 bytes, so size - 4 line feeds follow; they add no names.
            return map + QByteArray(int(size - map.size()), '\n');
        };
        QTest::newRow("map at the size limit")
            << sized(Dirmap::kMaxBytes) << QStringList{"a"} << QList<int>{1};
        // The limit itself is still accepted. One byte more yields nothing at all, not the entries
        // that would have fitted.
        QTest::newRow("map past the size limit refused")
            << sized(Dirmap::kMaxBytes + 1) << QStringList() << QList<int>();
    }
    void reader()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, names);
        QFETCH(QList<int>, revs);
        QTemporaryDir dir;
        writeBytes(dir.filePath("dirmap"), bytes);
        // The 99 must be gone afterwards: the reader replaces the list it is given and does not
        // append to it.
        QList<int> got{99};
        QCOMPARE(readDirmapFile(dir.filePath("dirmap"), got), names);
        QCOMPARE(got, revs);
        // The same rule on fetched bytes.
        QCOMPARE(readDirmapData(bytes, got), names);
        // The list still held the revisions from the file, so this also shows that a second read
        // starts afresh.
        QCOMPARE(got, revs);
    }

    // A missing map is no error but an empty one, and revisions from an earlier call must not
    // survive it.
    void missingFileIsEmpty()
    {
        QTemporaryDir dir;
        QList<int> revs{1, 2};
        QVERIFY(readDirmapFile(dir.filePath("dirmap"), revs).isEmpty());
        QVERIFY(revs.isEmpty());
        QVERIFY(Dirmap::readMap(dir.path()).isEmpty());
    }

    void readMapTakesLastDuplicate()
    {
        QTemporaryDir dir;
        writeBytes(dir.filePath("dirmap"), "a.png 1\nmain.qml 2\na.png 9\n");
        const QVariantMap m = Dirmap::readMap(dir.path());
        QCOMPARE(m.size(), 2);
        QCOMPARE(m.value("a.png"), QVariant(9));
        // Variants of different numeric types can compare equal, so the type is checked
        // separately.
        QCOMPARE(m.value("a.png").userType(), int(QMetaType::Int));
    }

    // The list alone decides names and order of the new map. A name known to the old map gets its
    // revision plus one, a new one starts at 0, and files only the old map names are deleted. In
    // the first row main.qml goes from 3 to 4, logo.png gets 0 although it is already on disk, and
    // old.png is removed.
    void listWriter_data()
    {
        QTest::addColumn<QByteArray>("oldMap");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("listf");
        QTest::addColumn<QByteArray>("newMap");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QStringList>("deleted");
        QTest::newRow("raise, add, delete")
            << QByteArray("main.qml 3\nold.png 1\n") << QStringList{"main.qml", "old.png", "logo.png"}
            << "main.qml\nlogo.png" << QByteArray("main.qml 4\nlogo.png 0\n")
            << QStringList{"main.qml", "logo.png"} << QStringList{"old.png"};
        // Splitting an empty list gives one empty name, hence the line " 0". Everything in the old
        // map has dropped out and is deleted, also in subfolders.
        QTest::newRow("empty list") << QByteArray("a.png 1\nimages/b c.png 2\n")
                                    << QStringList{"a.png", "images/b c.png"} << "" << QByteArray(" 0\n")
                                    << QStringList{} << QStringList{"a.png", "images/b c.png"};
        QTest::newRow("no old map") << QByteArray() << QStringList{"x.qml"} << "x.qml\ny.qml"
                                    << QByteArray("x.qml 0\ny.qml 0\n") << QStringList{"x.qml"}
                                    << QStringList{};
        // The last entry counts: 5 + 1 = 6, not 1 + 1 = 2.
        QTest::newRow("later duplicate wins")
            << QByteArray("a.png 1\na.png 5\n") << QStringList{"a.png"} << "a.png" << QByteArray("a.png 6\n")
            << QStringList{"a.png"} << QStringList{};
        QTest::newRow("trailing line feed keeps an empty name")
            << QByteArray("a 2\n") << QStringList{"a"} << "a\n"
            << QByteArray("a 3\n 0\n") << QStringList{"a"} << QStringList{};
        // Names differing only in case are two files: A.png is deleted and a.png begins at 0
        // instead of 2.
        QTest::newRow("case-sensitive names")
            << QByteArray("A.png 1\n") << QStringList{"A.png"} << "a.png" << QByteArray("a.png 0\n")
            << QStringList{} << QStringList{"A.png"};
        QTest::newRow("utf-8 names") << QByteArray("gr\xc3\xbc\xc3\x9f"
                                                   "e.png 1\n")
                                     << QStringList{QString::fromUtf8("gr\xc3\xbc\xc3\x9f"
                                                                      "e.png")}
                                     << QString::fromUtf8("gr\xc3\xbc\xc3\x9f"
                                                          "e.png")
                                     << QByteArray("gr\xc3\xbc\xc3\x9f"
                                                   "e.png 2\n")
                                     << QStringList{QString::fromUtf8("gr\xc3\xbc\xc3\x9f"
                                                                      "e.png")}
                                     << QStringList{};
        // The old map lists its own file and the new list does not, which would normally delete
        // the map just written.
        QTest::newRow("the map itself is never deleted")
            << QByteArray("dirmap 1\n") << QStringList{} << "x" << QByteArray("x 0\n")
            << QStringList{"dirmap"} << QStringList{};
    }
    void listWriter()
    {
        QFETCH(QByteArray, oldMap);
        QFETCH(QStringList, files);
        QFETCH(QString, listf);
        QFETCH(QByteArray, newMap);
        QFETCH(QStringList, kept);
        QFETCH(QStringList, deleted);
        QTemporaryDir dir;
        // An empty column stands for no map file at all, not for an empty one.
        if (!oldMap.isEmpty())
            writeBytes(dir.filePath("dirmap"), oldMap);
        for (const QString &f : files)
            writeBytes(dir.filePath(f), "content");
        QVERIFY(Dirmap::updateFromList(dir.path(), listf));
        QCOMPARE(readAll(dir.filePath("dirmap")), newMap);
        for (const QString &f : kept)
            QVERIFY2(QFile::exists(dir.filePath(f)), qPrintable(f));
        for (const QString &f : deleted)
            QVERIFY2(!QFile::exists(dir.filePath(f)), qPrintable(f));
    }

    void listWriterNeverDeletesOutside()
    {
        QTemporaryDir root;
        // The project lies two folders deep, so the ".." paths used below still end inside the
        // temporary folder.
        const QString project = root.filePath("sandbox/project");
        QDir().mkpath(project);
        writeBytes(root.filePath("sandbox/other/main.qml"), "outside");
        writeBytes(root.filePath("abs.qml"), "absolute");
        // The three entries try a parent folder, an absolute path and a ".." behind an inner
        // folder. None is in the new list, so each would be deleted if the old map were followed
        // blindly.
        writeBytes(project + "/dirmap", "../other/main.qml 1\n" + root.filePath("abs.qml").toUtf8() +
                                            " 1\nimages/../../other/main.qml 2\n");
        QVERIFY(Dirmap::updateFromList(project, "main.qml"));
        QCOMPARE(readAll(root.filePath("sandbox/other/main.qml")), QByteArray("outside"));
        QCOMPARE(readAll(root.filePath("abs.qml")), QByteArray("absolute"));
        // The outside main.qml does not count as an earlier entry for the project's own, which
        // therefore starts at 0.
        QCOMPARE(readAll(project + "/dirmap"), QByteArray("main.qml 0\n"));
    }

    void mapWriter()
    {
        QTemporaryDir dir;
        writeBytes(dir.filePath("dirmap"), "old.png 1\n");
        writeBytes(dir.filePath("old.png"), "x");
        // The values are written as given, not raised, and are converted to whole numbers: the
        // string "7" becomes 7 and 2.0 becomes 2. The lines follow the sorted keys of the map.
        QVariantMap m{{"main.qml", 5}, {"a.png", 0}, {"b c.png", QString("7")}, {"n", 2.0}};
        QVERIFY(Dirmap::updateFromMap(dir.path(), m));
        QCOMPARE(readAll(dir.filePath("dirmap")), QByteArray("a.png 0\nb c.png 7\nmain.qml 5\nn 2\n"));
        QVERIFY(QFile::exists(dir.filePath("old.png"))); // the map writer deletes nothing
    }

    // A map that cannot be written is reported, the old one stays whole and
    // nothing is deleted on its account.
    void failedWriteKeepsOldMap()
    {
        // Root may write in spite of the permissions, so the failure could not be brought about.
        if (QFileInfo(QDir::tempPath()).isWritable() && ::geteuid() == 0)
            QSKIP("permissions are not enforced for root");
        QTemporaryDir dir;
        writeBytes(dir.filePath("dirmap"), "a.png 1\nold.png 2\n");
        writeBytes(dir.filePath("old.png"), "x");
        // Without write permission on the folder, entries can be neither created, renamed nor
        // deleted in it, while dirmap stays readable.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        const bool listResult = Dirmap::updateFromList(dir.path(), "a.png");
        const bool mapResult = Dirmap::updateFromMap(dir.path(), {{"a.png", 4}});
        // The permissions come back before any check, since a failing QVERIFY leaves the slot at
        // once and the temporary folder could then not be cleaned up.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(!listResult);
        QVERIFY(!mapResult);
        QCOMPARE(readAll(dir.filePath("dirmap")), QByteArray("a.png 1\nold.png 2\n"));
        QVERIFY(QFile::exists(dir.filePath("old.png")));
    }

    void unwritableMapIsReported()
    {
        QTemporaryDir dir;
        // The inner folder keeps dirmap from being empty, so it cannot simply be replaced by a
        // file or removed.
        QVERIFY(QDir().mkpath(dir.filePath("dirmap/inside"))); // a folder where the map belongs
        QVERIFY(!Dirmap::updateFromMap(dir.path(), {{"a.png", 1}}));
        QVERIFY(!Dirmap::updateFromList(dir.path(), "a.png"));
        QVERIFY(QFileInfo(dir.filePath("dirmap/inside")).isDir());
    }

    // Only the first line counts, without its line end, whether LF or CRLF. The revision stays
    // text and is not converted to a number.
    void revisionFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("revision");
        QTest::newRow("plain") << QByteArray("12\n") << "12";
        QTest::newRow("first line only") << QByteArray("7\r\nextra\n") << "7";
        QTest::newRow("no end of line") << QByteArray("3") << "3";
        QTest::newRow("empty") << QByteArray("") << "";
    }
    void revisionFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, revision);
        QTemporaryDir dir;
        writeBytes(dir.filePath("revision"), bytes);
        QCOMPARE(RevisionFile::read(dir.filePath("revision")), revision);
    }

    // Writing adds a line feed and reading takes it off again: "12" is stored as "12\n" and comes
    // back as "12". A missing file reads as an empty string.
    void revisionWriteRoundTrip()
    {
        QTemporaryDir dir;
        QCOMPARE(RevisionFile::read(dir.filePath("revision")), QString());
        QVERIFY(RevisionFile::write(dir.filePath("revision"), "12"));
        QCOMPARE(readAll(dir.filePath("revision")), QByteArray("12\n"));
        QCOMPARE(RevisionFile::read(dir.filePath("revision")), QString("12"));
        // Missing parent folders are not created; the write reports failure instead.
        QVERIFY(!RevisionFile::write(dir.filePath("no/such/folder/revision"), "1"));
    }
};

QTEST_GUILESS_MAIN(TstDirmap)
#include "tst_dirmap.moc"
