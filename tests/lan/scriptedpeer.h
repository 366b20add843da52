/*
 * Plays the far end of a link from plain sockets, so that a test can put exact bytes on the wire
 * and inspect exact bytes coming back. The Wire functions build and take apart payloads and
 * frames, while ScriptedPeer owns the sockets and moves raw bytes without looking into them, apart
 * from receiveFrame(). A test constructs the peer, hands port() to the code that connects, calls
 * accept(), and then alternates send() with the receiving calls. File contents travel behind an
 * SFILE frame and are not part of its payload, so tests append and read them separately.
 */
#pragma once

// A peer for link tests, written from the frame format alone (no production
// code): frames are "WORD" (5 ASCII bytes), the payload length as 8 bytes
// little-endian, then the payload; strings in a payload are a 32-bit
// big-endian byte count (0xFFFFFFFF: null) and UTF-16BE code units, 64-bit
// integers are 8 bytes big-endian.

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Wire {

// Shifting an unsigned copy keeps negative values usable: -1 becomes eight 0xff bytes, which is
// how tests announce an impossible length. 20 becomes 14 00 00 00 00 00 00 00.
inline QByteArray le64(qint64 v)
{
    QByteArray out(8, '\0');
    quint64 u = quint64(v);
    for (int i = 0; i < 8; ++i)
        out[i] = char((u >> (8 * i)) & 0xff);
    return out;
}

inline QByteArray be32(quint32 v)
{
    QByteArray out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[3 - i] = char((v >> (8 * i)) & 0xff);
    return out;
}

inline QByteArray be64(qint64 v)
{
    QByteArray out(8, '\0');
    quint64 u = quint64(v);
    for (int i = 0; i < 8; ++i)
        out[7 - i] = char((u >> (8 * i)) & 0xff);
    return out;
}

// Null and empty differ on the wire: a null string is four 0xff bytes, an empty one a count of 0.
// "x" gives 00 00 00 02 00 78.
inline QByteArray str(const QString &s)
{
    if (s.isNull())
        return be32(0xffffffffu);
    QByteArray out = be32(quint32(s.size() * 2));
    for (QChar c : s) {
        out.append(char(c.unicode() >> 8));
        out.append(char(c.unicode() & 0xff));
    }
    return out;
}

// The word must hold at least 5 characters, since exactly 5 bytes are copied from it without
// looking for its end.
inline QByteArray frame(const char *word, const QByteArray &payload)
{
    return QByteArray(word, 5) + le64(payload.size()) + payload;
}

inline QByteArray sname(const QString &name)
{
    return frame("SNAME", str(name));
}
// The size is written as given and not compared with what follows, so a test can announce sizes
// that are negative or too large.
inline QByteArray sfile(const QString &target, qint64 size)
{
    return frame("SFILE", str(target) + be64(size));
}
inline QByteArray gfile(const QString &path)
{
    return frame("GFILE", str(path));
}

// Reads a string at `offset` of a payload; advances `offset`.
inline QString readStr(const QByteArray &p, int &offset)
{
    if (offset + 4 > p.size())
        return QString();
    quint32 n = 0;
    for (int i = 0; i < 4; ++i)
        n = (n << 8) | quint8(p[offset + i]);
    offset += 4;
    if (n == 0xffffffffu)
        return QString();
    QString s;
    // Stops at the end of the payload even if the count claims more, so a bad count gives a short
    // string instead of a read past the end.
    for (quint32 i = 0; i + 1 < n && offset + 1 < p.size(); i += 2, offset += 2)
        s.append(QChar(ushort((quint8(p[offset]) << 8) | quint8(p[offset + 1]))));
    return s;
}

inline qint64 readI64(const QByteArray &p, int &offset)
{
    quint64 v = 0;
    for (int i = 0; i < 8 && offset + i < p.size(); ++i)
        v = (v << 8) | quint8(p[offset + i]);
    // Advances by 8 even when fewer bytes were there; comparing the offset with the payload size
    // afterwards exposes a truncated integer.
    offset += 8;
    return qint64(v);
}

} // namespace Wire

