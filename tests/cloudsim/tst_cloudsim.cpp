// The stand-in checked through Qt's own HTTP client: what each route accepts
// and refuses, the shapes it answers with, event streams and injected faults.
#include "tests/harness/cloudsim.h"

#include "base/config.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QtTest>
#include <tomcrypt.h>

// Lets a Fault travel through a QTest data column and QFETCH. The macro has to stand at global
// scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(cloudsim::Fault)

namespace {

// A reply copied into plain values, so that the reply and its manager can be gone by the time a
// test looks at it. A status of 0 means that no HTTP status line arrived, as after a reset or a
// hang.
struct Result
{
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    QByteArray location;
    QByteArray range;
    // False when the timeout came before the reply's end; the body is then left empty.
    bool finished = false;
    // A body that is not a JSON object gives an empty object here, so a lookup on it yields an
    // undefined value and the comparison that follows fails with a readable message.
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

using Headers = QList<QPair<QByteArray, QByteArray>>;

// Makes one request and blocks the test in a local event loop until the reply ends or the time is
// up. A timeout is not a failure in itself: the caller sees it in `finished`. Each call has its
// own manager, so no connection or cookie carries over from one call to the next.
Result send(const QByteArray &method, const QString &url, const Headers &headers = {},
            const QByteArray &body = {}, int timeoutMs = 5000)
{
    QNetworkAccessManager nam;
    // Callers pass text that is mostly percent-encoded already. Tolerant parsing mends what is
    // left, such as a blank in the path, where strict parsing would give an invalid URL.
    QNetworkRequest req{QUrl(url, QUrl::TolerantMode)};
    // Redirects come back as they are. If Qt followed them, the 307 and its Location could not be
    // checked.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto &h : headers)
        req.setRawHeader(h.first, h.second);
    // A custom request takes the verb as bytes, so one helper serves GET, POST, PUT, PATCH and
    // DELETE, with or without a body.
    QNetworkReply *reply = nam.sendCustomRequest(req, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The timer quits the same loop as the reply does, so whichever comes first ends the wait. The
    // loop is also the timer's receiver, so a timer still running when this function returns calls
    // nothing.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    Result r;
    // Read before abort(), because abort() finishes the reply too and a timeout would then look
    // like an answer.
    r.finished = reply->isFinished();
    if (!r.finished)
        reply->abort();
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.error = reply->error();
    if (r.finished)
        r.body = reply->readAll();
    r.location = reply->rawHeader("Location");
    r.range = reply->rawHeader("Range");
    delete reply;
    return r;
}

// The Base64 form that JWS uses: "-" and "_" in place of "+" and "/", and no "=" at the end.
QByteArray b64url(const QByteArray &b)
{
    return b.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// RS256 with the test-only key, made here so the server's check does not rest
// on the program's own signer.
QByteArray rs256(const QByteArray &message)
{
    // LibTomCrypt does its RSA arithmetic through this global descriptor, which has to be set
    // before the key is imported.
    ltc_mp = ltm_desc;
    // Registering the same hash again returns the index it already has, so calling this for each
    // signature does not fill the table.
    const int hashIndex = register_hash(&sha256_desc);
    QFile f(QStringLiteral(CLOUDSIM_TEST_KEY_DIR "/test-only-service-account.der"));
    // An empty result stands for a key that could not be read or used. A test then fails on the
    // server's answer to an empty signature, not in here.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray der = f.readAll();
    rsa_key key;
    if (rsa_import(reinterpret_cast<const unsigned char *>(der.constData()), der.size(), &key) != CRYPT_OK)
        return {};
    unsigned char hash[32];
    // The length goes in as the room in the buffer and comes back as the bytes written, 32 for
    // SHA-256. The same holds for sigLength below.
    unsigned long hashLength = sizeof hash;
    hash_memory(hashIndex, reinterpret_cast<const unsigned char *>(message.constData()), message.size(), hash,
                &hashLength);
    // Room for the signature of a key of up to 4096 bits; a 2048-bit key fills 256 bytes of it.
    unsigned char sig[512];
    unsigned long sigLength = sizeof sig;
    // PKCS #1 v1.5 padding has no random part, hence no generator and a salt length of 0. The same
    // message therefore gets the same signature each time, which the "rawSignature" case of
    // signedUrls() has to work around.
    const int rc =
        rsa_sign_hash_ex(hash, hashLength, sig, &sigLength, LTC_PKCS_1_V1_5, nullptr, 0, hashIndex, 0, &key);
    rsa_free(&key);
    return rc == CRYPT_OK ? QByteArray(reinterpret_cast<const char *>(sig), int(sigLength)) : QByteArray();
}

// The counterpart of rs256() for tokens that the server signed, using the public half of the key.
// The signature is taken as raw bytes, already out of its Base64.
bool rs256Valid(const QByteArray &message, const QByteArray &signature)
{
    ltc_mp = ltm_desc;
    const int hashIndex = register_hash(&sha256_desc);
    QFile f(QStringLiteral(CLOUDSIM_TEST_KEY_DIR "/test-only-service-account.pub.der"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray der = f.readAll();
    rsa_key key;
    if (rsa_import(reinterpret_cast<const unsigned char *>(der.constData()), der.size(), &key) != CRYPT_OK)
        return false;
    unsigned char hash[32];
    unsigned long hashLength = sizeof hash;
    hash_memory(hashIndex, reinterpret_cast<const unsigned char *>(message.constData()), message.size(), hash,
                &hashLength);
    int valid = 0;
    const int rc = rsa_verify_hash_ex(reinterpret_cast<const unsigned char *>(signature.constData()),
                                      signature.size(), hash, hashLength, LTC_PKCS_1_V1_5, hashIndex, 0, &valid,
                                      &key);
    rsa_free(&key);
    // Both are needed: the library returns CRYPT_OK when the check ran, also for a signature that
    // does not match, and reports the match in `valid`.
    return rc == CRYPT_OK && valid == 1;
}

// Indented on purpose of the bytes: the text holds line breaks and blanks, and the signature
// covers exactly that. A server that parsed the claims and wrote them anew before checking would
// hash other bytes and refuse a good assertion.
QByteArray claimsText(const QJsonObject &claims)
{
    return QJsonDocument(claims).toJson(QJsonDocument::Indented);
}

// Builds header.claims.signature. What gets signed is the encoded text of the first two parts with
// the dot between them, not the JSON itself. The header is a parameter so that rows can claim
// another algorithm or send no JSON at all.
QByteArray assertion(const QByteArray &header, const QByteArray &claims)
{
    const QByteArray input = b64url(header) + '.' + b64url(claims);
    return input + '.' + b64url(rs256(input));
}

// Percent-encoding matters for the row with standard Base64: a bare "+" in a form body reads as a
// blank, and the row would then test damaged text and not the wrong alphabet.
QByteArray tokenForm(const QByteArray &jwt,
                     const QByteArray &grant = "urn:ietf:params:oauth:grant-type:jwt-bearer")
{
    return "assertion=" + QUrl::toPercentEncoding(QString::fromLatin1(jwt)) +
           "&grant_type=" + QUrl::toPercentEncoding(QString::fromLatin1(grant));
}

const Headers formType{{"Content-Type", "application/x-www-form-urlencoded"}};

Headers bearer(const QByteArray &token)
{
    return {{"Authorization", "Bearer " + token}};
}

// Encodes the slash as well, so that a whole object name is one path segment: "P/" becomes "P%2F".
// A percent sign in the name is encoded in turn, "a%2Fb" becoming "a%252Fb", which is what keeps
// such a name apart from "a/b".
QString enc(const QString &name)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(name));
}

// A stream reader on the test thread: collects what arrives.
struct StreamReader
{
    // The manager owns the reply, so destroying the reader also closes its stream; nothing deletes
    // the reply by hand.
    QNetworkAccessManager nam;
    QNetworkReply *reply = nullptr;
    QByteArray received;
    bool ended = false;
    explicit StreamReader(const QString &url)
    {
        QNetworkRequest req{QUrl(url)};
        // This header is what asks for a stream. The same URL without it, as send() requests it,
        // is answered with the value and ends.
        req.setRawHeader("Accept", "text/event-stream");
        reply = nam.get(req);
        // Text piles up until a test clears it. waitFor() looks through all of it, so a test that
        // expects an event equal to an earlier one has to clear `received` before the write.
        QObject::connect(reply, &QNetworkReply::readyRead, [this] { received += reply->readAll(); });
        QObject::connect(reply, &QNetworkReply::finished, [this] { ended = true; });
    }
    bool waitFor(const QByteArray &text, int ms = 3000)
    {
        // Runs the event loop while it waits, which is what lets readyRead deliver. It returns
        // false when the time is up, so callers wrap it in QVERIFY.
        return QTest::qWaitFor([&] { return received.contains(text); }, ms);
    }
};

// An event stream read off the socket, so the chunks the server wrote show.
struct RawStream
{
    QTcpSocket socket;
    QByteArray in;
    RawStream(quint16 port, const QByteArray &path)
    {
        socket.connectToHost(QHostAddress::LocalHost, port);
        // The request is written after the connection stands. The reader is hooked up before the
        // event loop next runs, so no part of the answer is missed.
        socket.waitForConnected(3000);
        socket.write("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: text/event-stream\r\n\r\n");
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { in += socket.readAll(); });
    }
    // The chunk bodies so far; *ended when the last (empty) chunk came.
    QList<QByteArray> chunks(bool *ended = nullptr) const
    {
        // Parsed from the start on each call, which keeps the method const and free of state. A
        // chunk that has not come in full is left out and shows up in a later call.
        QList<QByteArray> out;
        if (ended)
            *ended = false;
        int pos = in.indexOf("\r\n\r\n");
        if (pos < 0)
            return out;
        // Steps over the blank line that ends the headers, four bytes, to the first chunk's size
        // line.
        pos += 4;
        for (;;) {
            const int eol = in.indexOf("\r\n", pos);
            if (eol < 0)
                return out;
            bool ok = false;
            // The size is hexadecimal. For "5", CRLF, "hello", CRLF the body starts at eol + 2 and
            // the next size line at eol + 2 + 5 + 2.
            const int size = in.mid(pos, eol - pos).toInt(&ok, 16);
            // The chunk counts when its closing CRLF is in too. This holds for the empty last
            // chunk as well, so *ended is not set on half of an ending.
            if (!ok || in.size() < eol + 2 + size + 2)
                return out;
            if (size == 0) {
                if (ended)
                    *ended = true;
                return out;
            }
            out << in.mid(eol + 2, size);
            pos = eol + 2 + size + 2;
        }
    }
    // The stream without its framing: what a client sees once the chunks are put together.
    QByteArray text() const { return chunks().join(); }
    bool waitFor(const QByteArray &t, int ms = 3000)
    {
        return QTest::qWaitFor([&] { return text().contains(t); }, ms);
    }
};

} // namespace

// One server serves the whole class, and init() brings it back to a known state before each row.
// The _data functions run after initTestCase(), so they can already use the server's addresses,
// bucket and key in their rows.
class TstCloudSim : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void configPointsAtServer();
    void tokenRequest_data();
    void tokenRequest();
    void tokenLifetimeAndExpiry();
    void bearerChecks_data();
    void bearerChecks();
    void objectNames_data();
    void objectNames();
    void uploadChecks_data();
    void uploadChecks();
    void listingPages();
    void signedUrls_data();
    void signedUrls();
    void database_data();
    void database();
    void databaseSecret_data();
    void databaseSecret();
    void serverTimestampAndPush();
    void eventStreams();
    void streamUnchangedWriteSendsNothing();
    void streamEndAndReset();
    void streamFraming_data();
    void streamFraming();
    void streamEndings_data();
    void streamEndings();
    void strictPaths_data();
    void strictPaths();
    void integrity();
    void resumableSession_data();
    void resumableSession();
    void multipartUpload_data();
    void multipartUpload();
    void identity_data();
    void identity();
    void faults_data();
    void faults();
    void faultSkipAndTimes();
    void faultLapses_data();
    void faultLapses();
    void hangAndTrickle();
    void plainFiles();
    void requestLog();
    void stateFolderSurvivesRestart();
    void fixtureRestoresConfig();

private:
    QByteArray getToken();
    // objectPath goes into the URL, signedPath into the signed text. Leaving signedPath empty
    // signs what is sent; giving another one makes a URL whose signature does not fit.
    QString signedUrl(const QString &objectPath, qint64 expires, const QString &signedPath = QString(),
                      const QString &accessId = QString());
    CloudSimFixture sim;
};

void TstCloudSim::initTestCase()
{
    // When this fails, QtTest runs none of the test functions, so a server that could not start
    // shows up once and not as a failure in each test.
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
}

void TstCloudSim::init()
{
    // Empties what earlier rows stored, so that tests can compare the whole list of objects or
    // requests.
    sim.reset();
    // Long enough that no keep-alive falls into a test that compares a stream's text byte for
    // byte. Tests that want keep-alives shorten it themselves.
    sim.setKeepAliveInterval(30000);
    sim.setListPageSize(1000);
    // One second short of the hour; tokenRequest() expects this very number as expires_in.
    sim.setTokenLifetime(3599);
}

QByteArray TstCloudSim::getToken()
{
    // Takes a token from the server directly, without the signed assertion. Only the token tests
    // need to go through that exchange.
    return sim.issueToken(3600);
}

void TstCloudSim::configPointsAtServer()
{
    VelmoConfig &c = VelmoConfig::global();
    QCOMPARE(c.filePath(), sim.configPath());
    QCOMPARE(c.value("storage/bucket"), sim.bucket());
    QCOMPARE(c.value("storage/apiHost"), sim.baseUrl());
    QCOMPARE(c.value("oauth/tokenUrl"), sim.tokenUrl());
    QCOMPARE(c.value("oauth/serviceAccountEmail"), sim.serviceAccountEmail());
    QCOMPARE(c.value("database/url"), sim.databaseUrl());
    QCOMPARE(c.value("database/secret"), sim.databaseSecret());
    QCOMPARE(c.value("identity/apiKey"), sim.apiKey());
    // Opened through the path in the configuration, the way the program finds it, so a wrong path
    // fails here as well as a wrong file.
    QFile key(c.value("oauth/privateKeyFile"));
    QVERIFY(key.open(QIODevice::ReadOnly));
    QCOMPARE(key.size(), 1191); // a 2048-bit PKCS #1 key, as deployed keys are
}

void TstCloudSim::tokenRequest_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("path");
    const QString v4 = "/oauth2/v4/token";

