#pragma once

#include "simcrypto.h"
#include "simdb.h"
#include "simhttp.h"

#include <QDateTime>
#include <QHash>
#include <QHostAddress>
#include <QJsonValue>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QTcpServer>
#include <QTimer>
#include <QVector>

// HTTP/1.1 stand-in for the storage JSON API, V2 signed URLs, the OAuth 2.0
// token endpoint (JWT bearer grant), the realtime database REST interface
// with event streams, and the identity sign-in/sign-up calls, on one
// loopback port; signed downloads only on a second one (downloadPort). One thread: every member is used on the thread the object
// lives on (tests use tests/harness/cloudsim.h, which runs it on its own).
//
// What each route checks, and refuses with the service's status and shape:
//   token     POST /oauth2/v4/token or /token; aud = the URL posted to;
//             form body; grant_type jwt-bearer (else 400 unsupported_grant_type);
//             assertion of three unpadded base64url segments; header JSON with
//             alg RS256 (typ JWT if given); RS256 signature against the public
//             key; iss = the account e-mail; aud = this server's token URL;
//             scope https://www.googleapis.com/auth/ + a storage or cloud-platform
//             scope, host and scheme included (else 400 invalid_scope);
//             iat and exp JSON numbers, 0 < exp - iat <= 3600, iat within
//             Options::iatSkew of now (else 400 invalid_grant). Issues a random
//             bearer token, {"access_token","expires_in","token_type"}.
//   upload/download/list
//             "Authorization: Bearer" with a known, unexpired token (else 401
//             {"error":{"code","message","errors":[...]}}); a read-only scope may
//             not upload (403); bucket known (else 404); the object name is one
//             path segment, percent-decoded after the split, so "%2F" belongs
//             to the name and a bare "/" makes another path (404); missing
//             objects 404; upload needs uploadType=media (name in the query)
//             or multipart (multipart/related: JSON resource, then the media),
//             a name and a length; download honours alt=media (else metadata
//             JSON) and Range (206); resources carry md5Hash and crc32c, media
//             x-goog-hash (of the stored object) and x-goog-stored-*;
//             list: prefix, delimiter, maxResults (items and prefixes
//             together), pageToken -> items, prefixes, nextPageToken (empty
//             members left out); tokens are standard Base64 with "+", "/"
//             and "="; with listScanLimit a page may be empty and go on.
//   signed    only on the download port; GoogleAccessId = the account e-mail, Expires not past, Signature
//             (standard Base64, form-decoded: an unencoded "+" is a blank) an
//             RS256 signature of "GET\n" + Content-MD5 + "\n" + Content-Type +
//             "\n" + Expires + "\n" + x-goog-* headers + "/" + bucket + "/" +
//             the name percent-encoded with "/" kept (that form only);
//             403 with an XML <Error> otherwise; 404 NoSuchKey.
//   db        auth = the database secret (401 {"error":...} otherwise); keys
//             without . $ # [ ] or control characters (400); empty path
//             segments collapse (strictPaths: "//" is 400); GET with
//             shallow=true; PUT, PATCH (also POST + X-HTTP-Method-Override),
//             POST push ({"name": push id}), DELETE; {".sv":"timestamp"};
//             null and {} mean absent; print=silent -> 204.
//   stream    as db GET, then a chunked text/event-stream: a first put of the
//             node, put/patch on every change at or below it (a put "/" for a
//             change above it), nothing when a write leaves the node as it
//             was, keep-alives every keepAliveMs; streamLifetimeMs closes it
//             cleanly; faults split/join/silent change its framing.
//   identity  key = the API key (400 "API key not valid..."); Content-Type
//             application/json and a JSON body; INVALID_EMAIL, MISSING_PASSWORD,
//             INVALID_LOGIN_CREDENTIALS (or, with enumerationProtection off,
//             EMAIL_NOT_FOUND and INVALID_PASSWORD), USER_DISABLED,
//             TOO_MANY_ATTEMPTS_TRY_LATER after signInAttempts failures,
//             EMAIL_EXISTS, WEAK_PASSWORD in the service's error shape; e-mails
//             compared without case; idToken an RS256 JWT (sub, iat, exp, email).
//
// Control API on the same port (JSON; not logged, never faulted):
//   GET  /__control/info | /__control/config | /__control/log | /__control/streams
//   DELETE /__control/log | /__control/faults
//   POST /__control/reset
//   POST /__control/faults      a fault object (fields of Fault, "kind" one of
//                               delay hang trickle cut reset redirect status split join
//                               silent corrupt) or an array
//   POST /__control/settings    {"tokenLifetime","keepAliveMs","listPageSize","clockOffset",
//                                "listScanLimit","streamLifetimeMs","strictPaths",
//                                "enumerationProtection"}
//   POST /__control/tokens      {"lifetime","scope"} -> {"access_token"}
//   POST /__control/tokens/expire
//   POST /__control/users       {"email","password"[,"disabled"]}; {"email","disabled"} for a known one
//   POST /__control/streams/end {"reset": bool}
//   POST /__control/streams/cancel | /__control/streams/auth_revoked
//                               that event on every open stream, then a clean close
//   GET|PUT|DELETE /__control/objects/<percent-encoded name>;  GET /__control/objects
//   GET|PUT /__control/db/<path>
namespace cloudsim {

// Route names, used by the request log and to aim faults.
//   token     POST /oauth2/v4/token, POST /token
//   upload    POST /upload/storage/v1/b/<bucket>/o
//   download  GET  /storage/v1/b/<bucket>/o/<object>   (media or metadata)
//   list      GET  /storage/v1/b/<bucket>/o
//   signed    GET  /<bucket>/<object path>?GoogleAccessId=..&Expires=..&Signature=.. (download port)
//   db        GET/PUT/PATCH/POST/DELETE /<path>.json
//   stream    GET  /<path>.json with Accept: text/event-stream
//   identity  POST /identitytoolkit/v3/relyingparty/{verifyPassword,signupNewUser},
//             POST /v1/accounts:{signInWithPassword,signUp}
//   file      GET  /files/<object name, "/" kept>: the object, no credentials
//             (a plain web server, for downloads from any URL)
//   control   /__control/...  (never faulted, not logged)
struct Fault
{
    // Split, Join and Silent act on event streams: Split sends the stream in
    // pieces of `bytes` bytes (intervalMs apart), cut anywhere, also inside a
    // line or a multi-byte character; Join holds events for intervalMs and
    // sends them as one piece (split as well when `bytes` > 0); Silent stops
    // keep-alives and leaves the stream open. Corrupt flips a byte of the
    // body and keeps the headers.
    enum Kind { Delay, Hang, Trickle, Cut, Reset, Redirect, Status, Split, Join, Silent, Corrupt };
    QString route = "*";     // a route name above, or "*"
    QByteArray method;       // empty: any
    QByteArray pathContains; // raw path substring; empty: any
    Kind kind = Delay;
    int delayMs = 0;    // waited before handling, for every kind
    int bytes = 0;      // Trickle: bytes per piece; Cut: body bytes sent before closing
    int intervalMs = 0; // Trickle: pause between pieces
    int status =
        0; // Status: the status (2xx keeps the route's own body); Redirect: 301/302/307/308 (default 307)
    QByteArray body;     // Status: body to send instead of the service's error body
    QByteArray location; // Redirect: Location header as given (may be relative)
    int skip = 0;        // matching requests let through first
    int times = -1;      // matching requests affected after that; -1: all

