// Pixels of the rounded image and the image scope, rendered with OpenGL.
#include "api/vapi.h"
#include "app/startup.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickView>
#include <QTemporaryDir>
#include <QtTest>

// One scene is loaded for all tests, and each test grabs a single item from it by object name. The
// tests only read the items, so their order does not matter.
class TstImagePixels : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QQuickView *view = nullptr;
    VAPI *vapi = nullptr;

    // Returns a null image when the item is missing, the grab cannot start or no result comes
    // within 5 s.
    QImage grab(const char *name)
    {
        QQuickItem *item = view->rootObject()->findChild<QQuickItem *>(name);
        if (!item)
            return {};
        // The item is rendered on its own, without the window's background, so a cut corner really
        // has alpha 0. The result comes later through the event loop, which the spy's wait keeps
        // running.
        QSharedPointer<QQuickItemGrabResult> r = item->grabToImage();
        if (!r)
            return {};
        QSignalSpy ready(r.data(), &QQuickItemGrabResult::ready);
        if (!ready.wait(5000))
            return {};
        // A fixed format with colours not multiplied by alpha lets the tests read the channels
        // directly.
        return r->image().convertToFormat(QImage::Format_ARGB32);
    }

private slots:
    void initTestCase()
    {
        Startup::initResources();
        Startup::setIdentity();
        Startup::registerTypes();
        QVERIFY(dir.isValid());

        QImage red(200, 100, QImage::Format_RGB32);
        red.fill(QColor(255, 0, 0));
        // PNG is lossless, so the colours compared later are the ones filled in here.
        QVERIFY(red.save(dir.filePath("red.png")));
        // Each pixel tells where it came from: red = 2x, green = 2y.
        QImage coords(100, 100, QImage::Format_RGB32);
        // The largest value is 2 * 99 = 198, so no channel overflows, and a shift by one source
        // pixel changes a channel by 2.
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                coords.setPixel(x, y, qRgb(2 * x, 2 * y, 128));
        QVERIFY(coords.save(dir.filePath("coords.png")));

        // The scene sits in the same folder as the pictures because its relative sources are
        // resolved against the scene's own URL.
        QFile f(dir.filePath("scene.qml"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(R"(import QtQuick 2.15
import Velmo.GUI 1.0
Item {
    width: 600; height: 400
    RoundedImage { objectName: "rounded"; source: "red.png"; radius: 30 }
    RoundedImage { objectName: "square"; y: 110; source: "red.png"; radius: 0 }
    ImageScope { objectName: "scope"; x: 220; width: 50; height: 50; source: "coords.png"
                 magnification: 2; scopeX: 30; scopeY: 20 }
    ImageScope { objectName: "pastEdge"; x: 280; width: 50; height: 50; source: "coords.png"
                 magnification: 2; scopeX: 180; scopeY: 0 }
    ImageScope { objectName: "roundScope"; x: 340; width: 50; height: 50; source: "coords.png"
                 magnification: 1; radius: 10 }
    RoundedThumbnail { objectName: "thumb"; x: 400; source: "coords.png"; radius: 20 }
}
)");
        f.close();

        view = new QQuickView;
        vapi = new VAPI(view, nullptr);
        Startup::publishAll(view->engine(), vapi);
        view->engine()->rootContext()->setContextProperty("dp", 1);
        view->setSource(QUrl::fromLocalFile(dir.filePath("scene.qml")));
        QCOMPARE(view->status(), QQuickView::Ready);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
    }

    void cleanupTestCase()
    {
        // The view is deleted before vapi, which its QML context may still use.
        delete view;
        delete vapi;
    }

    void roundedCorners_data()
    {
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<QPoint>("pixel");
        QTest::addColumn<int>("alpha");
        // 200 x 100 with radius 30: _rX 0.15, _rY 0.3, quarter circles of 30 px.
        QTest::newRow("top-left corner") << QByteArray("rounded") << QPoint(0, 0) << 0;
        // The arc's centre is (30, 30). From there (5, 5) is about 35 px away, outside the radius
        // of 30, while (15, 15) is about 21 px away and stays opaque.
        QTest::newRow("inside top-left arc") << QByteArray("rounded") << QPoint(5, 5) << 0;
        QTest::newRow("top-right") << QByteArray("rounded") << QPoint(199, 0) << 0;
        QTest::newRow("bottom-left") << QByteArray("rounded") << QPoint(0, 99) << 0;
        // Here the centre is (170, 70), and (196, 96) lies about 37 px from it, so it is cut off.
        QTest::newRow("bottom-right") << QByteArray("rounded") << QPoint(196, 96) << 0;
        QTest::newRow("just inside the arc") << QByteArray("rounded") << QPoint(15, 15) << 255;
        QTest::newRow("top edge past the box") << QByteArray("rounded") << QPoint(31, 0) << 255;
        QTest::newRow("centre") << QByteArray("rounded") << QPoint(100, 50) << 255;
        QTest::newRow("radius 0 keeps the corner") << QByteArray("square") << QPoint(0, 0) << 255;
        QTest::newRow("radius 0 keeps bottom-right") << QByteArray("square") << QPoint(199, 99) << 255;
        // With radius 10 the corner is about 14 px from the arc's centre at (10, 10), and the next
        // row samples that centre.
        QTest::newRow("scope window corner") << QByteArray("roundScope") << QPoint(0, 0) << 0;
        QTest::newRow("scope window inside") << QByteArray("roundScope") << QPoint(10, 10) << 255;
        // The image's cut corner lets the white frame show through.
        QTest::newRow("thumbnail image corner") << QByteArray("thumb") << QPoint(7, 7) << 255;
    }
    void roundedCorners()
    {
        QFETCH(QByteArray, item);
        QFETCH(QPoint, pixel);
        QFETCH(int, alpha);
        const QImage img = grab(item.constData());
        QVERIFY(!img.isNull());
        const QRgb p = img.pixel(pixel);
        // Two steps of slack allow for rounding when the image is blended.
        QVERIFY2(qAbs(qAlpha(p) - alpha) <= 2, qPrintable(QString("alpha %1").arg(qAlpha(p))));
        // An opaque pixel is also checked for its colour: white for the thumbnail's frame, red for
        // the plain images. roundScope shows the coordinate picture, so there the alpha is enough.
        if (alpha == 255 && item == "thumb")
            QVERIFY2(qRed(p) > 250 && qGreen(p) > 250 && qBlue(p) > 250, qPrintable(QColor(p).name()));
        else if (alpha == 255 && item != "roundScope")
            QVERIFY(qRed(p) > 250 && qGreen(p) < 5);
    }

    void scopeShowsTheMagnifiedWindow_data()
    {
        QTest::addColumn<QPoint>("pixel");
        QTest::newRow("top-left") << QPoint(0, 0);
        QTest::newRow("middle") << QPoint(25, 25);
        QTest::newRow("bottom-right") << QPoint(49, 49);
        QTest::newRow("right edge, top") << QPoint(49, 3);
    }
    void scopeShowsTheMagnifiedWindow()
    {
        QFETCH(QPoint, pixel);
        const QImage img = grab("scope");
        // Also catches a failed grab, since a null image has size 0 x 0, before any pixel is read.
        QCOMPARE(img.size(), QSize(50, 50));
        const QRgb p = img.pixel(pixel);
        // Window pixel i shows magnified pixel 30 + i, that is source 15 + i / 2,
        // whose red is twice its column (bilinear, so within a step).
        QCOMPARE(qAlpha(p), 255);
        // For pixel (25, 25) the source point is (27.5, 22.5), so red should be 55 and green 45.
        QVERIFY2(qAbs(qRed(p) - (30 + pixel.x())) <= 3, qPrintable(QString("red %1").arg(qRed(p))));
        QVERIFY2(qAbs(qGreen(p) - (20 + pixel.y())) <= 3, qPrintable(QString("green %1").arg(qGreen(p))));
    }

    void scopePastTheEdgeIsTransparent()
    {
        const QImage img = grab("pastEdge");
        QVERIFY(!img.isNull());
        // Magnified image is 200 wide; the window starts at 180.
        QCOMPARE(qAlpha(img.pixel(5, 25)), 255);
        // Window pixel 5 is magnified pixel 185, source column 92.5, hence red 185. The picture
        // ends after window pixel 19, so 25 and 49 fall on magnified 205 and 229, where there is
        // nothing to show.
        QVERIFY(qAbs(qRed(img.pixel(5, 25)) - 185) <= 3);
        QCOMPARE(qAlpha(img.pixel(25, 25)), 0);
        QCOMPARE(qAlpha(img.pixel(49, 25)), 0);
    }

    void thumbnailSizes()
    {
        QQuickItem *thumb = view->rootObject()->findChild<QQuickItem *>("thumb");
        QVERIFY(thumb);
        // The 100 px picture has a border of 1 and a margin of 4 on both sides, which makes 110.
        QCOMPARE(thumb->implicitWidth(), 100 + 2 * (1 + 4.0));
    }
};

QTEST_MAIN(TstImagePixels)
#include "tst_imagepixels.moc"