    // One moment for all rows, taken when the table is built. The claims count from it, so a row's
    // iat is slightly in the past by the time it is sent.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QByteArray header = R"({"alg":"RS256","typ":"JWT"})";
    const QString aud = sim.tokenUrl();
    const QString scope = "https://www.googleapis.com/auth/devstorage.read_write";
    // JSON numbers are doubles in Qt, which hold seconds since 1970 exactly.
    auto claims = [&](qint64 iat, qint64 exp) {
        return QJsonObject{{"aud", aud},
                           {"exp", double(exp)},
                           {"iat", double(iat)},
                           {"iss", sim.serviceAccountEmail()},
                           {"scope", scope}};
    };
    const QJsonObject good = claims(now, now + 3600);
    // The good claims with one changed, signed afresh by assertion(). The signature is therefore
    // right and the changed claim alone decides the answer.
    auto with = [&](const QString &k, const QJsonValue &v) {
        QJsonObject o = good;
        if (v.isUndefined())
            o.remove(k);
        else
            o.insert(k, v);
        return claimsText(o);
    };

    QTest::newRow("valid") << tokenForm(assertion(header, claimsText(good))) << 200 << "" << v4;
    // Written without percent-encoding: the URL-safe alphabet and the dots have nothing in them
    // that a form body would change.
    QTest::newRow("grant type missing")
        << ("assertion=" + assertion(header, claimsText(good))) << 400 << "unsupported_grant_type" << v4;
    QTest::newRow("other grant type") << tokenForm(assertion(header, claimsText(good)), "client_credentials")
                                      << 400 << "unsupported_grant_type" << v4;
    QTest::newRow("no assertion") << QByteArray(
                                         "grant_type=urn%3Aietf%3Aparams%3Aoauth%3Agrant-type%3Ajwt-bearer")
                                  << 400 << "invalid_request" << v4;
    {
        // Standard Base64 with padding is not what JWS asks for.
        const QByteArray input = header.toBase64() + '.' + claimsText(good).toBase64();
        // The signature is made over the padded text, so it does fit what is sent. The row fails
        // on the encoding and not on a wrong signature.
        QTest::newRow("padded base64")
            << tokenForm(input + '.' + rs256(input).toBase64()) << 400 << "invalid_grant" << v4;
    }
    // The signature is still RS256 and correct for this text; the header's claim of another
    // algorithm is what gets refused.
    QTest::newRow("alg HS256") << tokenForm(assertion(R"({"alg":"HS256","typ":"JWT"})", claimsText(good)))
                               << 400 << "invalid_grant" << v4;
    QTest::newRow("header not JSON") << tokenForm(assertion("alg=RS256", claimsText(good))) << 400
                                     << "invalid_grant" << v4;
    {
        const QByteArray input = b64url(header) + '.' + b64url(claimsText(good));
        const QByteArray other = b64url(header) + '.' + b64url(with("iss", "someone@else.invalid"));
        // The signature belongs to the good claims but travels with changed ones.
        QTest::newRow("signature of other claims")
            << tokenForm(other + '.' + b64url(rs256(input))) << 400 << "invalid_grant" << v4;
        // The dot stays, so there are three parts and the last one is empty. That is a different
        // case from a token with two parts.
        QTest::newRow("empty signature") << tokenForm(input + '.') << 400 << "invalid_grant" << v4;
    }
    QTest::newRow("unknown issuer") << tokenForm(assertion(header, with("iss", "someone@else.invalid")))
                                    << 400 << "invalid_grant" << v4;
    QTest::newRow("other audience") << tokenForm(assertion(header,
                                                           with("aud", "http://127.0.0.1:1/oauth2/v4/token")))
                                    << 400 << "invalid_grant" << v4;
    // Sent as "scope":null. QJsonValue() is a null value, and with() takes a key out only for an
    // undefined one.
    QTest::newRow("no scope") << tokenForm(assertion(header, with("scope", QJsonValue()))) << 400
                              << "invalid_scope" << v4;
    QTest::newRow("unknown scope") << tokenForm(
                                          assertion(header, with("scope", "https://www.googleapis.com/auth/drive")))
                                   << 400 << "invalid_scope" << v4;
    // One second over the limit. The "valid" row asks for exactly 3600 and passes, so the hour
    // itself is allowed.
    QTest::newRow("lifetime 3601") << tokenForm(assertion(header, claimsText(claims(now, now + 3601)))) << 400
                                   << "invalid_grant" << v4;
    QTest::newRow("lifetime 1800") << tokenForm(assertion(header, claimsText(claims(now, now + 1800)))) << 200
                                   << "" << v4;
    QTest::newRow("lifetime 60") << tokenForm(assertion(header, claimsText(claims(now, now + 60)))) << 200 << ""
                                 << v4;
    // exp equal to iat: a lifetime has to be longer than nothing.
    QTest::newRow("lifetime 0") << tokenForm(assertion(header, claimsText(claims(now, now)))) << 400
                                << "invalid_grant" << v4;
    // The scope is a name: its host and scheme count, not only its path.
    QTest::newRow("scope on another host")
        << tokenForm(assertion(header, with("scope", sim.baseUrl() + "/auth/devstorage.read_write"))) << 400
        << "invalid_scope" << v4;
    QTest::newRow("scope over http")
        << tokenForm(assertion(header, with("scope", "http://www.googleapis.com/auth/devstorage.read_write")))
        << 400 << "invalid_scope" << v4;
    // Scopes are separated by blanks, and one that is known for storage is enough next to another.
    QTest::newRow("two scopes")
        << tokenForm(assertion(header, with("scope", scope + " https://www.googleapis.com/auth/cloud-platform")))
        << 200 << "" << v4;
    // The current token path, its own URL as the audience.
    QTest::newRow("current token path") << tokenForm(assertion(header, with("aud", sim.baseUrl() + "/token")))
                                        << 200 << "" << "/token";
    // The audience has to name the path the request goes to. The claims are the ones that pass on
    // the older path.
    QTest::newRow("current path, old audience") << tokenForm(assertion(header, claimsText(good))) << 400
                                                << "invalid_grant" << "/token";
    // The lifetime is a permitted 3600 seconds, but exp is the moment the table was built and has
    // been reached.
    QTest::newRow("iat an hour ago") << tokenForm(assertion(header, claimsText(claims(now - 3600, now))))
                                     << 400 << "invalid_grant" << v4;
    // Again a permitted 3600 seconds from iat to exp, so the start 1000 seconds ahead is what the
    // row is about.
    QTest::newRow("iat in the future")
        << tokenForm(assertion(header, claimsText(claims(now + 1000, now + 4600)))) << 400 << "invalid_grant" << v4;
    // The right moment in the wrong JSON type: "iat" has to be a number.
    QTest::newRow("iat as string") << tokenForm(assertion(header, with("iat", QString::number(now)))) << 400
                                   << "invalid_grant" << v4;
}

void TstCloudSim::tokenRequest()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, error);
    QFETCH(QString, path);
    const Result r = send("POST", sim.baseUrl() + path, formType, body);
    QCOMPARE(r.status, status);
    const QJsonObject o = r.json();
    if (status == 200) {
        QVERIFY(!o.value("access_token").toString().isEmpty());
        // The lifetime set in init(), not the one asked for in the claims. The row with a 60
        // second assertion gets 3599 too.
        QCOMPARE(o.value("expires_in").toInt(), 3599);
        QCOMPARE(o.value("token_type").toString(), QString("Bearer"));
        // The token works for storage calls.
        const QByteArray token = o.value("access_token").toString().toLatin1();
        // Listing the bucket proves that the token was really registered and is not just a
        // well-shaped string.
        QCOMPARE(send("GET", sim.baseUrl() + "/storage/v1/b/" + sim.bucket() + "/o", bearer(token)).status,
                 200);
    } else {
        QCOMPARE(o.value("error").toString(), error);
        QVERIFY(!o.value("error_description").toString().isEmpty());
    }
}

void TstCloudSim::tokenLifetimeAndExpiry()
{
    // Replaces the 3599 of init() so that the expiry can be reached with small offsets.
    sim.setTokenLifetime(120);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QJsonObject claims{{"aud", sim.tokenUrl()},
                             {"exp", double(now + 3600)},
                             {"iat", double(now)},
                             {"iss", sim.serviceAccountEmail()},
                             {"scope", "https://www.googleapis.com/auth/devstorage.read_write"}};
    const Result r = send("POST", sim.tokenUrl(), formType,
                          tokenForm(assertion(R"({"alg":"RS256","typ":"JWT"})", claimsText(claims))));
    QCOMPARE(r.json().value("expires_in").toInt(), 120);
    const QByteArray token = r.json().value("access_token").toString().toLatin1();
    const QString list = sim.baseUrl() + "/storage/v1/b/" + sim.bucket() + "/o";
    // Moves the server's clock instead of waiting. A token of 120 seconds still works at 119 and
    // is refused at 120, so the last moment is not part of its life.
    sim.setClockOffset(119);
    QCOMPARE(send("GET", list, bearer(token)).status, 200);
    sim.setClockOffset(120);
    const Result expired = send("GET", list, bearer(token));
    QCOMPARE(expired.status, 401);
    QCOMPARE(expired.json().value("error").toObject().value("message").toString(),
             QString("Invalid Credentials"));
}

void TstCloudSim::bearerChecks_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("auth"); // none, unknown, expired, good, lowercase
    QTest::addColumn<int>("status");

    const QString b = sim.bucket();
    const QString up = "/upload/storage/v1/b/" + b + "/o?uploadType=media&name=x";
    const QString down = "/storage/v1/b/" + b + "/o/here?alt=media";
    const QString list = "/storage/v1/b/" + b + "/o?delimiter=/&prefix=";
    // Three routes times four kinds of token. The first tuple spells out its type because the list
    // takes its element type from it; the others follow in braces.
    for (const auto &[name, method, path] :
         {std::tuple<const char *, QByteArray, QString>{"upload", "POST", up},
          {"download", "GET", down},
          {"list", "GET", list}}) {
        QTest::addRow("%s without token", name) << method << path << "none" << 401;
        QTest::addRow("%s unknown token", name) << method << path << "unknown" << 401;
        QTest::addRow("%s expired token", name) << method << path << "expired" << 401;
        QTest::addRow("%s good token", name) << method << path << "good" << 200;
    }
    QTest::newRow("download of a missing object")
        << QByteArray("GET") << "/storage/v1/b/" + b + "/o/nothing?alt=media"
        << "good" << 404;
    // The object "here" exists, but in the server's own bucket. A good token does not help with
    // another bucket's name.
    QTest::newRow("other bucket") << QByteArray("GET") << "/storage/v1/b/other/o/here?alt=media"
                                  << "good" << 404;
    // 403 and not 401: the token is known and alive, it just does not allow writing.
    QTest::newRow("upload with read-only scope") << QByteArray("POST") << up << "readonly" << 403;
    QTest::newRow("download with read-only scope") << QByteArray("GET") << down << "readonly" << 200;
}

