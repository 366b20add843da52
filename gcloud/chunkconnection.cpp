/*
 * Uploads one chunk as an HTTP/1.1 PUT over a plain TCP or TLS socket and parses the answer as it
 * arrives. put() builds the request head and hands it to sendOnce(), which reuses or opens the
 * socket and runs a local event loop: one lambda writes, another passes received bytes to an
 * HttpReplyReader. The reader is a state machine that takes lines through takeLine() and
 * headerLine() and body bytes through appendBody() until it is Done or Failed. canSend() has to be
 * asked beforehand, since connectSocket() switches proxies off. The socket is kept for the next
 * call only after a complete reply.
 */
#include "gcloud/chunkconnection.h"

#include <QEventLoop>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <cstring>

namespace {
constexpr int kReadPieceBytes = 64 * 1024;

bool isTokenChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
           || std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

// The default doubles as "nothing specific known": sendOnce() tests for UnknownNetworkError and
// then prefers the reader's own message.
int errorOfSocket(QAbstractSocket::SocketError e)
{
    switch (e) {
    case QAbstractSocket::ConnectionRefusedError:
        return QNetworkReply::ConnectionRefusedError;
    case QAbstractSocket::RemoteHostClosedError:
        return QNetworkReply::RemoteHostClosedError;
    case QAbstractSocket::HostNotFoundError:
        return QNetworkReply::HostNotFoundError;
    case QAbstractSocket::SocketTimeoutError:
        return QNetworkReply::TimeoutError;
    case QAbstractSocket::SslHandshakeFailedError:
        return QNetworkReply::SslHandshakeFailedError;
    default:
        return QNetworkReply::UnknownNetworkError;
    }
}
} // namespace

// Returns false so that a caller can end with `return fail(...)`. Failed is final: feed() takes no
// more bytes and closed() leaves state and text alone.
bool HttpReplyReader::fail(const QString &why)
{
    state = Failed;
    failText = why;
    return false;
}

// Stored names are lower case, so only the argument is folded. Two fields "Connection: a" and
// "Connection: b" come back as "a, b", which is why headEnded() splits the result at commas.
QByteArray HttpReplyReader::header(const QByteArray &name) const
{
    const QByteArray lower = name.toLower();
    QByteArray out;
    for (const auto &f : fields) {
        if (f.first != lower)
            continue;
        if (!out.isEmpty())
            out += ", ";
        out += f.second;
    }
    return out;
}

// A whole line from [p, end), without its line end; false while it is not
// complete (its start waits in `pending`) and when it passes the bound.
bool HttpReplyReader::takeLine(const char *&p, const char *end, QByteArray *line)
{
    const char *nl = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
    const qint64 n = (nl ? nl + 1 : end) - p;
    // Counted before the append, so `pending` stays within the bound even when no newline comes.
    // The count is not reset after an interim reply, so its head draws on the same allowance as
    // the final one.
    headBytes += n;
    if (headBytes > kMaxHeadBytes) {
        fail(QStringLiteral("reply head longer than %1 bytes").arg(kMaxHeadBytes));
        return false;
    }
    pending.append(p, int(n));
    p += n;
    if (!nl)
        return false;
    // The carriage return is looked for in `pending`, not in the new bytes, because "\r" and "\n"
    // may arrive in separate pieces.
    pending.chop(1);
    if (pending.endsWith('\r'))
        pending.chop(1);
    *line = pending;
    pending.clear();
    return true;
}

