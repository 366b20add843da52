/*
 * Feeds hand-made video frames through the item's surface with start() and present(), then reads
 * them back as images or paints them onto offscreen canvases and compares the pixels with values
 * worked out here. The helpers in the unnamed namespace build the frames, play the part of the
 * scene and measure what was painted. The test slots combine them, many running once for each row
 * of a matching _data slot. Tests that need real playback get a generated clip through clip() and
 * skip themselves when it returns an empty path. One VAPI object and one clip folder, both set up
 * before the first test, are shared by the whole run.
 */
#include "api/vapi.h"
#include "app/startup.h"
#include "base/logging.h"
#include "video/transparentvideo.h"
#include "video/transparentvideosurface.h"

#include "testclip.h"
#include "testframes.h"

#include <QAbstractVideoBuffer>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QThread>
#include <QVideoSurfaceFormat>
#include <QtTest>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A frame buffer of exactly the bytes it claims, so that AddressSanitizer
// sees any read past its end.
class ExactBuffer : public QAbstractVideoBuffer
{
public:
    // Inside the initialisers the names mean the parameters, not the members. At least one byte is
    // allocated even for a size of 0, because malloc(0) may return null and the memset below needs
    // real storage.
    ExactBuffer(int bytes, int bytesPerLine, bool mappable = true)
        : QAbstractVideoBuffer(NoHandle), bytes(bytes), stride(bytesPerLine), mappable(mappable),
          data(static_cast<uchar *>(std::malloc(size_t(qMax(bytes, 1)))))
    {
        // What patternFrame() does not overwrite stays 0xEE, so a copy that steps by the wrong
        // stride brings these bytes into the compared pixels instead of passing unnoticed.
        std::memset(data, 0xEE, size_t(qMax(bytes, 1)));
    }
    // A QVideoFrame takes over its buffer and deletes it with the last copy of the frame, so a raw
    // pointer to a buffer may be used only while some frame still holds it.
    ~ExactBuffer() override { std::free(data); }
    MapMode mapMode() const override { return mode; }
    // The storage itself is handed out, whatever the mode. When mapping is refused, the two output
    // values stay unwritten and the mode remains NotMapped.
    uchar *map(MapMode m, int *numBytes, int *bytesPerLine) override
    {
        if (!mappable)
            return nullptr;
        mode = m;
        // Counts successful maps only. scenePaintReadsTheFrameItself() compares this number before
        // and after painting to learn whether the frame was read again.
        ++maps;
        *numBytes = bytes;
        *bytesPerLine = stride;
        return data;
    }
    void unmap() override { mode = NotMapped; }

    // The size that map() reports. It can be smaller than stride times height, which is how a
    // buffer ending inside its last line is made.
    const int bytes;
    // Bytes from the start of one line to the next. One test row passes 0 here to offer a stride
    // that cannot be used.
    const int stride;
    const bool mappable;
    uchar *const data;
    MapMode mode = NotMapped;
    int maps = 0;
};

// Gives each channel its own mix of x and y, so swapped channels, shifted lines and shifted
// columns change the value. Pixel (2, 1) is red 74, green 53, blue 3, alpha 107. The mask wraps
// large values: at (52, 0) alpha is 100 + 156 = 256, which becomes 0.
QRgb patternPixel(int x, int y)
{
    return qRgba((x * 37) & 255, (y * 53) & 255, (x + y) & 255, (100 + x * 3 + y) & 255);
}

// A frame with pattern pixels, `padding` bytes of 0xEE after each line and
// `bytes` total (default: stride times height).
QVideoFrame patternFrame(int width, int height, int padding, int bytes = -1,
                         QVideoFrame::PixelFormat format = QVideoFrame::Format_ARGB32)
{
    // Four bytes a pixel are laid out whatever format is passed, so a frame labelled with another
    // format differs from a good one in its label alone. With 7 pixels and 12 bytes of padding the
    // stride is 40.
    const int stride = width * 4 + padding;
    if (bytes < 0)
        bytes = stride * height;
    auto *buffer = new ExactBuffer(bytes, stride);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The offset is 64 bits wide, as the comparisons with the buffer size here and in the
            // tests are.
            const qint64 at = qint64(y) * stride + x * 4;
            const QRgb p = patternPixel(x, y);
            // A pixel that straddles the end gets only the bytes that fit. For 6 by 4 pixels,
            // padding 8 and 106 bytes, the last line starts at 96 and its third pixel at 104, so
            // two of its four bytes are written and later pixels none.
            if (at < bytes)
                std::memcpy(buffer->data + at, &p, size_t(qMin<qint64>(4, bytes - at)));
        }
    }
    return QVideoFrame(buffer, QSize(width, height), format);
}

// A frame filled from an image (converted to non-premultiplied ARGB32).
QVideoFrame frameFrom(const QImage &source)
{
    // Lines of a 32-bit QImage carry no padding, so the image's own stride goes to the buffer and
    // the pixels can be copied below as one block.
    const QImage img = source.convertToFormat(QImage::Format_ARGB32);
    auto *buffer = new ExactBuffer(int(img.sizeInBytes()), img.bytesPerLine());
    std::memcpy(buffer->data, img.constBits(), size_t(img.sizeInBytes()));
    return QVideoFrame(buffer, img.size(), QVideoFrame::Format_ARGB32);
}

// Splits the picture at width / 2; with an odd width the right part is one column wider.
QImage twoHalves(int width, int height, QColor left, QColor right)
{
    QImage img(width, height, QImage::Format_ARGB32);
    img.fill(left);
    QPainter p(&img);
    // "Source" replaces the pixels with their alpha. Under "source over" a right colour with alpha
    // 0 would leave the left colour showing there.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(QRect(width / 2, 0, width - width / 2, height), right);
    return img;
}

// Restarts the surface only when it is inactive or the picture size has changed, so a run of
// equal-sized pictures passes through one session. The result is what present() answered.
bool feed(TransparentVideo &item, const QImage &img)
{
    TransparentVideoSurface *s = item.videoSurface();
    if (!s->isActive() || s->surfaceFormat().frameSize() != img.size())
        s->start(QVideoSurfaceFormat(img.size(), QVideoFrame::Format_ARGB32));
    return s->present(frameFrom(img));
}

// Grows a rectangle around every pixel with some alpha, so it only tells something on a canvas
// that began fully transparent. Pixels painted with alpha 0 do not count, and an untouched canvas
// gives a null rectangle, equal to QRect().
QRect paintedRect(const QImage &canvas)
{
    QRect r;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            if (qAlpha(canvas.pixel(x, y)) > 0)
                r |= QRect(x, y, 1, 1);
    return r;
}