void TstCloudSim::bearerChecks()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QString, auth);
    QFETCH(int, status);
    // Stored anew for each row, as init() has emptied the server. The download rows with a good
    // token rely on it.
    sim.putObject("here", "content");
    Headers h{{"Content-Type", "text/plain"}};
    // "none" matches no branch, so the request goes out without an Authorization header.
    if (auth == "unknown")
        h += bearer("not-a-token");
    else if (auth == "expired")
        h += bearer(sim.issueToken(0));
    else if (auth == "good")
        h += bearer(getToken());
    else if (auth == "readonly")
        h += bearer(sim.onServer([](cloudsim::SimServer &s) {
            return s.issueToken(3600, "https://www.googleapis.com/auth/devstorage.read_only");
        }));
    const Result r =
        send(method, sim.baseUrl() + path, h, method == "POST" ? QByteArray("data") : QByteArray());
    QCOMPARE(r.status, status);
    // The error body repeats the status as "code" and carries both a message and a list of errors,
    // the shape of Google's JSON APIs.
    if (status >= 400) {
        const QJsonObject err = r.json().value("error").toObject();
        QCOMPARE(err.value("code").toInt(), status);
        QVERIFY(!err.value("message").toString().isEmpty());
        QVERIFY(!err.value("errors").toArray().isEmpty());
    }
}

void TstCloudSim::objectNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("folders") << "VELMO/users/a.b@c.de/ShareFolder/menu/main.qml";
    QTest::newRow("blank") << "VELMO/store/projects/spring menu.zip";
    // Three characters that go wrong easily: a bare "%" starts an escape, and a "+" left as it is
    // in a query reads as a blank.
    QTest::newRow("percent and plus") << "VELMO/100% a+b.txt";
    QTest::newRow("non-ASCII") << "VELMO/Menü/Grüße.qml";
    // The name itself holds the three characters "%2F". It survives if the server decodes exactly
    // once; decoding twice would make a slash of it.
    QTest::newRow("encoded slash in a name part") << "VELMO/a%2Fb";
}

void TstCloudSim::objectNames()
{
    QFETCH(QString, name);
    const QByteArray token = getToken();
    const QString base = sim.baseUrl();
    // The content depends on the name, so bytes of another object could not pass for it.
    const QByteArray data = "bytes of " + name.toUtf8();
    const Result up =
        send("POST", base + "/upload/storage/v1/b/" + sim.bucket() + "/o?uploadType=media&name=" + enc(name),
             bearer(token) + Headers{{"Content-Type", "text/plain"}}, data);
    QCOMPARE(up.status, 200);
    QCOMPARE(up.json().value("name").toString(), name);
    // The size is a string in the JSON, as the storage API writes 64-bit numbers.
    QCOMPARE(up.json().value("size").toString(), QString::number(data.size()));
    // Compared with the server's own list and not just the reply: one object, under the name as it
    // was before encoding.
    QCOMPARE(sim.objectNames(), QStringList{name});
    const Result down =
        send("GET", base + "/storage/v1/b/" + sim.bucket() + "/o/" + enc(name) + "?alt=media", bearer(token));
    QCOMPARE(down.status, 200);
    QCOMPARE(down.body, data);
    // Slashes left unencoded make another path: the name is a single segment.
    if (name.contains('/')) {
        // Encoded as a name has to be, then with the slashes put back. "VELMO/a%2Fb" turns into
        // "VELMO/a%252Fb", so the escape inside the name stays and the separators alone are loose.
        QString loose = enc(name);
        loose.replace("%2F", "/");
        QCOMPARE(
            send("GET", base + "/storage/v1/b/" + sim.bucket() + "/o/" + loose + "?alt=media", bearer(token))
                .status,
            404);
    }
}

void TstCloudSim::uploadChecks_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("status");
    QTest::newRow("media") << "uploadType=media&name=a" << 200;
    QTest::newRow("no uploadType") << "name=a" << 400;
    // Here the body is the text "jpeg" with type image/jpeg, and the answer is 400.
    // resumableSession() opens its session with a JSON body and gets 200.
    QTest::newRow("resumable not offered") << "uploadType=resumable&name=a" << 400;
    QTest::newRow("no name") << "uploadType=media" << 400;
    QTest::newRow("empty name") << "uploadType=media&name=" << 400;
}

void TstCloudSim::uploadChecks()
{
    QFETCH(QString, query);
    QFETCH(int, status);
    const Result r = send("POST", sim.baseUrl() + "/upload/storage/v1/b/" + sim.bucket() + "/o?" + query,
                          bearer(getToken()) + Headers{{"Content-Type", "image/jpeg"}}, "jpeg");
    QCOMPARE(r.status, status);
    // Says both things at once: a good upload is there afterwards, and a refused one has left
    // nothing behind.
    QCOMPARE(sim.hasObject("a"), status == 200);
}

void TstCloudSim::listingPages()
{
    // "P0" starts with P but not with "P/", and "0" comes right after "/" in ASCII, so it sorts
    // directly behind the folder. It catches a listing that runs one name too far.
    for (const char *n :
         {"P/a.zip", "P/b.ZIP", "P/sub1/x", "P/sub1/y", "P/sub2/z", "P/c.txt", "Q/other", "P0"})
        sim.putObject(n, "x");
    const QByteArray token = getToken();
    const QString list =
        sim.baseUrl() + "/storage/v1/b/" + sim.bucket() + "/o?delimiter=/&prefix=" + enc("P/");

    const QJsonObject whole = send("GET", list, bearer(token)).json();
    QStringList names, prefixes;
    for (const QJsonValue &v : whole.value("items").toArray())
        names << v.toObject().value("name").toString();
    for (const QJsonValue &v : whole.value("prefixes").toArray())
        prefixes << v.toString();
    // Names with a further slash after the prefix are folded into "P/sub1/" and "P/sub2/" and do
    // not show up as items.
    QCOMPARE(names, QStringList({"P/a.zip", "P/b.ZIP", "P/c.txt"}));
    QCOMPARE(prefixes, QStringList({"P/sub1/", "P/sub2/"}));
    QVERIFY(!whole.contains("nextPageToken"));
    QCOMPARE(whole.value("kind").toString(), QString("storage#objects"));

    // Pages of two: items and prefixes together, each exactly once.
    sim.setListPageSize(2);
    QStringList seen;
    QString pageToken;
    int pages = 0;
    do {
        const Result r =
            send("GET", list + (pageToken.isEmpty() ? "" : "&pageToken=" + enc(pageToken)), bearer(token));
        QCOMPARE(r.status, 200);
        const QJsonObject o = r.json();
        // Items and prefixes share the page size; two of each on one page would be too many.
        QVERIFY(o.value("items").toArray().size() + o.value("prefixes").toArray().size() <= 2);
        for (const QJsonValue &v : o.value("items").toArray())
            seen << v.toObject().value("name").toString();
        for (const QJsonValue &v : o.value("prefixes").toArray())
            seen << v.toString();
        pageToken = o.value("nextPageToken").toString();
        // Opaque and standard Base64: a client that does not percent-encode it breaks.
        if (!pageToken.isEmpty()) {
            // The server makes tokens that hold "+", "/" and "=". This check makes sure of it, as
            // the next request proves nothing without a character that needs encoding.
            QVERIFY2(pageToken.contains('+') && pageToken.contains('/') && pageToken.endsWith('='),
                     qPrintable(pageToken));
            // Sent bare, the "+" reads as a blank and the token is no longer the one handed out.
            QCOMPARE(send("GET", list + "&pageToken=" + pageToken, bearer(token)).status, 400);
        }
        // Ends the loop if the server keeps handing out tokens.
        QVERIFY(++pages < 10);
    } while (!pageToken.isEmpty());
    seen.sort();
    QCOMPARE(seen, QStringList({"P/a.zip", "P/b.ZIP", "P/c.txt", "P/sub1/", "P/sub2/"}));
    // Five entries, three items and two prefixes, in pages of two: 2 + 2 + 1.
    QCOMPARE(pages, 3);


    // Without a delimiter everything under the prefix is an item; an empty
    // result has neither member.
    sim.setListPageSize(1000);
    const QJsonObject flat =
        send("GET", sim.baseUrl() + "/storage/v1/b/" + sim.bucket() + "/o?prefix=P%2Fsub1", bearer(token))
            .json();
    QCOMPARE(flat.value("items").toArray().size(), 2);
    // The prefix is the last parameter of `list`, so the added text extends it to "P/nothing".
    const QJsonObject none = send("GET", list + "nothing", bearer(token)).json();
    QVERIFY(!none.contains("items"));
    QVERIFY(!none.contains("prefixes"));

    // maxResults, items and prefixes together; a page that looked at only so
    // many names may be empty and still go on.
    sim.setListPageSize(1000);
    // With these, eight names fold into the one prefix "P/sub1/". A page that looks at two or
    // three names can lie wholly inside them and then has nothing new to show.
    for (int i = 0; i < 6; ++i)
        sim.putObject(QString("P/sub1/more%1").arg(i), "x");
    for (const int scanLimit : {0, 2, 3}) {
        // A limit of 0 switches the scan limit off; that round is the control for the other two.
        sim.onServer([scanLimit](cloudsim::SimServer &s) { s.settings().listScanLimit = scanLimit; });
        QStringList all;
        int empty = 0;
        pageToken.clear();
        pages = 0;
        do {
            const Result r = send("GET",
                                  list + "&maxResults=2" + (pageToken.isEmpty() ? "" : "&pageToken=" + enc(pageToken)),
                                  bearer(token));
            QCOMPARE(r.status, 200);
            const QJsonObject o = r.json();
            const int n = o.value("items").toArray().size() + o.value("prefixes").toArray().size();
            QVERIFY(n <= 2);
            // Adds one for a page without entries. Such a page still has a token, so a client that
            // stops at the first empty page would lose the rest.
            empty += n == 0;
            for (const QJsonValue &v : o.value("items").toArray())
                all << v.toObject().value("name").toString();
            for (const QJsonValue &v : o.value("prefixes").toArray())
                all << v.toString();
            pageToken = o.value("nextPageToken").toString();
            QVERIFY(++pages < 30);
        } while (!pageToken.isEmpty());
        all.sort();
        QCOMPARE(all, QStringList({"P/a.zip", "P/b.ZIP", "P/c.txt", "P/sub1/", "P/sub2/"}));
        // Empty pages have to come up with a limit and must not come up without one. This shows
        // that the rounds with a limit really tested them.
        QCOMPARE(empty > 0, scanLimit > 0);
    }
    sim.onServer([](cloudsim::SimServer &s) { s.settings().listScanLimit = 0; });
}

// The path has to be percent-encoded by the caller, since the same text goes into the URL and,
// unless signedPath is given, into the signature.
QString TstCloudSim::signedUrl(const QString &objectPath, qint64 expires, const QString &signedPath,
                               const QString &accessId)
{
    // The lines are the verb, an empty MD5, an empty content type, the expiry and the resource.
    // For expiry 1000 and "P/check.txt" that is GET, two empty lines, 1000 and then "/", the
    // bucket and "/P/check.txt". The host is not part of it.
    const QByteArray toSign = "GET\n\n\n" + QByteArray::number(expires) + "\n/" + sim.bucket().toUtf8() +
                              "/" + (signedPath.isEmpty() ? objectPath : signedPath).toUtf8();
    // Standard Base64 can hold "+", "/" and "=", so it is encoded before it goes into the query.
    const QByteArray sig = QUrl::toPercentEncoding(QString::fromLatin1(rs256(toSign).toBase64()));
    return sim.downloadUrl() + "/" + sim.bucket() + "/" + objectPath +
           "?GoogleAccessId=" + (accessId.isEmpty() ? sim.serviceAccountEmail() : accessId) +
           "&Expires=" + QString::number(expires) + "&Signature=" + QString::fromLatin1(sig);
}

