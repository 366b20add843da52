// A peer link's frames parsed from memory: the link's own Connection, in
// this thread, on one end of a socket pair whose other end the input is
// written to (no network, no thread, no waiting). A frame length or an
// announced file size outside the link's bounds ends the link, and nothing
// is written outside the work folder and the staging folder.

#include "base/freespace.h"
#include "fuzzcommon.h"
#include "lan/connection.h"
#include "lan/lanlimits.h"
#include "lan/lantemp.h"
#include "lan/threadconnection.h"

#include "socketfeed.h"

#include <QDir>

// Room the staging folder's file system pretends to have: announcements
// beyond it end the link, the same every run.
static constexpr qint64 kRoom = 1 << 20;
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::startCoreApplication();
    LanTemp::setBase(Fuzz::scratch() + QStringLiteral("/lan/incoming"));
    FreeSpace::setAvailableForTesting(FreeSpace::kSafetyMargin + kRoom);
    return 0;
}

static qint64 le64At(const QByteArray &b, int at)
{
    quint64 v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | quint8(b[at + i]);
    return qint64(v);
}

static qint64 be64At(const QByteArray &b, int at)
{
    quint64 v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | quint8(b[at + i]);
    return qint64(v);
}

// Walks the frames as the format defines them; true when the input holds
// a complete frame header whose length, or a complete SFILE payload whose
// size, is outside the bounds.
static bool holdsBadFrame(const QByteArray &in)
{
    int at = 0;
    while (at + 13 <= in.size()) {
        const qint64 length = le64At(in, at + 5);
        if (length < 0 || length > Lan::kMaxPayloadLength)
            return true;
        if (at + 13 + length > in.size())
            return false;
        const QByteArray word = in.mid(at, 5);
        const QByteArray payload = in.mid(at + 13, int(length));
        at += 13 + int(length);
        if (word == "SFILE") {
            int offset = 0;
            if (payload.size() < 4)
                return false; // the decoder reads a null name and size 0
            quint32 n = 0;
            for (int i = 0; i < 4; ++i)
                n = (n << 8) | quint8(payload[i]);
            offset = 4 + (n == 0xffffffffu ? 0 : int(qMin<quint32>(n, quint32(payload.size()))));
            if (n != 0xffffffffu && (n % 2 || 4 + qint64(n) > payload.size()))
                return false; // malformed string: the decoder's result is not defined here
            if (offset + 8 > payload.size())
                return false;
            const qint64 fileSize = be64At(payload, offset);
            if (fileSize < 0 || fileSize > Lan::kMaxFileSize || fileSize > kRoom)
                return true;
            at += int(qMin<qint64>(fileSize, in.size() - at));
        }
    }
    return false;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString root = Fuzz::scratch() + QStringLiteral("/lan");
    const QString work = root + QStringLiteral("/work");
    const QString incoming = root + QStringLiteral("/incoming");
    QDir(work).removeRecursively();
    QDir().mkpath(work);
    LanTemp::folder();
    const QStringList before = Fuzz::listing(root);

    Fuzz::SocketFeed feed;
    if (!feed.isOpen())
        return 0;
    bool ended = false;
    {
        // The link's owner, never started: it takes the link's reports
        // (names, answers, progress, the end) as a running one would.
        ThreadConnection owner(QStringLiteral("Fuzz_1"), 0);
        Connection link(QStringLiteral("Fuzz_1"));
        link.setBaseDir(QDir(work));
        link.setOwner(&owner);
        if (!link.setSocketDescriptor(feed.objectEnd(), QAbstractSocket::ConnectedState,
                                      QIODevice::ReadWrite))
            Fuzz::fail("the link does not take the socket");
        QObject::connect(&link, &QAbstractSocket::errorOccurred, &link, &Connection::whenConnectionError);
        QObject::connect(&link, &QAbstractSocket::disconnected, &link, &Connection::whenDisconnected);
        feed.run(
            data, size, [&] { return link.bytesAvailable() > 0 || link.parsePending(); },
            [&] { return ended = link.state() == QAbstractSocket::UnconnectedState; });
        if (holdsBadFrame(QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size))))
            Fuzz::check(ended, "a bad length or size did not end the link");
        // As the link's thread does: no slot may run on a half-destroyed link.
        link.disconnect();
        link.setOwner(nullptr);
        link.abort();
    }

    for (const QString &p : Fuzz::listing(root))
        if (!before.contains(p))
            if (!p.startsWith(work + QLatin1Char('/')) && !p.startsWith(incoming)) {
                fprintf(stderr, "%s\n", qPrintable(p));
                Fuzz::fail("a peer wrote outside the work folder");
            }
    return 0;
}