// The canvas size is independent of the item's, so painting beyond the item's edges becomes
// visible. The painter is ended before the image is handed back.
QImage paintItem(TransparentVideo &item, QSize canvasSize, QColor background = Qt::transparent)
{
    QImage canvas(canvasSize, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(background);
    QPainter p(&canvas);
    item.paint(&p);
    p.end();
    return canvas;
}

// What the scene does before it calls paint(): a premultiplied target of the
// item's rounded size, cleared to the item's fill colour with "source", the
// painter handed over in "source over".
QImage paintAsScene(TransparentVideo &item)
{
    QImage canvas(QSize(qRound(item.width()), qRound(item.height())), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(0xdeadbeef); // whatever the texture held before
    QPainter p(&canvas);
    if (item.antialiasing())
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                         QPainter::SmoothPixmapTransform);
    // With "source over", a transparent fill would leave the 0xdeadbeef pixels in place; "source"
    // overwrites them even when the fill's alpha is 0.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(canvas.rect(), item.fillColor());
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    item.paint(&p);
    p.end();
    return canvas;
}

// Kept at file level because a Qt message handler is a plain function and cannot carry an object
// along.
QStringList videoMessages;
QtMessageHandler previousHandler = nullptr;
// Records messages of the one category and passes every message on, so the normal test output
// stays complete. It calls previousHandler, which therefore has to hold the handler that was
// replaced. The category pointer is checked before it is compared.
void collectVideoMessages(QtMsgType type, const QMessageLogContext &ctx, const QString &msg)
{
    if (ctx.category && qstrcmp(ctx.category, "velmo.video") == 0)
        videoMessages << msg;
    previousHandler(type, ctx, msg);
}

} // namespace

// QtTest finds the private slots by name and runs them in the order declared here. A slot ending
// in _data is not a test of its own: it fills the rows for the slot of the same name, which then
// runs once per row.
class TestTransparentVideo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void presentCopiesLines_data();
    void presentCopiesLines();
    void paintImageIsPremultiplied_data();
    void paintImageIsPremultiplied();
    void presentRefusesBadFrames_data();
    void presentRefusesBadFrames();
    void startNeedsAFrameSize_data();
    void startNeedsAFrameSize();
    void startWhileActiveRestarts();
    void onlyArgb32IsOffered();
    void noLoggingPerFrameByDefault();
    void framesFromAnotherThread();
    void presentReusesBuffers();

    void propertiesAndDefaults();
    void paintFillModes_data();
    void paintFillModes();
    void paintMatchesBlending_data();
    void paintMatchesBlending();
    void paintCopiesOntoClearTarget_data();
    void paintCopiesOntoClearTarget();
    void paintIntoTargetCutsToIt_data();
    void paintIntoTargetCutsToIt();
    void scenePaintReadsTheFrameItself();
    void paintKeepsAlpha_data();
    void paintKeepsAlpha();
    void paintWithoutFrameOrPainter();
    void endOfMedia_data();
    void endOfMedia();
    void otherStatusesIgnored();

    void sourceResolvesWhenWritten();
    void writingSourceStopsPlayback();
    void autoPlayStartsOnCompletion_data();
    void autoPlayStartsOnCompletion();
    void destroyedWhilePlaying();

private:
    QString clip(int frames = 10);
    // Lives from initTestCase() to cleanupTestCase(). Changes to its base folder stay in force for
    // the tests that follow.
    VAPI *vapi = nullptr;
    // Folder in which clips are made. They are left there, so a later call for the same number of
    // frames finds the file already made.
    QString tmp;
};

void TestTransparentVideo::initTestCase()
{
    Startup::initResources();
    Startup::setIdentity();
    // QML types have to be registered before a component that uses them is built, and
    // autoPlayStartsOnCompletion() builds one from text.
    Startup::registerTypes();
    vapi = new VAPI(nullptr, nullptr);
    // The environment variable takes precedence; the system's temporary folder is used only when
    // it is unset.
    tmp = qEnvironmentVariable("VELMO_TEST_TMP", QDir::tempPath());
}

void TestTransparentVideo::cleanupTestCase()
{
    delete vapi;
    vapi = nullptr;
}

// Prints the reason as a warning when no clip can be made and returns an empty path, which the
// callers turn into a skip, so a machine without GStreamer's tools does not fail the run.
QString TestTransparentVideo::clip(int frames)
{
    QString why;
    const QString path = makeAlphaClip(tmp, frames, &why);
    if (path.isEmpty())
        qWarning("%s", qPrintable(why));
    return path;
}

void TestTransparentVideo::presentCopiesLines_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("padding");
    QTest::addColumn<int>("bytes"); // -1: the whole of stride times height

    QTest::newRow("tight lines") << 7 << 5 << 0 << -1;
    QTest::newRow("padded lines") << 7 << 5 << 12 << -1;
    // The stride is 3 * 4 + 3 = 15, so the second line starts at byte 15 and its pixels are not
    // aligned to four bytes.
    QTest::newRow("odd padding") << 3 << 4 << 3 << -1;
    // A 4-byte pixel in a line of 64 bytes: nearly everything in the buffer is padding.
    QTest::newRow("one pixel, wide stride") << 1 << 1 << 60 << -1;
    QTest::newRow("wide frame") << 1921 << 3 << 64 << -1;
    // The buffer ends in the middle of its last line.
    QTest::newRow("short buffer") << 6 << 4 << 8 << (6 * 4 + 8) * 3 + 10;
}

// Rebuilds each expected pixel from the pattern and the buffer size, not from the buffer, so the
// surface's line copy is checked against an independent calculation.
void TestTransparentVideo::presentCopiesLines()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, padding);
    QFETCH(int, bytes);

    TransparentVideoSurface surface;
    QSignalSpy available(&surface, &TransparentVideoSurface::frameAvailable);
    QVERIFY(surface.start(QVideoSurfaceFormat(QSize(width, height), QVideoFrame::Format_ARGB32)));
    QVERIFY(surface.present(patternFrame(width, height, padding, bytes)));
    QCOMPARE(available.count(), 1);

    const QImage img = surface.image();
    QCOMPARE(img.size(), QSize(width, height));
    QCOMPARE(img.format(), QImage::Format_ARGB32);
    const int stride = width * 4 + padding;
    // The number of bytes the frame really holds; -1 in the row stands for a complete buffer, as
    // in patternFrame().
    const qint64 total = bytes < 0 ? qint64(stride) * height : bytes;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Bytes beyond the end of a short buffer come out as zero.
            const QRgb full = patternPixel(x, y);
            // Starts at zero and takes over only the bytes inside the buffer. In the short row,
            // pixel (2, 3) is 0x6d4a9f05 in full but just two of its bytes lie before byte 106, so
            // on a little-endian machine 0x00009f05 is expected.
            QRgb expected = 0;
            for (int b = 0; b < 4; ++b)
                if (qint64(y) * stride + x * 4 + b < total)
                    reinterpret_cast<uchar *>(&expected)[b] = reinterpret_cast<const uchar *>(&full)[b];
            // Compared by hand so that a failure names the pixel and shows both values in
            // hexadecimal.
            if (img.pixel(x, y) != expected)
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is %3, expected %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(img.pixel(x, y), 8, 16, QChar('0'))
                                     .arg(expected, 8, 16, QChar('0'))));
        }
    }
}

