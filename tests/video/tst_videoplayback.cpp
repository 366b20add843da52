// Real playback of a clip with an alpha channel through Qt Multimedia, in a
// window under Xvfb: the scene behind the item shows through its
// transparent half.
#include "api/vapi.h"
#include "app/startup.h"
#include "video/transparentvideo.h"

#include "testclip.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QtTest>

namespace {

const QColor background(0, 0, 255);
const QColor clipColour(0, 192, 0);

bool near(QColor a, QColor b)
{
    return qAbs(a.red() - b.red()) <= 8 && qAbs(a.green() - b.green()) <= 8 && qAbs(a.blue() - b.blue()) <= 8;
}

QString describe(QColor c)
{
    return QStringLiteral("(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

} // namespace

class TestVideoPlayback : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void backgroundShowsThrough();
    void endOfMedia_data();
    void endOfMedia();

private:
    TransparentVideo *load(QQuickView &view, int frames, bool repeat);
    VAPI *vapi = nullptr;
    QString tmp;
};

void TestVideoPlayback::initTestCase()
{
    Startup::initResources();
    Startup::setIdentity();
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
    f.close();
    view.setSource(QUrl::fromLocalFile(qml));
    if (view.status() != QQuickView::Ready)
        return nullptr;
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        return nullptr;
    return view.rootObject()->findChild<TransparentVideo *>("video");
}

void TestVideoPlayback::backgroundShowsThrough()
{
    QQuickView view;
    TransparentVideo *video = load(view, 30, false);
    QVERIFY(video);
    QTRY_VERIFY_WITH_TIMEOUT(!video->currentFrame().isNull(), 20000);
    QCOMPARE(video->currentFrame().size(), QSize(160, 120));

    QImage grab;
    QTRY_VERIFY_WITH_TIMEOUT((grab = view.grabWindow(), near(grab.pixel(120, 60), clipColour)), 10000);
    // Transparent half of the clip, the clip's opaque half, and beside it.
    QVERIFY2(near(grab.pixel(40, 60), background), qPrintable(describe(grab.pixel(40, 60))));
    QVERIFY2(near(grab.pixel(5, 5), background), qPrintable(describe(grab.pixel(5, 5))));
    QVERIFY2(near(grab.pixel(155, 115), clipColour), qPrintable(describe(grab.pixel(155, 115))));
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
    QSignalSpy status(video->mediaPlayer(), &QMediaPlayer::mediaStatusChanged);
    QTRY_VERIFY_WITH_TIMEOUT(!video->currentFrame().isNull(), 20000);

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
        QTRY_VERIFY_WITH_TIMEOUT(frames.count() > atEnd + 3, 20000);
        const qint64 length = video->mediaPlayer()->duration();
        QVERIFY(length > 0);
        QVERIFY2(video->mediaPlayer()->position() < length,
                 qPrintable(QStringLiteral("position %1 of %2").arg(video->mediaPlayer()->position()).arg(length)));
        QCOMPARE(video->mediaPlayer()->state(), QMediaPlayer::PlayingState);
        QTRY_VERIFY_WITH_TIMEOUT(near(view.grabWindow().pixel(120, 60), clipColour), 5000);
        QVERIFY(near(view.grabWindow().pixel(40, 60), background));
    }
}

QTEST_MAIN(TestVideoPlayback)
#include "tst_videoplayback.moc"
