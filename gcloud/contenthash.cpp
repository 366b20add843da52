/*
 * Runs MD5 and CRC-32C over a byte stream side by side and compares them with the Base64 digests
 * of a header. A stream starts with reset(), its chunks go through add() in order, and matches()
 * is asked at the end; where the chunks are cut makes no difference, as both digests carry their
 * state between calls. The crc member holds the raw register, so its closing inversion is applied
 * to a copy in matches().
 */
#include "gcloud/contenthash.h"

#include <QList>
#include <array>

namespace {

const std::array<quint32, 256> &crc32cTable()
{
    static const auto table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? (c >> 1) ^ 0x82F63B78u : c >> 1; // Castagnoli, reflected
            t[i] = c;
        }
        return t;
    }();
    return table;
}

// name=value pairs of the header; the values are Base64, so "=" may end them.
QList<QPair<QByteArray, QByteArray>> digests(const QByteArray &header)
{
    QList<QPair<QByteArray, QByteArray>> out;
    for (const QByteArray &part : header.split(',')) {
        const QByteArray p = part.trimmed();
        const int eq = p.indexOf('=');
        // Only the first "=" splits: "md5=ab==" gives "md5" and "ab==". A part without a name or
        // without "=" is dropped.
        if (eq > 0)
            out.append({p.left(eq).toLower(), p.mid(eq + 1)});
    }
    return out;
}

} // namespace

void ContentHash::reset()
{
    md5.reset();
    crc = 0xFFFFFFFFu;
}

void ContentHash::add(const QByteArray &chunk)
{
    md5.addData(chunk);
    const auto &table = crc32cTable();
    for (const char ch : chunk)
        crc = table[(crc ^ quint8(ch)) & 0xFF] ^ (crc >> 8);
}

bool ContentHash::matches(const QByteArray &xGoogHash) const
{
    for (const auto &d : digests(xGoogHash)) {
        if (d.first == "md5") {
            if (md5.result().toBase64() != d.second)
                return false;
        } else if (d.first == "crc32c") {
            const quint32 c = crc ^ 0xFFFFFFFFu;
            // The header encodes the checksum's four bytes with the highest first, so they are
            // laid out by shifts, whatever the byte order of the machine.
            const char be[4] = {char(c >> 24), char(c >> 16), char(c >> 8), char(c)};
            if (QByteArray(be, 4).toBase64() != d.second)
                return false;
        }
    }
    return true;
}

bool ContentHash::namesDigest(const QByteArray &xGoogHash)
{
    for (const auto &d : digests(xGoogHash))
        if (d.first == "md5" || d.first == "crc32c")
            return true;
    return false;
}