// A TCP peer on 127.0.0.1 driven by blocking calls with time limits.
class ScriptedPeer
{
public:
    // The port stays 0 in the zeroed address, so the system picks a free one and getsockname()
    // reads it back. Listening starts here, which lets a connection made before accept() wait in
    // the queue.
    ScriptedPeer()
    {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(listener, 4);
        socklen_t len = sizeof a;
        ::getsockname(listener, reinterpret_cast<sockaddr *>(&a), &len);
        portNumber = ntohs(a.sin_port);
    }
    ~ScriptedPeer()
    {
        closeLink();
        ::close(listener);
    }
    quint16 port() const { return portNumber; }

    bool accept(int timeoutMs = 5000)
    {
        pollfd p{listener, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) != 1)
            return false;
        fd = ::accept(listener, nullptr, nullptr);
        // Without this, small writes could be held back and merged, and tests that cut frames into
        // pieces would lose their cuts.
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        return fd >= 0;
    }
    void closeLink()
    {
        if (fd >= 0)
            ::close(fd);
        // Makes a second call harmless; the destructor calls this again after a test has closed
        // the link itself.
        fd = -1;
    }
    bool send(const QByteArray &bytes)
    {
        qint64 done = 0;
        while (done < bytes.size()) {
            // MSG_NOSIGNAL turns a write to a closed link into an error return; otherwise SIGPIPE
            // would end the test process. A write may take part of the bytes, hence the loop.
            const ssize_t n = ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            done += n;
        }
        return true;
    }
    // Exactly n bytes, or what arrived before the time limit or the end.
    QByteArray receive(qint64 n, int timeoutMs = 5000)
    {
        QByteArray out;
        QElapsedTimer t;
        t.start();
        char buf[65536];
        while (out.size() < n) {
            // The limit covers the whole call, so the time left shrinks with each round.
            const int left = int(timeoutMs - t.elapsed());
            pollfd p{fd, POLLIN, 0};
            if (left <= 0 || ::poll(&p, 1, left) != 1)
                break;
            // Asks for no more than is still missing, leaving later bytes in the socket for the
            // next call.
            const ssize_t got = ::recv(fd, buf, size_t(qMin<qint64>(n - out.size(), sizeof buf)), 0);
            if (got <= 0) {
                peerClosed = true;
                break;
            }
            out.append(buf, int(got));
        }
        return out;
    }
    // Everything until the link has been quiet for quietMs (or has closed).
    QByteArray drain(int quietMs)
    {
        QByteArray out;
        char buf[65536];
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            // The quiet period starts anew after each read, so a steady stream keeps this call
            // going.
            if (::poll(&p, 1, quietMs) != 1)
                break;
            const ssize_t got = ::recv(fd, buf, sizeof buf, 0);
            if (got <= 0) {
                peerClosed = true;
                break;
            }
            out.append(buf, int(got));
        }
        return out;
    }
    // True when the other end closes the link within the time limit.
    bool waitClosed(int timeoutMs)
    {
        QElapsedTimer t;
        t.start();
        char buf[65536];
        while (t.elapsed() < timeoutMs) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, int(timeoutMs - t.elapsed())) != 1)
                return false;
            // Data that arrives is thrown away; an orderly close and a reset both count as closed.
            const ssize_t got = ::recv(fd, buf, sizeof buf, 0);
            if (got <= 0)
                return true;
        }
        return false;
    }
    struct Frame
    {
        QByteArray word;
        QByteArray payload;
        bool ok = false;
    };
    Frame receiveFrame(int timeoutMs = 5000)
    {
        Frame f;
        // 13 bytes are the 5 of the word and the 8 of the length.
        const QByteArray head = receive(13, timeoutMs);
        if (head.size() != 13)
            return f;
        f.word = head.left(5);
        quint64 len = 0;
        for (int i = 7; i >= 0; --i)
            len = (len << 8) | quint8(head[5 + i]);
        // The time limit applies anew to the payload, so one frame may take up to twice timeoutMs.
        f.payload = receive(qint64(len), timeoutMs);
        f.ok = f.payload.size() == qint64(len);
        return f;
    }

    // Tells a closed link from a mere timeout after receive() or drain() came back short. Nothing
    // in the class sets it back to false.
    bool peerClosed = false;

private:
    int listener = -1;
    int fd = -1;
    quint16 portNumber = 0;
};
