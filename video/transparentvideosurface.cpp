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
    // Up to the first 32-byte boundary one pixel at a time; from there the
    // stores bypass the cache (the frame is far larger than it).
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
        _mm256_stream_si256(reinterpret_cast<__m256i *>(dst + x), out);
    }
    return x;
}
#endif

using PremultiplyRun = int (*)(const uchar *, QRgb *, int);

#if !defined(__SSE2__)
int premultiplyNone(const uchar *, QRgb *, int) { return 0; }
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

// The frame's pixels into `dst` (width by height, `dstStride` bytes a line),
// premultiplied, in one pass over the mapped bytes; the rules for short
// buffers and lines are those of copyLines.
void premultiplyLines(const uchar *bits, int sourceStride, qint64 mappedBytes, uchar *dst, int dstStride,
                      int width, int height)
{
    static const PremultiplyRun run = widestRun();
    const int pixels = qMin(width, sourceStride / 4);
    for (int y = 0; y < height; ++y) {
        auto *out = reinterpret_cast<QRgb *>(dst + qint64(y) * dstStride);
        const qint64 offset = qint64(y) * sourceStride;
        const qint64 available = mappedBytes - offset;
        const int n = available <= 0 ? 0 : int(qMin<qint64>(pixels, available / 4));
        if (n > 0) {
            const uchar *line = bits + offset;
            premultiplyScalar(line, out, run(line, out, n), n);
        }
        if (n < width)
            std::memset(out + n, 0, size_t(width - n) * 4);
    }
#if defined(__SSE2__)
    _mm_sfence(); // the streamed stores are visible before the frame is handed on
#endif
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
    // bits() once: the buffer is ours alone here, so this never copies it.
    premultiplyLines(bits, sourceStride, mappedBytes, next.bits(), next.bytesPerLine(), width, height);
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
