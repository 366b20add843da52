#pragma once

#include "simhttp.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>

// Reply shapes and small helpers the stand-in's services share.
namespace cloudsim {

extern const char jsonType[];

HttpResponse jsonResponse(int status, const QJsonValue &body);
// The storage and identity services' error shape.
HttpResponse apiError(int code, const QString &message, const QString &reason,
                      const QJsonObject &extra = QJsonObject(), const QString &status = QString());
HttpResponse oauthError(const QString &error, const QString &description);
HttpResponse dbError(int code, const QString &message);
HttpResponse xmlError(int code, const QByteArray &errorCode, const QByteArray &message,
                      const QByteArray &details = QByteArray());
QByteArray xmlEscape(const QByteArray &s);

QString rfc3339(const QDateTime &t);
QByteArray randomToken(int bytes);

// State folder files.
bool writeStateFile(const QString &path, const QByteArray &data);
QByteArray readStateFile(const QString &path);

} // namespace cloudsim
