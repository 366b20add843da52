#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <cstddef>
#include <memory>

// The digest of a download as it arrives, to compare with the storage
// service's "x-goog-hash" header ("crc32c=<base64>,md5=<base64>", either may
// be absent). One digest is computed: CRC32C when the header names it (the
// service always sends it), else MD5 (composite objects have none).
class ContentHash
{
public:
    ContentHash();
    ~ContentHash();

    // Starts over for a reply that carries `xGoogHash`.
    void start(const QByteArray &xGoogHash);
    void add(const char *data, qint64 size);
    void add(const QByteArray &chunk) { add(chunk.constData(), chunk.size()); }
    // True when the header names no digest this class knows, or the chosen
    // digest agrees with the bytes added since start().
    bool matches() const;

    // True when the header names at least one digest this class knows.
    static bool namesDigest(const QByteArray &xGoogHash);

    // CRC32C (Castagnoli) continued from `crc` (0 to begin): the processor's
    // CRC instruction where it has one, else tables.
    static quint32 crc32c(quint32 crc, const char *data, size_t size);
    static quint32 crc32cPortable(quint32 crc, const char *data, size_t size);
    static bool hasCrcInstruction();

private:
    enum class Digest { None, Crc32c, Md5 };
    Digest digest = Digest::None;
    QByteArray expected; // Base64, as the header gives it
    quint32 crc = 0;
    std::unique_ptr<QCryptographicHash> md5;
};
