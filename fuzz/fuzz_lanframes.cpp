// A peer link fed arbitrary bytes by a scripted peer on loopback: a frame
// length or announced file size outside the link's bounds ends the link,
// and nothing is written outside the work folder and the staging folder.

#include "fuzzcommon.h"
#include "lan/lanlimits.h"
#include "lan/lantemp.h"
#include "lan/threadconnection.h"
#include "tests/lan/scriptedpeer.h"

#include <QDirIterator>
#include <QHostAddress>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::startCoreApplication();
    LanTemp::setBase(Fuzz::scratch() + QStringLiteral("/lan/incoming"));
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
            if (fileSize < 0 || fileSize > Lan::kMaxFileSize)
                return true;
            at += int(qMin<qint64>(fileSize, in.size() - at));
        }
    }
    return false;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), int(size));
    const QString root = Fuzz::scratch() + QStringLiteral("/lan");
    const QString work = root + QStringLiteral("/work");
    const QString incoming = root + QStringLiteral("/incoming");
    QDir(work).removeRecursively();
    QDir().mkpath(work);
    const QStringList before = Fuzz::listing(root);

    bool ended = false;
    {
        ScriptedPeer peer;
        ThreadConnection link(QStringLiteral("Fuzz_1"), QHostAddress(QHostAddress::LocalHost), peer.port());
        link.setWorkFolder(work);
        link.start();
        if (!peer.accept(2000))
            return 0;
        peer.receive(13 + 4 + 2 * 6, 2000); // the link's own name announcement
        peer.send(input);
        // A bad frame must end the link: give it all the time a loaded
        // machine may need. Other inputs only get a moment to be taken in.
        const bool bad = holdsBadFrame(input);
        ended = peer.waitClosed(bad ? 5000 : 60);
        if (bad)
            Fuzz::check(ended, "a bad length or size did not end the link");
    }

    for (const QString &p : Fuzz::listing(root))
        if (!before.contains(p))
            if (!p.startsWith(work + QLatin1Char('/')) && !p.startsWith(incoming)) {
                fprintf(stderr, "%s\n", qPrintable(p));
                Fuzz::fail("a peer wrote outside the work folder");
            }
    return 0;
}
