/*
 * Runs one server-side HTTP/1.1 connection: bytes from the socket gather in a buffer, a state
 * machine cuts them into requests, and a signal hands out each finished one. The connection then
 * waits for respond, so requests sent back to back are answered one at a time, in order. A
 * response goes out in slices as the socket drains, or by timer when trickled; the delivery plan
 * can also cut it, hold it back or turn it into a reset. Event streams skip that path and write
 * their chunks directly.
 */
#include "simhttp.h"

#include <sys/socket.h>

namespace cloudsim {

// Checked only while the blank line that ends the head is missing; a longer unfinished head gets a
// reset, not a response.
static const qint64 maxHeadBytes = 64 * 1024;
static const qint64 sliceBytes = 256 * 1024;
// pump stops at this backlog and bytesWritten resumes it. With slices of 256 KiB the socket holds
// less than 1.25 MiB of a large body at a time.
static const qint64 socketBacklog = 1024 * 1024;
// A body is held in one byte array, which cannot pass 2 GiB.
static const qint64 maxBodyBytes = qint64(1) << 30;

// The first header of that name wins, in any letter case; a missing one gives a null array.
QByteArray HttpRequest::header(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return QByteArray();
}

// Splits before decoding, so an escaped separator stays part of its text: "a%26b=1&c" holds the
// item "a&b" with value "1" and the item "c". The first match wins.
static bool findQueryItem(const QByteArray &query, const QByteArray &name, QByteArray *value)
{
    for (const QByteArray &part : query.split('&')) {
        if (part.isEmpty())
            continue;
        const int eq = part.indexOf('=');
        const QByteArray key = percentDecode(eq < 0 ? part : part.left(eq), true);
        if (key == name) {
            // An item without "=" gets an empty value that is not null, which keeps it apart from
            // an absent item in queryItem.
            if (value)
                *value = eq < 0 ? QByteArray("") : percentDecode(part.mid(eq + 1), true);
            return true;
        }
    }
    return false;
}

QByteArray HttpRequest::queryItem(const QByteArray &name) const
{
    QByteArray v;
    return findQueryItem(query, name, &v) ? v : QByteArray();
}

bool HttpRequest::hasQueryItem(const QByteArray &name) const
{
    return findQueryItem(query, name, nullptr);
}

// Replaces the value in place when the name exists in any letter case, so no header set this way
// is sent twice.
void HttpResponse::setHeader(const QByteArray &name, const QByteArray &value)
{
    for (auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            h.second = value;
            return;
        }
    headers.append({name, value});
}

// A broken escape stays as it is: "%zz" and a final "%4" pass through unchanged. An escaped "%2B"
// gives "+" even when plusIsSpace is set, because decoded bytes skip that replacement.
QByteArray percentDecode(const QByteArray &text, bool plusIsSpace)
{
    QByteArray out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c == '%' && i + 2 < text.size()) {
            bool ok = false;
            const int v = text.mid(i + 1, 2).toInt(&ok, 16);
            if (ok) {
                out.append(char(v));
                i += 2;
                continue;
            }
        }
        out.append(plusIsSpace && c == '+' ? ' ' : c);
    }
    return out;
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 202:
        return "Accepted";
    case 204:
        return "No Content";
    case 206:
        return "Partial Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 411:
        return "Length Required";
    case 412:
        return "Precondition Failed";
    case 413:
        return "Payload Too Large";
    case 416:
        return "Requested Range Not Satisfiable";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

HttpConnection::HttpConnection(QTcpSocket *s, QObject *parent) : QObject(parent), socket(s)
{
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, &HttpConnection::onReadyRead);
    // A trickled response is paced by the timer alone; resuming it here would send the next piece
    // as soon as the last one drained.
    connect(socket, &QTcpSocket::bytesWritten, this, [this] {
        if (sending && !plan.trickleBytes)
            pump();
    });
    // The server learns of the end from the event loop, never from inside a
    // write it is making (a flush may notice a dead peer at once).
    connect(socket, &QTcpSocket::disconnected, this, &HttpConnection::markClosed);
    trickleTimer.setSingleShot(false);
    connect(&trickleTimer, &QTimer::timeout, this, &HttpConnection::pump);
    // Bytes may have come in before readyRead was connected. Reading them from the event loop
    // gives the creator time to connect requestReady first.
    QTimer::singleShot(0, this, &HttpConnection::onReadyRead);
}