void TestTransparentVideo::paintImageIsPremultiplied_data()
{
    // Shares the rows, so the plain and the premultiplied picture are tested on the same strides
    // and the same short buffer.
    presentCopiesLines_data();
}

// What painting gets: the same pixels premultiplied, once per frame, with
// every pixel written even when the buffer of an earlier frame is reused.
void TestTransparentVideo::paintImageIsPremultiplied()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, padding);
    QFETCH(int, bytes);

    TransparentVideoSurface surface;
    QVERIFY(surface.start(QVideoSurfaceFormat(QSize(width, height), QVideoFrame::Format_ARGB32)));
    // Opaque white goes in first: if an image is reused and part of it is not rewritten, that part
    // reads ffffffff where 0 is expected beyond the end of a short buffer.
    QImage white(width, height, QImage::Format_ARGB32);
    white.fill(0xffffffff);
    QVERIFY(surface.present(frameFrom(white)));
    QVERIFY(surface.present(frameFrom(white)));
    QVERIFY(surface.present(patternFrame(width, height, padding, bytes)));

    const QImage painted = surface.paintImage();
    QCOMPARE(painted.size(), QSize(width, height));
    QCOMPARE(painted.format(), QImage::Format_ARGB32_Premultiplied);
    const int stride = width * 4 + padding;
    const qint64 total = bytes < 0 ? qint64(stride) * height : bytes;
    for (int y = 0; y < height; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(painted.constScanLine(y));
        // Here a pixel counts only if all four of its bytes lie in the buffer. Pixel (2, 3) of the
        // short row would end at byte 108 of 106, so 0 is expected, while the plain picture still
        // shows its first two bytes: without alpha, premultiplying leaves no colour.
        for (int x = 0; x < width; ++x) {
            // A pixel cut short by the end of the buffer has no alpha byte.
            const QRgb expected =
                qint64(y) * stride + x * 4 + 4 <= total ? qPremultiply(patternPixel(x, y)) : 0;
            if (line[x] != expected)
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is %3, expected %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(line[x], 8, 16, QChar('0'))
                                     .arg(expected, 8, 16, QChar('0'))));
        }
    }
    // The plain form is still made from the frame, not from the painted one.
    QCOMPARE(surface.image().format(), QImage::Format_ARGB32);
    QCOMPARE(surface.image().pixel(0, 0), patternPixel(0, 0));
}

void TestTransparentVideo::presentRefusesBadFrames_data()
{
    QTest::addColumn<QVideoFrame>("frame");
    QTest::newRow("invalid") << QVideoFrame();
    // Size, stride and format all fit a 4 by 4 frame (16 bytes a line, 64 in total), so the
    // refused mapping is the only reason to reject it.
    QTest::newRow("cannot be mapped")
        << QVideoFrame(new ExactBuffer(64, 16, false), QSize(4, 4), QVideoFrame::Format_ARGB32);
    // The buffer has the layout of a good frame, leaving the pixel format as the single
    // difference.
    QTest::newRow("not 32-bit ARGB") << patternFrame(4, 4, 0, -1, QVideoFrame::Format_RGB565);
    QTest::newRow("zero stride") << QVideoFrame(new ExactBuffer(64, 0), QSize(4, 4),
                                                QVideoFrame::Format_ARGB32);
}

void TestTransparentVideo::presentRefusesBadFrames()
{
    QFETCH(QVideoFrame, frame);
    TransparentVideoSurface surface;
    QVERIFY(surface.start(QVideoSurfaceFormat(QSize(4, 4), QVideoFrame::Format_ARGB32)));
    // This frame is accepted although the surface was started for 4 by 4, so a differing frame
    // size alone is no ground for refusal. Its picture is the one that has to survive the bad
    // frame.
    QVERIFY(surface.present(patternFrame(2, 2, 0)));
    const QImage before = surface.image();
    // Created after the good frame, so the count starts at 0 and a single signal for the bad one
    // would show.
    QSignalSpy available(&surface, &TransparentVideoSurface::frameAvailable);

    QVERIFY(!surface.present(frame));
    QCOMPARE(available.count(), 0);
    QCOMPARE(surface.image(), before); // the previous picture stays
}

void TestTransparentVideo::startNeedsAFrameSize_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("started");
    // QSize() is -1 by -1, while the next two rows have just one side at 0; each has to prevent
    // the start.
    QTest::newRow("empty") << QSize() << false;
    QTest::newRow("no width") << QSize(0, 10) << false;
    QTest::newRow("no height") << QSize(10, 0) << false;
    QTest::newRow("negative") << QSize(-4, 4) << false;
    QTest::newRow("one pixel") << QSize(1, 1) << true;
    QTest::newRow("full HD") << QSize(1920, 1080) << true;
}

void TestTransparentVideo::startNeedsAFrameSize()
{
    QFETCH(QSize, size);
    QFETCH(bool, started);
    TransparentVideoSurface surface;
    // The return value and isActive() have to agree: a refused start may not leave the surface
    // active.
    QCOMPARE(surface.start(QVideoSurfaceFormat(size, QVideoFrame::Format_ARGB32)), started);
    QCOMPARE(surface.isActive(), started);
}

void TestTransparentVideo::startWhileActiveRestarts()
{
    TransparentVideoSurface surface;
    QSignalSpy active(&surface, &QAbstractVideoSurface::activeChanged);
    QVERIFY(surface.start(QVideoSurfaceFormat(QSize(8, 8), QVideoFrame::Format_ARGB32)));

    // A new format while playing: stopped, then started with it.
    QVERIFY(surface.start(QVideoSurfaceFormat(QSize(16, 4), QVideoFrame::Format_ARGB32)));
    QVERIFY(surface.isActive());
    QCOMPARE(surface.surfaceFormat().frameSize(), QSize(16, 4));
    // Three changes: active from the first start, inactive and active again from the second. The
    // entry at index 1 is the stop in between.
    QCOMPARE(active.count(), 3);
    QCOMPARE(active.at(1).at(0).toBool(), false);
    QVERIFY(surface.present(patternFrame(16, 4, 0)));

    // An empty size while active leaves it stopped.
    QVERIFY(!surface.start(QVideoSurfaceFormat(QSize(), QVideoFrame::Format_ARGB32)));
    QVERIFY(!surface.isActive());
}

void TestTransparentVideo::onlyArgb32IsOffered()
{
    TransparentVideoSurface surface;
    const QList<QVideoFrame::PixelFormat> argb{QVideoFrame::Format_ARGB32};
    // The list is expected to be the same whichever kind of buffer handle is asked about.
    QCOMPARE(surface.supportedPixelFormats(QAbstractVideoBuffer::NoHandle), argb);
    QCOMPARE(surface.supportedPixelFormats(QAbstractVideoBuffer::GLTextureHandle), argb);
}

