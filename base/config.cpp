/*
 * Serves deployment settings from one process-wide object and masks credentials in text bound for
 * logs. A lookup asks the in-memory overrides first and the INI file second, and the service check
 * is built on that lookup. reload() replaces the file object and empties the other state under the
 * same mutex that lookups take.
 */
#include "base/config.h"

#include "base/logging.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>

// Not recursive: a method that holds it must not call value() or has(), which lock it again and
// would deadlock.
static QMutex configMutex;

VelmoConfig &VelmoConfig::global()
{
    static VelmoConfig config;
    return config;
}

VelmoConfig::VelmoConfig() { reload(); }

void VelmoConfig::reload()
{
    QMutexLocker lock(&configMutex);
    QString p = qEnvironmentVariable("VELMO_CONFIG");
    if (p.isEmpty()) {
        // applicationDirPath() needs an application object. Without one, and with VELMO_CONFIG
        // unset, the path is ./velmo.conf in the working directory until the next reload().
        const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                         : QString(".");
        p = dir + "/velmo.conf";
    }
    path = p;
    ini = std::make_unique<QSettings>(path, QSettings::IniFormat);
    ini->setIniCodec("UTF-8");
    overrides.clear();
    reportedServices.clear();
    if (!QFileInfo::exists(path))
        qCInfo(lcBase).noquote() << "no configuration file at" << path << "- cloud services are off";
}

QString VelmoConfig::value(const QString &key, const QString &fallback) const
{
    QMutexLocker lock(&configMutex);
    const auto o = overrides.constFind(key);
    if (o != overrides.constEnd())
        return *o;
    // The fallback serves an absent key; a key present but empty yields an empty string, which
    // has() counts as not set.
    return ini->value(key, fallback).toString();
}

bool VelmoConfig::has(const QString &key) const { return !value(key).isEmpty(); }

bool VelmoConfig::serviceConfigured(const QString &service, const QStringList &keys) const
{
    QStringList missing;
    for (const QString &k : keys)
        if (!has(k))
            missing << k;
    if (missing.isEmpty())
        return true;
    QMutexLocker lock(&configMutex);
    if (!reportedServices.contains(service)) {
        reportedServices << service;
        qCWarning(lcBase).noquote() << service << "is off: missing configuration" << missing.join(", ");
    }
    return false;
}

void VelmoConfig::setValueForTesting(const QString &key, const QString &value)
{
    QMutexLocker lock(&configMutex);
    overrides.insert(key, value);
}

QString maskSecrets(const QString &text)
{
    // A value ends at "&", "#" or white space, and the item's name is kept: "?key=abc&x=1" becomes
    // "?key=***&x=1".
    static const QRegularExpression query(
        QStringLiteral("([?&](?:auth|key|access_token|token|Signature|upload_id)=)[^&#\\s]*"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression bearer(QStringLiteral("(Bearer\\s+)\\S+"),
                                           QRegularExpression::CaseInsensitiveOption);
    // Each pattern needs one of these; most messages hold neither and leave
    // without running the expressions (the first run compiles them).
    if (!text.contains(QLatin1Char('=')) && !text.contains(QLatin1String("bearer"), Qt::CaseInsensitive))
        return text;
    QString out = text;
    out.replace(query, QStringLiteral("\\1***"));
    out.replace(bearer, QStringLiteral("\\1***"));
    return out;
}