HttpConnection::~HttpConnection() = default;

void HttpConnection::onReadyRead()
{
    if (dead)
        return;
    // A body in progress is read straight into its place: no copy through
    // the line buffer, no regrowth (its size was reserved from Content-Length).
    if (state == State::Body && in.isEmpty() && bodyRemaining > 0) {
        // This path needs an empty line buffer, or the bytes waiting there would land behind newer
        // ones.
        const qint64 n = qMin(bodyRemaining, socket->bytesAvailable());
        if (n > 0) {
            const int old = current.body.size();
            // Grows the body for the full read, then trims it to what came: 100 bytes held, 50
            // asked for and 30 read leave 130. A failed read counts as zero.
            current.body.resize(old + int(n));
            const qint64 got = socket->read(current.body.data() + old, n);
            current.body.resize(old + int(qMax<qint64>(0, got)));
            bodyRemaining -= qMax<qint64>(0, got);
        }
    }
    // Bytes that arrive while a response is pending are kept here and parsed after it.
    in.append(socket->readAll());
    while (parse()) {
    }
}

// Returns true when it made progress and may be called again.
bool HttpConnection::parse()
{
    switch (state) {
    case State::Waiting:
        return false;
    case State::Head: {
        const int end = in.indexOf("\r\n\r\n");
        if (end < 0) {
            if (in.size() > maxHeadBytes)
                resetConnection();
            return false;
        }
        const QByteArray head = in.left(end);
        in.remove(0, end + 4);
        // The body must start empty, since both body forms append to it.
        current = HttpRequest();
        continueSent = false;
        const QList<QByteArray> lines = head.split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        if (first.size() != 3) {
            HttpResponse bad;
            bad.status = 400;
            // Must be set before respond, which reads it to announce and carry out the close.
            closeAfter = true;
            respond(bad);
            return false;
        }
        current.method = first[0];
        current.target = first[1];
        current.version = first[2];
        // Only the first "?" separates: "/a?b?c" has the path "/a" and the query "b?c".
        const int q = current.target.indexOf('?');
        current.path = q < 0 ? current.target : current.target.left(q);
        current.query = q < 0 ? QByteArray() : current.target.mid(q + 1);
        for (int i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const int colon = line.indexOf(':');
            if (colon > 0)
                current.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
        // Such a client may hold its body back until it sees this interim reply, so it goes out
        // before the body is awaited.
        if (current.header("Expect").toLower() == "100-continue") {
            writeRaw("HTTP/1.1 100 Continue\r\n\r\n");
            continueSent = true;
        }
        if (current.header("Transfer-Encoding").toLower().contains("chunked")) {
            state = State::ChunkSize;
        } else {
            // A missing or unreadable length counts as 0, so the request has no body.
            bodyRemaining = current.header("Content-Length").toLongLong();
            state = State::Body;
            if (bodyRemaining > maxBodyBytes) {
                HttpResponse tooLarge;
                tooLarge.status = 413;
                closeAfter = true;
                // Waiting keeps the unread body from being parsed as the next request.
                state = State::Waiting;
                respond(tooLarge);
                return false;
            }
            // The announced length is the client's word: grow with what arrives.
            if (bodyRemaining > 0)
                current.body.reserve(int(qMin<qint64>(bodyRemaining, 1 << 20)));
        }
        return true;
    }
    case State::Body: {
        // Takes no more than this body; the rest belongs to the next request.
        const qint64 take = qMin<qint64>(bodyRemaining, in.size());
        if (take > 0) {
            current.body.append(in.constData(), int(take));
            in.remove(0, int(take));
            bodyRemaining -= take;
        }
        if (bodyRemaining > 0)
            return false;
        // Set before the signal, because a slot may answer at once and finishResponse then moves
        // the state on to Head. The return value tells the loop whether that happened.
        state = State::Waiting;
        emit requestReady(this, current);
        return state != State::Waiting;
    }
    case State::ChunkSize: {
        const int eol = in.indexOf("\r\n");
        if (eol < 0)
            return false;
        // The size is hexadecimal and may carry an extension: "1A;x=1" announces 26 bytes.
        QByteArray sizeText = in.left(eol);
        const int semi = sizeText.indexOf(';');
        if (semi >= 0)
            sizeText.truncate(semi);
        in.remove(0, eol + 2);
        bool ok = false;
        bodyRemaining = sizeText.trimmed().toLongLong(&ok, 16);
        if (!ok || bodyRemaining < 0) {
            resetConnection();
            return false;
        }
        if (current.body.size() + bodyRemaining > maxBodyBytes) {
            resetConnection();
            return false;
        }
        state = bodyRemaining == 0 ? State::ChunkTrailer : State::ChunkData;
        return true;
    }
    case State::ChunkData: {
        // Waits for the whole chunk and the line break that closes it.
        if (in.size() < bodyRemaining + 2)
            return false;
        current.body.append(in.constData(), int(bodyRemaining));
        in.remove(0, int(bodyRemaining) + 2);
        state = State::ChunkSize;
        return true;
    }
    case State::ChunkTrailer: {
        const int eol = in.indexOf("\r\n");
        if (eol < 0)
            return false;
        in.remove(0, eol + 2);
        if (eol > 0)
            return true; // a trailer field; skip it
        state = State::Waiting;
        emit requestReady(this, current);
        return state != State::Waiting;
    }
    }
    return false;
}

void HttpConnection::writeRaw(const QByteArray &data)
{
    if (!dead)
        socket->write(data);
}

// Expects one call for each requestReady. Builds the head, keeps the body apart and lets pump send
// both.
void HttpConnection::respond(const HttpResponse &response, const DeliveryPlan &p)
{
    if (dead)
        return;
    plan = p;
    if (plan.reset) {
        resetConnection();
        return;
    }
    if (plan.hang)
        return; // stays in Waiting: nothing more is read or sent
    const bool clientCloses =
        current.header("Connection").toLower() == "close" || current.version == "HTTP/1.0";
    // A cut response breaks its announced length, so the connection cannot be used again.
    closeAfter = closeAfter || clientCloses || plan.cutAfter >= 0;
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    bool hasLength = false;
    for (const auto &h : response.headers) {
        head += h.first + ": " + h.second + "\r\n";
        hasLength = hasLength || h.first.compare("Content-Length", Qt::CaseInsensitive) == 0;
    }
    if (!hasLength)
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    if (closeAfter)
        head += "Connection: close\r\n";
    head += "\r\n";
    const bool noBody = current.method == "HEAD" || response.status == 204 || response.status == 304;
    out = head;
    bodyStart = head.size();
    if (!noBody) {
        // Content-Length still names the full body: with cutAfter 100, a body of 1000 bytes
        // announces 1000, sends 100 and closes.
        qint64 limit = response.body.size();
        if (plan.cutAfter >= 0)
            limit = qMin(limit, plan.cutAfter);
        // The body is kept as its own shared array so a large object is not copied.
        out = head;
        pendingBody = response.body;
        bodyLimit = limit;
    } else {
        pendingBody.clear();
        bodyLimit = 0;
    }
    outPos = 0;
    sending = true;
    if (plan.trickleBytes > 0)
        trickleTimer.start(qMax(1, plan.trickleIntervalMs));
    pump();
}

// Treats head and body as one range that outPos walks through. With a head of 120 bytes, position
// 150 is byte 30 of the body.
void HttpConnection::pump()
{
    if (!sending || dead)
        return;
    const qint64 total = out.size() + bodyLimit;
    auto writeSome = [&](qint64 n) {
        while (n > 0 && outPos < total) {
            qint64 written;
            if (outPos < out.size()) {
                const qint64 k = qMin<qint64>(n, out.size() - outPos);
                written = socket->write(out.constData() + outPos, k);
            } else {
                const qint64 at = outPos - out.size();
                const qint64 k = qMin<qint64>(n, bodyLimit - at);
                written = socket->write(pendingBody.constData() + at, k);
            }
            if (written <= 0)
                return;
            outPos += written;
            n -= written;
        }
    };
    if (plan.trickleBytes > 0) {
        // The head counts towards the pieces too. The flush sends each piece off before the next
        // one joins it.
        writeSome(plan.trickleBytes);
        socket->flush();
    } else {
        while (outPos < total && socket->bytesToWrite() < socketBacklog)
            writeSome(sliceBytes);
    }
    if (outPos >= total)
        finishResponse();
}

void HttpConnection::finishResponse()
{
    sending = false;
    trickleTimer.stop();
    out.clear();
    pendingBody.clear();
    bodyLimit = 0;
    if (closeAfter) {
        // An orderly close still delivers what the socket has buffered.
        socket->disconnectFromHost();
        return;
    }
    state = State::Head;
    // Parses what came in meanwhile. It is deferred because respond may be running inside the
    // signal that parse emits.
    QTimer::singleShot(0, this, [this] {
        while (parse()) {
        }
    });
}

// The state stays Waiting, so no further request is parsed on this connection.
void HttpConnection::startStream(const HttpResponse &head)
{
    isStream = true;
    QByteArray text =
        "HTTP/1.1 " + QByteArray::number(head.status) + ' ' + reasonPhrase(head.status) + "\r\n";
    for (const auto &h : head.headers)
        text += h.first + ": " + h.second + "\r\n";
    text += "Transfer-Encoding: chunked\r\n\r\n";
    writeRaw(text);
}

// Frames 26 bytes as "1a", a line break, the data and a line break. Empty data is dropped, since a
// chunk of size zero would end the body.
void HttpConnection::sendChunk(const QByteArray &data)
{
    if (!isStream || data.isEmpty())
        return;
    writeRaw(QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n");
    socket->flush();
}

// The framing cannot be resumed after this, so the caller has to drop the connection, as
// SimServer::sendEvent does.
void HttpConnection::sendTruncatedChunk(const QByteArray &data, int keep)
{
    if (!isStream || data.isEmpty())
        return;
    writeRaw(QByteArray::number(data.size(), 16) + "\r\n" + data.left(keep));
    socket->flush();
}

void HttpConnection::endStream()
{
    if (!isStream)
        return;
    writeRaw("0\r\n\r\n");
    isStream = false;
    socket->disconnectFromHost();
}

void HttpConnection::resetConnection()
{
    if (dead)
        return;
    const qintptr fd = socket->socketDescriptor();
    if (fd >= 0) {
        // Lingering for zero seconds makes the close discard unsent data and send a reset. It must
        // be set while the descriptor is still open, before abort.
        struct linger l;
        l.l_onoff = 1;
        l.l_linger = 0;
        ::setsockopt(int(fd), SOL_SOCKET, SO_LINGER, &l, sizeof l);
    }
    socket->abort();
    markClosed();
}

// Safe to reach twice, from abort's signal and from resetConnection: the first call sets dead,
// later ones return. Deletion follows the closed signal, so its slots still get a valid pointer.
void HttpConnection::markClosed()
{
    if (dead)
        return;
    dead = true;
    trickleTimer.stop();
    QMetaObject::invokeMethod(
        this,
        [this] {
            emit closed(this);
            deleteLater();
        },
        Qt::QueuedConnection);
}

void HttpConnection::closeConnection()
{
    if (!dead)
        socket->disconnectFromHost();
}

} // namespace cloudsim
