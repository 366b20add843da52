#include "video/transparentvideosurface.h"

#include "base/logging.h"

#include <QMutexLocker>
#include <QVideoSurfaceFormat>

#include <cstring>
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#elif defined(__SSE2__)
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

// One line of `n` pixels premultiplied, rounded as qPremultiply does.
void premultiplyScalar(const uchar *line, QRgb *dst, int from, int n)
{
    for (int x = from; x < n; ++x) {
        QRgb p; // lines of an odd stride are not aligned
        std::memcpy(&p, line + 4 * x, sizeof p);
        dst[x] = qPremultiply(p);
    }
}

#if defined(__SSE2__)
// Four pixels at a time; runs of opaque or clear pixels, the bulk of a keyed
// video, pass unchanged. Returns how many pixels it did.
int premultiplySse2(const uchar *line, QRgb *dst, int n)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaBits = _mm_set1_epi32(int(0xff000000u));
    const __m128i keepAlpha = _mm_set_epi16(0xff, 0, 0, 0, 0xff, 0, 0, 0);
    const __m128i half = _mm_set1_epi16(0x80);
    int x = 0;
    for (; x + 4 <= n; x += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i *>(line + 4 * x));
        const __m128i a = _mm_and_si128(p, alphaBits);
        __m128i out;
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, alphaBits)) == 0xffff) {
            out = p;
        } else if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, zero)) == 0xffff) {
            out = zero;
        } else {
            // Each channel c becomes (t + t / 256 + 128) / 256 with t = c * a.
            __m128i lo = _mm_unpacklo_epi8(p, zero);
            __m128i hi = _mm_unpackhi_epi8(p, zero);
            const __m128i alo =
                _mm_or_si128(_mm_shufflehi_epi16(_mm_shufflelo_epi16(lo, _MM_SHUFFLE(3, 3, 3, 3)),
                                                 _MM_SHUFFLE(3, 3, 3, 3)),
                             keepAlpha);
            const __m128i ahi =
                _mm_or_si128(_mm_shufflehi_epi16(_mm_shufflelo_epi16(hi, _MM_SHUFFLE(3, 3, 3, 3)),
                                                 _MM_SHUFFLE(3, 3, 3, 3)),
                             keepAlpha);
            lo = _mm_mullo_epi16(lo, alo);
            hi = _mm_mullo_epi16(hi, ahi);
            lo = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(lo, _mm_srli_epi16(lo, 8)), half), 8);
            hi = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(hi, _mm_srli_epi16(hi, 8)), half), 8);
            out = _mm_packus_epi16(lo, hi);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + x), out);
    }
    return x;
}
#endif

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define VELMO_VIDEO_AVX2 1
// The same at eight pixels a time, for processors that have it; the build
// itself targets plain x86-64.
__attribute__((target("avx2"))) int premultiplyAvx2(const uchar *line, QRgb *dst, int n)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alphaBits = _mm256_set1_epi32(int(0xff000000u));
    const __m256i keepAlpha = _mm256_set1_epi64x(0x00ff000000000000LL);
    const __m256i half = _mm256_set1_epi16(0x80);
    // The alpha word of each pixel into all four of its words.
    const __m256i spreadAlpha = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15, //
                                                 6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
    // Up to the first 32-byte boundary one pixel at a time, then aligned
    // stores. They go through the cache: the target was just cleared and is
    // read again right after (texture upload).
    // (dst is 4-byte aligned, so the boundary is at most 7 pixels away.)
    const int x0 = qMin(n, int((32 - (reinterpret_cast<quintptr>(dst) & 31)) & 31) / 4);
    premultiplyScalar(line, dst, 0, x0);
    int x = x0;
    for (; x + 8 <= n; x += 8) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(line + 4 * x));
        __m256i out;
        if (_mm256_testc_si256(p, alphaBits)) {
            out = p;
        } else if (_mm256_testz_si256(p, alphaBits)) {
            out = zero;
        } else {
            __m256i lo = _mm256_unpacklo_epi8(p, zero);
            __m256i hi = _mm256_unpackhi_epi8(p, zero);
            const __m256i alo = _mm256_or_si256(_mm256_shuffle_epi8(lo, spreadAlpha), keepAlpha);
            const __m256i ahi = _mm256_or_si256(_mm256_shuffle_epi8(hi, spreadAlpha), keepAlpha);
            lo = _mm256_mullo_epi16(lo, alo);
            hi = _mm256_mullo_epi16(hi, ahi);
            lo = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(lo, _mm256_srli_epi16(lo, 8)), half), 8);
            hi = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(hi, _mm256_srli_epi16(hi, 8)), half), 8);
            out = _mm256_packus_epi16(lo, hi);
        }
        _mm256_store_si256(reinterpret_cast<__m256i *>(dst + x), out);
    }
    return x;
}
#endif

using PremultiplyRun = int (*)(const uchar *, QRgb *, int);

#if !defined(__SSE2__)
int premultiplyNone(const uchar *, QRgb *, int)
{
    return 0;
}
#endif

PremultiplyRun widestRun()
{
#ifdef VELMO_VIDEO_AVX2
    if (__builtin_cpu_supports("avx2"))
        return premultiplyAvx2;
#endif
#if defined(__SSE2__)
    return premultiplySse2;
#else
    return premultiplyNone;
#endif
}