bool HttpReplyReader::headerLine(const QByteArray &line)
{
    switch (state) {
    case StatusLine: {
        if (line.isEmpty())
            return true; // stray line ends before a reply may be ignored
        // HTTP/1.x SP 3DIGIT [SP reason]
        if (line.size() < 12 || !line.startsWith("HTTP/1.") || line[8] != ' '
            || (line.size() > 12 && line[12] != ' '))
            return fail(QStringLiteral("malformed status line"));
        if (line[7] < '0' || line[7] > '9')
            return fail(QStringLiteral("malformed status line"));
        minorVersion = line[7] - '0';
        code = 0;
        for (int i = 9; i < 12; ++i) {
            if (line[i] < '0' || line[i] > '9')
                return fail(QStringLiteral("malformed status line"));
            code = code * 10 + (line[i] - '0');
        }
        if (code < 100 || code > 599)
            return fail(QStringLiteral("status %1 out of range").arg(code));
        // Drops the fields of an interim reply; otherwise header() would join them with those of
        // the final one.
        fields.clear();
        state = Headers;
        return true;
    }
    case Headers: {
        if (line.isEmpty())
            return headEnded();
        if (line[0] == ' ' || line[0] == '\t') {
            // A folded line continues the header before it.
            if (fields.isEmpty())
                return fail(QStringLiteral("folded line before any header"));
            fields.last().second += ' ' + line.trimmed();
            return true;
        }
        const int colon = line.indexOf(':');
        // Covers a missing colon (-1) and an empty name (0). A space before the colon fails in the
        // loop below, as it is no token character.
        if (colon <= 0)
            return fail(QStringLiteral("malformed header line"));
        for (int i = 0; i < colon; ++i)
            if (!isTokenChar(line[i]))
                return fail(QStringLiteral("malformed header name"));
        fields.append({line.left(colon).toLower(), line.mid(colon + 1).trimmed()});
        return true;
    }
    case ChunkSize: {
        QByteArray size = line;
        // Chunk extensions are ignored: "1a;x=y" is read as "1a", a chunk of 26 bytes.
        const int ext = size.indexOf(';');
        if (ext >= 0)
            size.truncate(ext);
        size = size.trimmed();
        if (size.isEmpty())
            return fail(QStringLiteral("malformed chunk size"));
        qint64 n = 0;
        for (char c : size) {
            const int digit = (c >= '0' && c <= '9')   ? c - '0'
                              : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                              : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                       : -1;
            if (digit < 0)
                return fail(QStringLiteral("malformed chunk size"));
            n = n * 16 + digit;
            // Checked after each digit, so n is at most 1048576 before the next multiplication and
            // cannot overflow however many digits follow. With nothing received yet, "100000" just
            // passes and "100001" fails.
            if (n > kMaxBodyBytes - content.size())
                return fail(QStringLiteral("reply body larger than %1 bytes").arg(kMaxBodyBytes));
        }
        remaining = n;
        state = n ? ChunkData : Trailers;
        return true;
    }
    case ChunkEnd:
        if (!line.isEmpty())
            return fail(QStringLiteral("chunk longer than its size"));
        state = ChunkSize;
        return true;
    case Trailers:
        if (line.isEmpty())
            state = Done; // trailer fields are read and dropped
        return true;
    default:
        return fail(QStringLiteral("internal state"));
    }
}

