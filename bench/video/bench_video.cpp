// Presents and paints 1920x1080 ARGB32 frames through the video item and
// prints the time against a plain QImage copy of the same frames in the
// same run (the item reads each frame once, as the copy does).
#include "video/transparentvideo.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QVideoSurfaceFormat>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Frames with a transparent left third, a half-transparent middle and an
// opaque right third, in a few shades so consecutive frames differ.
std::vector<QVideoFrame> makeFrames(QSize size, int count)
{
    std::vector<QVideoFrame> frames;
    for (int i = 0; i < count; ++i) {
        QImage img(size, QImage::Format_ARGB32);
        const int third = size.width() / 3;
        for (int y = 0; y < size.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
            for (int x = 0; x < size.width(); ++x) {
                const int a = x < third ? 0 : x < 2 * third ? 128 : 255;
                line[x] = qRgba((x + i * 40) & 255, (y + i * 20) & 255, 90, a);
            }
        }
        frames.emplace_back(img);
    }
    return frames;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const int total = argc > 1 ? std::max(1, atoi(argv[1])) : 600;
    const QSize size(1920, 1080);
    const std::vector<QVideoFrame> frames = makeFrames(size, 4);

    // Baseline: map each frame and copy it into an image of its own.
    qint64 checksum = 0;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < total; ++i) {
        QVideoFrame f = frames[size_t(i) % frames.size()];
        f.map(QAbstractVideoBuffer::ReadOnly);
        const QImage copy =
            QImage(f.bits(), f.width(), f.height(), f.bytesPerLine(), QImage::Format_ARGB32).copy();
        f.unmap();
        checksum += copy.constBits()[i % 1024];
    }
    const double baseline = t.nsecsElapsed() / 1e6;

    // The item: present through its surface, then paint at the item's size
    // into the kind of target the scene gives a painted item: a premultiplied
    // image that the scene clears to the item's fill colour (composition
    // "source") and hands over in "source over". That clearing is the scene's
    // work, the same for any item, and is timed apart.
    TransparentVideo item;
    item.setSize(size);
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    item.videoSurface()->start(QVideoSurfaceFormat(size, QVideoFrame::Format_ARGB32));
    QElapsedTimer clearing;
    qint64 clearNs = 0;
    t.restart();
    for (int i = 0; i < total; ++i) {
        item.videoSurface()->present(frames[size_t(i) % frames.size()]);
        QPainter p(&canvas);
        if (item.antialiasing())
            p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                             QPainter::SmoothPixmapTransform);
        clearing.start();
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(canvas.rect(), item.fillColor());
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        clearNs += clearing.nsecsElapsed();
        item.paint(&p);
        p.end();
        checksum += canvas.constBits()[i % 1024];
    }
    const double withClear = t.nsecsElapsed() / 1e6;
    const double ours = withClear - clearNs / 1e6;

    std::printf("video: %d frames of %dx%d ARGB32 (checksum %lld)\n", total, size.width(), size.height(),
                static_cast<long long>(checksum));
    std::printf("  present+paint %8.1f ms  copy baseline %8.1f ms  ratio %.2fx (target <= 1.5x)\n", ours,
                baseline, ours / baseline);
    std::printf("  with the scene's clearing %8.1f ms  ratio %.2fx\n", withClear, withClear / baseline);
    return 0;
}
