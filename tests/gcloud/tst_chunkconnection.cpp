/*
 * Checks an HTTP upload client against a loopback server whose replies are scripted per test, and
 * its reply parser on raw bytes. A test sets a script, calls put() or upload(), then compares the
 * returned reply with what the server logged: requests, connection numbers, closed connections.
 * The server lives on its own thread, so the blocking client calls can run on the test's thread; a
 * mutex guards the state the two share. Scripts run on the server thread and must be set before
 * the request they are to answer. Settings that apply to the whole process, such as timing, chunk
 * size, proxy and TLS defaults, are put back so that they don't reach the next test.
 */
#include "gcloud/chunkconnection.h"
#include "gcloud/webfile.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWaitCondition>
#include <functional>
#include <memory>
#include <thread>

// A loopback HTTP/1.1 server on a thread of its own that answers each
// request as the test's script says, on connections it keeps open; it logs
// every request with the connection it came on, and counts closed ones.
class ScriptedServer : public QThread
{
public:
    // One logged request. Connections are numbered from 1 in the order they were accepted, so
    // equal numbers mean that a connection was reused. The head stops before the blank line.
    struct Request
    {
        int connection = 0;
        QByteArray head;
        QByteArray body;
        // Finds the first line with this name, in any case. The request line "PUT
        // /upload?upload_id=u1 HTTP/1.1" has no colon and is passed over; trimming takes off the
        // '\r' that the split on '\n' leaves. A missing header and an empty one both give an empty
        // array.
        QByteArray header(const QByteArray &name) const
        {
            for (const QByteArray &line : head.split('\n')) {
                const int c = line.indexOf(':');
                if (c > 0 && line.left(c).trimmed().toLower() == name.toLower())
                    return line.mid(c + 1).trimmed();
            }
            return QByteArray();
        }
    };
    // What a script returns for one request. `bytes` has to stay the first member, because the
    // tests build answers as Answer{bytes} and set the other fields afterwards.
    struct Answer
    {
        QByteArray bytes;      // the reply as sent
        int pieceBytes = 0;    // > 0: written in pieces this size, 2 ms apart
        bool closeAfter = false;
        bool hang = false;     // never answers
        QByteArray endless;    // after `bytes`, this again and again
    };
    using Script = std::function<Answer(const Request &)>;

    // With a certificate and key (PEM), connections are TLS.
    explicit ScriptedServer(QByteArray cert = {}, QByteArray key = {}) : certPem(cert), keyPem(key)
    {
        // Blocks until run() has published a port, so url() works as soon as the object exists.
        // The loop tests the port itself, which covers both a thread that was ready before the
        // wait began and a spurious wake-up.
        start();
        QMutexLocker l(&mutex);
        while (!port)
            ready.wait(&mutex);
    }
    ~ScriptedServer() override
    {
        // The thread has to be finished before the members go: run() and the socket handlers still
        // use the mutex, the log and the counters.
        quit();
        wait();
    }
    // Requests after this stop being read once their head is in.
    void setStallBodies(bool on)
    {
        QMutexLocker l(&mutex);
        stallBodies = on;
    }
    // Stalled connections read again (a closed one is noticed only so).
    void unstall()
    {
        // Sockets may be touched only on the thread they live on, so the work is sent there. The
        // blocking call returns once it is done; made from the server thread itself, for instance
        // in a script, it would deadlock.
        QMetaObject::invokeMethod(
            listener,
            [this] {
                {
                    QMutexLocker l(&mutex);
                    stallBodies = false;
                }
                // Finds TLS sockets too, as they derive from QTcpSocket. A buffer size of 0 lifts
                // the limit; what is read here is thrown away and doesn't reach onData(), so a
                // stalled request isn't logged by this call.
                for (QTcpSocket *s : listener->findChildren<QTcpSocket *>()) {
                    s->setReadBufferSize(0);
                    s->readAll();
                }
            },
            Qt::BlockingQueuedConnection);
    }
    // Takes effect from the next complete request. The script runs on the server thread, so
    // variables it captures by reference are changed there while the test waits in put().
    void setScript(Script s)
    {
        QMutexLocker l(&mutex);
        script = std::move(s);
    }
    // Reads the port without the lock: it is written once, before the constructor returns.
    QUrl url(const QString &path = QStringLiteral("/upload?upload_id=u1")) const
    {
        return QUrl(QStringLiteral("%1://127.0.0.1:%2%3").arg(certPem.isEmpty() ? "http" : "https").arg(port).arg(path));
    }
    // Hands out a copy made under the lock, so a test can walk it while the server goes on
    // logging.
    QVector<Request> requests() const
    {
        QMutexLocker l(&mutex);
        return log;
    }
    int closedConnections() const
    {
        QMutexLocker l(&mutex);
        return closed;
    }
    // Counts only what the `endless` timer has queued, not the `bytes` sent ahead of it.
    qint64 bytesSentEndlessly() const
    {
        QMutexLocker l(&mutex);
        return endlessBytes;
    }
    // Waits until `n` connections have closed, at most `ms`.
    bool waitClosed(int n, int ms) const
    {
        QElapsedTimer t;
        t.start();
        while (closedConnections() < n && t.elapsed() < ms)
            QThread::msleep(5);
        // Asked once more after the deadline, so a close during the last sleep still counts.
        return closedConnections() >= n;
    }

protected:
    // Passes the raw descriptor on instead of letting QTcpServer build a plain socket, which is
    // what allows run() to choose a TLS socket for it.
    class Listener : public QTcpServer
    {
    public:
        std::function<void(qintptr)> take;

