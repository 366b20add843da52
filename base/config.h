#pragma once

#include <QHash>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <memory>

// Deployment configuration: one INI file, named by the environment variable
// VELMO_CONFIG, else velmo.conf in the application's folder. Keys are
// "group/name" (for example "storage/bucket"). Nothing here is program text.
class VelmoConfig
{
public:
    static VelmoConfig &global();

    // Re-reads the file (tests point VELMO_CONFIG elsewhere and reload).
    void reload();
    QString filePath() const { return path; }

    QString value(const QString &key, const QString &fallback = QString()) const;
    bool has(const QString &key) const;
    // True when every key has a non-empty value; otherwise logs once, for the
    // named service, which keys are missing and returns false.
    bool serviceConfigured(const QString &service, const QStringList &keys) const;

    // For tests: replace a value in memory without touching the file.
    void setValueForTesting(const QString &key, const QString &value);

private:
    VelmoConfig();
    QString path;
    std::unique_ptr<QSettings> ini;
    QHash<QString, QString> overrides;
    mutable QStringList reportedServices;
};

// Masks secrets in text meant for a log line: the value of any "auth",
// "key", "access_token" or "token" query item, and bearer tokens.
QString maskSecrets(const QString &text);
