/*
 * Builds the HTTP replies that the route handlers return, and holds the text, token and file
 * helpers they share. apiError nests its details in an "error" object, oauthError and dbError use
 * flat JSON, and all three end in jsonResponse, which sets status and content type; xmlError
 * writes XML instead. Nothing here keeps state between calls.
 */
#include "simreply.h"
#include "simdb.h"

#include <QFile>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QSaveFile>

namespace cloudsim {

const char jsonType[] = "application/json; charset=UTF-8";

HttpResponse jsonResponse(int status, const QJsonValue &body)
{
    HttpResponse r;
    r.status = status;
    r.setHeader("Content-Type", jsonType);
    r.body = jsonText(body);
    return r;
}

HttpResponse apiError(int code, const QString &message, const QString &reason, const QJsonObject &extra,
                      const QString &status)
{
    QJsonObject item{{"message", message}, {"domain", "global"}, {"reason", reason}};
    // Extra entries go in last, so one named "reason" or "domain" replaces the default in the
    // item.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        item.insert(it.key(), it.value());
    QJsonObject err{{"code", code}, {"message", message}, {"errors", QJsonArray{item}}};
    if (!status.isEmpty())
        err.insert("status", status);
    return jsonResponse(code, QJsonObject{{"error", err}});
}

HttpResponse oauthError(const QString &error, const QString &description)
{
    return jsonResponse(400, QJsonObject{{"error", error}, {"error_description", description}});
}

HttpResponse dbError(int code, const QString &message)
{
    return jsonResponse(code, QJsonObject{{"error", message}});
}

HttpResponse xmlError(int code, const QByteArray &errorCode, const QByteArray &message,
                      const QByteArray &details)
{
    HttpResponse r;
    r.status = code;
    r.setHeader("Content-Type", "application/xml; charset=UTF-8");
    // All three texts go in unescaped, so a caller must pass request text through xmlEscape first.
    r.body = "<?xml version='1.0' encoding='UTF-8'?><Error><Code>" + errorCode + "</Code><Message>" +
             message + "</Message>" + details + "</Error>";
    return r;
}

QByteArray xmlEscape(const QByteArray &s)
{
    QByteArray o = s;
    // The ampersand must go first, or the "&" of a fresh "&lt;" would be escaped again.
    o.replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;");
    return o;
}

QString rfc3339(const QDateTime &t)
{
    return t.toUTC().toString("yyyy-MM-ddTHH:mm:ss.zzzZ");
}

QByteArray randomToken(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    for (int i = 0; i < bytes; ++i)
        raw[i] = char(QRandomGenerator::global()->bounded(256));
    // 24 bytes give 32 characters, none of which needs percent-encoding in a URL.
    return raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

bool writeStateFile(const QString &path, const QByteArray &data)
{
    QSaveFile f(path);
    // The old file stays in place unless commit succeeds.
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size() && f.commit();
}

QByteArray readStateFile(const QString &path)
{
    QFile f(path);
    // An unreadable file looks like an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace cloudsim
