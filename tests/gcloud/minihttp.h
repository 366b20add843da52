#pragma once

// A tiny HTTP/1.1 server on 127.0.0.1 for transfer tests, on a thread of
// its own so that callers may block the test's main thread. Routes:
//   GET/POST /status/<code>            reply <code> with a short body
//   GET /bytes/<n>                      <n> bytes of 'a'
//   GET /trickle/<n>/<ms>              <n> bytes, one every <ms> milliseconds
//   GET /endless                        200 without a length, 'a' for ever
//   GET /hang                           headers never sent
//   GET /close                          connection closed without a reply
//   POST /echo                          200 with the request body
//   GET /redirect/<target>             302 to the (percent-decoded) target
//   GET /stream/<hex bytes>/<hex bytes>...  200 event stream, one piece per
//                                        segment, 15 ms apart, kept open
//   GET /stream-end/...                 the same, then the connection ends
//   POST /token                         the reply set by setTokenReply()
//   POST /stall                         takes the head, then reads nothing more
//                                       and never answers
// Requests are logged (method, path, headers).

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QVector>
#include <QWaitCondition>
#include <functional>

struct MiniRequest
{
    QByteArray method;
    QByteArray path;
    QHash<QByteArray, QByteArray> headers; // lower-case names
    QByteArray body;
};

class MiniHttp : public QThread
{
public:
    MiniHttp()
    {
        start();
        QMutexLocker l(&mutex);
        while (!port)
            ready.wait(&mutex);
    }
    ~MiniHttp() override
    {
        quit();
        wait();
    }

    quint16 serverPort() const
    {
        QMutexLocker l(&mutex);
        return port;
    }
    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path);
    }
    QVector<MiniRequest> requests() const
    {
        QMutexLocker l(&mutex);
        return log;
    }
    void clearLog()
    {
        QMutexLocker l(&mutex);
        log.clear();
    }
    void setTokenReply(int status, const QByteArray &body)
    {
        QMutexLocker l(&mutex);
        tokenStatus = status;
        tokenBody = body;
    }
    // Drops every open connection (streams end with an error on the client).
    void dropConnections()
    {
        QMetaObject::invokeMethod(
            server,
            [this] {
                for (QTcpSocket *s : server->findChildren<QTcpSocket *>())
                    s->abort();
            },
            Qt::BlockingQueuedConnection);
    }

protected:
    void run() override
    {
        QTcpServer srv;
        srv.listen(QHostAddress::LocalHost, 0);
        server = &srv;
        QObject::connect(&srv, &QTcpServer::newConnection, [this, &srv] {
            while (QTcpSocket *s = srv.nextPendingConnection()) {
                s->setParent(&srv);
                auto *buf = new QByteArray;
                QObject::connect(s, &QObject::destroyed, [buf] { delete buf; });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, buf] { onData(s, buf); });
            }
        });
        {
            QMutexLocker l(&mutex);
            port = srv.serverPort();
            ready.wakeAll();
        }
        exec();
        server = nullptr;
    }

