/*
 * Obtains and holds an OAuth access token for a service account by signing a short-lived JWT with
 * the account's RSA key and posting it to the token endpoint. ensureToken() is the usual way in:
 * it reuses the held token or falls through to getToken(), which builds the assertion, sends it
 * and lets getTokenFinished() store the token with its expiry. A failed request leaves the held
 * token and expiry untouched. Signing relies on process-wide libtomcrypt state, which the
 * constructors set up first.
 */
#include "gcloud/serviceaccount.h"

#include "base/config.h"
#include "base/logging.h"
#include "gcloud/webfile.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QUrl>
#include <mutex>

#include <tomcrypt.h>

static const char kGrantType[] = "urn:ietf:params:oauth:grant-type:jwt-bearer";

ServiceAccountCredentials ServiceAccountCredentials::fromConfig()
{
    VelmoConfig &config = VelmoConfig::global();
    ServiceAccountCredentials c;
    c.type = QStringLiteral("service_account");
    c.clientEmail = config.value("oauth/serviceAccountEmail");
    c.tokenUri = config.value("oauth/tokenUrl");
    QString keyPath = config.value("oauth/privateKeyFile");
    if (!keyPath.isEmpty()) {
        if (QFileInfo(keyPath).isRelative())
            keyPath = QFileInfo(config.filePath()).absolutePath() + '/' + keyPath;
        QFile f(keyPath);
        if (f.open(QIODevice::ReadOnly)) {
            // An unreadable file leaves the key empty, which the default constructor then treats
            // as not configured.
            c.key = f.readAll();
            c.keyLength = c.key.size();
        } else {
            qCWarning(lcCloud).noquote() << "cannot read the service-account key file" << keyPath;
        }
    }
    return c;
}

void ServiceToken::setUpCrypto()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // RSA operations in libtomcrypt go through this global math descriptor, so it must be set
        // before any key is imported.
        ltc_mp = ltm_desc;
        register_hash(&sha256_desc);
    });
}

ServiceToken::ServiceToken()
    : ServiceToken(ServiceAccountCredentials::fromConfig(), VelmoConfig::global().value("oauth/tokenUrl"),
                   VelmoConfig::global().value("oauth/scope"))
{
    // Replaces the looser result of the delegated constructor, which does not look at the key.
    isConfigured = VelmoConfig::global().serviceConfigured(
                       "service account", {"oauth/privateKeyFile", "oauth/serviceAccountEmail",
                                           "oauth/tokenUrl", "oauth/scope"}) &&
                   !creds.key.isEmpty();
}

ServiceToken::ServiceToken(ServiceAccountCredentials c, QString tokenUrl, QString scope)
    : creds(std::move(c)), endpoint(std::move(tokenUrl)), scopeUri(std::move(scope))
{
    setUpCrypto();
    if (creds.tokenUri.isEmpty())
        creds.tokenUri = endpoint;
    isConfigured = !endpoint.isEmpty() && !creds.clientEmail.isEmpty();
}

void ServiceToken::setClockForTesting(std::function<qint64()> f)
{
    clock = std::move(f);
}

qint64 ServiceToken::now() const
{
    return clock ? clock() : QDateTime::currentSecsSinceEpoch();
}