// Decides how the body is delimited, and the order matters: interim replies first, then statuses
// without a body, then Transfer-Encoding, then Content-Length, and last the end of the connection.
bool HttpReplyReader::headEnded()
{
    if (code < 200) {
        if (code == 101)
            return fail(QStringLiteral("protocol switch not asked for"));
        state = StatusLine; // an interim reply: the final one follows
        return true;
    }
    bool keepAlive = false;
    for (const QByteArray &token : header("connection").toLower().split(',')) {
        const QByteArray t = token.trimmed();
        closeAfter = closeAfter || t == "close";
        keepAlive = keepAlive || t == "keep-alive";
    }
    // HTTP/1.0 closes by default and needs an explicit keep-alive; later minor versions stay open
    // unless "close" was named.
    if (minorVersion == 0 && !keepAlive)
        closeAfter = true;
    // These two statuses carry no body by definition, so any length header is ignored; waiting for
    // one would stall until the connection ends.
    if (code == 204 || code == 304) {
        state = Done;
        return true;
    }
    const QByteArray coding = header("transfer-encoding").toLower();
    if (!coding.isEmpty()) {
        // Only the last coding frames the message: "gzip, chunked" is read as chunks, and
        // `content` then holds the still compressed bytes. With another last coding, only the
        // close can mark the end.
        if (coding.split(',').last().trimmed() == "chunked") {
            state = ChunkSize;
        } else {
            closeAfter = true;
            state = ToClose;
        }
        return true;
    }
    const QByteArray lengths = header("content-length");
    if (lengths.isEmpty()) {
        closeAfter = true;
        state = ToClose;
        return true;
    }
    qint64 length = -1;
    for (const QByteArray &value : lengths.split(',')) {
        const QByteArray t = value.trimmed();
        // Eighteen digits always fit a qint64, so toLongLong() below cannot overflow.
        if (t.isEmpty() || t.size() > 18)
            return fail(QStringLiteral("invalid Content-Length"));
        for (char c : t)
            if (c < '0' || c > '9')
                return fail(QStringLiteral("invalid Content-Length"));
        const qint64 n = t.toLongLong();
        // Repeated equal values are accepted: "42, 42" gives 42, while "42, 43" is refused because
        // the end of the body would be ambiguous.
        if (length >= 0 && n != length)
            return fail(QStringLiteral("conflicting Content-Length"));
        length = n;
    }
    if (length > kMaxBodyBytes)
        return fail(QStringLiteral("reply body larger than %1 bytes").arg(kMaxBodyBytes));
    remaining = length;
    // A zero length has to finish here: feed() leaves Body only while it handles bytes, and none
    // may follow.
    state = length ? Body : Done;
    return true;
}

bool HttpReplyReader::appendBody(const char *data, qint64 n)
{
    // A body that runs to the close announces no size, so this is where it is bounded. The check
    // also keeps n small enough for the cast to int.
    if (content.size() + n > kMaxBodyBytes)
        return fail(QStringLiteral("reply body larger than %1 bytes").arg(kMaxBodyBytes));
    content.append(data, int(n));
    return true;
}

// Consumes the piece in a loop, since one read may hold the head, the body and more. Lines and
// body bytes may be split at any point between calls; what is incomplete stays in the members.
bool HttpReplyReader::feed(const char *data, qint64 size)
{
    if (state == Failed)
        return false;
    if (size > 0)
        started = true;
    const char *p = data;
    const char *end = data + size;
    while (p < end) {
        switch (state) {
        case Done:
            // Bytes beyond the reply belong to no request sent here. They are dropped, and
            // closesConnection() turns true so that they cannot be taken for the start of the next
            // reply.
            trailing = true;
            return true;
        case Body:
        case ChunkData:
        case ToClose: {
            const qint64 n = state == ToClose ? end - p : qMin<qint64>(end - p, remaining);
            if (!appendBody(p, n))
                return false;
            p += n;
            if (state != ToClose) {
                remaining -= n;
                if (remaining == 0)
                    state = state == Body ? Done : ChunkEnd;
            }
            break;
        }
        default: {
            QByteArray line;
            // False has two meanings here: the line is incomplete, which is normal and has used up
            // the input, or the head is too long. The state tells them apart.
            if (!takeLine(p, end, &line))
                return state != Failed;
            if (!headerLine(line))
                return false;
            break;
        }
        }
    }
    return true;
}

void HttpReplyReader::closed()
{
    if (state == ToClose)
        state = Done;
    else if (state != Done && state != Failed)
        fail(QStringLiteral("connection closed before the reply ended"));
}