// The frame's pixels from column x0 and line y0 on, `width` by `height` of
// them, into `dst` (`dstStride` bytes a line), premultiplied, in one pass
// over the mapped bytes; the rules for short buffers and lines are those of
// copyLines.
void premultiplyLines(const uchar *bits, int sourceStride, qint64 mappedBytes, int frameWidth, int x0, int y0,
                      uchar *dst, int dstStride, int width, int height)
{
    static const PremultiplyRun run = widestRun();
    const int pixels = qBound(0, qMin(frameWidth, sourceStride / 4) - x0, width);
    for (int y = 0; y < height; ++y) {
        auto *out = reinterpret_cast<QRgb *>(dst + qint64(y) * dstStride);
        const qint64 offset = qint64(y0 + y) * sourceStride + qint64(x0) * 4;
        const qint64 available = mappedBytes - offset;
        const int n = available <= 0 ? 0 : int(qMin<qint64>(pixels, available / 4));
        if (n > 0) {
            const uchar *line = bits + offset;
            premultiplyScalar(line, out, run(line, out, n), n);
        }
        if (n < width)
            std::memset(out + n, 0, size_t(width - n) * 4);
    }
}

// A mapped frame that can be read as 32-bit ARGB; unmaps when it goes.
class ReadableFrame
{
public:
    explicit ReadableFrame(const QVideoFrame &frame) : mapped(frame)
    {
        if (!mapped.isValid() || mapped.pixelFormat() != QVideoFrame::Format_ARGB32 ||
            !mapped.map(QAbstractVideoBuffer::ReadOnly))
            return;
        isMapped = true;
        readable = mapped.bits() && mapped.width() > 0 && mapped.height() > 0 && mapped.bytesPerLine() > 0;
    }
    ~ReadableFrame()
    {
        if (isMapped)
            mapped.unmap();
    }
    ReadableFrame(const ReadableFrame &) = delete;
    ReadableFrame &operator=(const ReadableFrame &) = delete;

    bool ok() const { return readable; }
    // `width` by `height` pixels from (x0, y0) on into `dst`, premultiplied.
    void premultiplyInto(int x0, int y0, int width, int height, uchar *dst, int dstStride) const
    {
        premultiplyLines(mapped.bits(), mapped.bytesPerLine(), mapped.mappedBytes(), mapped.width(), x0, y0,
                         dst, dstStride, width, height);
    }

    QVideoFrame mapped;

private:
    bool isMapped = false;
    bool readable = false;
};

} // namespace

bool TransparentVideoSurface::premultiplied(const QVideoFrame &frame, QImage *into)
{
    const ReadableFrame source(frame);
    if (!source.ok())
        return false;
    const QSize size(source.mapped.width(), source.mapped.height());
    // bits() only on an image nobody else holds: it never copies then.
    if (!into->isDetached() || into->size() != size || into->format() != QImage::Format_ARGB32_Premultiplied)
        *into = QImage(size, QImage::Format_ARGB32_Premultiplied);
    if (into->isNull())
        return false;
    source.premultiplyInto(0, 0, size.width(), size.height(), into->bits(), into->bytesPerLine());
    return true;
}

bool TransparentVideoSurface::premultiplyOnto(const QVideoFrame &frame, QImage *target, QPoint at)
{
    if (target->format() != QImage::Format_ARGB32_Premultiplied || !target->isDetached())
        return false;
    const ReadableFrame source(frame);
    if (!source.ok())
        return false;
    const QRect area =
        QRect(at, QSize(source.mapped.width(), source.mapped.height())).intersected(target->rect());
    if (area.isEmpty())
        return true;
    // constBits: the target is the painter's own buffer, which a detach
    // (bits()) would leave behind.
    uchar *dst = const_cast<uchar *>(target->constBits()) + qint64(area.top()) * target->bytesPerLine() +
                 qint64(area.left()) * 4;
    source.premultiplyInto(area.left() - at.x(), area.top() - at.y(), area.width(), area.height(), dst,
                           target->bytesPerLine());
    return true;
}

bool TransparentVideoSurface::present(const QVideoFrame &frame)
{
    // The frame is read when it is painted, not here: one pass over its
    // pixels instead of a conversion now and a copy later. Only a frame
    // that can be read is taken.
    {
        const ReadableFrame readable(frame);
        if (!readable.ok())
            return false;
        qCDebug(lcVideo) << "frame" << readable.mapped.pixelFormat();
    }
    {
        QMutexLocker lock(&imageLock);
        m_frame = frame;
        ++m_frameSerial;
    }
    emit frameAvailable();
    return true;
}

QVideoFrame TransparentVideoSurface::currentVideoFrame() const
{
    QMutexLocker lock(&imageLock);
    return m_frame;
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
    QVideoFrame frame;
    quint64 serial = 0;
    QImage next;
    {
        QMutexLocker lock(&imageLock);
        if (m_imageSerial == m_frameSerial)
            return m_image;
        frame = m_frame;
        serial = m_frameSerial;
        // The buffer of the image before last is reused once nothing else
        // holds it, so a playing video allocates no memory.
        if (m_spare.isDetached())
            next.swap(m_spare);
        m_spare = QImage();
    }
    // Converted outside the lock: present() does not wait for it.
    if (!premultiplied(frame, &next))
        next = QImage();
    QMutexLocker lock(&imageLock);
    if (serial > m_imageSerial) {
        m_spare.swap(m_image);
        m_image = next;
        m_imageSerial = serial;
    }
    return m_image;
}
