#pragma once

#include <QByteArray>
#include <QCryptographicHash>

// Digests of a download as it arrives, to compare with the storage service's
// "x-goog-hash" header ("crc32c=<base64>,md5=<base64>", either may be absent).
class ContentHash
{
public:
    void reset();
    void add(const QByteArray &chunk);
    // True when the header names no digest, or every digest it names agrees.
    bool matches(const QByteArray &xGoogHash) const;
    // True when the header names at least one digest this class knows.
    static bool namesDigest(const QByteArray &xGoogHash);

private:
    QCryptographicHash md5{QCryptographicHash::Md5};
    quint32 crc = 0xFFFFFFFFu;
};
