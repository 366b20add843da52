// The file browser over a real folder tree: row pictures, entering and
// leaving folders, choosing a file whose name needs URL escaping, Cancel.
#include "api/vapi.h"
#include "app/startup.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Walks the visual tree depth first, starting with the item itself, and appends each match. It
// follows childItems because the rows a list view creates hang in the visual tree and need not be
// QObject children, where findChild would look. The list is not cleared here, so a caller that
// polls has to do that.
void collect(QQuickItem *item, const QString &name, QList<QQuickItem *> *out)
{
    if (item->objectName() == name)
        out->append(item);
    for (QQuickItem *child : item->childItems())
        collect(child, name, out);
}

// A failed QVERIFY leaves just this helper: the failure is recorded, but the calling test runs on.
void touch(const QString &path, const QByteArray &data = "x")
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

}

// The tests share one window and one FileBrowser item. Each opens the browser with show and then
// has to wait for the listing and the slide before it reads rows or clicks.
class TstFileBrowser : public QObject
{
    Q_OBJECT

    QTemporaryDir tree;
    // Lies apart from tree, so the pictures button has to lead to a different listing: one row
    // instead of nine.
    QTemporaryDir pictures;
    QQuickView *view = nullptr;
    VAPI *vapi = nullptr;
    QQuickItem *fb = nullptr;

    // Looked up afresh on each call, since the view object comes and goes with the open browser.
    // Null means closed, which the tests use to wait for closing.
    QObject *browser() const { return fb->findChild<QObject *>("fileBrowserView"); }
    QQuickItem *currentList() const
    {
        QObject *b = browser();
        if (!b)
            return nullptr;
        // The browser swaps between two lists when the folder changes; current tells which one is
        // in front. A list pointer kept across a folder change may therefore be the wrong one.
        const char *name = b->property("current").toInt() == 0 ? "fileListA" : "fileListB";
        return b->findChild<QQuickItem *>(name);
    }
    QString title() const
    {
        QQuickItem *list = currentList();
        // Reads the folder from the list's model, so it tells what is really listed. Without a
        // list or a model the result is an empty string.
        QObject *model = list ? list->property("model").value<QObject *>() : nullptr;
        return model ? model->property("folder").toUrl().toString() : QString();
    }
    // Rows of the current list once the listing and the slide have settled.
    QList<QQuickItem *> rows(int expected)
    {
        // Polls for up to 3 s until the count matches, the list rests at x 0 and that many row
        // items exist. On a timeout it returns what the last collection held, so callers compare
        // the size or look for a name. The pointers belong to live rows and are good only while
        // that listing stays.
        QList<QQuickItem *> out;
        (void)QTest::qWaitFor(
            [&] {
                QQuickItem *l = currentList();
                if (!l || l->property("count").toInt() != expected || !qFuzzyIsNull(l->x()))
                    return false;
                out.clear();
                collect(l, "fileRow", &out);
                return out.size() == expected;
            },
            3000);
        return out;
    }
    QQuickItem *row(const QString &baseName, int expected)
    {
        // Rows are matched by name without suffix, so "c" finds c.zip. A name that is missing
        // gives null, which click reports as a failure.
        for (QQuickItem *r : rows(expected))
            if (r->property("baseName").toString() == baseName)
                return r;
        return nullptr;
    }
    void click(QQuickItem *item)
    {
        QVERIFY(item);
        // The item's centre is mapped to scene coordinates because the click is sent to the
        // window, not to the item.
        const QPoint p = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseClick(view, Qt::LeftButton, {}, p);
    }
    QQuickItem *button(const char *name)
    {
        QList<QQuickItem *> found;
        collect(fb, name, &found);
        // value(0) on an empty list gives null instead of asserting.
        return found.value(0);
    }
    void show(const QUrl &folder)
    {
        // The folder is set first so that the browser opens on it. The wait covers just the
        // creation of the view; the listing may still be empty when this returns.
        fb->setProperty("folder", folder);
        QMetaObject::invokeMethod(fb, "show");
        QTRY_VERIFY(browser());
    }

private slots:
    void initTestCase()
    {
        // These run before the view exists, so resources and types are in place when the scene is
        // loaded.
        Startup::initResources();
        Startup::setIdentity();
        Startup::registerTypes();
        QVERIFY(tree.isValid() && pictures.isValid());
        QDir root(tree.path());
        QVERIFY(root.mkdir("sub"));
        touch(root.filePath("sub/inside.qml"));
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(Qt::red);
        // In a URL a bare # starts the fragment, ? starts the query and %41 decodes to A, so these
        // names get through only with proper escaping. With sub, the four pictures and the four
        // small files the folder has nine rows, the number the tests wait for.
        QVERIFY(img.save(root.filePath("a#b.png"), "PNG"));
        QVERIFY(img.save(root.filePath("g.Png"), "PNG"));
        QVERIFY(img.save(root.filePath("p%41.JPG"), "JPG"));
        QVERIFY(img.save(root.filePath("q?x.jpeg"), "JPG"));
        for (const char *name : {"c.zip", "d.mp4", "e.qml", "f.txt"})
            touch(root.filePath(name));
        QVERIFY(img.save(QDir(pictures.path()).filePath("holiday.bmp"), "BMP"));

        view = new QQuickView;
        vapi = new VAPI(view, nullptr);
        Startup::publishAll(view->engine(), vapi);
        // Context properties are set before setSource, because bindings look up these names while
        // the scene loads.
        view->engine()->rootContext()->setContextProperty("dp", 1);
        view->engine()->rootContext()->setContextProperty("picturesPath", QUrl::fromLocalFile(pictures.path()));
        // The scene file lies beside the tree, not in it: inside it would be a tenth row. It can
        // be removed right after setSource, which loads a local file before it returns.
        const QString scene = QDir(tree.path()).filePath("../scene-fb.qml");
        QFile f(scene);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("import QtQuick 2.15\nimport Velmo.GUI 1.0\n"
                "Item { width: 700; height: 900; FileBrowser { objectName: \"fb\"; anchors.fill: parent } }\n");
        f.close();
        view->setSource(QUrl::fromLocalFile(scene));
        QFile::remove(scene);
        QCOMPARE(view->status(), QQuickView::Ready);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
        fb = view->rootObject()->findChild<QQuickItem *>("fb");
        QVERIFY(fb);
    }

