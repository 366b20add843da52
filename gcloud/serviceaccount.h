#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

class QNetworkReply;

// The storage service account, filled from the configuration file. The key
// is the DER encoding of a PKCS #1 RSAPrivateKey; it is never logged.
struct ServiceAccountCredentials
{
    QString type;
    QString projectId;
    QString privateKeyId;
    QString clientEmail;
    QString clientId;
    QString authUri;
    QString tokenUri;
    QString authProviderCertUrl;
    QString clientCertUrl;
    int keyLength = 0;
    QByteArray key;

    // Configuration keys: "oauth/privateKeyFile" (path of the DER key; a
    // relative path is taken from the configuration file's folder),
    // "oauth/serviceAccountEmail", "oauth/tokenUrl". The other fields are
    // not read by any operation and stay empty.
    static ServiceAccountCredentials fromConfig();
};

// The account's OAuth 2.0 access token (JWT bearer grant, RS256), reused
// until ten minutes before it expires. One object per storage client; the
// two clients never share a token.
class ServiceToken
{
public:
    static constexpr int kReuseMarginSeconds = 600;
    static constexpr int kAssertionLifetimeSeconds = 3600;

    // From the configuration ("oauth/tokenUrl", "oauth/scope" and the
    // credentials above); off, with one log line, when any is missing.
    ServiceToken();
    ServiceToken(ServiceAccountCredentials credentials, QString tokenUrl, QString scope);

    // A new token with one token request, whatever token is held.
    bool getToken();
    // Reads and applies a token reply: true when it carried "access_token"
    // and "expires_in".
    bool getTokenFinished(QNetworkReply *reply);
    // True at once while the held token is good for at least 600 seconds,
    // else the result of getToken().
    bool ensureToken();
    // Forgets the held token (the service refused it), so the next
    // ensureToken() fetches a new one.
    void dropToken();
    // RS256 (PKCS #1 v1.5, SHA-256) signature of `data` in standard Base64;
    // empty when signing failed.
    QByteArray signData(const QByteArray &data) const;

    // The signed JWT of a token request made now.
    QByteArray makeAssertion() const;
    // The body of a token request carrying `assertion`.
    static QByteArray requestBody(const QByteArray &assertion);
    static QByteArray headerSegment();
    static QByteArray base64Url(const QByteArray &bytes);

    bool configured() const { return isConfigured; }
    QByteArray accessToken() const { return token; }
    quint32 tokenExpiry() const { return expiry; }
    QString tokenUrl() const { return endpoint; }
    QString scope() const { return scopeUri; }
    const ServiceAccountCredentials &credentials() const { return creds; }

    // Test seam: seconds since 1970-01-01 UTC. An empty function restores the clock.
    void setClockForTesting(std::function<qint64()> now);

    // The crypto library's process-wide set-up; done once, before any
    // thread signs (the constructors call it, so it runs on the GUI thread).
    static void setUpCrypto();

private:
    qint64 now() const;

    ServiceAccountCredentials creds;
    QString endpoint;
    QString scopeUri;
    bool isConfigured = false;
    QByteArray token;
    quint32 expiry = 0;
    std::function<qint64()> clock;
};