QByteArray ServiceToken::base64Url(const QByteArray &bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QByteArray ServiceToken::headerSegment()
{
    return base64Url(QByteArrayLiteral("{\"alg\":\"RS256\",\"typ\":\"JWT\"}"));
}

QByteArray ServiceToken::signData(const QByteArray &data) const
{
    setUpCrypto();
    rsa_key key;
    // Taking the smaller value keeps the import inside the buffer even if keyLength was set larger
    // than the key.
    const int length = qMin(creds.keyLength, creds.key.size());
    if (length <= 0 || rsa_import(reinterpret_cast<const unsigned char *>(creds.key.constData()),
                                  static_cast<unsigned long>(length), &key) != CRYPT_OK) {
        qCDebug(lcCloud) << "Error in rsa_import";
        return QByteArray();
    }
    const int hashIndex = register_hash(&sha256_desc); // finds the registered descriptor
    if (hashIndex < 0) {
        qCDebug(lcCloud) << "Error in register_hash";
        rsa_free(&key);
        return QByteArray();
    }
    unsigned char hash[32];
    hash_state md;
    sha256_desc.init(&md);
    sha256_desc.process(&md, reinterpret_cast<const unsigned char *>(data.constData()),
                        static_cast<unsigned long>(data.size()));
    sha256_desc.done(&md, hash);

    // Holds signatures of keys up to 4096 bits; a longer key makes signing fail, giving an empty
    // result.
    unsigned char out[512];
    unsigned long outLength = sizeof(out);
    const int rc = rsa_sign_hash_ex(hash, sizeof(hash), out, &outLength, LTC_PKCS_1_V1_5, nullptr, 0,
                                    hashIndex, 0, &key);
    rsa_free(&key);
    zeromem(&md, sizeof(md));
    if (rc != CRYPT_OK) {
        qCDebug(lcCloud) << "Error in rsa_sign_hash_ex";
        return QByteArray();
    }
    return QByteArray(reinterpret_cast<const char *>(out), static_cast<int>(outLength)).toBase64();
}

QByteArray ServiceToken::makeAssertion() const
{
    // One clock reading serves both claims, so "exp" is exactly 3600 seconds after "iat".
    const qint64 t = now();
    QJsonObject claims;
    claims.insert("aud", endpoint);
    claims.insert("exp", t + kAssertionLifetimeSeconds);
    claims.insert("iat", t);
    claims.insert("iss", creds.clientEmail);
    claims.insert("scope", scopeUri);
    // The signature covers these exact encoded bytes, so the same string must be sent; the JSON's
    // indentation does no harm.
    const QByteArray input =
        headerSegment() + '.' + base64Url(QJsonDocument(claims).toJson(QJsonDocument::Indented));
    QByteArray signature = signData(input);
    // signData() returns standard Base64, but a JWT needs the URL-safe alphabet without padding. A
    // 256-byte signature gives 344 characters, 342 once its two "=" are removed.
    signature.replace('+', '-').replace('/', '_');
    while (signature.endsWith('='))
        signature.chop(1);
    return input + '.' + signature;
}

QByteArray ServiceToken::requestBody(const QByteArray &assertion)
{
    return "assertion=" + QUrl::toPercentEncoding(QString::fromLatin1(assertion)) +
           "&grant_type=" + QUrl::toPercentEncoding(QString::fromLatin1(kGrantType));
}

bool ServiceToken::getToken()
{
    if (!isConfigured)
        return false; // logged once when the configuration was read
    QByteArray body = requestBody(makeAssertion());
    Webfile web(endpoint, {{"Content-Type", "application/x-www-form-urlencoded"}});
    // The buffer reads `body` in place, so `body` must outlive the post.
    QBuffer buffer(&body);
    if (!buffer.open(QIODevice::ReadWrite)) {
        qCDebug(lcCloud) << "can't open bytearray on getToken";
        return false;
    }
    if (!web.post(&buffer))
        return false;
    return getTokenFinished(web.reply());
}

bool ServiceToken::getTokenFinished(QNetworkReply *reply)
{
    if (!reply)
        return false;
    // Malformed JSON yields an empty object, which the next test rejects.
    const QJsonObject obj = QJsonDocument::fromJson(reply->readAll()).object();
    if (!obj.contains("access_token") || !obj.contains("expires_in"))
        return false;
    // A non-numeric "expires_in" converts to 0, so the token counts as due for renewal at the next
    // ensureToken().
    expiry = static_cast<quint32>(now() + obj.value("expires_in").toInt());
    token = obj.value("access_token").toString().toLatin1();
    return true;
}

bool ServiceToken::ensureToken()
{
    if (expiry == 0 || token.isNull())
        return getToken();
    // With an expiry of 4600, the token is reused up to time 4000; at 4001 the limit is 4601 and a
    // new one is fetched.
    const quint32 limit = static_cast<quint32>(now() + kReuseMarginSeconds);
    if (expiry >= limit)
        return true;
    return getToken();
}

void ServiceToken::dropToken()
{
    // clear() makes the array null, which is what ensureToken() tests for.
    token.clear();
    expiry = 0;
}
