// Page text methods: reading a page, ranges, searches, prototypes and the
// editor canvas file.
#include "api/vapi.h"
#include "app/startup.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>
#include <climits>

// Checks how VAPI reads, cuts, edits and searches the page text, and how it reads prototypes and
// writes the canvas file. Each test function, and each data row, gets a new VAPI from init, so
// page text and history never pass from one row to the next. Files do: they go to the page folder,
// which is not emptied in between. The tests for missing files therefore depend on names that no
// other test writes.
class TstSourceText : public QObject
{
    Q_OBJECT

    std::unique_ptr<VAPI> vapi;

    // Writes a file where VAPI will look for the same relative name. Returns the full path, or an
    // empty string if the file can't be opened.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = vapi->resolvePath(name);
        // QFile creates no folders, so the parent has to exist before open.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return QString();
        // WriteOnly has emptied any earlier file, so no old tail remains. The destructor of f
        // closes the file on return, so the bytes are on disk before VAPI reads them.
        f.write(bytes);
        return path;
    }

private slots:
    // The canvas file is copied from the program's resources.
    void initTestCase() { Startup::initResources(); }
    // Runs before each test function and each data row. If its check fails, Qt Test skips the test
    // it was preparing.
    void init()
    {
        vapi.reset(new VAPI(nullptr));
        // The base folder moves only to a project folder that exists; else
        // it stays in the program's folder, which other tests share.
        QDir().mkpath(vapi->getWorkDirectory() + QStringLiteral("/page"));
        vapi->setBaseFolder(QStringLiteral("page"));
        // An empty name resolves to the base folder itself. Stopping here keeps the files of a
        // test out of the program's folder if the base did not move.
        QCOMPARE(vapi->resolvePath(QString()), vapi->getWorkDirectory() + QStringLiteral("/page"));
    }
    void cleanup() { vapi.reset(); }

    void readSourceCode_data()
    {
        // Mostly a file name, but "file-url", "folder" and "missing.qml" select a special setup in
        // the test.
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("text");
        QTest::newRow("relative, line ends kept")
            << "main.qml" << QByteArray("Item {\r\n  x: 1\n}\r\n") << true << "Item {\r\n  x: 1\n}\r\n";
        // The three bytes of the mark must not reach the text, where they would shift every offset
        // by one. The two bytes of the umlaut become one unit.
        QTest::newRow("UTF-8 with a byte-order mark")
            << "main.qml" << QByteArray("\xEF\xBB\xBFText { text: \"\xC3\xA4\" }") << true
            << QString::fromUtf8("Text { text: \"\xC3\xA4\" }");
        QTest::newRow("file URL") << "file-url" << QByteArray("Item {}") << true << "Item {}";
        QTest::newRow("existing empty file") << "main.qml" << QByteArray() << true << "";
        // Succeeds with an empty text, just as an existing empty file does; the result doesn't
        // show which of the two it was.
        QTest::newRow("missing file: a new page") << "missing.qml" << QByteArray() << true << "";
        // A failed read also empties the page: the expected text is "" and not the earlier page.
        QTest::newRow("a folder, not a file") << "folder" << QByteArray() << false << "";
    }
    void readSourceCode()
    {
        QFETCH(QString, argument);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, ok);
        QFETCH(QString, text);

        // Gives the page a text and a history, so the checks below show that reading replaces
        // both.
        vapi->setSourceCode(QStringLiteral("earlier page"));
        if (argument == "folder") {
            QDir().mkpath(vapi->resolvePath("folder"));
        } else if (argument == "file-url") {
            // The file is written under the base folder, but the URL carries its absolute path.
            argument = QUrl::fromLocalFile(write("url.qml", bytes)).toString();
        } else if (argument != "missing.qml") {
            write(argument, bytes);
        }
        // The spies are created after setSourceCode, so they count only the signals of the read.
        QSignalSpy newer(vapi.get(), &VAPI::newerEditingState);
        QSignalSpy older(vapi.get(), &VAPI::olderEditingState);
        QCOMPARE(vapi->readSourceCode(argument), ok);
        QCOMPARE(vapi->editedSourceCode(), text);
        // One state, the text read: both flags true.
        QCOMPARE(newer.count(), 1);
        QCOMPARE(older.count(), 1);
        QCOMPARE(newer.first().first().toBool(), true);
        QCOMPARE(older.first().first().toBool(), true);
        // One change and one step back must land on the text just read. This holds for the failed
        // read too, where that text is empty.
        vapi->setSourceCode(QStringLiteral("changed"));
        QCOMPARE(vapi->getBackwardSource(), text);
    }

    // Calls the method by name through the meta-object, the way QML reaches it, so it fails if the
    // method stops being invokable or returns another type.
    void readFailureIsVisibleToQml()
    {
        QDir().mkpath(vapi->resolvePath("folder"));
        // Starts as true, so the false checked below can only come from the call.
        bool ok = true;
        QVERIFY(QMetaObject::invokeMethod(vapi.get(), "readSourceCode", Q_RETURN_ARG(bool, ok),
                                          Q_ARG(QString, QStringLiteral("folder"))));
        QVERIFY(!ok);
        // The same call without a place for the result: callers that ignore it must keep working.
        QVERIFY(QMetaObject::invokeMethod(vapi.get(), "readSourceCode",
                                          Q_ARG(QString, QStringLiteral("folder"))));
    }

    void sourceCode_data()
    {
        QTest::addColumn<int>("beg");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("part");
        // The end is exclusive: 1 to 3 gives the units at 1 and 2.
        QTest::newRow("inside") << 1 << 3 << "bc";
        QTest::newRow("empty range") << 2 << 2 << "";
        QTest::newRow("end past the text") << 4 << 100 << "ef";
        QTest::newRow("start at the end") << 6 << 8 << "";
        QTest::newRow("start past the end") << 7 << 9 << "";
        // Positions before the text count towards the length but give nothing: -2 to 3 spans five
        // places, of which 0, 1 and 2 exist.
        QTest::newRow("negative start shortens the count") << -2 << 3 << "abc";
        QTest::newRow("negative range") << -5 << -3 << "";
        // An end before the start acts as no limit, so 3 to 1 gives everything from 3.
        // replaceSourceCode treats the same kind of range differently and changes nothing.
        QTest::newRow("reversed range runs to the end") << 3 << 1 << "def";
        // The distance between these limits does not fit in an int, so a plain end - beg would
        // overflow.
        QTest::newRow("extreme range") << INT_MIN << INT_MAX << "abcdef";
        QTest::newRow("extreme reversed range") << INT_MAX << INT_MIN << "";
    }
    void sourceCode()
    {
        QFETCH(int, beg);
        QFETCH(int, end);
        QFETCH(QString, part);
        vapi->setSourceCode(QStringLiteral("abcdef"));
        QCOMPARE(vapi->sourceCode(beg, end), part);
    }

    // The emoji takes positions 1 and 2, so b is at 3. Cutting, searching and replacing must agree
    // on this, since an offset from one is passed to another.
    void offsetsAreUtf16()
    {
        vapi->setSourceCode(QStringLiteral("a😀b"));
        QCOMPARE(vapi->sourceCode(1, 3), QStringLiteral("😀"));
        QCOMPARE(vapi->posInSourceCode(QStringLiteral("b")), 3);
        vapi->replaceSourceCode(1, 3, QStringLiteral("é"));
        QCOMPARE(vapi->editedSourceCode(), QStringLiteral("aéb"));
    }

    void replaceSourceCode_data()
    {
        QTest::addColumn<int>("beg");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("sc");
        QTest::addColumn<QString>("result");
        QTest::newRow("insert") << 2 << 2 << "X"
                                << "abXcdef";
        QTest::newRow("delete") << 1 << 3 << ""
                                << "adef";
        QTest::newRow("replace") << 1 << 3 << "XY"
                                 << "aXYdef";
        // 6 is the length of the text and the last start accepted; 7, further down, changes
        // nothing.
        QTest::newRow("append at the end") << 6 << 6 << "!"
                                           << "abcdef!";
        // An end too far is cut to the text's end, while a bad start rejects the whole edit.
        QTest::newRow("end past the text") << 4 << 100 << "Z"
                                           << "abcdZ";
        QTest::newRow("whole text") << 0 << INT_MAX << ""
                                    << "";
        QTest::newRow("start past the end: unchanged") << 7 << 7 << "!"
                                                       << "abcdef";
        // Stricter than sourceCode, which accepts a negative start and returns what lies inside
        // the text.
        QTest::newRow("negative start: unchanged") << -1 << 2 << "X"
                                                   << "abcdef";
        QTest::newRow("reversed range: unchanged") << 4 << 2 << "Z"
                                                   << "abcdef";
        QTest::newRow("extreme range: unchanged") << INT_MIN << INT_MAX << "Z"
                                                  << "abcdef";
        QTest::newRow("extreme reversed range: unchanged") << INT_MAX << INT_MIN << "Z"
                                                           << "abcdef";
    }
    void replaceSourceCode()
    {
        QFETCH(int, beg);
        QFETCH(int, end);
        QFETCH(QString, sc);
        QFETCH(QString, result);
        vapi->setSourceCode(QStringLiteral("abcdef"));
        vapi->replaceSourceCode(beg, end, sc);
        QCOMPARE(vapi->editedSourceCode(), result);
    }

    void search_data()
    {
        // Text: "ab\ncd\nab" (line feeds at 2 and 5).
        QTest::addColumn<bool>("backwards");
        QTest::addColumn<QString>("s");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("found");
        QTest::newRow("forward from 0") << false << "ab" << 0 << 0;
        QTest::newRow("forward from 1") << false << "ab" << 1 << 6;
        QTest::newRow("forward, case-sensitive") << false << "AB" << 0 << -1;
        QTest::newRow("forward, absent") << false << "zz" << 0 << -1;
        QTest::newRow("forward from the last start") << false << "ab" << 6 << 6;
        QTest::newRow("forward from past the end") << false << "ab" << 100 << -1;
        // A negative start means 0 here. Counted from the end, as QString::indexOf does, -3 would
        // be 5 and the match at 6 would be found.
        QTest::newRow("forward from a negative offset") << false << "ab" << -3 << 0;
        QTest::newRow("back from 0") << true << "ab" << 0 << 0;
        QTest::newRow("back from 0, not at 0") << true << "cd" << 0 << -1;
        QTest::newRow("back finds the previous line feed") << true << "\n" << 3 << 2;
        // Only the start of a match has to be at or before the offset; the match itself may reach
        // beyond it.
        QTest::newRow("back from a match start") << true << "ab" << 6 << 6;
        QTest::newRow("back from before a match") << true << "ab" << 5 << 0;
        QTest::newRow("back from past the end") << true << "ab" << 100 << 6;
        QTest::newRow("back, -1 is the last character") << true << "b" << -1 << 7;
        // Backwards, a negative offset does count from the end: the text has 8 units, so -3 is 5,
        // and the nearest match starting at or before it is at 0.
        QTest::newRow("back from a negative offset") << true << "ab" << -3 << 0;
        // -100 still lies before the text after the length is added, so nothing is found.
        QTest::newRow("back from before the start") << true << "ab" << -100 << -1;
        QTest::newRow("back, absent") << true << "zz" << 5 << -1;
    }
    void search()
    {
        QFETCH(bool, backwards);
        QFETCH(QString, s);
        QFETCH(int, from);
        QFETCH(int, found);
        vapi->setSourceCode(QStringLiteral("ab\ncd\nab"));
        QCOMPARE(backwards ? vapi->prevPosInSourceCode(s, from) : vapi->posInSourceCode(s, from), found);
    }

    // Both searches must be callable without a start offset. The backward search then gives -1, as
    // from offset 0; starting from the last character it would find the match at 4.
    void searchDefaultsFromQml()
    {
        vapi->setSourceCode(QStringLiteral("xab ab"));
        // -2 is a value neither search should return, so a result that was never stored would
        // show.
        int found = -2;
        QVERIFY(QMetaObject::invokeMethod(vapi.get(), "posInSourceCode", Q_RETURN_ARG(int, found),
                                          Q_ARG(QString, QStringLiteral("ab"))));
        QCOMPARE(found, 1);
        QVERIFY(QMetaObject::invokeMethod(vapi.get(), "prevPosInSourceCode", Q_RETURN_ARG(int, found),
                                          Q_ARG(QString, QStringLiteral("ab"))));
        QCOMPARE(found, -1);
    }

    void getItemPrototype_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("prototype");
        // The prototype is what stands between the first two double quotes after the marker.
        // Strings inside it need single quotes, as a double quote would end it early.
        QTest::newRow("declared")
            << QByteArray("Item {\n    property string cPrototype: \"BasicText { text: 'a' }\"\n}")
            << "BasicText { text: 'a' }";
        // The marker is found as plain text, so one in a comment counts as well and hides the real
        // declaration below it.
        QTest::newRow("first marker counts")
            << QByteArray("// cPrototype \"A\"\nproperty string cPrototype: \"B\"") << "A";
        QTest::newRow("non-ASCII") << QByteArray("cPrototype: \"T { text: '\xC3\xA4' }\"")
                                   << QString::fromUtf8("T { text: '\xC3\xA4' }");
        QTest::newRow("no marker") << QByteArray("Item { property string other: \"x\" }") << "";
        QTest::newRow("marker, case differs") << QByteArray("cprototype: \"x\"") << "";
        QTest::newRow("one quote only") << QByteArray("cPrototype: \"x") << "";
        QTest::newRow("no quotes") << QByteArray("cPrototype: x") << "";
    }
    void getItemPrototype()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, prototype);
        write("Comp.qml", bytes);
        QCOMPARE(vapi->getItemPrototype("Comp.qml"), prototype);
        // A missing file gives the same empty result as a file without a prototype.
        QCOMPARE(vapi->getItemPrototype("absent.qml"), QString());
    }

    void editorFile()
    {
        QCOMPARE(vapi->editorVersion(), QStringLiteral("editor05.qml"));
        const QString target = vapi->resolvePath(vapi->editorVersion());
        // Removes a copy left by an earlier run, so the file compared below must come from this
        // call.
        QFile::remove(target);
        vapi->createEditorFile();
        QFile resource(QStringLiteral(":/Velmo/Brontelle/Editor.qml"));
        QVERIFY(resource.open(QIODevice::ReadOnly));
        const QByteArray canvas = resource.readAll();
        // Shows that the resource really holds the canvas; two empty files would also compare as
        // equal.
        QVERIFY(canvas.contains("import Velmo.Editor 1.0"));
        QFile copy(target);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), canvas);
        copy.close();
        // A second call replaces an older copy.
        QVERIFY(copy.open(QIODevice::WriteOnly | QIODevice::Truncate));
        copy.write("stale");
        // Closing writes out the buffered "stale" and releases the file before createEditorFile
        // has to replace it.
        copy.close();
        vapi->createEditorFile();
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), canvas);
    }
};

// As the class is declared in this .cpp file, its moc output must be included below for the
// program to link.
QTEST_MAIN(TstSourceText)
#include "tst_sourcetext.moc"