    void cleanupTestCase()
    {
        // The view goes first because its engine's bindings may still refer to vapi.
        delete view;
        delete vapi;
    }

    void rowIcons_data()
    {
        QTest::addColumn<QString>("baseName");
        QTest::addColumn<QString>("icon");
        // Stands for a picture that must show its own file; an empty icon means that the row shows
        // none.
        const QString self = "<self>";
        QTest::newRow("folder") << "sub" << "qrc:/Velmo/images/folder.png";
        QTest::newRow("picture shows itself") << "a#b" << self;
        QTest::newRow("zip") << "c" << "qrc:/Velmo/images/zip.png";
        QTest::newRow("video") << "d" << "qrc:/Velmo/images/video.png";
        QTest::newRow("qml") << "e" << "qrc:/Velmo/images/qml.png";
        QTest::newRow("other") << "f" << "";
        // g.Png holds a real PNG but gets no picture, while p%41.JPG shows itself: the spelling of
        // the suffix decides, not the content.
        QTest::newRow("mixed-case suffix: none") << "g" << "";
        QTest::newRow("upper-case JPG") << "p%41" << self;
        QTest::newRow("jpeg") << "q?x" << self;
    }
    void rowIcons()
    {
        QFETCH(QString, baseName);
        QFETCH(QString, icon);
        show(QUrl::fromLocalFile(tree.path()));
        QQuickItem *r = row(baseName, 9);
        QVERIFY2(r, qPrintable(baseName));
        const QString shown = r->property("rowIcon").toString();
        if (icon == "<self>") {
            QVERIFY2(shown.startsWith("file:///"), qPrintable(shown));
            // Turning the URL back into a path checks the escaping. A correct p%2541.JPG gives
            // p%41.JPG, while an unescaped p%41.JPG would give pA.JPG, which does not exist.
            const QString local = QUrl(shown).toLocalFile();
            QVERIFY2(QFileInfo(local).completeBaseName() == baseName && QFileInfo::exists(local), qPrintable(shown));
        } else {
            QCOMPARE(QUrl(shown), QUrl(icon));
        }
        QMetaObject::invokeMethod(fb, "selectFile", Q_ARG(QVariant, QString()));
    }

    void enterAndLeaveFolder()
    {
        const QUrl top = QUrl::fromLocalFile(tree.path());
        show(top);
        QCOMPARE(rows(9).size(), 9);
        QCOMPARE(QUrl(title()), top);
        const int before = browser()->property("current").toInt();
        click(row("sub", 9));
        // Which list is in front at the start is not fixed, so the test expects the other one: 0
        // becomes 1 and 1 becomes 0.
        QTRY_COMPARE(browser()->property("current").toInt(), 1 - before);
        QCOMPARE(row("inside", 1)->property("rowIcon").toString(), QString("qrc:/Velmo/images/qml.png"));
        QCOMPARE(QUrl(title()), QUrl::fromLocalFile(tree.path() + "/sub"));
        click(button("upButton"));
        QCOMPARE(rows(9).size(), 9);
        QCOMPARE(QUrl(title()), top);
        QMetaObject::invokeMethod(fb, "selectFile", Q_ARG(QVariant, QString()));
    }

