#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace cloudsim {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

struct HttpRequest
{
    QByteArray method;
    QByteArray target; // as sent: path and query
    QByteArray path;   // raw (still percent-encoded), without the query
    QByteArray query;  // raw, without the "?"
    QByteArray version;
    HeaderList headers;
    QByteArray body;

    QByteArray header(const QByteArray &name) const;
    // Form-decoded query item ("+" is a blank); null when absent.
    QByteArray queryItem(const QByteArray &name) const;
    bool hasQueryItem(const QByteArray &name) const;
};

struct HttpResponse
{
    int status = 200;
    HeaderList headers;
    QByteArray body;

    void setHeader(const QByteArray &name, const QByteArray &value);
};

// How a response leaves the server; the fault kinds a test may ask for.
struct DeliveryPlan
{
    int trickleBytes = 0;      // > 0: send the response this many bytes at a time
    int trickleIntervalMs = 0; // pause between two trickled pieces
    qint64 cutAfter = -1;      // >= 0: close after this many body bytes
    bool reset = false;        // send nothing, reset the connection
    bool hang = false;         // send nothing, keep the connection open
};

class HttpConnection : public QObject
{
    Q_OBJECT
public:
    explicit HttpConnection(QTcpSocket *socket, QObject *parent = nullptr);
    ~HttpConnection() override;

    void respond(const HttpResponse &response, const DeliveryPlan &plan = DeliveryPlan());

    // Event streams: chunked body that stays open until endStream.
    void startStream(const HttpResponse &head);
    void sendChunk(const QByteArray &data);
    // Announces the whole chunk but sends only its first keep bytes.
    void sendTruncatedChunk(const QByteArray &data, int keep);
    void endStream();
    bool streaming() const { return isStream; }

    // Drops the connection with a TCP reset.
    void resetConnection();
    void closeConnection();

signals:
    void requestReady(cloudsim::HttpConnection *connection, const cloudsim::HttpRequest &request);
    void closed(cloudsim::HttpConnection *connection);

private:
    void onReadyRead();
    void markClosed();
    bool parse();
    void pump();
    void finishResponse();
    void writeRaw(const QByteArray &data);

    QTcpSocket *socket;
    QByteArray in;
    enum class State { Head, Body, ChunkSize, ChunkData, ChunkTrailer, Waiting } state = State::Head;
    HttpRequest current;
    qint64 bodyRemaining = 0;
    bool continueSent = false;

    // response in flight
    QByteArray out;
    QByteArray pendingBody;
    qint64 bodyLimit = 0;
    qint64 outPos = 0;
    qint64 bodyStart = 0;
    DeliveryPlan plan;
    bool closeAfter = false;
    bool sending = false;
    bool isStream = false;
    bool dead = false;
    QTimer trickleTimer;
};

QByteArray reasonPhrase(int status);
QByteArray percentDecode(const QByteArray &text, bool plusIsSpace = false);

} // namespace cloudsim