void TstCloudSim::signedUrls_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");
    QTest::newRow("valid") << "valid" << 200 << "";
    QTest::newRow("expired") << "expired" << 403 << "ExpiredToken";
    QTest::newRow("signed for another object") << "other" << 403 << "SignatureDoesNotMatch";
    // The expiry is changed in the finished URL, so the one in the query is no longer the one that
    // was signed.
    QTest::newRow("signed for another expiry") << "otherExpiry" << 403 << "SignatureDoesNotMatch";
    QTest::newRow("unknown access id") << "id" << 403 << "SignatureDoesNotMatch";
    QTest::newRow("signature not percent-encoded") << "rawSignature" << 403 << "SignatureDoesNotMatch";
    // No query at all is told apart from a bad one: the code is AccessDenied and not a mismatch.
    QTest::newRow("no signature") << "none" << 403 << "AccessDenied";
    QTest::newRow("missing object") << "missing" << 404 << "NoSuchKey";
    // Signed for the path as sent, where that is not the name's one encoding.
    QTest::newRow("signed as encoded otherwise") << "otherEncoding" << 403 << "SignatureDoesNotMatch";
    // Signed downloads are served on their own host only.
    QTest::newRow("on the API host") << "apiHost" << 404 << "";
}

void TstCloudSim::signedUrls()
{
    QFETCH(QString, kind);
    QFETCH(int, status);
    QFETCH(QString, code);
    // The same object twice: as the name it is stored under, and as the path it is asked for by.
    const QString name = "VELMO/store/screenshots/spring menu.jpg";
    const QString path = "VELMO/store/screenshots/spring%20menu.jpg";
    sim.putObject(name, "jpeg bytes", "image/jpeg");
    const qint64 exp = QDateTime::currentSecsSinceEpoch() + 3600;
    // Each branch takes the good URL and spoils one thing. The one for the API host swaps the host
    // alone; the signed text does not name a host, so the signature still fits and the refusal
    // comes from where the request went.
    QString url;
    if (kind == "valid")
        url = signedUrl(path, exp);
    else if (kind == "expired")
        url = signedUrl(path, QDateTime::currentSecsSinceEpoch() - 2);
    else if (kind == "other")
        url = signedUrl(path, exp, "VELMO/store/screenshots/other.jpg");
    else if (kind == "otherExpiry")
        url = signedUrl(path, exp).replace("Expires=" + QString::number(exp),
                                           "Expires=" + QString::number(exp + 1));
    else if (kind == "id")
        url = signedUrl(path, exp, QString(), "someone@else.invalid");
    else if (kind == "rawSignature") {
        // A "+" in the query reads as a blank; loop until a signature holds one.
        for (qint64 e = exp; e < exp + 200 && !url.contains('+'); ++e)
            url = QUrl::fromPercentEncoding(signedUrl(path, e).toLatin1());
        // Guards the case itself: without a "+" the URL would be valid after all. The loop tries
        // new expiries because the same text always gets the same signature. Decoding the URL also
        // turned %20 into a blank, which the parsing in send() encodes again.
        QVERIFY(url.contains('+'));
    } else if (kind == "none")
        url = sim.downloadUrl() + "/" + sim.bucket() + "/" + path;
    else if (kind == "missing")
        url = signedUrl("VELMO/nothing.jpg", exp);
    else if (kind == "otherEncoding")
        url = signedUrl("VELMO/store/screenshots/spring%20m%65nu.jpg", exp);
    else if (kind == "apiHost")
        url = signedUrl(path, exp).replace(sim.downloadUrl(), sim.baseUrl());
    const Result r = send("GET", url);
    QCOMPARE(r.status, status);
    if (status == 200)
        QCOMPARE(r.body, QByteArray("jpeg bytes"));
    else if (!code.isEmpty())
        QVERIFY2(r.body.contains("<Code>" + code.toLatin1() + "</Code>"), r.body.constData());
}

void TstCloudSim::database_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    // Sent as X-HTTP-Method-Override when not empty: a POST that is to be treated as another
    // method.
    QTest::addColumn<QByteArray>("override");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reply");
    // Where to read after the call, and below it what to find there. An empty path skips the
    // second read, for rows that change nothing.
    QTest::addColumn<QString>("readPath");
    QTest::addColumn<QByteArray>("readBack");

    // Starting data: {"Users":{"a":{"Players":{"p1":{"project":"x","revision":"3"}}}}}
    const QByteArray none;
    QTest::newRow("get object") << QByteArray("GET") << "Users/a/Players/p1" << none << none << 200
                                << QByteArray(R"({"project":"x","revision":"3"})") << "" << none;
    // Absence is a value here: the answer is 200 with null, not 404.
    QTest::newRow("get absent") << QByteArray("GET") << "Users/b" << none << none << 200 << QByteArray("null")
                                << "" << none;
    // Each child is answered as true in place of its value.
    QTest::newRow("get shallow") << QByteArray("GET") << "Users/a/Players/p1?shallow=true" << none << none
                                 << 200 << QByteArray(R"({"project":true,"revision":true})") << "" << none;
    QTest::newRow("empty segments collapse") << QByteArray("GET") << "Users//a///Players/p1/project" << none
                                             << none << 200 << QByteArray(R"("x")") << "" << none;
    QTest::newRow("put replaces") << QByteArray("PUT") << "Users/a/Players/p1" << none
                                  << QByteArray(R"({"command":""})") << 200 << QByteArray(R"({"command":""})")
                                  << "Users/a/Players/p1" << QByteArray(R"({"command":""})");
    // p1 was the one thing stored below "Users", so its removal empties every node above it, and
    // reading "Users" gives null.
    QTest::newRow("put null deletes")
        << QByteArray("PUT") << "Users/a/Players/p1" << none << QByteArray("null") << 200
        << QByteArray("null") << "Users" << QByteArray("null");
    // The reply repeats what was sent, not the merged node; the read afterwards shows that
    // "project" was kept.
    QTest::newRow("patch merges") << QByteArray("PATCH") << "Users/a/Players/p1" << none
                                  << QByteArray(R"({"revision":"4"})") << 200
                                  << QByteArray(R"({"revision":"4"})") << "Users/a/Players/p1"
                                  << QByteArray(R"({"project":"x","revision":"4"})");
    QTest::newRow("patch via override")
        << QByteArray("POST") << "Users/a/Players/p1" << QByteArray("PATCH")
        << QByteArray(R"({"project":"y"})") << 200 << QByteArray(R"({"project":"y"})") << "Users/a/Players/p1"
        << QByteArray(R"({"project":"y","revision":"3"})");
    // A key with slashes is a path below the patched node. p1 keeps its "project", and
    // "Projects/m" is created on the way.
    QTest::newRow("patch with deep keys")
        << QByteArray("PATCH") << "Users/a" << none
        << QByteArray(R"({"Players/p1/revision":"5","Projects/m/revision":1})") << 200
        << QByteArray(R"({"Players/p1/revision":"5","Projects/m/revision":1})") << "Users/a"
        << QByteArray(R"({"Players":{"p1":{"project":"x","revision":"5"}},"Projects":{"m":{"revision":1}}})");
    QTest::newRow("patch needs an object")
        << QByteArray("PATCH") << "Users/a" << none << QByteArray("3") << 400 << none << "" << none;
    QTest::newRow("delete") << QByteArray("DELETE") << "Users/a/Players/p1/project" << none << none << 200
                            << QByteArray("null") << "Users/a/Players/p1"
                            << QByteArray(R"({"revision":"3"})");
    QTest::newRow("delete via override") << QByteArray("POST") << "Users/a" << QByteArray("DELETE") << none
                                         << 200 << QByteArray("null") << "" << QByteArray("null");
    QTest::newRow("string value") << QByteArray("PUT") << "Users/a/Players/p1/command" << none
                                  << QByteArray(R"("restart")") << 200 << QByteArray(R"("restart")")
                                  << "Users/a/Players/p1/command" << QByteArray(R"("restart")");
    // Array elements can be reached by their index, as if it were a key: "L/1" is the second one.
    QTest::newRow("array reads back as array") << QByteArray("PUT") << "L" << none << QByteArray("[1,2,3]")
                                               << 200 << QByteArray("[1,2,3]") << "L/1" << QByteArray("2");
    // An object without members is not stored. The write removes p1, and the nodes above go with
    // it as they do for null.
    QTest::newRow("empty object is absence")
        << QByteArray("PUT") << "Users/a/Players/p1" << none << QByteArray("{}") << 200 << QByteArray("null")
        << "Users/a" << QByteArray("null");
    QTest::newRow("invalid JSON") << QByteArray("PUT") << "Users/a" << none << QByteArray("{nope") << 400
                                  << none << "" << none;
    QTest::newRow("dot in a key") << QByteArray("PUT") << "Users/a" << none << QByteArray(R"({"a.b":1})")
                                  << 400 << none << "" << none;
    QTest::newRow("dot in the path") << QByteArray("GET") << "Users/a.b" << none << none << 400 << none << ""
                                     << none;
}

void TstCloudSim::database()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, override);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QByteArray, reply);
    QFETCH(QString, readPath);
    QFETCH(QByteArray, readBack);
    // Written for each row, so that a row may delete or replace it freely.
    QVERIFY(sim.setDbValue(
        "Users",
        QJsonDocument::fromJson(R"({"a":{"Players":{"p1":{"project":"x","revision":"3"}}}})").object()));
    QString url = sim.databaseUrl() + path;
    // The ".json" has to come between the path and its query. "Users/a/Players/p1?shallow=true" is
    // cut at the "?" and ends as "Users/a/Players/p1.json?auth=...&shallow=true".
    const int q = url.indexOf('?');
    const QString query = q < 0 ? QString() : "&" + url.mid(q + 1);
    if (q >= 0)
        url.truncate(q);
    url += ".json?auth=" + sim.databaseSecret() + query;
    Headers h;
    if (!override.isEmpty())
        h += {"X-HTTP-Method-Override", override};
    const Result r = send(method, url, h, body);
    QCOMPARE(r.status, status);
    // Compared as bytes, so the order of the keys and the lack of blanks count as well as the
    // values.
    if (status == 200)
        QCOMPARE(r.body, reply);
    else
        QVERIFY(QJsonDocument::fromJson(r.body).object().contains("error"));
    if (!readPath.isEmpty())
        QCOMPARE(send("GET", sim.databaseUrl() + readPath + ".json?auth=" + sim.databaseSecret()).body,
                 readBack);
}

void TstCloudSim::databaseSecret_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("status");
    QTest::newRow("right") << "?auth=" + sim.databaseSecret() << 200;
    QTest::newRow("missing") << "" << 401;
    QTest::newRow("wrong") << "?auth=0000" << 401;
    QTest::newRow("empty") << "?auth=" << 401;
}

void TstCloudSim::databaseSecret()
{
    QFETCH(QString, query);
    QFETCH(int, status);
    for (const QByteArray method : {"GET", "PUT", "DELETE"}) {
        const Result r = send(method, sim.databaseUrl() + "Users/a.json" + query, {}, "1");
        QCOMPARE(r.status, status);
    }
    // A refused write changes nothing.
    QCOMPARE(sim.dbValue("Users/a"),
             status == 200 ? QJsonValue(QJsonValue::Null) : QJsonValue(QJsonValue::Null));
    StreamReader s(sim.databaseUrl() + "Users.json" + query);
    // Waits for either outcome, since a refused stream ends without an event and an accepted one
    // stays open.
    QTRY_VERIFY(s.ended || s.received.contains("event: put"));
    QCOMPARE(s.received.contains("event: put"), status == 200);
}

void TstCloudSim::serverTimestampAndPush()
{
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const QString url = sim.databaseUrl() + "Users/Players/p1.json?auth=" + sim.databaseSecret();
    // The placeholder {".sv":"timestamp"} is replaced by the server's time in milliseconds, and
    // the reply already carries the number.
    const Result r =
        send("POST", url, {{"X-HTTP-Method-Override", "PATCH"}}, R"({"heartbeat":{".sv":"timestamp"}})");
    QCOMPARE(r.status, 200);
    const qint64 stamp = qint64(r.json().value("heartbeat").toDouble());
    // A second of slack on both sides of the two local readings.
    QVERIFY(stamp >= before - 1000 && stamp <= QDateTime::currentMSecsSinceEpoch() + 1000);
    // The stored number is the one in the reply; a server that read its clock twice could differ
    // between them.
    QCOMPARE(qint64(sim.dbValue("Users/Players/p1/heartbeat").toDouble()), stamp);
    QCOMPARE(send("PUT", url, {}, R"({".sv":"nonsense"})").status, 400);

    // Pushes get ordered, distinct 20-character names.
    QStringList names;
    for (int i = 0; i < 5; ++i) {
        const Result p = send("POST", sim.databaseUrl() + "log.json?auth=" + sim.databaseSecret(), {},
                              QByteArray::number(i));
        QCOMPARE(p.status, 200);
        names << p.json().value("name").toString();
        QCOMPARE(names.last().size(), 20);
    }
    QStringList sorted = names;
    sorted.sort();
    // The names already sort in the order they were made, which is what lets a client read a log
    // back in sequence.
    QCOMPARE(sorted, names);
    // Needed next to the order: a list with equal names in it would pass the sorted comparison.
    QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), 5);
}

