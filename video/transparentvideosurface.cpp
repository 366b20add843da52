#include "video/transparentvideosurface.h"

#include "base/logging.h"

#include <QMutexLocker>
#include <QVideoSurfaceFormat>

#include <cstring>

TransparentVideoSurface::TransparentVideoSurface(QObject *parent) : QAbstractVideoSurface(parent) {}

TransparentVideoSurface::~TransparentVideoSurface()
{
    if (isActive())
        stop();
}

QList<QVideoFrame::PixelFormat>
TransparentVideoSurface::supportedPixelFormats(QAbstractVideoBuffer::HandleType) const
{
    return {QVideoFrame::Format_ARGB32};
}

bool TransparentVideoSurface::start(const QVideoSurfaceFormat &format)
{
    // A new format arrives while playing (e.g. a different frame size); a
    // refused restart would stop the picture for good.
    if (isActive())
        stop();
    const QSize size = format.frameSize();
    if (size.width() <= 0 || size.height() <= 0)
        return false;
    return QAbstractVideoSurface::start(format);
}

bool TransparentVideoSurface::present(const QVideoFrame &frame)
{
    if (!frame.isValid())
        return false;
    // The copy is only read as 32-bit ARGB; any other layout would be garbage.
    if (frame.pixelFormat() != QVideoFrame::Format_ARGB32)
        return false;
    QVideoFrame mapped(frame);
    if (!mapped.map(QAbstractVideoBuffer::ReadOnly))
        return false;

    const int width = mapped.width();
    const int height = mapped.height();
    const int sourceStride = mapped.bytesPerLine();
    const int mappedBytes = mapped.mappedBytes();
    const uchar *bits = mapped.bits();
    if (width <= 0 || height <= 0 || sourceStride <= 0 || !bits) {
        mapped.unmap();
        return false;
    }

    QImage next(width, height, QImage::Format_ARGB32);
    if (next.isNull()) {
        mapped.unmap();
        return false;
    }
    qCDebug(lcVideo) << "frame" << mapped.pixelFormat();

    const int lineBytes = qMin(sourceStride, next.bytesPerLine());
    for (int y = 0; y < height; ++y) {
        const qint64 offset = qint64(y) * sourceStride;
        // A buffer shorter than its lines claim is copied as far as it goes.
        const qint64 available = qint64(mappedBytes) - offset;
        if (available <= 0) {
            std::memset(next.scanLine(y), 0, size_t(next.bytesPerLine()) * size_t(height - y));
            break;
        }
        const int n = int(qMin<qint64>(lineBytes, available));
        std::memcpy(next.scanLine(y), bits + offset, size_t(n));
        if (n < next.bytesPerLine())
            std::memset(next.scanLine(y) + n, 0, size_t(next.bytesPerLine() - n));
    }
    mapped.unmap();

    {
        QMutexLocker lock(&imageLock);
        m_image = next;
    }
    emit frameAvailable();
    return true;
}

QImage TransparentVideoSurface::image() const
{
    QMutexLocker lock(&imageLock);
    return m_image;
}
