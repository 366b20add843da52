// Real playback of a clip with an alpha channel through Qt Multimedia, in a
// window under Xvfb: the scene behind the item shows through its
// transparent half.
#include "api/vapi.h"
#include "app/startup.h"
#include "video/transparentvideo.h"

#include "testclip.h"
#include "testframes.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QPainter>
#include <QVideoSurfaceFormat>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Pure blue and mid green differ by 192 or more in two channels, so a pixel close to one of these
// colours can never pass as the other.
const QColor background(0, 0, 255);
const QColor clipColour(0, 192, 0);

// Compares each channel on its own, with a difference of 8 still allowed: (0,192,0) matches
// (5,186,8) but not (9,192,0). Alpha is ignored, which is why the tests check it separately with
// qAlpha.
bool near(QColor a, QColor b)
{
    return qAbs(a.red() - b.red()) <= 8 && qAbs(a.green() - b.green()) <= 8 && qAbs(a.blue() - b.blue()) <= 8;
}

QString describe(QColor c)
{
    return QStringLiteral("(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

} // namespace

// Qt Test runs initTestCase first and cleanupTestCase last, and calls a test once for every row
// its _data function adds.
class TestVideoPlayback : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void backgroundShowsThrough();
    void endOfMedia_data();
    void endOfMedia();
    void sceneShowsBlendedFrames_data();
    void sceneShowsBlendedFrames();

private:
    // Returns null on any failure, so callers must verify the result before using it. The item
    // belongs to the scene in the view and must not be used after the view is gone.
    TransparentVideo *load(QQuickView &view, int frames, bool repeat);
    // Lives from initTestCase to cleanupTestCase, so it outlasts the views, which are locals of
    // the tests.
    VAPI *vapi = nullptr;
    QString tmp;
};

void TestVideoPlayback::initTestCase()
{
    Startup::initResources();
    Startup::setIdentity();
    // Must come before the first scene is loaded, because the QML in the tests imports
    // Velmo.Native.
    Startup::registerTypes();
    vapi = new VAPI(nullptr, nullptr);
    tmp = qEnvironmentVariable("VELMO_TEST_TMP", QDir::tempPath());
}

void TestVideoPlayback::cleanupTestCase()
{
    delete vapi;
    vapi = nullptr;
}

TransparentVideo *TestVideoPlayback::load(QQuickView &view, int frames, bool repeat)
{
    QString why;
    const QString clip = makeAlphaClip(tmp, frames, &why);
    if (clip.isEmpty()) {
        qWarning("%s", qPrintable(why));
        return nullptr;
    }
    // Both parameters go into the name, with the bool written as 0 or 1, so the two endOfMedia
    // rows write scene-5-0.qml and scene-5-1.qml and do not overwrite each other.
    const QString qml = QDir(tmp).filePath(QStringLiteral("scene-%1-%2.qml").arg(frames).arg(repeat));
    QFile f(qml);
    if (!f.open(QIODevice::WriteOnly))
        return nullptr;
    f.write(QStringLiteral("import QtQuick 2.15\n"
                           "import Velmo.Native 1.0\n"
                           "Rectangle {\n"
                           "    width: 320; height: 240; color: \"%1\"\n"
                           "    TransparentVideo {\n"
                           "        objectName: \"video\"; width: 160; height: 120\n"
                           "        fillMode: TransparentVideo.None\n"
                           "        source: \"%2\"; autoPlay: true; repeat: %3\n"
                           "    }\n"
                           "}\n")
                .arg(background.name(), QUrl::fromLocalFile(clip).toString(), repeat ? "true" : "false")
                .toUtf8());
    // Flushes the buffered text to disk; without it the view could read an empty or partial scene.
    f.close();
    view.setSource(QUrl::fromLocalFile(qml));
    if (view.status() != QQuickView::Ready)
        return nullptr;
    view.show();
    // Pixels can only be grabbed reliably once the window is really on screen.
    if (!QTest::qWaitForWindowExposed(&view))
        return nullptr;
    return view.rootObject()->findChild<TransparentVideo *>("video");
}