void TestTransparentVideo::noLoggingPerFrameByDefault()
{
    // A precondition: with debug output enabled for this category, messages per frame would be
    // legitimate and the test would say nothing.
    QVERIFY(!lcVideo().isDebugEnabled());
    videoMessages.clear();
    previousHandler = qInstallMessageHandler(collectVideoMessages);
    TransparentVideoSurface surface;
    surface.start(QVideoSurfaceFormat(QSize(4, 4), QVideoFrame::Format_ARGB32));
    for (int i = 0; i < 5; ++i)
        surface.present(patternFrame(4, 4, 0));
    // Restored before the comparison, because a failing QCOMPARE returns at once and would leave
    // the collecting handler installed for later tests.
    qInstallMessageHandler(previousHandler);
    QCOMPARE(videoMessages, QStringList());
}

void TestTransparentVideo::framesFromAnotherThread()
{
    // The backend may present on a thread of its own; the item must only
    // ever see whole frames, each of one uniform colour here.
    TransparentVideo item;
    const QSize size(64, 48);
    // Started on this thread before the worker exists; the worker does nothing but present.
    QVERIFY(item.videoSurface()->start(QVideoSurfaceFormat(size, QVideoFrame::Format_ARGB32)));
    // All frames are built beforehand, so the worker only reads this vector and shares nothing
    // else that is written here.
    std::vector<QVideoFrame> frames;
    for (int i = 0; i < 8; ++i) {
        QImage img(size, QImage::Format_ARGB32);
        // Eight clearly different opaque colours, from (0, 255, 0) to (210, 45, 70). A picture
        // mixed from two frames therefore shows two colours.
        img.fill(qRgba(i * 30, 255 - i * 30, i * 10, 255));
        frames.push_back(frameFrom(img));
    }
    const int total = 400;
    QScopedPointer<QThread> worker(QThread::create([&] {
        for (int i = 0; i < total; ++i)
            item.videoSurface()->present(frames[size_t(i) % frames.size()]);
    }));
    int seen = 0;
    worker->start();
    // Going on while nothing has been seen covers a worker that finishes before the first look:
    // the events it left behind are still handled and one frame gets checked.
    while (!worker->isFinished() || seen == 0) {
        QCoreApplication::processEvents();
        const QImage f = item.currentFrame();
        if (f.isNull())
            continue;
        ++seen;
        // Since each frame has one colour, comparing a coarse grid with the first pixel is enough
        // to notice lines from another frame, and it keeps the loop quick.
        const QRgb first = f.pixel(0, 0);
        for (int y = 0; y < size.height(); y += 7)
            for (int x = 0; x < size.width(); x += 5)
                if (f.pixel(x, y) != first)
                    QFAIL("a frame was torn while being handed over");
    }
    QVERIFY(worker->wait(10000));
    // Handles what the worker queued just before it ended; otherwise the item could still show an
    // earlier frame.
    QCoreApplication::processEvents();
    // The last frame presented has index 399 % 8 = 7, so the colour has to be (210, 45, 70, 255).
    QCOMPARE(item.currentFrame().pixel(10, 10),
             qRgba(((total - 1) % 8) * 30, 255 - ((total - 1) % 8) * 30, ((total - 1) % 8) * 10, 255));
}

// A playing video allocates no image per frame, and never writes into one
// that someone (the painter, the item) still holds.
void TestTransparentVideo::presentReusesBuffers()
{
    TransparentVideoSurface surface;
    const QSize size(64, 48);
    QVERIFY(surface.start(QVideoSurfaceFormat(size, QVideoFrame::Format_ARGB32)));
    std::vector<QVideoFrame> frames;
    std::vector<QRgb> colours;
    for (int i = 0; i < 4; ++i) {
        QImage img(size, QImage::Format_ARGB32);
        // The alphas differ as well (128, 168, 208, 248), so each frame has its own premultiplied
        // colour and a stale picture cannot pass for the current one.
        colours.push_back(qRgba(i * 60, 200 - i * 40, 30, 128 + i * 40));
        img.fill(colours.back());
        frames.push_back(frameFrom(img));
    }
    // A new image has a new serial number in its cache key; a reused one keeps it.
    const auto serial = [](const QImage &img) { return img.cacheKey() >> 32; };
    QSet<qint64> serials;
    for (int i = 0; i < 12; ++i) {
        QVERIFY(surface.present(frames[size_t(i) % frames.size()]));
        serials << serial(surface.paintImage());
    }
    // Twelve frames may show just two distinct images, used in turn. A third serial number would
    // mean that an image was allocated during playback.
    QCOMPARE(serials.size(), 2);

    // Plays the part of a painter that keeps its picture. The deep copy is what it is compared
    // with at the end, and constBits() is used because bits() could detach the image and so change
    // the very address being watched.
    const QImage held = surface.paintImage();
    const QImage heldPixels = held.copy();
    const uchar *heldBits = held.constBits();
    QSet<qint64> whileHeld;
    for (int i = 0; i < 12; ++i) {
        QVERIFY(surface.present(frames[size_t(i + 1) % frames.size()]));
        const QImage now = surface.paintImage();
        // While the old picture is held, new frames have to go into other memory, and the colour
        // check below makes sure they still arrive.
        QVERIFY(now.constBits() != heldBits);
        QCOMPARE(now.pixel(3, 3), qPremultiply(colours[size_t(i + 1) % colours.size()]));
        whileHeld << serial(now);
    }
    QVERIFY(!whileHeld.contains(serial(held)));
    // Holding one picture may cost a replacement image, but after that the frames again have to
    // share at most two.
    QVERIFY2(whileHeld.size() <= 2, qPrintable(QString::number(whileHeld.size())));
    QCOMPARE(held.constBits(), heldBits);
    QCOMPARE(held, heldPixels);
}

// Goes through property() and setProperty(), so the names that QML uses are tested together with
// the defaults. For a declared property, setProperty() returns true only if the value was
// accepted.
void TestTransparentVideo::propertiesAndDefaults()
{
    TransparentVideo item;
    QCOMPARE(item.property("source").toString(), QString());
    QCOMPARE(item.property("repeat").toBool(), false);
    QCOMPARE(item.property("autoPlay").toBool(), false);
    QCOMPARE(item.property("transparentColor").value<QColor>(), QColor(255, 0, 0, 255));
    QCOMPARE(item.property("fillMode").toInt(), int(TransparentVideo::PreserveAspectFit));
    QCOMPARE(item.mediaPlayer()->state(), QMediaPlayer::StoppedState);

    QVERIFY(item.setProperty("repeat", true));
    QVERIFY(item.setProperty("autoPlay", true));
    QVERIFY(item.setProperty("fillMode", int(TransparentVideo::Stretch)));
    QCOMPARE(item.property("repeat").toBool(), true);
    QCOMPARE(item.property("autoPlay").toBool(), true);
    QCOMPARE(item.fillMode(), TransparentVideo::Stretch);

    // The colour is stored only; the picture does not change.
    item.setSize(QSizeF(20, 10));
    QVERIFY(feed(item, twoHalves(20, 10, QColor(0, 0, 255), QColor(255, 0, 0, 0))));
    const QImage before = paintItem(item, QSize(20, 10));
    // Blue is the colour of the frame's opaque left half, so if the property were used as a colour
    // key, that half would vanish and the comparison would fail.
    QVERIFY(item.setProperty("transparentColor", QColor(Qt::blue)));
    QCOMPARE(item.property("transparentColor").value<QColor>(), QColor(Qt::blue));
    QCOMPARE(paintItem(item, QSize(20, 10)), before);
}