    void keysOpenAndGoUp()
    {
        show(QUrl::fromLocalFile(tree.path()));
        QCOMPARE(rows(9).size(), 9);
        QQuickItem *list = currentList();
        QVERIFY(list->hasActiveFocus());
        // Switched off first, so that finding it on after the key presses shows that the keys did
        // it.
        browser()->setProperty("focusHighlight", false);
        // The folder model fills the list asynchronously; start from the row
        // the list settled on.
        QTRY_COMPARE(list->property("count").toInt(), 9);
        QTest::qWait(50);
        const int start = list->property("currentIndex").toInt(); // -1 before the first move
        // The number of presses depends on the start: nine from -1, eight from 0. Both end on
        // index 8, the last of nine rows, where the folder stands after the files.
        for (int i = start; i < 8; ++i)
            QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(browser()->property("focusHighlight").toBool(), true);
        QTRY_COMPARE(list->property("currentIndex").toInt(), 8);
        QCOMPARE(list->property("currentItem").value<QQuickItem *>()->property("baseName").toString(), QString("sub"));
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(rows(1).size(), 1);
        QCOMPARE(QUrl(title()), QUrl::fromLocalFile(tree.path() + "/sub"));
        QTest::keyClick(view, Qt::Key_Left);
        QCOMPARE(rows(9).size(), 9);
        QCOMPARE(QUrl(title()), QUrl::fromLocalFile(tree.path()));
        QMetaObject::invokeMethod(fb, "selectFile", Q_ARG(QVariant, QString()));
    }

    void selectFileWithHash()
    {
        // The signal is named by string because it is reached through a plain QQuickItem, which
        // has no C++ member for it.
        QSignalSpy spy(fb, SIGNAL(fileSelected(QString)));
        show(QUrl::fromLocalFile(tree.path()));
        click(row("a#b", 9));
        QTRY_COMPARE(spy.count(), 1);
        const QUrl chosen(spy.at(0).at(0).toString());
        QCOMPARE(chosen.toLocalFile(), QDir(tree.path()).filePath("a#b.png"));
        // With the # left bare, the path would end at "a" and "b.png" would become the fragment.
        QVERIFY(!chosen.hasFragment());
        QCOMPARE(fb->property("folder").toUrl(), QUrl::fromLocalFile(tree.path()));
        QTRY_VERIFY(!browser());
    }

    void selectFileWithQuestionMarkAndPercent_data()
    {
        QTest::addColumn<QString>("baseName");
        QTest::addColumn<QString>("file");
        QTest::newRow("?") << "q?x" << "q?x.jpeg";
        QTest::newRow("%") << "p%41" << "p%41.JPG";
    }
    void selectFileWithQuestionMarkAndPercent()
    {
        QFETCH(QString, baseName);
        QFETCH(QString, file);
        QSignalSpy spy(fb, SIGNAL(fileSelected(QString)));
        show(QUrl::fromLocalFile(tree.path()));
        click(row(baseName, 9));
        QTRY_COMPARE(spy.count(), 1);
        const QUrl chosen(spy.at(0).at(0).toString());
        // A bare ? would cut the path to "q" and leave "x.jpeg" as the query.
        QVERIFY(!chosen.hasQuery());
        QCOMPARE(chosen.toLocalFile(), QDir(tree.path()).filePath(file));
    }

    void cancelAndEscape_data()
    {
        QTest::addColumn<bool>("useKey");
        QTest::newRow("Cancel button") << false;
        QTest::newRow("Escape") << true;
    }
    void cancelAndEscape()
    {
        QFETCH(bool, useKey);
        const QUrl before = QUrl::fromLocalFile(tree.path() + "/sub");
        QSignalSpy spy(fb, SIGNAL(fileSelected(QString)));
        show(before);
        QCOMPARE(rows(1).size(), 1);
        if (useKey)
            QTest::keyClick(view, Qt::Key_Escape);
        else
            click(button("cancelButton"));
        QTRY_VERIFY(!browser());
        // Counted after the browser has gone, so a signal sent while closing would be noticed too.
        QCOMPARE(spy.count(), 0);
        QCOMPARE(fb->property("folder").toUrl(), before);
    }

    void upAtTopDoesNothing()
    {
        show(QUrl::fromLocalFile("/"));
        // The number of entries in the root folder is unknown, so rows cannot be used; the test
        // waits just for the slide to end.
        QTRY_VERIFY(currentList() && qFuzzyIsNull(currentList()->x()));
        const int current = browser()->property("current").toInt();
        click(button("upButton"));
        // Nothing is expected to happen, so there is no condition to wait for. The pause gives an
        // unwanted slide time to start.
        QTest::qWait(400);
        QCOMPARE(browser()->property("current").toInt(), current);
        QCOMPARE(QUrl(title()), QUrl::fromLocalFile("/"));
        QMetaObject::invokeMethod(fb, "selectFile", Q_ARG(QVariant, QString()));
    }

    void picturesButton()
    {
        show(QUrl::fromLocalFile(tree.path()));
        QCOMPARE(rows(9).size(), 9);
        click(button("picturesButton"));
        QCOMPARE(row("holiday", 1) != nullptr, true);
        QCOMPARE(QUrl(title()), QUrl::fromLocalFile(pictures.path()));
        QMetaObject::invokeMethod(fb, "selectFile", Q_ARG(QVariant, QString()));
    }
};

QTEST_MAIN(TstFileBrowser)
#include "tst_FileBrowser.moc"