void TestVideoPlayback::backgroundShowsThrough()
{
    QQuickView view;
    TransparentVideo *video = load(view, 30, false);
    QVERIFY(video);
    // Playback starts asynchronously, so the first decoded frame has to be waited for.
    QTRY_VERIFY_WITH_TIMEOUT(!video->currentFrame().isNull(), 20000);
    QCOMPARE(video->currentFrame().size(), QSize(160, 120));

    QImage grab;
    // The comma expression stores each attempt in grab, so the checks below all look at the very
    // picture that passed here. A frame can be decoded before the scene has drawn it, hence the
    // second wait.
    QTRY_VERIFY_WITH_TIMEOUT((grab = view.grabWindow(), near(grab.pixel(120, 60), clipColour)), 10000);
    // Transparent half of the clip, the clip's opaque half, and beside it.
    QVERIFY2(near(grab.pixel(40, 60), background), qPrintable(describe(grab.pixel(40, 60))));
    QVERIFY2(near(grab.pixel(5, 5), background), qPrintable(describe(grab.pixel(5, 5))));
    // Five pixels from the item's bottom right corner at 160,120: a shifted or shrunken picture
    // would miss this point.
    QVERIFY2(near(grab.pixel(155, 115), clipColour), qPrintable(describe(grab.pixel(155, 115))));
    // To the right of the item, and the next check is below it: nothing may be painted outside its
    // 160x120 area.
    QVERIFY2(near(grab.pixel(200, 60), background), qPrintable(describe(grab.pixel(200, 60))));
    QVERIFY2(near(grab.pixel(120, 180), background), qPrintable(describe(grab.pixel(120, 180))));
    // The decoded frame itself carries the alpha.
    QCOMPARE(qAlpha(video->currentFrame().pixel(40, 60)), 0);
    QCOMPARE(qAlpha(video->currentFrame().pixel(120, 60)), 255);
}

void TestVideoPlayback::endOfMedia_data()
{
    QTest::addColumn<bool>("repeat");
    QTest::newRow("once: item becomes transparent") << false;
    QTest::newRow("repeat: plays on") << true;
}

void TestVideoPlayback::endOfMedia()
{
    QFETCH(bool, repeat);
    QQuickView view;
    TransparentVideo *video = load(view, 5, repeat);
    QVERIFY(video);
    QSignalSpy frames(video->videoSurface(), &TransparentVideoSurface::frameAvailable);
    // Has to be listening before the clip ends, since a repeating player moves on from EndOfMedia
    // and its current status might no longer show it.
    QSignalSpy status(video->mediaPlayer(), &QMediaPlayer::mediaStatusChanged);
    QTRY_VERIFY_WITH_TIMEOUT(!video->currentFrame().isNull(), 20000);

    // Searches the recorded status changes instead of asking the player, so a short-lived
    // EndOfMedia still counts. Gives its index, or -1 if it has not happened yet.
    auto endedAt = [&] {
        for (int i = 0; i < status.count(); ++i)
            if (status.at(i).at(0).value<QMediaPlayer::MediaStatus>() == QMediaPlayer::EndOfMedia)
                return i;
        return -1;
    };
    QTRY_VERIFY_WITH_TIMEOUT(endedAt() >= 0, 20000);

    if (!repeat) {
        QTRY_VERIFY_WITH_TIMEOUT(near(view.grabWindow().pixel(120, 60), background), 5000);
        QCOMPARE(qAlpha(video->currentFrame().pixel(120, 60)), 0);
        QCOMPARE(video->mediaPlayer()->state(), QMediaPlayer::StoppedState);
    } else {
        // The clip starts over: frames keep coming after its end and the
        // picture is the clip's again.
        const int atEnd = frames.count();
        // Asks for at least four frames beyond the count taken after the end: with atEnd at 5, the
        // ninth frame passes. A single late frame from the first run is not enough.
        QTRY_VERIFY_WITH_TIMEOUT(frames.count() > atEnd + 3, 20000);
        const qint64 length = video->mediaPlayer()->duration();
        // An unknown duration of 0 would make the position check below meaningless.
        QVERIFY(length > 0);
        QVERIFY2(video->mediaPlayer()->position() < length,
                 qPrintable(QStringLiteral("position %1 of %2").arg(video->mediaPlayer()->position()).arg(length)));
        QCOMPARE(video->mediaPlayer()->state(), QMediaPlayer::PlayingState);
        QTRY_VERIFY_WITH_TIMEOUT(near(view.grabWindow().pixel(120, 60), clipColour), 5000);
        QVERIFY(near(view.grabWindow().pixel(40, 60), background));
    }
}