    static bool fromJson(const QJsonValue &v, Fault *out, QString *error);

    static Fault withStatus(const QString &route, int status, int times = -1);
    static Fault withDelay(const QString &route, int ms, int times = -1);
    static Fault hangs(const QString &route, int times = -1);
    static Fault trickles(const QString &route, int bytes, int intervalMs, int times = -1);
    static Fault cutsAfter(const QString &route, int bytes, int times = -1);
    static Fault resets(const QString &route, int times = -1);
    static Fault redirects(const QString &route, const QByteArray &location, int status = 307,
                           int times = -1);
    static Fault splitsStream(int bytes, int intervalMs = 0, int times = -1);
    static Fault joinsStream(int windowMs, int bytes = 0, int times = -1);
    static Fault silentStream(int times = -1);
    static Fault corrupts(const QString &route, int times = -1);
};

struct RequestRecord
{
    int seq = 0;
    QString route;
    QByteArray method;
    QByteArray path;  // raw, percent-encoded as sent
    QByteArray query; // raw
    HeaderList headers;
    qint64 bodySize = 0;
    QByteArray body; // the first 64 KiB
    int status = 0;  // 0 while unanswered, or when the connection was reset or left hanging
    QString fault;   // the fault kind applied, if any

    QByteArray header(const QByteArray &name) const;
    QJsonValue toJson() const;
};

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
    int listScanLimit = 0;     // > 0: a page looks at most this many objects, so it may be empty
    int streamLifetimeMs = 0;  // > 0: every event stream is closed cleanly after this long
    bool strictPaths = false;  // refuse empty path segments ("//") in database paths with 400
    bool enumerationProtection = true; // sign-in failures say INVALID_LOGIN_CREDENTIALS
    int signInAttempts = 5;    // failed sign-ins in a row before TOO_MANY_ATTEMPTS_TRY_LATER
    qint64 iatSkew = 300; // seconds "iat" may lie away from now
    QString stateDir;     // empty: state in memory only; else objects, data and users persist there
};

struct StoredObject
{
    QByteArray data;
    QByteArray contentType;
    qint64 generation = 0;
    QDateTime created;
    QDateTime updated;
};

class SimServer : public QObject
{
    Q_OBJECT
public:
    explicit SimServer(const Options &options = Options(), QObject *parent = nullptr);
    ~SimServer() override;

    bool listen(QString *error = nullptr);
    quint16 port() const;
    quint16 downloadPort() const;
    QString downloadUrl() const;
    QString baseUrl() const;
    const Options &options() const { return opts; }
    // INI text that points the program at this server.
    QString configText() const;