void TstCloudSim::eventStreams()
{
    sim.setDbValue("Users/a/Players/p1", QJsonObject{{"project", "x"}});
    const QString secret = "?auth=" + sim.databaseSecret();
    StreamReader s(sim.databaseUrl() + "Users/a/Players/p1.json" + secret);
    // A stream begins with the node's present value, as a put at "/". Paths in events are relative
    // to the node that is listened to.
    QVERIFY(s.waitFor("event: put\ndata: {\"path\":\"/\",\"data\":{\"project\":\"x\"}}\n\n"));
    // Makes sure that the server counts the stream before the writes start.
    QVERIFY(sim.waitForStreams(1));

    // A failed QCOMPARE leaves just this lambda, not the test; the failure is recorded all the
    // same.
    auto write = [&](const QByteArray &method, const QString &path, const QByteArray &body) {
        QCOMPARE(send(method, sim.databaseUrl() + path + ".json" + secret, {}, body).status, 200);
    };
    s.received.clear();
    write("PUT", "Users/a/Players/p1/command", R"("restart")");
    QVERIFY(s.waitFor("event: put\ndata: {\"path\":\"/command\",\"data\":\"restart\"}\n\n"));
    write("PATCH", "Users/a/Players/p1", R"({"revision":"7"})");
    // A patch event carries the changed children alone, not the merged node.
    QVERIFY(s.waitFor("event: patch\ndata: {\"path\":\"/\",\"data\":{\"revision\":\"7\"}}\n\n"));
    // A write above the node: the node's new value as a put at "/".
    write("PUT", "Users/a", R"({"Players":{"p1":{"project":"y"}}})");
    QVERIFY(s.waitFor("event: put\ndata: {\"path\":\"/\",\"data\":{\"project\":\"y\"}}\n\n"));
    write("DELETE", "Users/a/Players/p1", "");
    // A deletion has no event of its own: it is a put of null.
    QVERIFY(s.waitFor("event: put\ndata: {\"path\":\"/\",\"data\":null}\n\n"));
    // Writes elsewhere send nothing; keep-alives keep coming.
    s.received.clear();
    write("PUT", "Users/b/Players/p1/project", R"("z")");
    // Shortened after the write. Waiting for a keep-alive gives a put for the other node time to
    // arrive, so that the check for its absence means something.
    sim.setKeepAliveInterval(50);
    QVERIFY(s.waitFor("event: keep-alive\ndata: null\n\n"));
    QVERIFY(!s.received.contains("event: put"));
    // A fixture write is a write like any other.
    QVERIFY(sim.setDbValue("Users/a/Players/p1/project", "w"));
    QVERIFY(s.waitFor("event: put\ndata: {\"path\":\"/project\",\"data\":\"w\"}\n\n"));
}

void TstCloudSim::streamUnchangedWriteSendsNothing()
{
    sim.setDbValue("N", QJsonObject{{"revision", 3}, {"name", "m"}});
    const QString secret = "?auth=" + sim.databaseSecret();
    StreamReader s(sim.databaseUrl() + "N/revision.json" + secret);
    QVERIFY(s.waitFor("event: put"));
    s.received.clear();
    // Four writes that leave N/revision at 3: on the node itself, as a patch of its parent, as a
    // new parent with another name, and as a patch of a sibling.
    for (const auto &[method, path, body] :
         {std::tuple<QByteArray, QString, QByteArray>{"PUT", "N/revision", "3"},
          {"PATCH", "N", R"({"revision":3})"},
          {"PUT", "N", R"({"revision":3,"name":"other"})"},
          {"PATCH", "N", R"({"name":"third"})"}})
        QCOMPARE(send(method, sim.databaseUrl() + path + ".json" + secret, {}, body).status, 200);
    QCOMPARE(send("PUT", sim.databaseUrl() + "N/revision.json" + secret, {}, "4").status, 200);
    QVERIFY(s.waitFor("data: {\"path\":\"/\",\"data\":4}"));
    // The whole text since the clear is this one event. An event for one of the four writes above
    // would stand in front of it, so no waiting for silence is needed.
    QCOMPARE(s.received, QByteArray("event: put\ndata: {\"path\":\"/\",\"data\":4}\n\n"));
}

void TstCloudSim::streamEndAndReset()
{
    const QString url = sim.databaseUrl() + "S.json?auth=" + sim.databaseSecret();
    {
        StreamReader s(url);
        QVERIFY(s.waitFor("event: put"));
        QVERIFY(sim.waitForStreams(1));
        sim.endStreams(false);
        QTRY_VERIFY(s.ended);
        // An orderly end looks like a finished download to the client, so a program cannot take
        // the lack of an error as a sign that the stream is still wanted.
        QCOMPARE(s.reply->error(), QNetworkReply::NoError);
        QTRY_COMPARE(sim.streamCount(), 0);
    }
    {
        StreamReader s(url);
        QVERIFY(s.waitFor("event: put"));
        QVERIFY(sim.waitForStreams(1));
        sim.endStreams(true);
        QTRY_VERIFY(s.ended);
        // Qt 5.15's client ends a chunked reply cut after its headers without
        // an error; curl sees the reset (curl check). Only the end is asserted.
    }
    {
        // Cut mid-event: the piece that arrived, then the connection drops.
        sim.addFault(cloudsim::Fault::cutsAfter("stream", 20, 1));
        StreamReader s(url);
        QTRY_VERIFY(s.ended);
        // Twenty bytes: "event: put" and its line break are 11, and the start of the data line up
        // to the p is 9.
        QCOMPARE(s.received, QByteArray("event: put\ndata: {\"p"));
    }
    {
        // A stream refused when it opens fails in every client.
        sim.addFault(cloudsim::Fault::resets("stream"));
        // The fault was queued without a count, so it also meets the second attempt that Qt makes
        // after a reset. clearFaults() takes it away again for the blocks below.
        StreamReader s(url);
        QTRY_VERIFY(s.ended);
        QCOMPARE(s.reply->error(), QNetworkReply::RemoteHostClosedError);
        QVERIFY(s.received.isEmpty());
        sim.clearFaults();
    }
    {
        sim.addFault(cloudsim::Fault::withStatus("stream", 503, 1));
        StreamReader s(url);
        QTRY_VERIFY(s.ended);
        QCOMPARE(s.reply->error(), QNetworkReply::ServiceUnavailableError);
    }
    {
        // Streams answer a redirect like the service's own 307 to another server.
        sim.addFault(cloudsim::Fault::redirects(
            "stream", "http://127.0.0.1:" + QByteArray::number(sim.port()) + "/S.json", 307, 1));
        StreamReader s(url);
        QTRY_VERIFY(s.ended);
        // The reader sets no redirect policy, and Qt 5 does not follow redirects by default, so
        // the 307 itself is what it ends with.
        QCOMPARE(s.reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 307);
    }
}

void TstCloudSim::identity_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message"); // error message, or the reply's "kind"
    QTest::addColumn<QString>("setup");   // "unprotected", "disabled", "locked", "form", or none

    const QString in = "/identitytoolkit/v3/relyingparty/verifyPassword";
    const QString up = "/identitytoolkit/v3/relyingparty/signupNewUser";
    const QString key = sim.apiKey();
    // QJsonDocument writes the credentials, so rows may use any characters in them without
    // escaping by hand.
    auto body = [](const char *email, const char *password) {
        return QJsonDocument(
                   QJsonObject{{"email", email}, {"password", password}, {"returnSecureToken", true}})
            .toJson();
    };
    QTest::newRow("sign-in") << in << body("known@example.test", "secret1") << key << 200
                             << "identitytoolkit#VerifyPasswordResponse" << QString();
    QTest::newRow("sign-in ignores e-mail case") << in << body("Known@Example.TEST", "secret1") << key << 200
                                                 << "identitytoolkit#VerifyPasswordResponse" << QString();
    // E-mail enumeration protection, on by default: one answer for both failures.
    QTest::newRow("unknown e-mail") << in << body("who@example.test", "secret1") << key << 400
                                    << "INVALID_LOGIN_CREDENTIALS" << QString();
    QTest::newRow("wrong password") << in << body("known@example.test", "secret2") << key << 400
                                    << "INVALID_LOGIN_CREDENTIALS" << QString();
    QTest::newRow("password case matters") << in << body("known@example.test", "SECRET1") << key << 400
                                           << "INVALID_LOGIN_CREDENTIALS" << QString();
    // With the protection off, the two failures are told apart: this row and the next expect
    // different messages for what got one answer above.
    QTest::newRow("unknown e-mail, unprotected") << in << body("who@example.test", "secret1") << key << 400
                                                 << "EMAIL_NOT_FOUND" << "unprotected";
    QTest::newRow("wrong password, unprotected") << in << body("known@example.test", "secret2") << key << 400
                                                 << "INVALID_PASSWORD" << "unprotected";
    QTest::newRow("disabled account") << in << body("known@example.test", "secret1") << key << 400
                                      << "USER_DISABLED" << "disabled";
    // The password is judged before the account's state. A wrong one gets the general answer and
    // does not give away that the account is disabled.
    QTest::newRow("disabled account, wrong password") << in << body("known@example.test", "nope12") << key
                                                      << 400 << "INVALID_LOGIN_CREDENTIALS" << "disabled";
    // The password is the right one; the five failures that identity() makes first are what
    // refuses it.
    QTest::newRow("after many failures")
        << in << body("known@example.test", "secret1") << key << 400
        << "TOO_MANY_ATTEMPTS_TRY_LATER : Access to this account has been temporarily disabled due to many "
           "failed login attempts. You can immediately restore it by resetting your password or you can try "
           "again later."
        << "locked";
    QTest::newRow("form body") << in << body("known@example.test", "secret1") << key << 400
                               << "Invalid JSON payload received. Unknown name: the body is not JSON."
                               << "form";
    QTest::newRow("no password") << in << body("known@example.test", "") << key << 400 << "MISSING_PASSWORD" << QString();
    QTest::newRow("not an e-mail") << in << body("known", "secret1") << key << 400 << "INVALID_EMAIL" << QString();
    QTest::newRow("wrong API key") << in << body("known@example.test", "secret1") << "nope" << 400
                                   << "API key not valid. Please pass a valid API key." << QString();
    QTest::newRow("sign-up") << up << body("new@example.test", "secret9") << key << 200
                             << "identitytoolkit#SignupNewUserResponse" << QString();
    // Addresses are compared without regard to case for sign-up as well, so this is the account
    // that exists already.
    QTest::newRow("sign-up of a known e-mail")
        << up << body("KNOWN@example.test", "whatever") << key << 400 << "EMAIL_EXISTS" << QString();
    // Five characters, one short of the least allowed.
    QTest::newRow("sign-up, weak password") << up << body("new@example.test", "12345") << key << 400
                                            << "WEAK_PASSWORD : Password should be at least 6 characters" << QString();
    QTest::newRow("newer sign-in path")
        << "/v1/accounts:signInWithPassword" << body("known@example.test", "secret1") << key << 200
        << "identitytoolkit#VerifyPasswordResponse" << QString();
    QTest::newRow("newer sign-up path") << "/v1/accounts:signUp" << body("newer@example.test", "secret9") << key
                                        << 200 << "identitytoolkit#SignupNewUserResponse" << QString();
}