bool ChunkConnection::canSend(const QUrl &url, const QHash<QByteArray, QByteArray> &headers)
{
    // Credentials in the URL are refused because put() writes no Authorization header from them.
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("https")) {
        if (!QSslSocket::supportsSsl())
            return false;
    } else if (scheme != QLatin1String("http")) {
        return false;
    }
    // Headers this client writes itself, or that would change the framing.
    static const QByteArray own[] = {"host",    "content-length", "content-range", "transfer-encoding",
                                     "connection", "expect",       "te",            "upgrade",
                                     "keep-alive", "proxy-connection"};
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        const QByteArray name = it.key().toLower();
        if (name.isEmpty() || std::find(std::begin(own), std::end(own), name) != std::end(own))
            return false;
        for (char c : name)
            if (!isTokenChar(c))
                return false;
        // put() copies values into the head as they are, so a line break inside one would start a
        // new header line.
        for (char c : it.value())
            if (c == '\r' || c == '\n' || c == '\0')
                return false;
    }
    const QList<QNetworkProxy> proxies = QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(url));
    if (proxies.isEmpty())
        return true;
    // Only the first proxy proposed is looked at. DefaultProxy stands for the application-wide
    // setting, so that one is consulted.
    switch (proxies.first().type()) {
    case QNetworkProxy::NoProxy:
        return true;
    case QNetworkProxy::DefaultProxy: {
        const QNetworkProxy::ProxyType app = QNetworkProxy::applicationProxy().type();
        return app == QNetworkProxy::NoProxy || app == QNetworkProxy::DefaultProxy;
    }
    default:
        return false;
    }
}

int ChunkConnection::errorOfStatus(int status)
{
    if (status < 400)
        return QNetworkReply::NoError;
    switch (status) {
    case 400:
    case 418:
        return QNetworkReply::ProtocolInvalidOperationError;
    case 401:
        return QNetworkReply::AuthenticationRequiredError;
    case 403:
        return QNetworkReply::ContentAccessDenied;
    case 404:
        return QNetworkReply::ContentNotFoundError;
    case 405:
        return QNetworkReply::ContentOperationNotPermittedError;
    case 407:
        return QNetworkReply::ProxyAuthenticationRequiredError;
    case 409:
        return QNetworkReply::ContentConflictError;
    case 410:
        return QNetworkReply::ContentGoneError;
    case 500:
        return QNetworkReply::InternalServerError;
    case 501:
        return QNetworkReply::OperationNotImplementedError;
    case 503:
        return QNetworkReply::ServiceUnavailableError;
    default:
        // Statuses without a case of their own are split by class: 502 gives UnknownServerError,
        // 429 gives UnknownContentError.
        return status > 500 ? QNetworkReply::UnknownServerError : QNetworkReply::UnknownContentError;
    }
}

// The URL and headers are held by value, but the abort flag by reference, so the flag must outlive
// this object.
ChunkConnection::ChunkConnection(const QUrl &u, const QHash<QByteArray, QByteArray> &h,
                                 const std::atomic<bool> &abortFlag)
    : url(u), headers(h), cancelled(abortFlag)
{
}

ChunkConnection::~ChunkConnection()
{
    dropSocket();
}

// abort() closes at once and discards unsent data. Afterwards the pointer is null, which makes the
// next sendOnce() connect again; calling this without a socket does nothing.
void ChunkConnection::dropSocket()
{
    if (socket)
        socket->abort();
    socket.reset();
}