    protected:
        void incomingConnection(qintptr d) override { take(d); }
    };

    // The listener is created here, not in the constructor, so that it and its sockets belong to
    // this thread and get their events from exec(). When the loop ends, leaving the function
    // destroys the listener and, as its children, the remaining sockets.
    void run() override
    {
        Listener srv;
        // Used on this thread alone, hence without the lock.
        int connections = 0;
        srv.take = [&](qintptr d) {
            QTcpSocket *s;
            if (certPem.isEmpty()) {
                s = new QTcpSocket(&srv);
                s->setSocketDescriptor(d);
            } else {
                auto *ssl = new QSslSocket(&srv);
                ssl->setSocketDescriptor(d);
                // Certificate and key have to be in place before the handshake starts on the
                // server side.
                ssl->setLocalCertificate(QSslCertificate(certPem));
                ssl->setPrivateKey(QSslKey(keyPem, QSsl::Rsa));
                ssl->startServerEncryption();
                s = ssl;
            }
            const int id = ++connections;
            // Holds the part of a request that has arrived so far. The readyRead handler shares
            // ownership, so the buffer lives as long as that socket's connection to the handler.
            auto buf = std::make_shared<QByteArray>();
            // Runs whichever side ended the connection. The socket is deleted later, not here,
            // because it is still emitting the signal being handled.
            QObject::connect(s, &QAbstractSocket::disconnected, s, [this, s] {
                {
                    QMutexLocker l(&mutex);
                    ++closed;
                }
                s->deleteLater();
            });
            QObject::connect(s, &QIODevice::readyRead, s, [this, s, buf, id] { onData(s, buf.get(), id); });
        };
        // Port 0 lets the system pick a free one, so runs side by side don't collide.
        srv.listen(QHostAddress::LocalHost, 0);
        // Set before the port is published: once the constructor has seen a port, unstall() can
        // rely on this pointer.
        listener = &srv;
        {
            QMutexLocker l(&mutex);
            port = srv.serverPort();
            ready.wakeAll();
        }
        exec();
    }

private:
    // Collects bytes until a request is complete, then logs and answers it. One call may find no
    // complete request or several, and what is left over stays in `buf` for the next call.
    void onData(QTcpSocket *s, QByteArray *buf, int id)
    {
        // A read buffer of 1 byte doubles as the mark of a stalled socket; no separate flag is
        // kept.
        if (s->readBufferSize() == 1)
            return; // stalled: reads nothing more
        buf->append(s->readAll());
        {
            QMutexLocker l(&mutex);
            if (stallBodies && buf->contains("\r\n\r\n")) {
                // With this limit Qt stops draining the system's buffers. They fill up, and a
                // client with a large body gets stuck in its write. The return comes before the
                // parsing, so the request is neither logged nor answered.
                s->setReadBufferSize(1);
                return;
            }
        }
        for (;;) {
            const int end = buf->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            Request rq;
            rq.connection = id;
            rq.head = buf->left(end);
            // Without a Content-Length this is 0 and the request ends with its head. The 4 below
            // is the blank line: a head of 100 bytes with a 10 byte body needs 114 bytes in the
            // buffer.
            const int length = rq.header("content-length").toInt();
            if (buf->size() < end + 4 + length)
                return;
            rq.body = buf->mid(end + 4, length);
            buf->remove(0, end + 4 + length);
            Script sc;
            {
                QMutexLocker l(&mutex);
                // Logged before it is answered, so a test that has its reply finds the request in
                // requests(). The script is copied under the lock but run outside it, which lets a
                // script call the server's own locking methods.
                log << rq;
                sc = script;
            }
            answer(s, sc ? sc(rq) : Answer{"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"});
        }
    }