private:
    void onData(QTcpSocket *s, QByteArray *buf)
    {
        if (s->property("stalled").toBool())
            return; // reads nothing more: the peer's sending stops once the buffers are full
        if (s->property("served").toBool()) {
            s->readAll();
            return;
        }
        buf->append(s->readAll());
        const int end = buf->indexOf("\r\n\r\n");
        if (end < 0)
            return;
        MiniRequest rq;
        const QList<QByteArray> lines = buf->left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        rq.method = first.value(0);
        rq.path = first.value(1);
        for (int i = 1; i < lines.size(); ++i) {
            const int c = lines[i].indexOf(':');
            if (c > 0)
                rq.headers.insert(lines[i].left(c).trimmed().toLower(), lines[i].mid(c + 1).trimmed());
        }
        if (rq.path.startsWith("/stall")) {
            // A server that stops taking the request body part way and never answers.
            s->setReadBufferSize(1);
            s->setProperty("stalled", true);
            return;
        }
        const int length = rq.headers.value("content-length").toInt();
        if (buf->size() < end + 4 + length)
            return;
        rq.body = buf->mid(end + 4, length);
        s->setProperty("served", true);
        {
            QMutexLocker l(&mutex);
            log << rq;
        }
        serve(s, rq);
    }

    static QByteArray head(int code, qint64 length, const QByteArray &extra = QByteArray())
    {
        QByteArray h = "HTTP/1.1 " + QByteArray::number(code) + " X\r\n";
        if (length >= 0)
            h += "Content-Length: " + QByteArray::number(length) + "\r\n";
        return h + extra + "Connection: close\r\n\r\n";
    }

    void serve(QTcpSocket *s, const MiniRequest &rq)
    {
        const QByteArray routePath =
            rq.path.left(rq.path.indexOf('?') < 0 ? rq.path.size() : rq.path.indexOf('?'));
        const QList<QByteArray> parts = routePath.split('/');
        const QByteArray route = parts.value(1);
        if (route == "status") {
            const int code = parts.value(2).toInt();
            const QByteArray body = (code == 204) ? QByteArray() : QByteArray("body");
            s->write(head(code, body.size()) + body);
        } else if (route == "bytes") {
            const qint64 n = parts.value(2).toLongLong();
            s->write(head(200, n));
            s->write(QByteArray(int(n), 'a'));
        } else if (route == "trickle") {
            const int n = parts.value(2).toInt();
            const int ms = parts.value(3).toInt();
            s->write(head(200, n));
            auto *t = new QTimer(s);
            auto sent = std::make_shared<int>(0);
            QObject::connect(t, &QTimer::timeout, s, [s, t, sent, n] {
                if (*sent >= n) {
                    t->stop();
                    return;
                }
                s->write("a");
                ++*sent;
            });
            t->start(ms);
        } else if (route == "endless") {
            s->write(head(200, -1));
            auto *t = new QTimer(s);
            QObject::connect(t, &QTimer::timeout, s, [s] {
                if (s->bytesToWrite() < (1 << 20))
                    s->write(QByteArray(64 * 1024, 'a'));
            });
            t->start(1);
        } else if (route == "token") {
            QMutexLocker l(&mutex);
            s->write(head(tokenStatus, tokenBody.size(), "Content-Type: application/json\r\n") + tokenBody);
            s->disconnectFromHost();
        } else if (route == "hang") {
            // nothing
        } else if (route == "close") {
            s->disconnectFromHost();
        } else if (route == "echo") {
            s->write(head(200, rq.body.size()) + rq.body);
        } else if (route == "redirect") {
            const QByteArray target =
                QByteArray::fromPercentEncoding(rq.path.mid(QByteArray("/redirect/").size()));
            s->write(head(302, 0, "Location: " + target + "\r\n"));
        } else if (route == "stream" || route == "stream-end") {
            s->write(head(200, -1, "Content-Type: text/event-stream\r\n"));
            QList<QByteArray> pieces;
            for (int i = 2; i < parts.size(); ++i)
                pieces << QByteArray::fromHex(parts[i]);
            const bool end = route == "stream-end";
            int delay = 15;
            for (const QByteArray &p : pieces) {
                QTimer::singleShot(delay, s, [s, p] {
                    s->write(p);
                    s->flush();
                });
                delay += 15;
            }
            if (end)
                QTimer::singleShot(delay + 30, s, [s] { s->disconnectFromHost(); });
        } else {
            s->write(head(404, 0));
            s->disconnectFromHost();
        }
        if (route == "status" || route == "bytes" || route == "echo" || route == "redirect")
            s->disconnectFromHost();
    }

    mutable QMutex mutex;
    QWaitCondition ready;
    quint16 port = 0;
    QVector<MiniRequest> log;
    QTcpServer *server = nullptr;
    int tokenStatus = 200;
    QByteArray tokenBody;
};