bool ChunkConnection::connectSocket(Reply *reply)
{
    dropSocket();
    const bool tls = url.scheme() == QLatin1String("https");
    QSslSocket *ssl = tls ? new QSslSocket : nullptr;
    socket.reset(tls ? ssl : new QTcpSocket);
    QTcpSocket *s = socket.get();
    s->setProxy(QNetworkProxy::NoProxy); // canSend() found that none applies
    QEventLoop loop;
    bool ready = false;
    // With TLS a TCP connection is only half the way: `ready` then waits for encrypted(), after
    // the handshake.
    QObject::connect(s, &QAbstractSocket::connected, &loop, [&] {
        s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        if (!tls) {
            ready = true;
            loop.quit();
        }
    });
    if (ssl)
        QObject::connect(ssl, &QSslSocket::encrypted, &loop, [&] {
            ready = true;
            loop.quit();
        });
    bool failed = false;
    const auto fail = [&] {
        failed = true;
        loop.quit();
    };
    QObject::connect(s, &QAbstractSocket::errorOccurred, &loop, fail);
    QObject::connect(s, &QAbstractSocket::disconnected, &loop, fail);
    QTimer check;
    // Setting the atomic flag wakes no event loop, so a timer polls it.
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (cancelled)
            loop.quit();
    });
    check.start(kAbortCheckMs);
    const QString host = url.host();
    const quint16 port = quint16(url.port(tls ? 443 : 80));
    // Unbuffered: a write goes to the kernel at once; only what it does not
    // take yet is copied.
    if (ssl)
        ssl->connectToHostEncrypted(host, port); // default TLS configuration, the peer verified
    else
        s->connectToHost(host, port, QIODevice::ReadWrite | QIODevice::Unbuffered);
    // An attempt can fail before the loop runs. Its quit() would then have no effect, and exec()
    // would wait for a signal that has already gone by.
    if (s->state() == QAbstractSocket::UnconnectedState)
        failed = true;
    else if (!cancelled)
        loop.exec();
    // The socket lives on after this call, while the lambdas refer to its local variables, so they
    // are detached first. This also keeps the abort() in dropSocket() from reaching them.
    QObject::disconnect(s, nullptr, &loop, nullptr);
    if (ready && !cancelled) {
        ++connects;
        return true;
    }
    // A wait ended by neither outcome: the thread is being stopped.
    const bool stopped = cancelled || !failed;
    reply->error = stopped ? int(QNetworkReply::OperationCanceledError) : errorOfSocket(s->error());
    reply->errorString = s->errorString();
    dropSocket();
    return false;
}

// Sent::Reply means a complete reply of whatever status. NoReply means the connection was made but
// not one byte came back, the one case put() repeats. Broken covers the rest, including a failed
// connect and a cancel.
ChunkConnection::Sent ChunkConnection::sendOnce(const QByteArray &head, const QByteArray &body, Reply *reply)
{
    *reply = Reply();
    if (!socket || socket->state() != QAbstractSocket::ConnectedState) {
        if (!connectSocket(reply))
            return Sent::Broken;
    }
    QTcpSocket *s = socket.get();
    HttpReplyReader reader;
    QEventLoop loop;
    bool over = false;
    bool headSent = false;
    qint64 at = 0; // body bytes handed to the socket
    QByteArray piece(kReadPieceBytes, Qt::Uninitialized);
    const auto end = [&] {
        over = true;
        loop.quit();
    };
    // Reads until the socket is empty, as readyRead is not repeated for data left behind. `over`
    // stops it once the reply is complete or invalid.
    const auto readSome = [&] {
        while (!over) {
            const qint64 n = s->read(piece.data(), piece.size());
            if (n < 0) {
                // The server closed: a reply that runs to the close ends here.
                reader.closed();
                end();
            } else if (n == 0) {
                return;
            } else if (!reader.feed(piece.constData(), n) || reader.isDone()) {
                end();
            }
        }
    };
    const auto pump = [&] {
        while (!over && (!headSent || at < body.size())) {
            // At most one piece waits in the socket at a time, and bytesWritten calls pump()
            // again. A body of 2.5 MiB is offered as 1, 1 and 0.5 MiB; if less is taken, `at`
            // advances by that much only.
            if (s->bytesToWrite() > 0)
                return; // the rest when the socket has taken it
            qint64 n;
            if (!headSent) {
                n = s->write(head);
                headSent = true;
            } else {
                n = s->write(body.constData() + at, qMin(kWritePieceBytes, body.size() - at));
                at += qMax<qint64>(0, n);
            }
            if (n < 0) {
                readSome(); // an answer the server sent before it stopped reading
                if (!over)
                    end();
            }
        }
    };
    // The reply may still sit in the socket's buffer when the error or disconnect is signalled, so
    // it is read before closed() judges whether it was complete. A second signal finds `over` set
    // and changes nothing.
    const auto broken = [&] {
        readSome();
        if (!over) {
            reader.closed();
            end();
        }
    };
    QObject::connect(s, &QIODevice::readyRead, &loop, readSome);
    QObject::connect(s, &QIODevice::bytesWritten, &loop, pump);
    QObject::connect(s, &QAbstractSocket::errorOccurred, &loop, broken);
    QObject::connect(s, &QAbstractSocket::disconnected, &loop, broken);
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (cancelled)
            end();
    });
    check.start(kAbortCheckMs);
    pump();
    readSome();
    // pump() and readSome() may already have finished the exchange; a quit() issued before exec()
    // is lost, hence the separate flag.
    if (!over)
        loop.exec();
    QObject::disconnect(s, nullptr, &loop, nullptr);

    // A cancel wins even over a reply that has just been completed.
    if (cancelled || !over) { // !over: the thread is being stopped
        reply->error = QNetworkReply::OperationCanceledError;
        reply->errorString = QStringLiteral("cancelled");
        dropSocket();
        return Sent::Broken;
    }
    if (reader.isDone()) {
        reply->status = reader.status();
        reply->error = errorOfStatus(reply->status);
        reply->range = reader.header("Range");
        // Set for successes too, for example "HTTP status 200", so `error` decides, not whether
        // this text is empty.
        reply->errorString = QStringLiteral("HTTP status %1").arg(reply->status);
        // An answer before the whole body went leaves the request unfinished.
        if (reader.closesConnection() || at < body.size() || s->bytesToWrite() > 0
            || s->state() != QAbstractSocket::ConnectedState)
            dropSocket();
        return Sent::Reply;
    }
    const bool answered = reader.hasStarted();
    // On a live connection the reader's complaint is the cause. After a cut it merely says that
    // the reply ended early, so the socket's error is preferred if it is specific.
    if (reader.hasFailed() && s->state() == QAbstractSocket::ConnectedState) {
        reply->error = QNetworkReply::ProtocolFailure;
        reply->errorString = reader.failure();
    } else {
        reply->error = errorOfSocket(s->error());
        reply->errorString = s->errorString();
        if (reply->error == QNetworkReply::UnknownNetworkError && reader.hasFailed()) {
            reply->error = QNetworkReply::ProtocolFailure;
            reply->errorString = reader.failure();
        }
    }
    dropSocket();
    // Once part of a reply was seen, the server may have acted on the request, so it is not
    // reported as repeatable.
    return answered ? Sent::Broken : Sent::NoReply;
}

