#include "video/transparentvideosurface.h"

#include "base/logging.h"

#include <QMutexLocker>
#include <QVideoSurfaceFormat>

#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

namespace {

// The frame's lines into a new image of `format`: as many bytes per line as
// both sides hold, a buffer shorter than its lines claim copied as far as it
// goes and the rest left zero.
QImage copyLines(const uchar *bits, int width, int height, int sourceStride, qint64 mappedBytes,
                 QImage::Format format)
{
    QImage next(width, height, format);
    if (next.isNull())
        return next;
    const int lineBytes = qMin(sourceStride, next.bytesPerLine());
    for (int y = 0; y < height; ++y) {
        const qint64 offset = qint64(y) * sourceStride;
        const qint64 available = mappedBytes - offset;
        if (available <= 0) {
            std::memset(next.scanLine(y), 0, size_t(next.bytesPerLine()) * size_t(height - y));
            break;
        }
        const int n = int(qMin<qint64>(lineBytes, available));
        std::memcpy(next.scanLine(y), bits + offset, size_t(n));
        if (n < next.bytesPerLine())
            std::memset(next.scanLine(y) + n, 0, size_t(next.bytesPerLine() - n));
    }
    return next;
}

// The frame's pixels into `out` (same size), premultiplied, in one pass;
// the rules for short buffers and lines are those of copyLines.
void premultiplyLines(const uchar *bits, int sourceStride, qint64 mappedBytes, QImage *out)
{
    const int width = out->width();
    const int height = out->height();
    const int pixels = qMin(width, sourceStride / 4);
    for (int y = 0; y < height; ++y) {
        auto *dst = reinterpret_cast<QRgb *>(out->scanLine(y));
        const qint64 offset = qint64(y) * sourceStride;
        const qint64 available = mappedBytes - offset;
        const int n = available <= 0 ? 0 : int(qMin<qint64>(pixels, available / 4));
        const uchar *line = bits + offset;
        int x = 0;
#ifdef __SSE2__
        // Four pixels at a time; runs of opaque or clear pixels, the bulk of
        // a keyed video, pass unchanged.
        const __m128i zero = _mm_setzero_si128();
        const __m128i alphaBits = _mm_set1_epi32(int(0xff000000u));
        const __m128i keepAlpha = _mm_set_epi16(0xff, 0, 0, 0, 0xff, 0, 0, 0);
        const __m128i half = _mm_set1_epi16(0x80);
        for (; x + 4 <= n; x += 4) {
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i *>(line + 4 * x));
            const __m128i a = _mm_and_si128(p, alphaBits);
            __m128i out;
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, alphaBits)) == 0xffff) {
                out = p;
            } else if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, zero)) == 0xffff) {
                out = zero;
            } else {
                // Each channel c becomes c * a / 255, rounded as qPremultiply does.
                __m128i lo = _mm_unpacklo_epi8(p, zero);
                __m128i hi = _mm_unpackhi_epi8(p, zero);
                const __m128i alo = _mm_or_si128(
                    _mm_shufflehi_epi16(_mm_shufflelo_epi16(lo, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3)),
                    keepAlpha);
                const __m128i ahi = _mm_or_si128(
                    _mm_shufflehi_epi16(_mm_shufflelo_epi16(hi, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3)),
                    keepAlpha);
                lo = _mm_mullo_epi16(lo, alo);
                hi = _mm_mullo_epi16(hi, ahi);
                lo = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(lo, _mm_srli_epi16(lo, 8)), half), 8);
                hi = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(hi, _mm_srli_epi16(hi, 8)), half), 8);
                out = _mm_packus_epi16(lo, hi);
            }
            _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + x), out);
        }
#endif
        for (; x < n; ++x) {
            QRgb p; // lines of an odd stride are not aligned
            std::memcpy(&p, line + 4 * x, sizeof p);
            dst[x] = qPremultiply(p);
        }
        if (n < width)
            std::memset(dst + n, 0, size_t(width - n) * 4);
    }
}

} // namespace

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
    const qint64 mappedBytes = mapped.mappedBytes();
    const uchar *bits = mapped.bits();
    if (width <= 0 || height <= 0 || sourceStride <= 0 || !bits) {
        mapped.unmap();
        return false;
    }
    qCDebug(lcVideo) << "frame" << mapped.pixelFormat();

    // Converted once here, into the form the painter draws without another
    // conversion per paint. The buffer of the frame before last is reused
    // once nothing else holds it, so a playing video allocates no memory.
    QImage next;
    {
        QMutexLocker lock(&imageLock);
        if (m_spare.isDetached() && m_spare.width() == width && m_spare.height() == height)
            next.swap(m_spare);
        m_spare = QImage();
    }
    if (next.isNull())
        next = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    if (next.isNull()) {
        mapped.unmap();
        return false;
    }
    premultiplyLines(bits, sourceStride, mappedBytes, &next);
    mapped.unmap();

    {
        QMutexLocker lock(&imageLock);
        m_spare.swap(m_image);
        m_image = next;
        m_frame = frame;
    }
    emit frameAvailable();
    return true;
}

QImage TransparentVideoSurface::image() const
{
    QVideoFrame frame;
    {
        QMutexLocker lock(&imageLock);
        frame = m_frame;
    }
    // Made on demand from the frame itself, so the plain ARGB form keeps
    // every pixel exactly as presented.
    if (!frame.isValid() || !frame.map(QAbstractVideoBuffer::ReadOnly))
        return QImage();
    if (!frame.bits() || frame.width() <= 0 || frame.height() <= 0 || frame.bytesPerLine() <= 0) {
        frame.unmap();
        return QImage();
    }
    const QImage copy = copyLines(frame.bits(), frame.width(), frame.height(), frame.bytesPerLine(),
                                  frame.mappedBytes(), QImage::Format_ARGB32);
    frame.unmap();
    return copy;
}

QImage TransparentVideoSurface::paintImage() const
{
    QMutexLocker lock(&imageLock);
    return m_image;
}
