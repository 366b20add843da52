#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <atomic>
#include <memory>

class QEventLoop;
class QTcpSocket;

// Reads one HTTP/1.1 reply as it arrives, in pieces of any size. Every size
// the server announces is checked against the bounds before anything is
// committed to it, so a hostile server cannot make it read without limit.
class HttpReplyReader
{
public:
    // Status line, headers and chunk lines or trailers, together.
    static constexpr int kMaxHeadBytes = 64 * 1024;
    // The replies read here are small: a 308, a resource's JSON, an error.
    static constexpr qint64 kMaxBodyBytes = 1 << 20;

    // Takes the next bytes; false once the reply is invalid or over a bound.
    bool feed(const char *data, qint64 size);
    // The connection ended: completes a body that runs to the close.
    void closed();

    bool isDone() const { return state == Done; }
    bool hasFailed() const { return state == Failed; }
    bool hasStarted() const { return started; }
    // The connection cannot carry another request after this reply.
    bool closesConnection() const { return closeAfter || trailing; }
    QString failure() const { return failText; }

    int status() const { return code; }
    // Values of a header (name in any case), joined by ", "; empty if absent.
    QByteArray header(const QByteArray &name) const;
    QByteArray body() const { return content; }

private:
    enum State { StatusLine, Headers, Body, ChunkSize, ChunkData, ChunkEnd, Trailers, ToClose, Done, Failed };
    bool fail(const QString &why);
    bool takeLine(const char *&p, const char *end, QByteArray *line);
    bool headerLine(const QByteArray &line);
    bool headEnded();
    bool appendBody(const char *data, qint64 n);

    State state = StatusLine;
    bool started = false;
    bool closeAfter = false;
    bool trailing = false; // bytes came after the reply
    int code = 0;
    int minorVersion = 1;
    qint64 headBytes = 0;
    qint64 remaining = 0; // of the body or the current chunk
    QByteArray pending;   // an unfinished line
    QList<QPair<QByteArray, QByteArray>> fields; // lower-case names
    QByteArray content;
    QString failText;
};

// PUTs of one upload session over a single HTTP/1.1 connection kept alive
// from chunk to chunk (made again when the server closes it or after a cut),
// with Nagle's algorithm off and the body written in large pieces straight
// from the caller's buffer. Runs on the thread that calls put(); a set abort
// flag ends the request in progress within a few milliseconds.
class ChunkConnection
{
public:
    struct Reply
    {
        int status = 0; // 0: no reply
        int error = 0;  // QNetworkReply::NetworkError
        QByteArray range;
        QString errorString;
    };
    // Pieces the body is handed to the socket in.
    static constexpr qint64 kWritePieceBytes = 1 << 20;
    // How often a wait looks at the abort flag.
    static constexpr int kAbortCheckMs = 20;

    // Whether this client can carry requests to `url` with these headers:
    // http or https, no proxy applying to it, nothing it does not handle.
    static bool canSend(const QUrl &url, const QHash<QByteArray, QByteArray> &headers);
    // The network error of a reply's status, as the network layer reports it.
    static int errorOfStatus(int status);

    ChunkConnection(const QUrl &url, const QHash<QByteArray, QByteArray> &headers, const std::atomic<bool> &abort);
    ~ChunkConnection();

    // Sends one PUT; a connection that breaks before any byte of the reply
    // is made again and the request sent once more.
    Reply put(const QByteArray &body, const QByteArray &contentRange);
    // Connections made so far.
    int connectionsMade() const { return connects; }

private:
    enum class Sent { Reply, NoReply, Broken };
    Sent sendOnce(const QByteArray &head, const QByteArray &body, Reply *reply);
    bool connectSocket(Reply *reply);
    void dropSocket();

    const QUrl url;
    const QHash<QByteArray, QByteArray> headers;
    const std::atomic<bool> &cancelled;
    std::unique_ptr<QTcpSocket> socket;
    int connects = 0;
};
