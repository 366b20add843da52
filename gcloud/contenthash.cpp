/*
 * Checks downloaded bytes against a digest named in a reply header while they stream past. start()
 * picks the digest and resets the running state, add() extends it with each piece in order, and
 * matches() compares the result as Base64 text. The CRC comes from a processor instruction or from
 * lookup tables, and both give the same value.
 */
#include "gcloud/contenthash.h"

#include <QList>
#include <array>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VELMO_CRC_X86 1
#include <nmmintrin.h>
#endif

namespace {

constexpr quint32 kCastagnoliReflected = 0x82F63B78u;

// Slicing by eight: table k gives the CRC of a byte followed by k zero bytes.
using CrcTables = std::array<std::array<quint32, 256>, 8>;

const CrcTables &crcTables()
{
    static const CrcTables tables = [] {
        CrcTables t{};
        for (quint32 i = 0; i < 256; ++i) {
            // Index 0x80 reaches 1 after seven shifts and the eighth step yields the constant, so
            // t[0][0x80] is 0x82F63B78.
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? (c >> 1) ^ kCastagnoliReflected : c >> 1;
            t[0][i] = c;
        }
        for (quint32 i = 0; i < 256; ++i)
            for (int k = 1; k < 8; ++k)
                t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
        return t;
    }();
    return tables;
}

#ifdef VELMO_CRC_X86
// The attribute enables SSE4.2 for this function alone, so it must be called only after
// cpuHasCrc() returned true.
__attribute__((target("sse4.2"))) quint32 crc32cInstruction(quint32 crc, const char *p, size_t n)
{
    // Inverted here and again on return, so a returned value can be passed in to continue over the
    // next piece.
    quint64 c = ~crc;
    while (n > 0 && (reinterpret_cast<quintptr>(p) & 7) != 0) {
        c = _mm_crc32_u8(quint32(c), quint8(*p++));
        --n;
    }
    while (n >= 8) {
        quint64 word;
        std::memcpy(&word, p, 8);
        c = _mm_crc32_u64(c, word);
        p += 8;
        n -= 8;
    }
    while (n > 0) {
        c = _mm_crc32_u8(quint32(c), quint8(*p++));
        --n;
    }
    return ~quint32(c);
}

bool cpuHasCrc()
{
    static const bool has = __builtin_cpu_supports("sse4.2");
    return has;
}
#endif

// name=value pairs of the header; the values are Base64, so "=" may end them.
QList<QPair<QByteArray, QByteArray>> digests(const QByteArray &header)
{
    QList<QPair<QByteArray, QByteArray>> out;
    for (const QByteArray &part : header.split(',')) {
        const QByteArray p = part.trimmed();
        // Split at the first "=", which keeps Base64 padding: "md5=abc==" gives "md5" and "abc==".
        const int eq = p.indexOf('=');
        if (eq > 0)
            out.append({p.left(eq).toLower(), p.mid(eq + 1)});
    }
    return out;
}

} // namespace

quint32 ContentHash::crc32cPortable(quint32 crc, const char *data, size_t n)
{
    const CrcTables &t = crcTables();
    const auto *p = reinterpret_cast<const unsigned char *>(data);
    quint32 c = ~crc;
    while (n >= 8) {
        // Built by shifts, so host byte order does not matter. The CRC is 32 bits wide and mixes
        // only with the first four bytes. p[0] has seven bytes after it and uses t[7]; p[7] uses
        // t[0].
        const quint32 lo = c ^ (quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24);
        c = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^ t[3][p[4]]
            ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
        p += 8;
        n -= 8;
    }
    while (n-- > 0)
        c = t[0][(c ^ *p++) & 0xFF] ^ (c >> 8);
    return ~c;
}

bool ContentHash::hasCrcInstruction()
{
#ifdef VELMO_CRC_X86
    return cpuHasCrc();
#else
    return false;
#endif
}

quint32 ContentHash::crc32c(quint32 crc, const char *data, size_t size)
{
#ifdef VELMO_CRC_X86
    if (cpuHasCrc())
        return crc32cInstruction(crc, data, size);
#endif
    return crc32cPortable(crc, data, size);
}

ContentHash::ContentHash() = default;
ContentHash::~ContentHash() = default;

void ContentHash::start(const QByteArray &xGoogHash)
{
    digest = Digest::None;
    expected.clear();
    crc = 0;
    md5.reset();
    QByteArray md5Value;
    for (const auto &d : digests(xGoogHash)) {
        // CRC32C wins wherever it stands in the header; for each name the first value counts.
        if (d.first == "crc32c" && digest != Digest::Crc32c) {
            digest = Digest::Crc32c;
            expected = d.second;
        } else if (d.first == "md5" && md5Value.isNull()) {
            md5Value = d.second;
        }
    }
    if (digest == Digest::None && !md5Value.isNull()) {
        digest = Digest::Md5;
        expected = md5Value;
        md5 = std::make_unique<QCryptographicHash>(QCryptographicHash::Md5);
    }
}

void ContentHash::add(const char *data, qint64 size)
{
    if (size <= 0)
        return;
    if (digest == Digest::Crc32c)
        crc = crc32c(crc, data, size_t(size));
    else if (digest == Digest::Md5)
        md5->addData(data, int(size));
}

bool ContentHash::matches() const
{
    switch (digest) {
    case Digest::None:
        return true;
    case Digest::Crc32c: {
        // The header encodes the CRC with its high byte first: 0xE3069283, the CRC32C of
        // "123456789", becomes "4waSgw==".
        const char be[4] = {char(crc >> 24), char(crc >> 16), char(crc >> 8), char(crc)};
        return QByteArray(be, 4).toBase64() == expected;
    }
    case Digest::Md5:
        return md5->result().toBase64() == expected;
    }
    return false;
}

// Lets a caller tell a verified download from one where matches() is true because nothing was
// compared.
bool ContentHash::namesDigest(const QByteArray &xGoogHash)
{
    for (const auto &d : digests(xGoogHash))
        if (d.first == "md5" || d.first == "crc32c")
            return true;
    return false;
}