    // Sends one scripted answer. `hang` wins over everything else, and an answer in pieces returns
    // before `endless` is looked at, so those two can't be combined.
    void answer(QTcpSocket *s, const Answer &a)
    {
        if (a.hang)
            return;
        if (a.pieceBytes <= 0) {
            s->write(a.bytes);
        } else {
            int delay = 0;
            // The delays keep the pieces in order: 10 bytes in pieces of 3 go out at 0, 2, 4 and 6
            // ms, and a wanted close follows at 8 + 10 = 18 ms. With the socket as context, shots
            // still pending are dropped when it is deleted.
            for (int at = 0; at < a.bytes.size(); at += a.pieceBytes, delay += 2)
                QTimer::singleShot(delay, s, [s, piece = a.bytes.mid(at, a.pieceBytes)] {
                    s->write(piece);
                    // Pushes the piece out now, so that it isn't merged with the next one in the
                    // socket's write buffer.
                    s->flush();
                });
            if (a.closeAfter)
                QTimer::singleShot(delay + 10, s, [s] { s->disconnectFromHost(); });
            return;
        }
        if (!a.endless.isEmpty()) {
            // Owned by the socket, so the flood ends when the connection does.
            auto *t = new QTimer(s);
            QObject::connect(t, &QTimer::timeout, s, [this, s, more = a.endless] {
                // Adds more only while less than 256 KiB is waiting to go out. That keeps memory
                // bounded and makes the count follow what the client takes, not how long the timer
                // has run.
                if (s->state() == QAbstractSocket::ConnectedState && s->bytesToWrite() < (256 << 10)) {
                    s->write(more);
                    QMutexLocker l(&mutex);
                    endlessBytes += more.size();
                }
            });
            t->start(1);
        }
        // Bytes already queued are still sent before the connection closes. With empty `bytes` the
        // client sees a close and no answer at all.
        if (a.closeAfter)
            s->disconnectFromHost();
    }

    // Fixed at construction, so both threads read the certificate and key without the lock.
    const QByteArray certPem;
    const QByteArray keyPem;
    // Guards the fields below that both threads use; `mutable` lets the const getters take it.
    mutable QMutex mutex;
    QWaitCondition ready;
    // 0 means not listening yet; the constructor waits for it to change.
    quint16 port = 0;
    Script script;
    QVector<Request> log;
    int closed = 0;
    qint64 endlessBytes = 0;
    bool stallBodies = false;
    // Points to a local of run(), so it is valid only while the server thread is running.
    QTcpServer *listener = nullptr;
};

// Lets an Answer be a test data column, as repliesOverTheSocket() needs.
Q_DECLARE_METATYPE(ScriptedServer::Answer)

namespace {
// The service's "send more" reply after `kept` bytes. The range's end is inclusive: 512 bytes kept
// give "bytes=0-511". `kept` must be at least 1, as this form can't express nothing kept.
QByteArray resume(qint64 kept)
{
    return "HTTP/1.1 308 Resume Incomplete\r\nRange: bytes=0-" + QByteArray::number(kept - 1)
           + "\r\nContent-Length: 0\r\n\r\n";
}

// Repeatable test content. Steps of 13 alone would repeat every 256 bytes; the extra 1 per 4093
// bytes breaks that, so that misplaced or doubled blocks show up in a comparison. Seed 1 starts 1,
// 14, 27. Different seeds tell the chunks of a test apart.
QByteArray body(int size, char seed)
{
    QByteArray b(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        b[i] = char(seed + i * 13 + i / 4093);
    return b;
}
} // namespace

// Qt Test runs each private slot as a test, once per row where a slot of the same name ending in
// _data supplies rows. A failing QVERIFY or QCOMPARE returns from the slot at once, so anything
// that has to be undone is undone before the checks.
class TstChunkConnection : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test and every row, so a timing set by one test is gone for the next even
    // if that test failed midway.
    void init() { Webfile::setTimingForTesting(0, 0); }