void TstCloudSim::identity()
{
    QFETCH(QString, call);
    QFETCH(QByteArray, body);
    QFETCH(QString, key);
    QFETCH(int, status);
    QFETCH(QString, message);
    QFETCH(QString, setup);
    sim.addUser("known@example.test", "secret1");
    const QString url = sim.baseUrl() + call + "?key=" + key;
    const Headers json{{"Content-Type", "application/json"}};
    // Both settings are written for each row, also to their usual values, so a row does not depend
    // on the one before it.
    sim.onServer([&](cloudsim::SimServer &s) {
        s.settings().enumerationProtection = setup != "unprotected";
        s.setUserDisabled("known@example.test", setup == "disabled");
    });
    if (setup == "locked") {
        // Wrong passwords for the same account. Each has to be an ordinary refusal; the lock shows
        // on the request after them.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(send("POST", url, json, QJsonDocument(QJsonObject{{"email", "known@example.test"},
                                                                       {"password", "wrong1"}})
                                                  .toJson())
                         .status,
                     400);
    }
    // The body is the same JSON in both cases. For "form" the content type alone is wrong.
    const Result r = send("POST", url, setup == "form" ? formType : json, body);
    // Set back before the first check on the reply, because a failing QCOMPARE returns from the
    // function at once and would leave the protection off.
    sim.onServer([](cloudsim::SimServer &s) { s.settings().enumerationProtection = true; });
    QCOMPARE(r.status, status);
    const QJsonObject o = r.json();
    if (status == 200) {
        QCOMPARE(o.value("kind").toString(), message);
        // The reply gives the address in lower case, whatever case it was sent in.
        QCOMPARE(o.value("email").toString(),
                 QJsonDocument::fromJson(body).object().value("email").toString().toLower());
        QVERIFY(!o.value("localId").toString().isEmpty());
        // The ID token is a JWT signed RS256 with the account in its claims.
        const QList<QByteArray> jwt = o.value("idToken").toString().toLatin1().split('.');
        QCOMPARE(jwt.size(), 3);
        const QJsonObject head = QJsonDocument::fromJson(QByteArray::fromBase64(
                                                             jwt[0], QByteArray::Base64UrlEncoding))
                                     .object();
        const QJsonObject claims = QJsonDocument::fromJson(QByteArray::fromBase64(
                                                               jwt[1], QByteArray::Base64UrlEncoding))
                                       .object();
        QCOMPARE(head.value("alg").toString(), QString("RS256"));
        // Checked over the two parts as they were sent, still encoded. Encoding the decoded JSON
        // again might not give the same bytes.
        QVERIFY(rs256Valid(jwt[0] + '.' + jwt[1], QByteArray::fromBase64(jwt[2], QByteArray::Base64UrlEncoding)));
        QCOMPARE(claims.value("sub").toString(), o.value("localId").toString());
        QCOMPARE(claims.value("email").toString(), o.value("email").toString());
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // A minute of slack between the two readings of the clock; the lifetime below has to be
        // exact.
        QVERIFY(qAbs(qint64(claims.value("iat").toDouble()) - now) < 60);
        QCOMPARE(qint64(claims.value("exp").toDouble()) - qint64(claims.value("iat").toDouble()), qint64(3600));
        // A new account can sign in afterwards.
        if (call.contains("signup")) {
            const Result again =
                send("POST", sim.baseUrl() + "/identitytoolkit/v3/relyingparty/verifyPassword?key=" + key,
                     {{"Content-Type", "application/json"}}, body);
            QCOMPARE(again.status, 200);
        }
    } else {
        const QJsonObject err = o.value("error").toObject();
        QCOMPARE(err.value("code").toInt(), status);
        QCOMPARE(err.value("message").toString(), message);
    }
}

void TstCloudSim::faults_data()
{
    QTest::addColumn<cloudsim::Fault>("fault");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("error"); // QNetworkReply::NetworkError
    QTest::addColumn<QByteArray>("body");

    using F = cloudsim::Fault;
    const QByteArray content = QByteArray(2000, 'c');
    QTest::newRow("status 500") << F::withStatus("download", 500) << 500
                                << int(QNetworkReply::InternalServerError) << QByteArray();
    QTest::newRow("status 403") << F::withStatus("download", 403) << 403
                                << int(QNetworkReply::ContentAccessDenied) << QByteArray();
    // A status that goes with content keeps the object's body, unlike the error rows around it.
    QTest::newRow("status 206 keeps the body")
        << F::withStatus("download", 206) << 206 << int(QNetworkReply::NoError) << content;
    QTest::newRow("status 204") << F::withStatus("download", 204) << 204 << int(QNetworkReply::NoError)
                                << QByteArray();
    QTest::newRow("delay") << F::withDelay("download", 300) << 200 << int(QNetworkReply::NoError) << content;
    // The headers have gone out by then, so the status is 200 and the error shows the break. A
    // client that looks at the status alone would take 100 bytes for the whole object.
    QTest::newRow("cut after 100 bytes") << F::cutsAfter("download", 100) << 200
                                         << int(QNetworkReply::RemoteHostClosedError) << content.left(100);
    // The connection goes before a status line, hence the 0.
    QTest::newRow("reset") << F::resets("download") << 0 << int(QNetworkReply::RemoteHostClosedError)
                           << QByteArray();
    QTest::newRow("redirect") << F::redirects("download", "/elsewhere?x=1") << 307
                              << int(QNetworkReply::NoError) << QByteArray();
    QTest::newRow("fault on another route")
        << F::withStatus("upload", 500) << 200 << int(QNetworkReply::NoError) << content;
    {
        // The route "*" fits every request, so the method is what keeps this fault away from the
        // GET in faults().
        F f = F::withStatus("*", 503);
        f.method = "POST";
        QTest::newRow("fault for another method") << f << 200 << int(QNetworkReply::NoError) << content;
    }
    {
        F f = F::withStatus("download", 409);
        // Matched against the path as it was sent, with its escapes, and not against the object's
        // name.
        f.pathContains = "VELMO%2Fa";
        QTest::newRow("fault for this path")
            << f << 409 << int(QNetworkReply::ContentConflictError) << QByteArray();
    }
}

void TstCloudSim::faults()
{
    QFETCH(cloudsim::Fault, fault);
    QFETCH(int, status);
    QFETCH(int, error);
    QFETCH(QByteArray, body);
    sim.putObject("VELMO/a", QByteArray(2000, 'c'));
    sim.addFault(fault);
    QElapsedTimer t;
    t.start();
    const Result r = send("GET", sim.baseUrl() + "/storage/v1/b/" + sim.bucket() + "/o/VELMO%2Fa?alt=media",
                          bearer(getToken()));
    QVERIFY(r.finished);
    QCOMPARE(r.status, status);
    QCOMPARE(int(r.error), error);
    // An empty column means that the row does not say what the body is, as an injected error
    // brings its own. For 204 the emptiness is itself the expectation.
    if (!body.isEmpty() || status == 204)
        QCOMPARE(r.body, body);
    // Ten milliseconds under the delay asked for, as timers may fire a little early.
    if (fault.kind == cloudsim::Fault::Delay)
        QVERIFY(t.elapsed() >= 290);
    if (fault.kind == cloudsim::Fault::Redirect)
        QCOMPARE(r.location, QByteArray("/elsewhere?x=1"));
    // Qt's client sends a request once more after a reset; the fault holds for both.
    const auto log = sim.requests("download");
    QCOMPARE(log.size(), fault.kind == cloudsim::Fault::Reset ? 2 : 1);
    // The server logs what it answered. For a reset that is 0, the same as the client's reading.
    QCOMPARE(log[0].status, status);
}

void TstCloudSim::faultSkipAndTimes()
{
    cloudsim::Fault f = cloudsim::Fault::withStatus("db", 500, 2);
    // Lets one matching request pass before the fault starts to count: 200, then the two faults,
    // then 200 again.
    f.skip = 1;
    sim.addFault(f);
    QList<int> seen;
    for (int i = 0; i < 5; ++i)
        seen << send("GET", sim.databaseUrl() + "x.json?auth=" + sim.databaseSecret()).status;
    QCOMPARE(seen, QList<int>({200, 500, 500, 200, 200}));
    // An injected database error has the database's error shape.
    sim.addFault(cloudsim::Fault::withStatus("db", 401, 1));
    const Result r = send("GET", sim.databaseUrl() + "x.json?auth=" + sim.databaseSecret());
    // A plain string, whereas the storage routes answer with an object under "error".
    QVERIFY(QJsonDocument::fromJson(r.body).object().value("error").isString());
    sim.clearFaults();
    QCOMPARE(send("GET", sim.databaseUrl() + "x.json?auth=" + sim.databaseSecret()).status, 200);
}

void TstCloudSim::faultLapses_data()
{
    QTest::addColumn<bool>("byControl"); // queued through the control API, else in-process
    // How long a queued fault stays in force when nothing uses it up. 0 means without end.
    QTest::addColumn<int>("lapseMs");
    QTest::addColumn<QList<int>>("seen");
    QTest::newRow("lapsed before the request") << false << 100 << QList<int>({200, 200});
    QTest::newRow("still queued") << false << 60000 << QList<int>({500, 200});
    QTest::newRow("never lapses") << false << 0 << QList<int>({500, 200});
    QTest::newRow("lapsed, queued by control") << true << 100 << QList<int>({200, 200});
    QTest::newRow("still queued, by control") << true << 60000 << QList<int>({500, 200});
}

void TstCloudSim::faultLapses()
{
    QFETCH(bool, byControl);
    QFETCH(int, lapseMs);
    QFETCH(QList<int>, seen);
    cloudsim::Fault f = cloudsim::Fault::withStatus("db", 500, 1);
    f.lapseMs = lapseMs;
    if (byControl) {
        // The same fault as `f`, written as the control API takes it, so both ways of queuing are
        // held to the same result.
        const QByteArray json =
            "{\"route\":\"db\",\"kind\":\"status\",\"status\":500,\"times\":1,\"lapseMs\":" +
            QByteArray::number(lapseMs) + "}";
        QCOMPARE(
            send("POST", sim.baseUrl() + "/__control/faults", {{"Content-Type", "application/json"}}, json)
                .status,
            200);
    } else {
        sim.addFault(f);
    }
    // Longer than the lapse of 100 ms and far from the one of 60000, so it tells the rows apart
    // without close timing.
    QTest::qWait(300); // past the short lapse
    QList<int> got;
    for (int i = 0; i < seen.size(); ++i)
        got << send("GET", sim.databaseUrl() + "x.json?auth=" + sim.databaseSecret()).status;
    QCOMPARE(got, seen);
}

void TstCloudSim::hangAndTrickle()
{
    sim.putObject("big", QByteArray(1000, 'b'));
    const QString url = sim.baseUrl() + "/storage/v1/b/" + sim.bucket() + "/o/big?alt=media";
    const QByteArray token = getToken();

    sim.addFault(cloudsim::Fault::hangs("download", 1));
    QElapsedTimer t;
    t.start();
    // The time limit is send()'s own. The server never answers, so it is the client that gives up
    // after 400 ms.
    const Result hung = send("GET", url, bearer(token), {}, 400);
    QVERIFY(!hung.finished);
    QVERIFY(t.elapsed() >= 390);
    // The request is logged although it got no answer; the 0 says so.
    QCOMPARE(sim.requests("download").last().status, 0);

    // 1000 bytes in pieces of 100 every 20 ms: about 200 ms, and all of it.
    sim.addFault(cloudsim::Fault::trickles("download", 100, 20, 1));
    // Not through send(), which reads the body once at the end: the pieces have to be counted as
    // they come in.
    QNetworkAccessManager nam;
    QNetworkRequest req{QUrl(url)};
    req.setRawHeader("Authorization", "Bearer " + token);
    QNetworkReply *reply = nam.get(req);
    int pieces = 0;
    QByteArray got;
    connect(reply, &QNetworkReply::readyRead, [&] {
        ++pieces;
        got += reply->readAll();
    });
    t.restart();
    QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 5000);
    // Below the expected 200 ms to leave room for timers, yet far more than an answer sent in one
    // go would take.
    QVERIFY(t.elapsed() >= 150);
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    QCOMPARE(got, QByteArray(1000, 'b'));
    // Ten pieces are sent, but Qt may report several of them with one signal. Half is enough to
    // show that they did not come at once.
    QVERIFY(pieces >= 5);
    delete reply;
}

void TstCloudSim::plainFiles()
{
    sim.putObject("demo/spring menu.zip", "zip bytes", "application/zip");
    // No token and no signature: plain files are open to everyone who has the URL.
    const Result r = send("GET", sim.fileUrl("demo/spring menu.zip"));
    QCOMPARE(r.status, 200);
    QCOMPARE(r.body, QByteArray("zip bytes"));
    QCOMPARE(send("GET", sim.fileUrl("demo/none.zip")).status, 404);
    sim.addFault(cloudsim::Fault::withStatus("file", 500, 1));
    QCOMPARE(send("GET", sim.fileUrl("demo/spring menu.zip")).status, 500);
    // The missing file and the injected error are logged like the good request.
    QCOMPARE(sim.requests("file").size(), 3);
}

