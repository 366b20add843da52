// Loads a page with every widget of the kit: no widget may log a QML
// warning, and the page must paint. VELMO_KIT_SCREENSHOT=file saves it.
#include "api/vapi.h"
#include "app/startup.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickView>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// These are globals because a Qt message handler is a plain function and cannot carry state of its
// own.
QStringList kitWarnings;
QtMessageHandler previous = nullptr;

void recordKitWarnings(QtMsgType type, const QMessageLogContext &ctx, const QString &msg)
{
    // Keeps messages above debug and info level that mention the kit's path. Everything is passed
    // on to the earlier handler, so the test log stays complete.
    if (type != QtDebugMsg && type != QtInfoMsg && msg.contains("Velmo/GUI"))
        kitWarnings << msg;
    previous(type, ctx, msg);
}
}

class TstKitScene : public QObject
{
    Q_OBJECT
private slots:
    void everyWidgetLoadsAndPaints()
    {
        Startup::initResources();
        Startup::setIdentity();
        Startup::registerTypes();
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QDir tree(dir.path());
        QVERIFY(tree.mkdir("photos"));
        // Opening for writing is enough to create these files; they stay empty.
        for (const char *name : {"intro.mp4", "menu.qml", "backup.zip", "notes.txt"}) {
            QFile f(tree.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QImage picture(220, 220, QImage::Format_RGB32);
        {
            // The inner block ends the painter before the picture is saved.
            QPainter p(&picture);
            QLinearGradient g(0, 0, 220, 220);
            g.setColorAt(0, QColor("#1F69BA"));
            g.setColorAt(1, QColor("#f0ad4e"));
            p.fillRect(picture.rect(), g);
            p.setBrush(Qt::white);
            p.drawEllipse(QPoint(110, 110), 40, 40);
        }
        QVERIFY(picture.save(tree.filePath("sunset.png")));

        // Installed before the page loads, so that warnings from loading are caught as well.
        previous = qInstallMessageHandler(recordKitWarnings);
        QQuickView view;
        VAPI vapi(&view, nullptr);
        Startup::publishAll(view.engine(), &vapi);
        view.engine()->rootContext()->setContextProperty("sceneFolder", QUrl::fromLocalFile(dir.path()));
        view.engine()->rootContext()->setContextProperty("scenePicture", QUrl::fromLocalFile(tree.filePath("sunset.png")));
        // VELMO_SOURCE_DIR has to be set, or the page is not found and the status check fails.
        view.setSource(QUrl::fromLocalFile(QString(qgetenv("VELMO_SOURCE_DIR")) + "/tests/qml/GUI/KitScene.qml"));
        QCOMPARE(view.status(), QQuickView::Ready);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTest::qWait(1200); // the browser's slide and the image loads
        const QImage shot = view.grabWindow();
        // Unloads the page while warnings are still recorded. It also matters for lifetime: vapi
        // was declared after view, so it is destroyed first, and no page may be using it then.
        view.setSource(QUrl());
        qInstallMessageHandler(previous);
        const QByteArray out = qgetenv("VELMO_KIT_SCREENSHOT");
        // Saved before the checks below, so a page that fails them can still be looked at.
        if (!out.isEmpty())
            QVERIFY(shot.save(QString::fromLocal8Bit(out)));

        QVERIFY(!shot.isNull());
        QCOMPARE(kitWarnings, QStringList());
        // The browser's title bar is painted in its blue.
        bool blue = false;
        // Samples every tenth column from 700 to 1190 over the full height and stops at the first
        // exact match.
        for (int x = 700; x < 1200 && !blue; x += 10)
            for (int y = 0; y < shot.height() && !blue; ++y)
                blue = shot.pixelColor(x, y) == QColor("#1F69BA");
        QVERIFY(blue);
    }
};

QTEST_MAIN(TstKitScene)
#include "tst_kitscene.moc"