void TestVideoPlayback::sceneShowsBlendedFrames_data()
{
    // Cast to TransparentVideo::FillMode and also handed to scaledForMode, so both must agree on
    // what each number means.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QSize>("itemSize");
    QTest::addColumn<QSize>("frameSize");
    QTest::addColumn<QColor>("fill");

    const QColor clear = Qt::transparent;
    // Over the blue background this fill alone gives about (128,0,127), so a missing or doubly
    // applied fill shows up.
    const QColor halfRed(255, 0, 0, 128);
    QTest::newRow("none, clear fill") << 0 << QSize(160, 120) << QSize(160, 120) << clear;
    QTest::newRow("stretch, clear fill") << 1 << QSize(150, 100) << QSize(64, 48) << clear;
    // The shapes differ on purpose: 320x180 kept in proportion inside 200x200 is only about 112
    // high, which leaves part of the item to the fill alone.
    QTest::newRow("fit, clear fill") << 2 << QSize(200, 200) << QSize(320, 180) << clear;
    QTest::newRow("crop, clear fill") << 3 << QSize(200, 120) << QSize(160, 160) << clear;
    QTest::newRow("none, half-red fill") << 0 << QSize(160, 120) << QSize(160, 120) << halfRed;
    QTest::newRow("fit, half-red fill") << 2 << QSize(200, 200) << QSize(320, 180) << halfRed;
}

// Through the real scene: after an opaque frame, a frame with clear and
// half-clear pixels shows exactly that frame blended over the item's fill
// colour and the background, nothing of the frame before.
void TestVideoPlayback::sceneShowsBlendedFrames()
{
    QFETCH(int, mode);
    QFETCH(QSize, itemSize);
    QFETCH(QSize, frameSize);
    QFETCH(QColor, fill);

    QQuickView view;
    view.setColor(background);
    // Makes the window exactly as large as the item, so the comparison below covers the item and
    // nothing else.
    view.setResizeMode(QQuickView::SizeViewToRootObject);
    view.setSource(QUrl(QStringLiteral("data:text/plain,import Velmo.Native 1.0\n"
                                       "TransparentVideo { width: %1; height: %2 }")
                            .arg(itemSize.width())
                            .arg(itemSize.height())));
    QCOMPARE(view.status(), QQuickView::Ready);
    auto *video = qobject_cast<TransparentVideo *>(view.rootObject());
    QVERIFY(video);
    video->setFillColor(fill);
    video->setFillMode(TransparentVideo::FillMode(mode));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    TransparentVideoSurface *surface = video->videoSurface();
    // The surface is fed by hand here, without a media player, so the pixels are known exactly. It
    // is started with the format of the frames that follow.
    QVERIFY(surface->start(QVideoSurfaceFormat(frameSize, QVideoFrame::Format_ARGB32)));
    QImage opaque(frameSize, QImage::Format_ARGB32);
    opaque.fill(QColor(255, 255, 0));
    QVERIFY(surface->present(QVideoFrame(opaque)));
    // The opaque frame must really have been drawn before the next one is presented; otherwise
    // leftovers of it could not be detected.
    QTRY_VERIFY_WITH_TIMEOUT(near(view.grabWindow().pixel(1, 1), QColor(255, 255, 0)), 5000);

    QVERIFY(surface->present(QVideoFrame(mixedAlphaFrame(frameSize))));
    QImage expected(view.size(), QImage::Format_ARGB32_Premultiplied);
    expected.fill(background);
    {
        // The block ends the painter before expected is read.
        QPainter p(&expected);
        p.setClipRect(QRect(QPoint(), itemSize));
        p.fillRect(QRect(QPoint(), itemSize), fill);
        // Starts from the frame the item holds, so the test compares the scene's scaling and
        // blending with QPainter's.
        p.drawImage(0, 0, scaledForMode(video->currentFrame(), mode, itemSize));
    }
    QImage grab;
    // The second frame has arrived once the corner is no longer yellow.
    QTRY_VERIFY_WITH_TIMEOUT((grab = view.grabWindow(), !near(grab.pixel(1, 1), QColor(255, 255, 0))), 5000);
    // Equal sizes keep the loop's coordinates valid in both images.
    QCOMPARE(grab.size(), expected.size());
    for (int y = 0; y < grab.height(); ++y) {
        for (int x = 0; x < grab.width(); ++x) {
            const QColor got(grab.pixel(x, y));
            const QColor want(expected.pixel(x, y));
            // Tighter than near(), as no video decoding is involved and only rounding may differ.
            // The first bad pixel ends the test.
            if (qAbs(got.red() - want.red()) > 2 || qAbs(got.green() - want.green()) > 2 ||
                qAbs(got.blue() - want.blue()) > 2)
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is %3, expected %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(describe(got), describe(want))));
        }
    }
}

QTEST_MAIN(TestVideoPlayback)
#include "tst_videoplayback.moc"
