#pragma once

#include <QDateTime>
#include <QHostAddress>
#include <QString>

#include <functional>

namespace cloudsim {

struct Options
{
    QHostAddress address = QHostAddress::LocalHost;
    quint16 port = 0;
    quint16 downloadPort = 0; // signed downloads: a host of their own, as the XML endpoint is
    QString bucket = "velmo-test";
    QString accountEmail = "storage@cloudsim-test-only.invalid";
    QString publicKeyFile;  // DER; default: the test-only key beside the sources
    QString privateKeyFile; // DER, only written into --print-config output
    QString databaseSecret = "cloudsimTestOnlyDatabaseSecret0123456789";
    QString apiKey = "cloudsim-test-only-web-api-key-000000000";
    int tokenLifetime = 3599;
    int keepAliveMs = 30000;
    int listPageSize = 1000;
    int listScanLimit = 0;             // > 0: a page looks at most this many objects, so it may be empty
    int streamLifetimeMs = 0;          // > 0: every event stream is closed cleanly after this long
    bool strictPaths = false;          // refuse empty path segments ("//") in database paths with 400
    bool enumerationProtection = true; // sign-in failures say INVALID_LOGIN_CREDENTIALS
    int signInAttempts = 5;            // failed sign-ins in a row before TOO_MANY_ATTEMPTS_TRY_LATER
    qint64 iatSkew = 300;              // seconds "iat" may lie away from now
    QString stateDir; // empty: state in memory only; else objects, data and users persist there
};

// What every service of the stand-in shares: the settings, the clock and the
// address it answers on.
struct SimEnv
{
    Options opts;
    qint64 clockOffset = 0;
    std::function<QString()> baseUrl;

    qint64 now() const { return QDateTime::currentSecsSinceEpoch() + clockOffset; }
};

} // namespace cloudsim