void TestTransparentVideo::paintFillModes_data()
{
    // The mode is passed as a number, as QML can do it: 0 draws the frame in its own size, 1
    // stretches, 2 fits, 3 crops. This also allows a value that no mode has.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QSizeF>("itemSize");
    QTest::addColumn<QSize>("frameSize");
    QTest::addColumn<QRect>("painted");
    // Points that must be the frame's left (red) and right (blue) colour.
    QTest::addColumn<QPoint>("redAt");
    QTest::addColumn<QPoint>("blueAt");

    const QSizeF square(400, 400);
    QTest::newRow("none: own size") << 0 << square << QSize(40, 30) << QRect(0, 0, 40, 30) << QPoint(5, 5)
                                    << QPoint(35, 25);
    // The whole 60 by 40 frame is expected on the canvas, so painting itself does not cut it to
    // the item.
    QTest::newRow("none: larger than item")
        << 0 << QSizeF(30, 20) << QSize(60, 40) << QRect(0, 0, 60, 40) << QPoint(10, 10) << QPoint(50, 30);
    // Fractions are dropped, not rounded: 100.9 by 50.5 becomes 100 by 50.
    QTest::newRow("stretch: truncated size") << 1 << QSizeF(100.9, 50.5) << QSize(40, 30)
                                             << QRect(0, 0, 100, 50) << QPoint(10, 40) << QPoint(90, 10);
    // At width 400 the height is 400 * 1080 / 1920 = 225. The picture sits at the top, not in the
    // middle, which the rectangle starting at 0 checks.
    QTest::newRow("fit: wide frame at top edge")
        << 2 << square << QSize(1920, 1080) << QRect(0, 0, 400, 225) << QPoint(10, 200) << QPoint(390, 10);
    QTest::newRow("fit: tall frame at left edge")
        << 2 << square << QSize(100, 400) << QRect(0, 0, 100, 400) << QPoint(10, 390) << QPoint(90, 10);
    // Scaled to 711 by 400; only the left 400 columns are visible, so the
    // middle of the frame (355) lies inside the item.
    QTest::newRow("crop: left part visible")
        << 3 << square << QSize(1920, 1080) << QRect(0, 0, 400, 400) << QPoint(350, 200) << QPoint(360, 200);
    // The negative points tell the test to leave out the colour checks, as there is nothing
    // painted to look at.
    QTest::newRow("unknown mode paints nothing")
        << 7 << square << QSize(40, 30) << QRect() << QPoint(-1, -1) << QPoint(-1, -1);
}

void TestTransparentVideo::paintFillModes()
{
    QFETCH(int, mode);
    QFETCH(QSizeF, itemSize);
    QFETCH(QSize, frameSize);
    QFETCH(QRect, painted);
    QFETCH(QPoint, redAt);
    QFETCH(QPoint, blueAt);

    TransparentVideo item;
    item.setSize(itemSize);
    QVERIFY(item.setProperty("fillMode", mode));
    QVERIFY(feed(item, twoHalves(frameSize.width(), frameSize.height(), Qt::red, Qt::blue)));

    // A canvas larger than the item shows anything drawn beyond it.
    const QImage canvas = paintItem(item, QSize(800, 800));
    QRect expected = painted;
    if (mode == 3) // cropping draws past the item; the scene clips it there
        expected = QRect(0, 0, 711, 400);
    QCOMPARE(paintedRect(canvas), expected);
    // Probing one point in each half shows that the frame is neither mirrored nor shifted; the
    // rectangle alone would not reveal that.
    if (redAt.x() >= 0) {
        QCOMPARE(QColor(canvas.pixel(redAt)), QColor(Qt::red));
        QCOMPARE(QColor(canvas.pixel(blueAt)), QColor(Qt::blue));
    }
}

void TestTransparentVideo::paintMatchesBlending_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QSizeF>("itemSize");
    QTest::addColumn<QSize>("frameSize");

    // The rows cover each mode with unscaled, reduced or enlarged pictures, since the item may
    // take different routes for scaled and unscaled ones.
    QTest::newRow("none: own size") << 0 << QSizeF(64, 36) << QSize(64, 36);
    QTest::newRow("none: frame larger than item") << 0 << QSizeF(30, 20) << QSize(64, 36);
    QTest::newRow("none: frame smaller than item") << 0 << QSizeF(100, 80) << QSize(64, 36);
    QTest::newRow("stretch: truncated size") << 1 << QSizeF(100.9, 50.5) << QSize(40, 30);
    QTest::newRow("fit: same size") << 2 << QSizeF(192, 108) << QSize(192, 108);
    QTest::newRow("fit: wide frame") << 2 << QSizeF(400, 400) << QSize(1920, 1080);
    QTest::newRow("fit: tall frame") << 2 << QSizeF(400, 400) << QSize(100, 400);
    QTest::newRow("fit: frame enlarged") << 2 << QSizeF(333.7, 200) << QSize(64, 36);
    QTest::newRow("crop: wide frame") << 3 << QSizeF(400, 400) << QSize(1920, 1080);
    QTest::newRow("crop: tall frame") << 3 << QSizeF(300, 120) << QSize(100, 400);
}

// In the scene's target (cleared to the default, transparent fill colour),
// what the item paints is exactly the frame blended onto that target.
void TestTransparentVideo::paintMatchesBlending()
{
    QFETCH(int, mode);
    QFETCH(QSizeF, itemSize);
    QFETCH(QSize, frameSize);

    // paintAsScene() sets the smoothing hints when the item asks for antialiasing; the picture has
    // to come out the same either way.
    for (const bool antialiasing : {false, true}) {
        TransparentVideo item;
        item.setSize(itemSize);
        item.setAntialiasing(antialiasing);
        QVERIFY(item.setProperty("fillMode", mode));
        // The reference below starts from a transparent image, so it is valid only for an item
        // whose fill colour is still the default.
        QCOMPARE(item.fillColor(), QColor(Qt::transparent));
        QVERIFY(feed(item, mixedAlphaFrame(frameSize)));

        const QImage painted = paintAsScene(item);

        QImage blended(painted.size(), QImage::Format_ARGB32_Premultiplied);
        blended.fill(Qt::transparent);
        QPainter p(&blended);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // The reference picture is scaled first and then drawn at the origin without scaling, so
        // the painter adds no smoothing of its own.
        p.drawImage(0, 0, scaledForMode(item.currentFrame(), mode, itemSize));
        p.end();

        QCOMPARE(painted.format(), blended.format());
        QCOMPARE(painted, blended);
        // Two blank images would also be equal; this makes sure that something was painted.
        QVERIFY(paintedRect(painted).isValid());
    }
}