    // The reader on its own, each reply fed whole, a byte at a time and in
    // pieces of 7: the outcome never depends on how the bytes arrive.
    void readerCases_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("closeAtEnd"); // the connection ends after the bytes
        QTest::addColumn<bool>("done");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("range");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("closes");
        const qint64 bound = HttpReplyReader::kMaxBodyBytes;
        QTest::newRow("308 with Range") << resume(512) << false << true << 308 << QByteArray("bytes=0-511")
                                        << QByteArray() << false;
        QTest::newRow("names in any case")
            << QByteArray("HTTP/1.1 308 X\r\nrAnGe:  bytes=0-9 \r\ncontent-LENGTH: 0\r\n\r\n") << false << true << 308
            << QByteArray("bytes=0-9") << QByteArray() << false;
        QTest::newRow("200 with JSON")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 11\r\n\r\n{\"a\":\"b\"}\n\n")
            << false << true << 200 << QByteArray() << QByteArray("{\"a\":\"b\"}\n\n") << false;
        // Chunk sizes are hexadecimal: 4 bytes, then A = 10 bytes, give a body of 14. The
        // extension after ';' and the trailer must not end up in it.
        QTest::newRow("chunked with extension and trailer")
            << QByteArray("HTTP/1.1 201 Created\r\nTransfer-Encoding: chunked\r\n\r\n"
                          "4;x=y\r\nabcd\r\nA\r\n0123456789\r\n0\r\nX-Trailer: 1\r\n\r\n")
            << false << true << 201 << QByteArray() << QByteArray("abcd0123456789") << false;
        QTest::newRow("interim reply first") << "HTTP/1.1 100 Continue\r\n\r\n" + resume(1024) << false << true << 308
                                             << QByteArray("bytes=0-1023") << QByteArray() << false;
        // A line starting with a space continues the header before it; the break becomes one
        // space, hence "bytes=0- 99".
        QTest::newRow("folded header")
            << QByteArray("HTTP/1.1 308 X\r\nRange: bytes=0-\r\n 99\r\nContent-Length: 0\r\n\r\n") << false << true
            << 308 << QByteArray("bytes=0- 99") << QByteArray() << false;
        QTest::newRow("Connection: close")
            << QByteArray("HTTP/1.1 503 X\r\nConnection: keep-alive, Close\r\nContent-Length: 2\r\n\r\nno") << false
            << true << 503 << QByteArray() << QByteArray("no") << true;
        QTest::newRow("HTTP/1.0") << QByteArray("HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n") << false << true << 200
                                  << QByteArray() << QByteArray() << true;
        // With neither a length nor chunks, only the close ends the body, so the reply is not done
        // until closed() is called.
        QTest::newRow("body to the close") << QByteArray("HTTP/1.1 200 OK\r\n\r\nuntil the end") << true << true
                                           << 200 << QByteArray() << QByteArray("until the end") << true;
        // The reply itself is good and the extra bytes don't make feed() refuse, but the
        // connection must not carry another request: what follows could be taken for the next
        // reply.
        QTest::newRow("bytes after the reply") << resume(1) + "HTTP/1.1" << false << true << 308
                                               << QByteArray("bytes=0-0") << QByteArray() << true;
        // Done right after the head. Treated like the row that reads to the close, it would wait
        // for an end that doesn't come.
        QTest::newRow("204 has no body") << QByteArray("HTTP/1.1 204 No Content\r\n\r\n") << false << true << 204
                                         << QByteArray() << QByteArray() << false;
        // Refused: nothing to use, the connection goes.
        const auto refused = [](const char *name, const QByteArray &reply, bool closeAtEnd = false) {
            // For these rows readerCases() compares only the outcome; status, range, body and
            // `closes` are fillers.
            QTest::newRow(name) << reply << closeAtEnd << false << 0 << QByteArray() << QByteArray() << true;
        };
        refused("head too long",
                "HTTP/1.1 308 X\r\nX-Filler: " + QByteArray(HttpReplyReader::kMaxHeadBytes, 'f') + "\r\n\r\n");
        // No line end ever comes, so the limit has to apply to an unfinished line as well.
        refused("endless status line", QByteArray(HttpReplyReader::kMaxHeadBytes + 1, 'H'));
        // No body byte follows: the announced length alone has to be enough for the refusal.
        refused("announced body over the bound",
                "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(bound + 1) + "\r\n\r\n");
        // Too large for 64 bits, so a parser that let the number wrap could take it for a small
        // length.
        refused("huge announced body", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\n");
        refused("conflicting lengths", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nabc");
        refused("negative length", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n");
        refused("chunk over the bound",
                "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + QByteArray::number(bound + 1, 16) + "\r\n");
        refused("chunk size overflowing", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nffffffffffffffffffff\r\n");
        {
            // Chunks each under the bound, together over it.
            QByteArray r = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
            const QByteArray piece(256 * 1024, 'c');
            // 5 chunks of 262144 bytes make 1310720. No closing chunk follows, so the refusal has
            // to come from the running total.
            for (int i = 0; i < 5; ++i)
                r += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
            refused("chunks together over the bound", r);
        }
        refused("body to the close over the bound", "HTTP/1.1 200 OK\r\n\r\n" + QByteArray(bound + 1, 'b'), true);
        refused("malformed status line", "HTTP/1.1 30 X\r\n\r\n");
        refused("not HTTP", "SSH-2.0-x\r\n\r\n");
        refused("header without a colon", "HTTP/1.1 308 X\r\nRange bytes=0-1\r\n\r\n");
        refused("space before the colon", "HTTP/1.1 308 X\r\nRange : bytes=0-1\r\n\r\n");
        refused("protocol switch", "HTTP/1.1 101 Switching\r\n\r\n");
        // 3 of 10 bytes arrive. feed() has nothing to object to; the failure comes from closed().
        refused("cut in the body", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", true);
        refused("cut in the head", "HTTP/1.1 308 X\r\nRange: bytes", true);
        refused("chunk longer than its size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabc\r\n0\r\n\r\n");
    }
    void readerCases()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, closeAtEnd);
        QFETCH(bool, done);
        QFETCH(int, status);
        QFETCH(QByteArray, range);
        QFETCH(QByteArray, body);
        QFETCH(bool, closes);
        // The whole reply, single bytes, then 7 at a time, which moves the cuts across line ends
        // and chunk sizes. Each round uses a fresh reader and stops feeding at the first refusal.
        for (int piece : {int(reply.size()), 1, 7}) {
            HttpReplyReader r;
            bool accepted = true;
            for (int at = 0; at < reply.size() && accepted && !r.hasFailed(); at += piece)
                accepted = r.feed(reply.constData() + at, qMin(piece, reply.size() - at));
            if (closeAtEnd)
                r.closed();
            const QByteArray where = "in pieces of " + QByteArray::number(piece);
            QVERIFY2(r.isDone() == done, where + ": " + r.failure().toUtf8());
            // By now each reply must be decided: a reader that is neither done nor failed is an
            // error too.
            QCOMPARE(r.hasFailed(), !done);
            // Where the connection ends after the bytes, the failure may come from closed() alone,
            // with every feed() accepted, so `accepted` proves nothing there.
            if (!closeAtEnd)
                QCOMPARE(accepted, done);
            if (!done)
                continue;
            QCOMPARE(r.status(), status);
            QCOMPARE(r.header("Range"), range);
            QCOMPARE(r.body(), body);
            QCOMPARE(r.closesConnection(), closes);
        }
    }

    // Which requests go over the client, and which stay with the network layer.
    void canSend_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("proxy");
        QTest::addColumn<bool>("direct");
        const QString session = "http://storage.example/upload?upload_id=1";
        QTest::newRow("http") << session << QByteArray("Content-Type") << QByteArray("a/b") << false << true;
        // Added only where Qt has a TLS library to use.
        if (QSslSocket::supportsSsl())
            QTest::newRow("https") << "https://storage.example:8443/u?upload_id=1" << QByteArray() << QByteArray()
                                   << false << true;
        QTest::newRow("other scheme") << "ftp://storage.example/u" << QByteArray() << QByteArray() << false << false;
        QTest::newRow("user info") << "http://me:pw@storage.example/u" << QByteArray() << QByteArray() << false
                                   << false;
        // The connection writes its own Content-Length, so a caller's header that frames the body
        // differently would contradict it.
        QTest::newRow("framing header") << session << QByteArray("Transfer-Encoding") << QByteArray("chunked")
                                        << false << false;
        // Written out as it stands, this value would become a second header line, "X-B: 2".
        QTest::newRow("line break in a value") << session << QByteArray("X-A") << QByteArray("1\r\nX-B: 2") << false
                                               << false;
        QTest::newRow("bad header name") << session << QByteArray("X A") << QByteArray("1") << false << false;
        QTest::newRow("application proxy") << session << QByteArray() << QByteArray() << true << false;
    }
    void canSend()
    {
        QFETCH(QString, url);
        QFETCH(QByteArray, header);
        QFETCH(QByteArray, value);
        QFETCH(bool, proxy);
        QFETCH(bool, direct);
        QHash<QByteArray, QByteArray> h;
        if (!header.isEmpty())
            h.insert(header, value);
        if (proxy)
            QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", 9));
        const bool got = ChunkConnection::canSend(QUrl(url), h);
        // The proxy applies to the whole process. It is cleared before the comparison, which
        // returns from the test when it fails.
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        QCOMPARE(got, direct);
    }

    // The chunks of a session go over one connection, whole, with the
    // request the service expects and nothing more.
    void keptConnectionCarriesChunks()
    {
        ScriptedServer server;
        qint64 kept = 0;
        // Adds up the session, so each reply names everything received so far: 0-262143 after the
        // first chunk, 0-5505023 after the second.
        server.setScript([&kept](const ScriptedServer::Request &rq) {
            kept += rq.body.size();
            return ScriptedServer::Answer{resume(kept)};
        });
        std::atomic<bool> cancelled{false};
        ChunkConnection c(server.url(), {{"Content-Type", "application/octet-stream"}}, cancelled);
        const QList<QByteArray> bodies{body(256 * 1024, 1), body(5 << 20, 2), body(1 << 20, 3)};
        qint64 at = 0;
        for (const QByteArray &b : bodies) {
            const QByteArray range = "bytes " + QByteArray::number(at) + '-' + QByteArray::number(at + b.size() - 1)
                                     + "/*";
            const ChunkConnection::Reply r = c.put(b, range);
            at += b.size();
            QCOMPARE(r.status, 308);
            QCOMPARE(r.error, 0);
            QCOMPARE(r.range, "bytes=0-" + QByteArray::number(at - 1));
        }
        QCOMPARE(c.connectionsMade(), 1);
        const auto log = server.requests();
        QCOMPARE(log.size(), bodies.size());
        // Starts over, to rebuild from the sizes the Content-Range each logged request should
        // carry.
        at = 0;
        for (int i = 0; i < log.size(); ++i) {
            QCOMPARE(log[i].connection, 1);
            QVERIFY(log[i].head.startsWith("PUT /upload?upload_id=u1 HTTP/1.1\r\n"));
            // The port belongs in Host because it isn't the scheme's default.
            QCOMPARE(log[i].header("Host"), "127.0.0.1:" + QByteArray::number(server.url().port()));
            QCOMPARE(log[i].header("Content-Type"), QByteArray("application/octet-stream"));
            QCOMPARE(log[i].header("Content-Length"), QByteArray::number(bodies[i].size()));
            QCOMPARE(log[i].header("Content-Range"),
                     "bytes " + QByteArray::number(at) + '-' + QByteArray::number(at + bodies[i].size() - 1) + "/*");
            QVERIFY(log[i].header("Authorization").isEmpty());
            QVERIFY(log[i].body == bodies[i]);
            at += bodies[i].size();
        }
    }

    // The server ends the connection between chunks, saying so or not: the
    // next chunk goes over a new one, once, and arrives once.
    void reconnectsAfterTheServerCloses_data()
    {
        QTest::addColumn<bool>("announced");
        QTest::newRow("Connection: close") << true;
        QTest::newRow("closed without a word") << false;
    }
    void reconnectsAfterTheServerCloses()
    {
        QFETCH(bool, announced);
        ScriptedServer server;
        server.setScript([announced](const ScriptedServer::Request &rq) {
            ScriptedServer::Answer a;
            a.bytes = announced ? QByteArray("HTTP/1.1 308 X\r\nRange: bytes=0-9\r\nConnection: close\r\n"
                                             "Content-Length: 0\r\n\r\n")
                                : resume(rq.body.size());
            // Only the first connection is cut; the second stays open even where its reply
            // announces a close.
            a.closeAfter = rq.connection == 1;
            return a;
        });
        std::atomic<bool> cancelled{false};
        ChunkConnection c(server.url(), {}, cancelled);
        QCOMPARE(c.put(body(10, 1), "bytes 0-9/*").status, 308);
        // Makes sure the close has happened before the next put, so that it starts out with a dead
        // connection and doesn't race the server.
        QVERIFY(server.waitClosed(1, 2000));
        const ChunkConnection::Reply r = c.put(body(20, 2), "bytes 10-29/*");
        QCOMPARE(r.status, 308);
        QCOMPARE(c.connectionsMade(), 2);
        const auto log = server.requests();
        // Two requests for two puts: the new connection didn't cause a chunk to be sent twice.
        QCOMPARE(log.size(), 2);
        QCOMPARE(log[1].connection, 2);
        QCOMPARE(log[1].body, body(20, 2));
    }

    // Replies arrive in pieces of any size over the socket, and what is
    // refused ends the connection with a protocol failure, whatever the
    // server keeps sending.
    void repliesOverTheSocket_data()
    {
        QTest::addColumn<ScriptedServer::Answer>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("error");
        QTest::addColumn<QByteArray>("range");
        QTest::addColumn<int>("connections"); // made after a second put
        // This reply is 74 bytes long, so at 2 ms a byte the last one leaves after 146 ms, far
        // below the time limit in the test.
        ScriptedServer::Answer a{resume(4096)};
        a.pieceBytes = 1;
        QTest::newRow("a byte at a time") << a << 308 << 0 << QByteArray("bytes=0-4095") << 1;
        a = {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\n{\"a\":\r\n2\r\n1}\r\n0\r\n\r\n"};
        a.pieceBytes = 3;
        QTest::newRow("chunked, in pieces") << a << 200 << 0 << QByteArray() << 1;
        a = {"HTTP/1.1 410 Gone\r\nContent-Length: 4\r\n\r\ngone"};
        // An HTTP error is still a complete reply: status and error are both set, and the
        // connection is kept for the next put.
        QTest::newRow("error status") << a << 410 << int(QNetworkReply::ContentGoneError) << QByteArray() << 1;
        // The blank line that would end the head never comes, so only the limit on the head can
        // stop the reading.
        a = {"HTTP/1.1 200 OK\r\n"};
        a.endless = "X-Filler: " + QByteArray(1000, 'f') + "\r\n";
        QTest::newRow("endless head") << a << 0 << int(QNetworkReply::ProtocolFailure) << QByteArray() << 2;
        a = {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"};
        // The size is hexadecimal: "1000" announces the 4096 bytes that follow.
        a.endless = "1000\r\n" + QByteArray(0x1000, 'b') + "\r\n";
        QTest::newRow("endless chunked body") << a << 0 << int(QNetworkReply::ProtocolFailure) << QByteArray() << 2;
        a = {"HTTP/1.1 200 OK\r\nContent-Length: 999999999\r\n\r\n"};
        a.endless = QByteArray(4096, 'b');
        QTest::newRow("announced body over the bound")
            << a << 0 << int(QNetworkReply::ProtocolFailure) << QByteArray() << 2;
    }
    void repliesOverTheSocket()
    {
        QFETCH(ScriptedServer::Answer, answer);
        QFETCH(int, status);
        QFETCH(int, error);
        QFETCH(QByteArray, range);
        QFETCH(int, connections);
        ScriptedServer server;
        server.setScript([answer](const ScriptedServer::Request &) { return answer; });
        std::atomic<bool> cancelled{false};
        ChunkConnection c(server.url(), {}, cancelled);
        QElapsedTimer clock;
        clock.start();
        const ChunkConnection::Reply r = c.put(body(4096, 5), "bytes 0-4095/*");
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(r.status, status);
        QCOMPARE(r.error, error);
        QCOMPARE(r.range, range);
        if (error == QNetworkReply::ProtocolFailure) {
            // Dropped: the server's flood stops, and it never got far past the bound.
            QVERIFY(server.waitClosed(1, 2000));
            // The margin of 16 leaves room for bytes the server had queued or the system had
            // buffered when the client hung up.
            QVERIFY2(server.bytesSentEndlessly() < 16 * HttpReplyReader::kMaxBodyBytes,
                     qPrintable(QString::number(server.bytesSentEndlessly())));
        }
        // Only the number of connections matters here. A refused reply gives 2, one per put, which
        // also shows that such a reply isn't tried again on a new connection; a good one stays at
        // 1.
        c.put(body(10, 6), "bytes 0-9/*");
        QCOMPARE(c.connectionsMade(), connections);
    }

    // A connection cut before any answer is made again and the chunk sent
    // once more; cut again, the put reports that there was no reply.
    void cutBeforeAnswerResendsOnce_data()
    {
        QTest::addColumn<int>("cuts");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("sends");
        QTest::newRow("cut once") << 1 << 308 << 2;
        QTest::newRow("cut twice") << 2 << 0 << 2;
    }
    void cutBeforeAnswerResendsOnce()
    {
        QFETCH(int, cuts);
        QFETCH(int, status);
        QFETCH(int, sends);
        ScriptedServer server;
        server.setScript([cuts](const ScriptedServer::Request &rq) {
            // With one cut, connection 1 closes without a word and connection 2 answers
            // "bytes=0-299999". With two, both close, and a third must not be tried.
            ScriptedServer::Answer a{rq.connection <= cuts ? QByteArray() : resume(rq.body.size())};
            a.closeAfter = rq.connection <= cuts;
            return a;
        });
        std::atomic<bool> cancelled{false};
        ChunkConnection c(server.url(), {}, cancelled);
        const ChunkConnection::Reply r = c.put(body(300000, 7), "bytes 0-299999/*");
        QCOMPARE(r.status, status);
        if (!status)
            QCOMPARE(r.error, int(QNetworkReply::RemoteHostClosedError));
        QCOMPARE(server.requests().size(), sends);
        QCOMPARE(c.connectionsMade(), 2);
    }

    // A chunk given up is truly ended: the connection closes at once, whether
    // the server takes no answer back or stops reading the body.
    void cancelEndsTheConnection_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("waiting for the answer") << 1000;
        // 64 MiB is meant to be far more than the socket buffers hold, so that with the server
        // stalled the put is still writing when it is cancelled.
        QTest::newRow("writing the body") << (64 << 20);
    }
    void cancelEndsTheConnection()
    {
        QFETCH(int, size);
        ScriptedServer server;
        // The 1 MiB threshold merely tells the two rows apart: the small body is read in full and
        // left unanswered, the large one stalls.
        server.setStallBodies(size > (1 << 20));
        ScriptedServer::Answer hang;
        hang.hang = true;
        server.setScript([hang](const ScriptedServer::Request &) { return hang; });
        std::atomic<bool> cancelled{false};
        // put() blocks the test's thread, so the flag has to be set from another one. It is
        // atomic, and the connection sees the change while it is waiting.
        std::thread stopper([&] {
            QThread::msleep(200);
            cancelled = true;
        });
        ChunkConnection c(server.url(), {}, cancelled);
        QElapsedTimer clock;
        clock.start();
        const ChunkConnection::Reply r = c.put(QByteArray(size, 'x'), "bytes 0-9/*");
        const qint64 took = clock.elapsed();
        // Joined before any check: a failing check returns from the test, and destroying a thread
        // not yet joined ends the program.
        stopper.join();
        // The lower limit is a little under 200 ms because the stopper's sleep begins before the
        // clock does.
        QVERIFY2(took >= 190 && took < 1000, qPrintable(QString::number(took)));
        QCOMPARE(r.status, 0);
        QCOMPARE(r.error, int(QNetworkReply::OperationCanceledError));
        server.unstall();
        // The connection object is still alive here, so it was put() that closed the connection,
        // not the destructor.
        QVERIFY(server.waitClosed(1, 1000));
    }

    // A session given up by the inactivity rule closes its connection at
    // once; one that ends well used a single connection for all its chunks.
    void sessionOverOneConnection()
    {
        // Limits a chunk to one quantum, so the content goes as three full chunks and a last one
        // of 100 bytes: the 4 requests expected below.
        Webfile::setMaxChunkForTesting(Webfile::kChunkQuantum);
        const int total = 3 * Webfile::kChunkQuantum + 100;
        const QByteArray content = body(total, 9);
        ScriptedServer server;
        qint64 kept = 0;
        server.setScript([&kept, total](const ScriptedServer::Request &rq) {
            kept += rq.body.size();
            // The last chunk brings the sum to `total` and gets the final 200; the ones before it
            // get a 308 with the bytes kept so far.
            return ScriptedServer::Answer{kept == total ? QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}")
                                                        : resume(kept)};
        });
        QByteArray copy = content;
        QBuffer in(&copy);
        in.open(QIODevice::ReadOnly);
        {
            Webfile w(server.url().toString(), {{"Content-Type", "application/octet-stream"}});
            QVERIFY(w.upload(&in));
        }
        // Put back at once, as the limit applies to later uploads in the process too.
        Webfile::setMaxChunkForTesting(0);
        const auto log = server.requests();
        QCOMPARE(log.size(), 4);
        QByteArray got;
        for (const auto &rq : log) {
            QCOMPARE(rq.connection, 1);
            got += rq.body;
        }
        QCOMPARE(got, content);
    }
    void givenUpSessionClosesItsConnection()
    {
        const int period = 150;
        // Replaces what init() set; a short period keeps the wait for a server that doesn't answer
        // brief.
        Webfile::setTimingForTesting(period, 0);
        ScriptedServer server;
        server.setScript([](const ScriptedServer::Request &) {
            ScriptedServer::Answer hang;
            hang.hang = true;
            return hang;
        });
        QByteArray content = body(1000, 3);
        QBuffer in(&content);
        in.open(QIODevice::ReadOnly);
        Webfile w(server.url().toString(), {{"Content-Type", "application/octet-stream"}});
        QVERIFY(!w.upload(&in));
        QCOMPARE(w.lastError(), int(QNetworkReply::TimeoutError));
        // Started after upload() has returned, with `w` still in scope, so this measures how soon
        // giving up closes the connection, without help from a destructor.
        QElapsedTimer clock;
        clock.start();
        QVERIFY(server.waitClosed(1, 1000));
        QVERIFY2(clock.elapsed() < 500, qPrintable(QString::number(clock.elapsed())));
    }

    // https goes encrypted with the default configuration: a certificate
    // nobody vouches for is refused before anything is sent, one the default
    // configuration trusts is accepted.
    void tlsVerifiesThePeer()
    {
        if (!QSslSocket::supportsSsl())
            QSKIP("no TLS library");
        if (QStandardPaths::findExecutable("openssl").isEmpty())
            QSKIP("no openssl command to make a test certificate");
        QTemporaryDir dir;
        QProcess p;
        p.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
                            "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", dir.filePath("key.pem"), "-out",
                            dir.filePath("cert.pem")});
        QVERIFY(p.waitForFinished(30000) && p.exitCode() == 0);
        QFile certFile(dir.filePath("cert.pem")), keyFile(dir.filePath("key.pem"));
        QVERIFY(certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
        const QByteArray cert = certFile.readAll();
        ScriptedServer server(cert, keyFile.readAll());
        server.setScript([](const ScriptedServer::Request &rq) { return ScriptedServer::Answer{resume(rq.body.size())}; });
        std::atomic<bool> cancelled{false};
        {
            ChunkConnection c(server.url(), {}, cancelled);
            const ChunkConnection::Reply r = c.put(body(100, 1), "bytes 0-99/*");
            QCOMPARE(r.status, 0);
            QCOMPARE(r.error, int(QNetworkReply::SslHandshakeFailedError));
            // Refused during the handshake, so no request, neither head nor body, reached the
            // server.
            QVERIFY(server.requests().isEmpty());
        }
        const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
        // A copy of the default plus the test certificate. It is installed before the second
        // connection object is made, which is to pick it up.
        QSslConfiguration trusting = before;
        trusting.setCaCertificates(trusting.caCertificates() << QSslCertificate(cert));
        QSslConfiguration::setDefaultConfiguration(trusting);
        ChunkConnection c(server.url(), {}, cancelled);
        const ChunkConnection::Reply r = c.put(body(100, 1), "bytes 0-99/*");
        // Restored before the comparisons, since one that fails would return and leave the test
        // certificate accepted for the rest of the process.
        QSslConfiguration::setDefaultConfiguration(before);
        QCOMPARE(r.status, 308);
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(server.requests().value(0).body, body(100, 1));
    }
};

// Runs the tests under a QCoreApplication, which needs no display.
QTEST_GUILESS_MAIN(TstChunkConnection)
#include "tst_chunkconnection.moc"