void TstCloudSim::requestLog()
{
    const QByteArray token = getToken();
    send("POST",
         sim.baseUrl() + "/upload/storage/v1/b/" + sim.bucket() + "/o?uploadType=media&name=VELMO%2Fx%20y",
         bearer(token) + Headers{{"Content-Type", "text/plain"}}, "12345");
    send("GET", sim.baseUrl() + "/__control/info");
    send("GET", sim.databaseUrl() + "a.json?auth=" + sim.databaseSecret());
    const auto all = sim.requests();
    QCOMPARE(all.size(), 2); // control calls are not logged
    // A reference into `all`, which is the test's own list and stays as it is when the log is
    // cleared below.
    const cloudsim::RequestRecord &up = all[0];
    QCOMPARE(up.route, QString("upload"));
    QCOMPARE(up.method, QByteArray("POST"));
    QCOMPARE(up.path, QByteArray("/upload/storage/v1/b/") + sim.bucket().toUtf8() + "/o");
    // Kept as sent, with %2F and %20 not decoded, so a test can check how a client encodes.
    QCOMPARE(up.query, QByteArray("uploadType=media&name=VELMO%2Fx%20y"));
    // Looked up in lower case although it was sent with a capital: header names do not depend on
    // case.
    QCOMPARE(up.header("authorization"), "Bearer " + token);
    QCOMPARE(up.header("Content-Type"), QByteArray("text/plain"));
    QCOMPARE(up.bodySize, 5);
    QCOMPARE(up.body, QByteArray("12345"));
    QCOMPARE(up.status, 200);
    QCOMPARE(all[1].route, QString("db"));
    QVERIFY(all[1].seq > up.seq);
    sim.clearLog();
    QVERIFY(sim.requests().isEmpty());
}

void TstCloudSim::stateFolderSurvivesRestart()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    cloudsim::Options o;
    o.stateDir = dir.path();
    // A name that would leave the folder if it were used as a file path.
    const QString name = "VELMO/../../etc/odd name";
    {
        // The first server has to be gone before the second opens the folder, hence the block.
        // Neither listens at this point; the calls work on the object directly.
        cloudsim::SimServer a(o);
        a.putObject(name, "kept", "text/plain");
        a.putObject("gone", "x");
        // Removing has to reach the folder too, or the object would be back after the restart.
        a.removeObject("gone");
        QVERIFY(a.setDbValue("Users/a", QJsonObject{{"revision", 2}}));
        a.addUser("Kept@Example.test", "secret1");
    }
    cloudsim::SimServer b(o);
    QByteArray data, type;
    QVERIFY(b.object(name, &data, &type));
    QCOMPARE(data, QByteArray("kept"));
    QCOMPARE(type, QByteArray("text/plain"));
    QCOMPARE(b.objectNames(), QStringList{name});
    QCOMPARE(b.dbValue("Users/a/revision").toInt(), 2);
    // Names never become paths: everything stays inside the folder.
    QDir objects(dir.path() + "/objects");
    // One file for the one object left: "gone" has none, and the odd name did not put its file
    // elsewhere.
    QCOMPARE(objects.entryList(QDir::Files).size(), 1);
    QString error;
    QVERIFY(b.listen(&error));
    // Signs in with the address in lower case, while the account was added with capitals. Both the
    // account and its password have to come through the restart.
    const Result r =
        send("POST", b.baseUrl() + "/identitytoolkit/v3/relyingparty/verifyPassword?key=" + o.apiKey,
             {{"Content-Type", "application/json"}}, R"({"email":"kept@example.test","password":"secret1"})");
    QCOMPARE(r.status, 200);
    b.reset();
    // A third server on the same folder finds nothing, so reset() empties what is stored and not
    // just the memory of `b`.
    QVERIFY(cloudsim::SimServer(o).objectNames().isEmpty());
}

void TstCloudSim::fixtureRestoresConfig()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("other.conf");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[storage]\nbucket=theirs\n");
    // Closed so that the text is on disk before the fixture gets the path.
    f.close();
    const QString before = VelmoConfig::global().filePath();
    {
        // The block ends the fixture's life; the checks after it are about what its destruction
        // leaves behind.
        CloudSimFixture second;
        QVERIFY(second.start(path));
        QCOMPARE(VelmoConfig::global().value("storage/bucket"), second.bucket());
        // Two fixtures can run side by side, each on a port of its own.
        QVERIFY(second.port() != sim.port());
    }
    QCOMPARE(VelmoConfig::global().filePath(), before);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The file handed to start() still has its own bucket: the fixture's values did not get
    // written into it.
    QCOMPARE(f.readAll(), QByteArray("[storage]\nbucket=theirs\n"));
}

void TstCloudSim::streamFraming_data()
{
    QTest::addColumn<cloudsim::Fault>("fault");
    QTest::addColumn<int>("maxPiece"); // no chunk larger; 0: no bound
    QTest::addColumn<bool>("joined");  // two events arrive in one chunk
    // A default Fault stands for no fault at all. streamFraming() knows it by its Delay kind and
    // does not queue it.
    QTest::newRow("whole events") << cloudsim::Fault() << 0 << false;
    QTest::newRow("split into bytes") << cloudsim::Fault::splitsStream(1) << 1 << false;
    QTest::newRow("split every 7 bytes, paced") << cloudsim::Fault::splitsStream(7, 2) << 7 << false;
    QTest::newRow("joined") << cloudsim::Fault::joinsStream(150) << 0 << true;
    // Not "joined" in the result: five bytes cannot hold two beginnings of an event, whatever was
    // put together before the split.
    QTest::newRow("joined, then split") << cloudsim::Fault::joinsStream(150, 5) << 5 << false;
}

void TstCloudSim::streamFraming()
{
    QFETCH(cloudsim::Fault, fault);
    QFETCH(int, maxPiece);
    QFETCH(bool, joined);
    if (fault.kind != cloudsim::Fault::Delay)
        sim.addFault(fault);
    sim.setDbValue("F/name", QString::fromUtf8("Grüße €"));
    // Read from the socket, because Qt's HTTP client hides where one chunk ends and the next
    // begins.
    RawStream s(sim.port(), "/F.json?auth=" + sim.databaseSecret().toLatin1());
    QVERIFY(sim.waitForStreams(1));
    // Both writes in one turn of the server's loop, so a join window holds both.
    QVERIFY(sim.onServer([](cloudsim::SimServer &server) {
        return server.setDbValue("F/name", QString::fromUtf8("日本")) && server.setDbValue("F/n", 2);
    }));
    const QByteArray expected = QString::fromUtf8("event: put\ndata: {\"path\":\"/\",\"data\":{\"name\":\"Grüße €\"}}\n\n"
                                                  "event: put\ndata: {\"path\":\"/name\",\"data\":\"日本\"}\n\n"
                                                  "event: put\ndata: {\"path\":\"/n\",\"data\":2}\n\n")
                                    .toUtf8();
    QVERIFY2(QTest::qWaitFor([&] { return s.text().size() >= expected.size(); }, 5000), s.text().constData());
    // The bytes are the same whatever the framing; only the chunks differ.
    QCOMPARE(s.text(), expected);
    const QList<QByteArray> chunks = s.chunks();
    bool insideCharacter = false, twoInOne = false;
    int offset = 0;
    for (const QByteArray &c : chunks) {
        if (maxPiece > 0)
            QVERIFY(c.size() <= maxPiece);
        offset += c.size();
        // `offset` is where the next chunk starts. A UTF-8 byte of the form 10xxxxxx there
        // continues a character: "ü" is C3 BC, and a cut after C3 leaves BC, where BC & C0 is 80.
        if (offset < expected.size() && (quint8(expected.at(offset)) & 0xC0) == 0x80)
            insideCharacter = true;
        twoInOne = twoInOne || c.count("event: ") >= 2;
    }
    QCOMPARE(twoInOne, joined);
    // Demanded for single bytes only, as they have to cut each longer character. With pieces of 5
    // or 7 it depends on where the cuts fall.
    if (maxPiece == 1)
        QVERIFY(insideCharacter);
    if (fault.kind == cloudsim::Fault::Delay)
        QCOMPARE(chunks.size(), 3); // one event, one chunk
}

void TstCloudSim::streamEndings_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QByteArray>("last"); // what the stream ends with
    QTest::addColumn<bool>("ends");
    QTest::newRow("cancel") << "cancel" << QByteArray("event: cancel\ndata: null\n\n") << true;
    QTest::newRow("auth revoked") << "auth_revoked"
                                  << QByteArray("event: auth_revoked\ndata: \"credential is no longer valid\"\n\n")
                                  << true;
    // The server closes the stream on its own after the lifetime set in the test. Nothing
    // announces it: the last event is an ordinary keep-alive.
    QTest::newRow("closed after its lifetime") << "lifetime" << QByteArray("event: keep-alive\ndata: null\n\n")
                                               << true;
    // The stream stays open but gives no more signs of life. The first put remains the last event
    // although a keep-alive would be due every 40 ms.
    QTest::newRow("silent") << "silent" << QByteArray("data: {\"path\":\"/\",\"data\":null}\n\n") << false;
    QTest::newRow("keep-alives") << "" << QByteArray("event: keep-alive\ndata: null\n\n") << false;
}

void TstCloudSim::streamEndings()
{
    QFETCH(QString, how);
    QFETCH(QByteArray, last);
    QFETCH(bool, ends);
    sim.setKeepAliveInterval(40);
    // This fault and the lifetime below are set before the stream opens, so that they hold for it
    // from its first event.
    if (how == "silent")
        sim.addFault(cloudsim::Fault::silentStream());
    if (how == "lifetime")
        sim.onServer([](cloudsim::SimServer &s) { s.settings().streamLifetimeMs = 300; });
    RawStream s(sim.port(), "/E.json?auth=" + sim.databaseSecret().toLatin1());
    QVERIFY(s.waitFor("event: put"));
    QVERIFY(sim.waitForStreams(1));
    // One ending goes through the control API and the other through the fixture, so both ways in
    // are used.
    if (how == "cancel")
        QCOMPARE(send("POST", sim.baseUrl() + "/__control/streams/" + how).status, 200);
    if (how == "auth_revoked")
        sim.revokeStreams("auth_revoked");
    bool ended = false;
    // Waits for an end that, for the open rows, does not come.
    (void)QTest::qWaitFor([&] { s.chunks(&ended); return ended; }, ends ? 5000 : 800);
    // Set back before the checks, which may leave the function early.
    sim.onServer([](cloudsim::SimServer &s) { s.settings().streamLifetimeMs = 0; });
    QCOMPARE(ended, ends);
    QVERIFY2(s.text().endsWith(last), s.text().constData());
    if (ends) {
        QTRY_COMPARE(sim.streamCount(), 0);
    } else {
        // Still counted as open: a stream that has gone quiet is not the same as one that has
        // ended.
        QCOMPARE(sim.streamCount(), 1);
    }
}

void TstCloudSim::strictPaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("lenient");
    QTest::addColumn<int>("strict");
    QTest::newRow("plain") << "Users/a/Players/p" << 200 << 200;
    // One slash at the end passes in both modes; it is empty segments inside the path that the
    // strict mode refuses.
    QTest::newRow("trailing slash") << "Users/a/Players/p/" << 200 << 200;
    QTest::newRow("empty segment") << "Users//Players/p" << 200 << 400;
    QTest::newRow("empty last segments") << "Users/a//b" << 200 << 400;
    QTest::newRow("dot in key") << "Users/a.b" << 400 << 400;
    QTest::newRow("dollar in key") << "Users/a$b" << 400 << 400;
    // Written as %23, since a bare "#" would begin the URL's fragment and not reach the server.
    QTest::newRow("hash in key") << "Users/a%23b" << 400 << 400;
    QTest::newRow("brackets in key") << "Users/a[b]" << 400 << 400;
    QTest::newRow("control character in key") << "Users/a%01b" << 400 << 400;
}

void TstCloudSim::strictPaths()
{
    QFETCH(QString, path);
    QFETCH(int, lenient);
    QFETCH(int, strict);
    // The setting is switched on the running server, and the same request is sent in both modes.
    for (const bool on : {false, true}) {
        sim.onServer([on](cloudsim::SimServer &s) { s.settings().strictPaths = on; });
        const Result r = send("PUT", sim.databaseUrl() + path + ".json?auth=" + sim.databaseSecret(), {},
                              R"({"x":1})");
        QCOMPARE(r.status, on ? strict : lenient);
        if (r.status == 400)
            QVERIFY(!r.json().value("error").toString().isEmpty());
    }
    sim.onServer([](cloudsim::SimServer &s) { s.settings().strictPaths = false; });
}

