#pragma once

#include "simauth.h"
#include "simcrypto.h"
#include "simenv.h"
#include "simhttp.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QStringList>

namespace cloudsim {

struct StoredObject
{
    QByteArray data;
    QByteArray contentType;
    qint64 generation = 0;
    QDateTime created;
    QDateTime updated;
};

// The storage service: the JSON API's upload, download and list routes,
// signed-URL downloads, and a plain web server over the same objects.
class SimStorage
{
public:
    SimStorage(SimEnv &env, const SimTokens &tokens, const Rs256Verifier &verifier)
        : env(env), tokens(tokens), verifier(verifier)
    {
    }

    // `cutAt` >= 0: the request's body broke off after that many bytes; a
    // chunk of an upload session keeps what the service would of it.
    HttpResponse handleUpload(const HttpRequest &r, qint64 cutAt = -1);
    HttpResponse handleObjectGet(const HttpRequest &r);
    HttpResponse handleList(const HttpRequest &r);
    HttpResponse handleSigned(const HttpRequest &r);
    HttpResponse handleFile(const HttpRequest &r) const;

    void putObject(const QString &name, const QByteArray &data, const QByteArray &contentType);
    bool object(const QString &name, QByteArray *data, QByteArray *contentType) const;
    QStringList objectNames() const;
    void removeObject(const QString &name);
    void reset();
    void load();

    // Resumable upload sessions end a week after they began, as the service's do.
    static constexpr qint64 kUploadSessionSeconds = 7 * 24 * 3600;
    // Every chunk of a session but the last is a multiple of this.
    static constexpr qint64 kChunkQuantum = 256 * 1024;

private:
    struct ListQuery;
    struct UploadSession
    {
        QString name;
        QByteArray contentType;
        qint64 total = -1; // -1 until a request names it
        QByteArray data;   // what the service has kept
        qint64 started = 0;
        bool complete = false;
    };
    HttpResponse startSession(const HttpRequest &r, const QString &bucket);
    HttpResponse sessionChunk(const HttpRequest &r, qint64 cutAt);
    QHash<QByteArray, UploadSession> sessions; // by upload_id
    QJsonObject objectResource(const QString &name, const StoredObject &o) const;
    QJsonObject listPage(const ListQuery &q) const;
    void saveIndex();
    QString objectFile(const QByteArray &name) const;

    SimEnv &env;
    const SimTokens &tokens;
    const Rs256Verifier &verifier;
    QMap<QByteArray, StoredObject> objects; // keyed by the UTF-8 name: byte order, as listings need
};

} // namespace cloudsim