void TestTransparentVideo::paintCopiesOntoClearTarget_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QSizeF>("itemSize");
    QTest::addColumn<QColor>("fill");
    QTest::addColumn<QString>("painterState");
    QTest::addColumn<QPoint>("offset"); // where the picture lands when copied
    QTest::addColumn<bool>("copies");

    const QSizeF same(40, 20);
    const QColor clear = Qt::transparent;
    QTest::newRow("scene's painter") << 0 << same << clear << "" << QPoint() << true;
    QTest::newRow("fit: scaled picture") << 2 << QSizeF(20, 20) << clear << "" << QPoint() << true;
    QTest::newRow("stretch: scaled picture") << 1 << QSizeF(55, 33) << clear << "" << QPoint() << true;
    QTest::newRow("whole-pixel translation") << 0 << same << clear << "translate 3 2" << QPoint(3, 2) << true;
    // Only the fill's alpha matters here: red with alpha 0 is as clear as the default colour.
    QTest::newRow("another clear colour") << 0 << same << QColor(255, 0, 0, 0) << "" << QPoint() << true;
    // On a white fill the frame's clear half has to show white; a copy would punch a hole there,
    // so this row expects blending.
    QTest::newRow("opaque fill colour") << 0 << same << QColor(Qt::white) << "" << QPoint() << false;
    QTest::newRow("half-transparent fill colour")
        << 0 << same << QColor(255, 255, 255, 128) << "" << QPoint() << false;
    // QColor() is an invalid colour, not a transparent one, and is expected to be treated as not
    // clear.
    QTest::newRow("no fill colour") << 0 << same << QColor() << "" << QPoint() << false;
    QTest::newRow("scaled painter") << 0 << same << clear << "scale 2" << QPoint() << false;
    // Half a pixel of shift needs interpolation, which a plain copy of whole pixels cannot give.
    QTest::newRow("fractional translation") << 0 << same << clear << "translate 0.5 0" << QPoint() << false;
    QTest::newRow("painter opacity") << 0 << same << clear << "opacity" << QPoint() << false;
    QTest::newRow("clipped painter") << 0 << same << clear << "clip" << QPoint() << false;
    QTest::newRow("caller's composition mode") << 0 << same << clear << "multiply" << QPoint() << false;
}

// Where the result cannot differ, the picture is copied into the target
// (a plain blit of the premultiplied frame) instead of blended onto it. The
// target here holds opaque blue, which a copy replaces and a blend keeps.
void TestTransparentVideo::paintCopiesOntoClearTarget()
{
    QFETCH(int, mode);
    QFETCH(QSizeF, itemSize);
    QFETCH(QColor, fill);
    QFETCH(QString, painterState);
    QFETCH(QPoint, offset);
    QFETCH(bool, copies);

    TransparentVideo item;
    item.setSize(itemSize);
    item.setFillColor(fill);
    QVERIFY(item.setProperty("fillMode", mode));
    // Left half clear, right half half-transparent green.
    QVERIFY(feed(item, twoHalves(40, 20, QColor(0, 0, 0, 0), QColor(0, 255, 0, 128))));
    const QImage drawn = scaledForMode(item.currentFrame(), mode, itemSize);
    QCOMPARE(drawn.format(), QImage::Format_ARGB32_Premultiplied);

    // Larger than each row's picture including its offset, so the blue around it shows whether
    // painting stayed within bounds.
    QImage canvas(80, 60, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::blue);
    QPainter p(&canvas);
    QPainter::CompositionMode callerMode = QPainter::CompositionMode_SourceOver;
    if (painterState == "translate 3 2")
        p.translate(3, 2);
    else if (painterState == "scale 2")
        p.scale(2, 2);
    else if (painterState == "translate 0.5 0")
        p.translate(0.5, 0);
    else if (painterState == "opacity")
        p.setOpacity(0.5);
    else if (painterState == "clip")
        p.setClipRect(canvas.rect());
    else if (painterState == "multiply")
        callerMode = QPainter::CompositionMode_Multiply;
    p.setCompositionMode(callerMode);
    item.paint(&p);
    // paint() may switch the mode for its own drawing but has to put it back, since the painter
    // belongs to the caller.
    QCOMPARE(p.compositionMode(), callerMode); // left as the caller set it
    p.end();

    if (copies) {
        // Every pixel of the picture, clear ones included, as it is.
        QCOMPARE(canvas.copy(QRect(offset, drawn.size())), drawn);
        // This point lies in the clear left half: copying writes 0 there, blending would have left
        // the blue.
        QCOMPARE(canvas.pixel(offset + QPoint(1, 1)), 0u);
        // One column past the picture's right edge the target has to be untouched.
        QCOMPARE(QColor(canvas.pixel(offset + QPoint(drawn.width() + 1, 1))), QColor(Qt::blue));
    } else {
        QCOMPARE(QColor(canvas.pixel(5, 5)), QColor(Qt::blue)); // seen through the clear half
    }
}

void TestTransparentVideo::paintIntoTargetCutsToIt_data()
{
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<int>("padding");
    QTest::addColumn<int>("bytes"); // -1: the whole of stride times height

    QTest::newRow("at the origin") << QPoint() << 0 << -1;
    QTest::newRow("past the top-left corner") << QPoint(-5, -3) << 0 << -1;
    // Only 10 columns and 5 lines fit before the target's edge.
    QTest::newRow("past the bottom-right corner") << QPoint(30, 25) << 0 << -1;
    // Reading has to begin 7 pixels into each line while still stepping by the full stride of 19 *
    // 4 + 12 = 88 bytes.
    QTest::newRow("padded lines, cut on the left") << QPoint(-7, 2) << 12 << -1;
    // The stride is 84 and the buffer has 84 * 9 + 10 = 766 bytes: nine full lines, then two and a
    // half pixels. The first four lines fall above the target, so the incomplete line lands at row
    // 5.
    QTest::newRow("short buffer, cut at the top") << QPoint(3, -4) << 8 << (19 * 4 + 8) * 9 + 10;
    QTest::newRow("wholly outside") << QPoint(50, 10) << 0 << -1;
    QTest::newRow("wholly above") << QPoint(0, -40) << 0 << -1;
}