void TstCloudSim::integrity()
{
    // "123456789": the check values of CRC-32C (E3069283) and MD5.
    sim.putObject("P/check.txt", "123456789", "text/plain");
    const QByteArray token = getToken();
    const QString object = sim.baseUrl() + "/storage/v1/b/" + sim.bucket() + "/o/" + enc("P/check.txt");
    // The checksum's four bytes, highest first, in Base64: E3 06 92 83 gives "4waSgw==".
    const QByteArray crc = QByteArray::fromHex("e3069283").toBase64();
    const QByteArray md5 = QByteArray::fromHex("25f9e794323b453885f5181f1b624d0b").toBase64();
    // Without alt=media the same address answers with the object's description and not its bytes.
    const QJsonObject resource = send("GET", object, bearer(token)).json();
    QCOMPARE(resource.value("crc32c").toString().toLatin1(), crc);
    QCOMPARE(resource.value("md5Hash").toString().toLatin1(), md5);
    const QByteArray hash = "crc32c=" + crc + ",md5=" + md5;

    QNetworkAccessManager nam;
    // send() does not keep these headers, so this hands out the reply itself. It is marked for
    // deletion at a later turn of an event loop, and the next get() runs one: read a reply before
    // making another request.
    auto get = [&](const QString &url, const Headers &h) {
        QNetworkRequest req{QUrl(url)};
        for (const auto &p : h)
            req.setRawHeader(p.first, p.second);
        QNetworkReply *reply = nam.get(req);
        QSignalSpy done(reply, &QNetworkReply::finished);
        done.wait(5000);
        reply->deleteLater();
        return reply;
    };
    // Whole, as a range (the hash is the stored object's), and signed.
    for (const Headers &extra : {Headers{}, Headers{{"Range", "bytes=2-4"}}}) {
        QNetworkReply *r = get(object + "?alt=media", bearer(token) + extra);
        QCOMPARE(r->rawHeader("x-goog-hash"), hash);
        QCOMPARE(r->rawHeader("x-goog-stored-content-encoding"), QByteArray("identity"));
        QCOMPARE(r->rawHeader("x-goog-stored-content-length"), QByteArray("9"));
        // Range ends are counted from 0 and both belong to it: bytes 2 to 4 of "123456789" are
        // "345".
        QCOMPARE(r->readAll(), extra.isEmpty() ? QByteArray("123456789") : QByteArray("345"));
    }
    const qint64 exp = QDateTime::currentSecsSinceEpoch() + 600;
    QCOMPARE(get(signedUrl("P/check.txt", exp), {})->rawHeader("x-goog-hash"), hash);
    // A corrupted body keeps the headers: a client that checks sees the mismatch.
    sim.addFault(cloudsim::Fault::corrupts("download", 1));
    QNetworkReply *bad = get(object + "?alt=media", bearer(token));
    // The headers still describe the stored object, which is what makes the damage detectable.
    QCOMPARE(bad->rawHeader("x-goog-hash"), hash);
    const QByteArray body = bad->readAll();
    // The length is right, so a client that compares sizes alone would not notice.
    QCOMPARE(body.size(), 9);
    QVERIFY(body != "123456789");
    QVERIFY(QCryptographicHash::hash(body, QCryptographicHash::Md5).toBase64() != md5);
    // The fault was for one request; the object in store was never changed.
    QCOMPARE(get(object + "?alt=media", bearer(token))->readAll(), QByteArray("123456789"));
}

// A resumable session's requests, one per step: "Content-Range|body
// bytes|status|Range of the reply". The object is 600 KiB; the session URI
// needs no token.
void TstCloudSim::resumableSession_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("session"); // "", "unknown" or "expired"
    QTest::addColumn<bool>("stored");
    // 256 and 512 KiB. The object's 614400 bytes are two chunks of 262144 and a last one of 90112,
    // which need not be a multiple of 256 KiB.
    const QString q = "262144", q2 = "524288";
    QTest::newRow("in order") << QStringList{"bytes 0-262143/614400|" + q + "|308|bytes=0-262143",
                                             "bytes 262144-524287/614400|" + q + "|308|bytes=0-524287",
                                             "bytes 524288-614399/614400|90112|200|",
                                             "bytes */614400|0|200|"}
                              << "" << true;
    // Nothing kept yet: still 308, but without a Range header, as there is no range to name.
    QTest::newRow("status query first") << QStringList{"bytes */614400|0|308|"} << "" << false;
    QTest::newRow("offset past what was kept") << QStringList{"bytes 262144-524287/614400|" + q + "|400|"} << ""
                                               << false;
    // The query after the refusal gets no Range, so not even a part of the 1000 bytes was kept.
    QTest::newRow("non-final chunk not a multiple of 256 KiB")
        << QStringList{"bytes 0-999/614400|1000|400|", "bytes */614400|0|308|"} << "" << false;
    QTest::newRow("total changes") << QStringList{"bytes 0-262143/614400|" + q + "|308|bytes=0-262143",
                                                  "bytes 262144-524287/614401|" + q + "|400|"}
                                   << "" << false;
    // The second request starts at 0 again although 262144 bytes are there. The overlap is
    // accepted, and the range kept grows to 524288 bytes.
    QTest::newRow("chunk sent again overlaps what was kept")
        << QStringList{"bytes 0-262143/614400|" + q + "|308|bytes=0-262143",
                       "bytes 0-524287/614400|" + q2 + "|308|bytes=0-524287",
                       "bytes 524288-614399/614400|90112|200|"}
        << "" << true;
    // 262143 bytes for a range of 262144.
    QTest::newRow("body shorter than its range") << QStringList{"bytes 0-262143/614400|262143|400|"} << ""
                                                 << false;
    // The total is "*" at first and given with the final chunk: 262144 + 352256 = 614400.
    QTest::newRow("unknown size until the last chunk")
        << QStringList{"bytes 0-262143/*|" + q + "|308|bytes=0-262143",
                       "bytes 262144-614399/614400|352256|200|"}
        << "" << true;
    QTest::newRow("unknown session") << QStringList{"bytes 0-262143/614400|" + q + "|404|"} << "unknown" << false;
    QTest::newRow("a week and a day old") << QStringList{"bytes 0-262143/614400|" + q + "|410|"} << "expired"
                                          << false;
}

void TstCloudSim::resumableSession()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, session);
    QFETCH(bool, stored);
    QByteArray content(614400, Qt::Uninitialized);
    // i * 7 alone repeats every 256 bytes, so chunks starting at multiples of 256 KiB would look
    // alike. i / 1001 shifts the pattern: at 262144 it adds 261, which is 5 modulo 256, and a
    // chunk in the wrong place shows.
    for (int i = 0; i < content.size(); ++i)
        content[i] = char(i * 7 + i / 1001);
    // Opens the session. The token is needed here; the type of the later bytes is given in
    // X-Upload-Content-Type, and the Location of the answer is where they go.
    const Result opened = send("POST",
                               sim.baseUrl() + "/upload/storage/v1/b/" + sim.bucket() +
                                   "/o?uploadType=resumable&name=" + enc("r/session.bin"),
                               bearer(getToken()) + Headers{{"Content-Type", "application/json; charset=UTF-8"},
                                                            {"X-Upload-Content-Type", "image/png"}},
                               "{}");
    QCOMPARE(opened.status, 200);
    QVERIFY(opened.location.startsWith(sim.baseUrl().toUtf8() + "/upload/storage/v1/b/"));
    QVERIFY(opened.location.contains("&upload_id="));
    QString uri = QString::fromUtf8(opened.location);
    // Puts an x in front of the id, so the address keeps its form and names a session that does
    // not exist.
    if (session == "unknown")
        uri.replace("upload_id=", "upload_id=x");
    // Eight days in seconds. The session was opened before the clock moved, so it is now older
    // than a week.
    if (session == "expired")
        sim.setClockOffset(8 * 24 * 3600);
    for (const QString &step : steps) {
        // An empty last field is kept by split(), so f[3] exists for steps that expect no Range
        // header.
        const QStringList f = step.split('|');
        const QByteArray range = f[0].toLatin1();
        qint64 first = 0;
        if (!range.startsWith("bytes */"))
            first = range.mid(6).split('-')[0].toLongLong();
        const Result r = send("PUT", uri, {{"Content-Range", range}}, content.mid(int(first), f[1].toInt()));
        QCOMPARE(r.status, f[2].toInt());
        // Both sides are empty when no Range is expected, so a header that should not be there
        // fails too.
        QCOMPARE(QString::fromLatin1(r.range), f[3]);
        if (r.status == 200)
            QCOMPARE(r.json().value("size").toString(), QString("614400"));
    }
    sim.setClockOffset(0);
    QCOMPARE(sim.hasObject("r/session.bin"), stored);
    if (stored) {
        QCOMPARE(sim.object("r/session.bin"), content);
        QByteArray type;
        sim.onServer([&](cloudsim::SimServer &s) { s.object("r/session.bin", nullptr, &type); });
        // The type announced when the session was opened, not that of the JSON body sent with it.
        QCOMPARE(type, QByteArray("image/png"));
    }
}

void TstCloudSim::multipartUpload_data()
{
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("name"); // the object written, with "jpeg bytes" of image/jpeg
    const QByteArray related = "multipart/related; boundary=b0und";
    // A part with the metadata and a part with the bytes, each opened by "--" and the boundary;
    // the closing line has "--" at its end as well.
    auto body = [](const QByteArray &meta, const QByteArray &metaType = "application/json") {
        return "--b0und\r\nContent-Type: " + metaType + "; charset=UTF-8\r\n\r\n" + meta +
               "\r\n--b0und\r\nContent-Type: image/jpeg\r\n\r\njpeg bytes\r\n--b0und--\r\n";
    };
    QTest::newRow("name in the metadata") << related << body(R"({"name":"M/a b.jpg"})") << "" << 200 << "M/a b.jpg";
    QTest::newRow("quoted boundary") << QByteArray("multipart/related; boundary=\"b0und\"")
                                     << body(R"({"name":"M/q"})") << "" << 200 << "M/q";
    QTest::newRow("name in the query") << related << body("{}") << "&name=M%2Fz" << 200 << "M/z";
    QTest::newRow("no name") << related << body("{}") << "" << 400 << "";
    // Both the text and its declared type are something other than JSON.
    QTest::newRow("metadata not JSON") << related << body("name=x", "text/plain") << "" << 400 << "";
    QTest::newRow("no boundary") << QByteArray("multipart/related") << body(R"({"name":"M/n"})") << "" << 400
                                 << "";
    QTest::newRow("one part") << related
                              << QByteArray("--b0und\r\nContent-Type: application/json\r\n\r\n{\"name\":\"M/o\"}"
                                            "\r\n--b0und--\r\n")
                              << "" << 400 << "";
}

void TstCloudSim::multipartUpload()
{
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, body);
    QFETCH(QString, query);
    QFETCH(int, status);
    QFETCH(QString, name);
    const Result r =
        send("POST", sim.baseUrl() + "/upload/storage/v1/b/" + sim.bucket() + "/o?uploadType=multipart" + query,
             bearer(getToken()) + Headers{{"Content-Type", type}}, body);
    QCOMPARE(r.status, status);
    if (status != 200) {
        // A refused upload must not leave an object, not even under an odd or empty name.
        QVERIFY(sim.objectNames().isEmpty());
        return;
    }
    QCOMPARE(r.json().value("name").toString(), name);
    QCOMPARE(sim.objectNames(), QStringList{name});
    // The line break before the closing boundary belongs to the boundary. If it were stored, the
    // object would be two bytes longer.
    QCOMPARE(sim.object(name), QByteArray("jpeg bytes"));
    QByteArray contentType;
    sim.onServer([&](cloudsim::SimServer &s) { s.object(name, nullptr, &contentType); });
    // The type of the second part, not the multipart/related of the request.
    QCOMPARE(contentType, QByteArray("image/jpeg"));
}

// Gives the tests a QCoreApplication, whose event handling the network classes need, without a
// display. The include below it brings in the moc output for the Q_OBJECT class defined in this
// source.
QTEST_GUILESS_MAIN(TstCloudSim)
#include "tst_cloudsim.moc"
