#pragma once

#include "simdb.h"
#include "simenv.h"
#include "simfaults.h"
#include "simhttp.h"

#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <QVector>

namespace cloudsim {

// The realtime database's REST interface and its event streams.
class SimDatabase : public QObject
{
    Q_OBJECT
public:
    // connections: the server's open connections; a stream writes only to one of them.
    SimDatabase(SimEnv &env, const QSet<HttpConnection *> &connections, QObject *parent = nullptr);

    // A REST call; *streamed when it opened an event stream on c instead of answering.
    HttpResponse handle(const HttpRequest &r, HttpConnection *c, bool *streamed);
    // After handle() opened a stream on c: the fault's framing, the lifetime, the first put.
    void startStream(HttpConnection *c, const Fault *fault);

    QJsonValue value(const QString &path) const;
    bool setValue(const QString &path, const QJsonValue &value);

    void start() { keepAlive.start(); }
    void setKeepAliveInterval(int ms);
    int streamCount() const { return streams.size(); }
    void endStreams(bool reset);
    void revokeStreams(const QByteArray &event);
    void dropConnection(HttpConnection *c);
    void reset();
    void load();

private:
    struct Stream
    {
        HttpConnection *connection = nullptr;
        QStringList keys;
        qint64 cutAfter = -1;
        qint64 sent = 0;
        int splitBytes = 0;
        int splitIntervalMs = 0;
        int joinMs = 0;
        bool silent = false;
        QByteArray queue;
        bool draining = false;
    };

    HttpResponse read(const HttpRequest &r, const QStringList &keys, HttpConnection *c, bool *streamed);
    HttpResponse write(const QByteArray &method, const HttpRequest &r, const QStringList &keys);
    HttpResponse patch(const QJsonValue &body, const QStringList &keys, qint64 nowMs, bool silent);
    // Writes go through here so streams see every change.
    void applyWrite(const QStringList &keys, const QJsonValue &storedValue, bool patch,
                    const QJsonObject &patchData);
    void endAfterLifetime(HttpConnection *c);
    void sendEvent(Stream &s, const QByteArray &event, const QJsonValue &data, const QString &path);
    void sendKeepAlives();
    void writeStream(Stream &s, const QByteArray &text);
    void drainStream(HttpConnection *c);
    Stream *streamOf(HttpConnection *c);
    void save();

    SimEnv &env;
    const QSet<HttpConnection *> &connections;
    JsonTree db;
    QVector<Stream> streams;
    QTimer keepAlive;
};

} // namespace cloudsim