// Painted the way the scene paints, the frame lands where the painter's
// translation puts it, cut to the target, exactly as its premultiplied
// picture copied there would, short buffers and padded lines included.
void TestTransparentVideo::paintIntoTargetCutsToIt()
{
    QFETCH(QPoint, offset);
    QFETCH(int, padding);
    QFETCH(int, bytes);

    const QSize size(19, 13);
    TransparentVideo item;
    item.setSize(QSizeF(size));
    QVERIFY(item.setProperty("fillMode", int(TransparentVideo::None)));
    QVERIFY(item.videoSurface()->start(QVideoSurfaceFormat(size, QVideoFrame::Format_ARGB32)));
    QVERIFY(item.videoSurface()->present(patternFrame(size.width(), size.height(), padding, bytes)));
    const QImage picture = item.currentFrame();
    QCOMPARE(picture.size(), size);

    QImage canvas(40, 30, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter p(&canvas);
    p.translate(offset);
    item.paint(&p);
    p.end();

    QImage expected(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::transparent);
    QPainter e(&expected);
    // "Source" makes this a plain copy, and Qt's own clipping cuts the picture to the canvas,
    // which gives an independent reference for each offset.
    e.setCompositionMode(QPainter::CompositionMode_Source);
    e.drawImage(offset, picture);
    e.end();
    QCOMPARE(canvas, expected);
}

// In the scene's target each paint reads the frame itself (it is mapped
// once per paint) instead of a picture converted beforehand; the result is
// the frame blended onto the cleared target. A target that is scaled takes
// the picture, made once per frame.
void TestTransparentVideo::scenePaintReadsTheFrameItself()
{
    const QImage source = mixedAlphaFrame(QSize(24, 16));
    for (const bool scaled : {false, true}) {
        TransparentVideo item;
        item.setSize(scaled ? QSizeF(48, 32) : QSizeF(24, 16));
        QVERIFY(item.setProperty("fillMode", int(TransparentVideo::Stretch)));
        QVERIFY(item.videoSurface()->start(QVideoSurfaceFormat(source.size(), QVideoFrame::Format_ARGB32)));
        const QImage argb = source.convertToFormat(QImage::Format_ARGB32);
        // The raw pointer is kept to read the map counter later. The frame made from it owns the
        // buffer, so this relies on the surface still holding that frame after the paints.
        auto *buffer = new ExactBuffer(int(argb.sizeInBytes()), argb.bytesPerLine());
        std::memcpy(buffer->data, argb.constBits(), size_t(argb.sizeInBytes()));
        QVERIFY(item.videoSurface()->present(QVideoFrame(buffer, argb.size(), QVideoFrame::Format_ARGB32)));
        // Mapping done while presenting is taken as the baseline, so only maps caused by painting
        // are counted.
        const int presented = buffer->maps;

        QImage painted;
        for (int i = 0; i < 3; ++i)
            painted = paintAsScene(item);
        // Three unscaled paints map the frame three times. Scaled, the first paint makes the
        // picture and the other two use it again, hence 1. This is checked before currentFrame()
        // is called below, so that call cannot influence the count.
        QCOMPARE(buffer->maps - presented, scaled ? 1 : 3);

        QImage blended(painted.size(), QImage::Format_ARGB32_Premultiplied);
        blended.fill(Qt::transparent);
        QPainter p(&blended);
        p.drawImage(0, 0, scaledForMode(item.currentFrame(), TransparentVideo::Stretch, item.size()));
        p.end();
        QCOMPARE(painted, blended);
    }
}

void TestTransparentVideo::paintKeepsAlpha_data()
{
    QTest::addColumn<QColor>("fill");
    // The scene clears the item to its fill colour and lays the result over
    // what lies behind (blue here), or paints the item onto its fill colour.
    QTest::newRow("transparent fill over blue") << QColor(Qt::transparent);
    QTest::newRow("blue fill colour") << QColor(Qt::blue);
}

void TestTransparentVideo::paintKeepsAlpha()
{
    QFETCH(QColor, fill);
    TransparentVideo item;
    item.setSize(QSizeF(40, 20));
    item.setFillColor(fill);
    QVERIFY(item.setProperty("fillMode", int(TransparentVideo::None)));
    QImage frame = twoHalves(40, 20, QColor(0, 0, 0, 0), QColor(0, 192, 0));
    // Set as a raw ARGB value, so red stays 255 beside alpha 128, as it does in unpremultiplied
    // video data.
    frame.setPixel(30, 10, qRgba(255, 0, 0, 128)); // half-transparent red, not premultiplied
    QVERIFY(feed(item, frame));
    QImage canvas(40, 20, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::blue);
    QPainter p(&canvas);
    p.drawImage(0, 0, paintAsScene(item));
    p.end();
    QCOMPARE(QColor(canvas.pixel(5, 5)), QColor(Qt::blue));
    QCOMPARE(QColor(canvas.pixel(25, 5)), QColor(0, 192, 0));
    // Red at alpha 128 over blue gives red 255 * 128 / 255 = 128 and blue 127, with 2 allowed for
    // rounding. Alpha applied twice would give about 64 red; the frame taken as already
    // premultiplied would give 255.
    const QColor mixed(canvas.pixel(30, 10));
    QVERIFY2(qAbs(mixed.red() - 128) <= 2 && mixed.green() == 0 && qAbs(mixed.blue() - 127) <= 2,
             qPrintable(mixed.name()));
}

void TestTransparentVideo::paintWithoutFrameOrPainter()
{
    TransparentVideo item;
    item.setSize(QSizeF(20, 20));
    QCOMPARE(paintedRect(paintItem(item, QSize(20, 20))), QRect());
    // A null painter has to be ignored both before and after a frame exists; there is nothing to
    // compare, returning normally is the test.
    item.paint(nullptr);
    QVERIFY(feed(item, twoHalves(20, 20, Qt::red, Qt::blue)));
    item.paint(nullptr);
}

void TestTransparentVideo::endOfMedia_data()
{
    QTest::addColumn<bool>("repeat");
    QTest::newRow("once") << false;
    QTest::newRow("repeat") << true;
}

void TestTransparentVideo::endOfMedia()
{
    QFETCH(bool, repeat);
    const QString path = clip();
    if (path.isEmpty())
        QSKIP("no clip could be made with GStreamer's tools");
    TransparentVideo item;
    item.setSize(QSizeF(20, 20));
    item.setRepeat(repeat);
    // A real clip is set because the repeating case has to be able to enter the playing state; the
    // picture itself is fed by hand below so that its pixels are known.
    item.setSource(QUrl::fromLocalFile(path).toString());
    QVERIFY(feed(item, twoHalves(20, 20, Qt::red, Qt::blue)));
    const QImage last = item.currentFrame();
    const QImage surfaceCopy = item.videoSurface()->image();

    // Announces the end of the media by calling the slot by name instead of waiting for playback.
    // The direct connection runs it before invokeMethod() returns, and the call fails if no such
    // slot exists.
    QVERIFY(QMetaObject::invokeMethod(&item, "mediaStatusChanged", Qt::DirectConnection,
                                      Q_ARG(QMediaPlayer::MediaStatus, QMediaPlayer::EndOfMedia)));
    if (repeat) {
        QCOMPARE(item.mediaPlayer()->state(), QMediaPlayer::PlayingState);
        // When repeating, the last picture stays until a new one arrives, so there is no blank
        // moment between two rounds.
        QCOMPARE(item.currentFrame(), last);
    } else {
        QCOMPARE(item.mediaPlayer()->state(), QMediaPlayer::StoppedState);
        // The frame is expected to keep its size and become fully transparent, not to turn into a
        // null image.
        QCOMPARE(item.currentFrame().size(), last.size());
        QCOMPARE(paintedRect(paintItem(item, QSize(20, 20))), QRect());
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                QCOMPARE(qAlpha(item.currentFrame().pixel(x, y)), 0);
        // The surface's own copy is not touched by the clearing.
        QCOMPARE(item.videoSurface()->image(), surfaceCopy);
    }
    item.stop();
}

void TestTransparentVideo::otherStatusesIgnored()
{
    TransparentVideo item;
    item.setSize(QSizeF(20, 20));
    QVERIFY(feed(item, twoHalves(20, 20, Qt::red, Qt::blue)));
    const QImage last = item.currentFrame();
    for (auto status : {QMediaPlayer::LoadingMedia, QMediaPlayer::LoadedMedia, QMediaPlayer::InvalidMedia,
                        QMediaPlayer::NoMedia, QMediaPlayer::StalledMedia, QMediaPlayer::BufferedMedia}) {
        // Each status is delivered directly to the slot and the picture is compared right after
        // it, so a status that wrongly clears the frame is caught on its own.
        QVERIFY(QMetaObject::invokeMethod(&item, "mediaStatusChanged", Qt::DirectConnection,
                                          Q_ARG(QMediaPlayer::MediaStatus, status)));
        QCOMPARE(item.currentFrame(), last);
    }
}

void TestTransparentVideo::sourceResolvesWhenWritten()
{
    TransparentVideo item;
    // The space in the name checks that a path survives being turned into URL text and back.
    const QString local = QDir(tmp).filePath("some clip.mov");
    item.setSource(QUrl::fromLocalFile(local).toString());
    QCOMPARE(item.mediaPlayer()->media().request().url(), QUrl::fromLocalFile(local));
    QCOMPARE(item.source(), QUrl::fromLocalFile(local).toString());

    const QString before = vapi->getBaseFolder();
    item.setSource("images/intro.mov");
    // source() has to return the text as it was written, while the player holds the resolved
    // address.
    QCOMPARE(item.source(), QString("images/intro.mov"));
    QCOMPARE(item.mediaPlayer()->media().request().url(), QUrl::fromLocalFile(before + "/images/intro.mov"));

    vapi->setBaseFolder("AnotherProject");
    // With an unchanged folder the checks below could not tell an old address from a new one, so
    // the rest is skipped.
    if (vapi->getBaseFolder() == before)
        QSKIP("choosing a project does not change the base folder in this build");
    // Choosing another project afterwards does not move the video.
    QCOMPARE(item.mediaPlayer()->media().request().url(), QUrl::fromLocalFile(before + "/images/intro.mov"));
    // Writing the same text again has to resolve it anew, now against the folder of the project
    // chosen last.
    item.setSource("images/intro.mov");
    QCOMPARE(item.mediaPlayer()->media().request().url(),
             QUrl::fromLocalFile(vapi->getBaseFolder() + "/images/intro.mov"));

    // An empty source clears the media instead of naming the project folder.
    item.setSource(QString());
    QVERIFY(item.mediaPlayer()->media().isNull());
}

void TestTransparentVideo::writingSourceStopsPlayback()
{
    const QString path = clip();
    if (path.isEmpty())
        QSKIP("no clip could be made with GStreamer's tools");
    TransparentVideo item;
    const QString url = QUrl::fromLocalFile(path).toString();
    item.setSource(url);
    QCOMPARE(item.mediaPlayer()->state(), QMediaPlayer::StoppedState);
    item.play();
    // Reaching the playing state may take some turns of the event loop, so this waits. After
    // setSource() and stop() the state is compared at once, because playback has to have ended
    // when they return.
    QTRY_COMPARE(item.mediaPlayer()->state(), QMediaPlayer::PlayingState);
    item.setSource(url); // the same text again
    QCOMPARE(item.mediaPlayer()->state(), QMediaPlayer::StoppedState);
    item.play();
    QTRY_COMPARE(item.mediaPlayer()->state(), QMediaPlayer::PlayingState);
    item.pause();
    QTRY_COMPARE(item.mediaPlayer()->state(), QMediaPlayer::PausedState);
    item.stop();
    QCOMPARE(item.mediaPlayer()->state(), QMediaPlayer::StoppedState);
}

void TestTransparentVideo::autoPlayStartsOnCompletion_data()
{
    QTest::addColumn<bool>("autoPlay");
    QTest::newRow("autoPlay") << true;
    QTest::newRow("no autoPlay") << false;
}

void TestTransparentVideo::autoPlayStartsOnCompletion()
{
    QFETCH(bool, autoPlay);
    const QString path = clip();
    if (path.isEmpty())
        QSKIP("no clip could be made with GStreamer's tools");
    // Declared before the component and the object, so it is destroyed after both of them.
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(QStringLiteral("import Velmo.Native 1.0\n"
                                     "TransparentVideo { source: \"%1\"; autoPlay: %2; "
                                     "fillMode: TransparentVideo.None }")
                          .arg(QUrl::fromLocalFile(path).toString(), autoPlay ? "true" : "false")
                          .toUtf8(),
                      QUrl());
    QScopedPointer<QObject> obj(component.create());
    QVERIFY2(obj, qPrintable(component.errorString()));
    auto *item = qobject_cast<TransparentVideo *>(obj.data());
    QVERIFY(item);
    QCOMPARE(item->fillMode(), TransparentVideo::None);
    // create() also completes the component, so playback has to be requested by now without
    // further events being processed.
    QCOMPARE(item->mediaPlayer()->state(),
             autoPlay ? QMediaPlayer::PlayingState : QMediaPlayer::StoppedState);
    if (autoPlay)
        QTRY_VERIFY_WITH_TIMEOUT(!item->currentFrame().isNull(), 15000);
    else {
        // Keeps the event loop running for a while, so that a frame from playback started by
        // mistake would have time to arrive.
        QTest::qWait(300);
        QVERIFY(item->currentFrame().isNull());
    }
}

void TestTransparentVideo::destroyedWhilePlaying()
{
    // 200 frames at 10 a second last 20 seconds, so the clip is still running at each deletion
    // below.
    const QString path = clip(200);
    if (path.isEmpty())
        QSKIP("no clip could be made with GStreamer's tools");
    for (int round = 0; round < 3; ++round) {
        auto *item = new TransparentVideo;
        item->setSource(QUrl::fromLocalFile(path).toString());
        item->play();
        QTRY_VERIFY_WITH_TIMEOUT(!item->currentFrame().isNull(), 15000);
        QCOMPARE(item->currentFrame().size(), QSize(160, 120));
        // Waits 0, 50 and 100 ms in turn, so the item is deleted at different moments of playback.
        QTest::qWait(50 * round);
        delete item; // still playing
    }
    // Lets the event loop run on after the last deletion, so that anything still arriving for a
    // deleted item shows up within this test.
    QTest::qWait(200);
}

// The generated .moc file is included after this because the Q_OBJECT class is defined in a source
// file instead of a header.
QTEST_MAIN(TestTransparentVideo)
#include "tst_transparentvideo.moc"