    void addFault(const Fault &fault);
    void clearFaults();
    QVector<RequestRecord> requestLog() const { return log; }
    void clearLog();
    // Back to a fresh server: no objects, data, users, tokens, faults, log or streams.
    void reset();

    void putObject(const QString &name, const QByteArray &data,
                   const QByteArray &contentType = "application/octet-stream");
    bool object(const QString &name, QByteArray *data = nullptr, QByteArray *contentType = nullptr) const;
    QStringList objectNames() const;
    void removeObject(const QString &name);

    QJsonValue dbValue(const QString &path) const;                 // REST form; null when absent
    bool setDbValue(const QString &path, const QJsonValue &value); // a PUT, streams see it

    void addUser(const QString &email, const QString &password);
    void setUserDisabled(const QString &email, bool disabled);
    bool hasUser(const QString &email) const { return users.contains(email.toLower()); }
    Options &settings() { return opts; }
    void setTokenLifetime(int seconds) { opts.tokenLifetime = seconds; }
    QByteArray issueToken(int lifetimeSeconds, const QString &scope = QString());
    void expireTokens();
    void setClockOffset(qint64 seconds) { clockOffset = seconds; }
    qint64 now() const; // seconds since 1970, with the offset
    void setKeepAliveInterval(int ms);
    void setListPageSize(int n) { opts.listPageSize = qMax(1, n); }
    int streamCount() const { return streams.size(); }
    // Ends every open event stream cleanly, or with a TCP reset.
    void endStreams(bool reset);
    // Sends every open stream `event` ("cancel" or "auth_revoked"), then closes it cleanly.
    void revokeStreams(const QByteArray &event);

signals:
    void requestLogged(int seq);

private:
    struct Token
    {
        qint64 expiry = 0;
        QString scope;
    };
    struct User
    {
        QString password;
        QString localId;
        bool disabled = false;
        int failures = 0;
    };
    struct Stream
    {
        HttpConnection *connection = nullptr;
        QStringList keys;
        qint64 cutAfter = -1;
        qint64 sent = 0;
        int splitBytes = 0;
        int splitIntervalMs = 0;
        int joinMs = 0;
        bool silent = false;
        QByteArray queue;
        bool draining = false;
    };

    void onConnection();
    void onRequest(HttpConnection *c, const HttpRequest &r);
    void dispatch(HttpConnection *c, const HttpRequest &r, int logIndex, const Fault *fault);
    QString routeOf(const HttpRequest &r, bool downloadHost) const;
    void finish(HttpConnection *c, int logIndex, HttpResponse response,
                const DeliveryPlan &plan = DeliveryPlan());
    HttpResponse handle(const QString &route, const HttpRequest &r, HttpConnection *c, int logIndex,
                        bool *streamed);

    HttpResponse handleToken(const HttpRequest &r);
    HttpResponse handleUpload(const HttpRequest &r);
    HttpResponse handleObjectGet(const HttpRequest &r, const QList<QByteArray> &segs);
    HttpResponse handleList(const HttpRequest &r, const QString &bucket);
    HttpResponse handleSigned(const HttpRequest &r);
    HttpResponse handleDatabase(const HttpRequest &r, HttpConnection *c, bool *streamed);
    HttpResponse handleIdentity(const HttpRequest &r);
    HttpResponse handleControl(const HttpRequest &r);

    // Checks the bearer token; fills an error response when it fails.
    bool authorize(const HttpRequest &r, const QString &permission, bool write, HttpResponse *error);
    QJsonObject objectResource(const QString &name, const StoredObject &o) const;

    // Database writes go through here so streams see every change.
    void applyWrite(const QStringList &keys, const QJsonValue &storedValue, bool patch,
                    const QJsonObject &patchData);
    void sendEvent(Stream &s, const QByteArray &event, const QJsonValue &data, const QString &path);
    void sendKeepAlives();
    void writeStream(Stream &s, const QByteArray &text);
    void drainStream(HttpConnection *c);
    Stream *streamOf(HttpConnection *c);
    QByteArray identityToken(const QString &email, const User &u) const;
    void dropConnection(HttpConnection *c);
    void loadState();
    void saveIndex();
    void saveDatabase();
    void saveUsers();
    QString objectFile(const QByteArray &name) const;

    Options opts;
    QTcpServer server;
    QTcpServer downloadServer;
    QSet<HttpConnection *> downloadConnections;
    Rs256Verifier verifier;
    Rs256Signer signer;
    QString keyError;
    QVector<Fault> faults;
    QVector<RequestRecord> log;
    int nextSeq = 1;
    QMap<QByteArray, StoredObject> objects; // keyed by the UTF-8 name: byte order, as listings need
    JsonTree db;
    QHash<QString, User> users; // keyed by lower-case e-mail
    QHash<QByteArray, Token> tokens;
    QVector<Stream> streams;
    QSet<HttpConnection *> connections;
    QTimer keepAlive;
    qint64 clockOffset = 0;
};

} // namespace cloudsim