ChunkConnection::Reply ChunkConnection::put(const QByteArray &body, const QByteArray &contentRange)
{
    QString host = url.host(QUrl::FullyEncoded);
    // An IPv6 address needs brackets in the Host header: "::1" becomes "[::1]".
    if (host.contains(QLatin1Char(':')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    const bool tls = url.scheme() == QLatin1String("https");
    // The default port is left out even if the URL spells it: https with 443 adds nothing, with
    // 8443 it adds ":8443".
    if (url.port() != -1 && url.port() != (tls ? 443 : 80))
        host += QLatin1Char(':') + QString::number(url.port());
    QUrl target = url;
    QUrl::FormattingOptions format = QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment;
    if (target.path().isEmpty())
        target.setPath(QStringLiteral("/"));
    else
        format |= QUrl::NormalizePathSegments;

    QByteArray head = "PUT " + target.toEncoded(format) + " HTTP/1.1\r\nHost: " + host.toLatin1() + "\r\n";
    bool agent = false;
    // Copied verbatim; canSend() has refused names that are written here and values with line
    // breaks. User-Agent is allowed through, so its presence is noted to avoid sending it twice.
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        head += it.key() + ": " + it.value() + "\r\n";
        agent = agent || it.key().compare("user-agent", Qt::CaseInsensitive) == 0;
    }
    if (!agent)
        head += "User-Agent: Qt NetworkAccess 1.3\r\n";
    head += "Content-Range: " + contentRange + "\r\nContent-Length: " + QByteArray::number(body.size())
            + "\r\n\r\n";

    Reply reply;
    // A kept connection the server has closed meanwhile, or one cut before
    // any answer, gets the request once more on a new connection.
    if (sendOnce(head, body, &reply) == Sent::NoReply && !cancelled)
        sendOnce(head, body, &reply);
    return reply;
}
