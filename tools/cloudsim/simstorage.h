#pragma once

#include "simauth.h"
#include "simcrypto.h"
#include "simenv.h"
#include "simhttp.h"

#include <QDateTime>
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

    HttpResponse handleUpload(const HttpRequest &r);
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

private:
    struct ListQuery;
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
