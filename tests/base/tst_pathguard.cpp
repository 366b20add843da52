/*
 * Checks PathGuard against a temporary folder tree that holds real links. initTestCase builds the
 * tree, containment and rootSpelling resolve paths against it, and plainNames looks at bare names
 * without touching the disk. The containment and plainNames functions run once per row of the
 * table their _data partner fills. The tree has to exist before the link rows run, because those
 * paths are harmless by spelling and are refused for where the disk leads them.
 */
#include "base/pathguard.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TstPathGuard : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;
    QString root;

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        root = tmp.path() + "/root";
        QVERIFY(QDir().mkpath(root + "/inner/deep"));
        QVERIFY(QDir().mkpath(tmp.path() + "/outside"));
        // The links cover three outcomes: one leaves root, one stays under it, and one points
        // outside at a target that does not exist.
        QVERIFY(QFile::link(tmp.path() + "/outside", root + "/out"));
        QVERIFY(QFile::link(root + "/inner/deep", root + "/in"));
        // Nothing exists behind this link, so a check that looked only at existing targets would
        // miss that a file created through it lands outside root.
        QVERIFY(QFile::link(tmp.path() + "/outside/missing", root + "/dangling"));
    }

    // resolveInside: what is refused (empty) and where the accepted ones land.
    void containment_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QString>("landsAt"); // below root; "-" for refused
        QTest::newRow("plain file") << "main.qml" << "main.qml";
        QTest::newRow("sub-folder") << "inner/a.png" << "inner/a.png";
        QTest::newRow("dot segments dropped") << "./inner/./a.png" << "inner/a.png";
        QTest::newRow("doubled slash") << "inner//a.png" << "inner/a.png";
        QTest::newRow("not yet existing folders") << "new/er/a.png" << "new/er/a.png";
        QTest::newRow("empty") << "" << "-";
        QTest::newRow("parent") << "../x" << "-";
        QTest::newRow("parent in the middle") << "inner/../../x" << "-";
        // Refused although it would clean up to "x" below root: a ".." segment counts by itself,
        // wherever the path ends up.
        QTest::newRow("parent that stays inside") << "inner/../x" << "-";
        QTest::newRow("trailing parent") << "inner/.." << "-";
        QTest::newRow("absolute") << "/etc/passwd" << "-";
        QTest::newRow("drive letter") << "C:/x" << "-";
        QTest::newRow("drive-relative") << "c:x" << "-";
        QTest::newRow("resource path") << ":/x" << "-";
        QTest::newRow("backslash") << "inner\\a.png" << "-";
        QTest::newRow("backslash parent") << "..\\x" << "-";
        QTest::newRow("control character") << QString("a\x01.png") << "-";
        QTest::newRow("new line") << QString("a\n.png") << "-";
        QTest::newRow("delete character") << QString("a\x7f.png") << "-";
        QTest::newRow("link out of the folder") << "out/a.png" << "-";
        QTest::newRow("the link itself") << "out" << "-";
        QTest::newRow("dangling link out") << "dangling" << "-";
        // The result keeps the link's own name, root/in/a.png, and is not rewritten to
        // root/inner/deep/a.png.
        QTest::newRow("link inside the folder") << "in/a.png" << "in/a.png";
        QTest::newRow("dots in a name") << "a..b/..c" << "a..b/..c";
    }
    void containment()
    {
        QFETCH(QString, relative);
        QFETCH(QString, landsAt);
        const QString got = PathGuard::resolveInside(root, relative, "test path");
        if (landsAt == "-") {
            QVERIFY2(got.isEmpty(), qPrintable(got));
            // isSafeRelative judges spelling alone. Among the refused rows it accepts just
            // "out/a.png", "out" and "dangling", which resolveInside rejects after looking at the
            // disk.
            QCOMPARE(PathGuard::isSafeRelative(relative), relative.startsWith("out") || relative == "dangling");
        } else {
            QCOMPARE(got, QDir::cleanPath(root + '/' + landsAt));
            QVERIFY(PathGuard::isSafeRelative(relative));
        }
    }

    // A root given relative or with a trailing slash resolves the same way.
    void rootSpelling()
    {
        const QString cwd = QDir::currentPath();
        QVERIFY(QDir::setCurrent(tmp.path()));
        // The expected value is absolute and has a single slash, although the root was given as
        // "root/".
        QCOMPARE(PathGuard::resolveInside("root/", "inner/a.png"), root + "/inner/a.png");
        QCOMPARE(PathGuard::resolveInside("root", "out/a.png"), QString());
        QVERIFY(QDir::setCurrent(cwd));
    }

    void plainNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("plain");
        QTest::newRow("word") << "Cafe" << true;
        QTest::newRow("blanks and dots") << "my project.v2" << true;
        QTest::newRow("not ascii") << QString::fromUtf8("Caf\xc3\xa9") << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("dot") << "." << false;
        QTest::newRow("dot dot") << ".." << false;
        QTest::newRow("slash") << "a/b" << false;
        QTest::newRow("backslash") << "a\\b" << false;
        QTest::newRow("control") << QString("a\tb") << false;
        QTest::newRow("drive") << "C:" << false;
    }
    void plainNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, plain);
        QCOMPARE(PathGuard::isPlainName(name), plain);
    }
};

QTEST_GUILESS_MAIN(TstPathGuard)
#include "tst_pathguard.moc"
