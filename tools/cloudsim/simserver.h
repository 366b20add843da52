#pragma once

#include "simauth.h"
#include "simcrypto.h"
#include "simdatabase.h"
#include "simenv.h"
#include "simfaults.h"
#include "simhttp.h"
#include "simstorage.h"

#include <QJsonValue>
#include <QObject>
#include <QSet>
#include <QTcpServer>
#include <QVector>

// HTTP/1.1 stand-in for the storage JSON API, V2 signed URLs, the OAuth 2.0
// token endpoint (JWT bearer grant), the realtime database REST interface
// with event streams, and the identity sign-in/sign-up calls, on one
// loopback port; signed downloads only on a second one (downloadPort). One thread: every member is used on
// the thread the object lives on (tests use tests/harness/cloudsim.h, which runs it on its own).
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
//             or resumable (POST opens a session: 200 with a Location that
//             carries upload_id; PUTs to it need no token and carry
//             Content-Range "bytes A-B/T" or "bytes */T": A past what was
//             kept 400, a non-final chunk not a multiple of 256 KiB 400, a
//             total that changes 400; 308 with "Range: bytes=0-N" of what
//             was kept (none when nothing), 200 with the resource once all
//             arrived; an unknown session 404, one older than a week 410; a
//             Cut fault on a PUT keeps the whole 256 KiB pieces of what arrived and
//             resets the connection),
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
//                               silent corrupt; "lapseMs" > 0 drops it that long after
//                               it was queued, used up or not) or an array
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

class SimFeeds;

// Route names, used by the request log and to aim faults.
//   token     POST /oauth2/v4/token, POST /token
//   upload    POST /upload/storage/v1/b/<bucket>/o, PUT to a resumable session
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
    const Options &options() const { return env.opts; }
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
    bool hasUser(const QString &email) const { return identity.hasUser(email); }
    Options &settings() { return env.opts; }
    void setTokenLifetime(int seconds) { env.opts.tokenLifetime = seconds; }
    QByteArray issueToken(int lifetimeSeconds, const QString &scope = QString());
    void expireTokens();
    void setClockOffset(qint64 seconds) { env.clockOffset = seconds; }
    qint64 now() const { return env.now(); } // seconds since 1970, with the offset
    void setKeepAliveInterval(int ms);
    void setListPageSize(int n) { env.opts.listPageSize = qMax(1, n); }
    int streamCount() const { return database.streamCount(); }
    // Ends every open event stream cleanly, or with a TCP reset.
    void endStreams(bool reset);
    // Sends every open stream `event` ("cancel" or "auth_revoked"), then closes it cleanly.
    void revokeStreams(const QByteArray &event);

signals:
    void requestLogged(int seq);

private:
    void onConnection();
    void onRequest(HttpConnection *c, const HttpRequest &r);
    int logRequest(const QString &route, const HttpRequest &r);
    void dispatch(HttpConnection *c, const HttpRequest &r, int seq, const Fault *fault);
    QString routeOf(const HttpRequest &r, bool downloadHost) const;
    void setLoggedStatus(int seq, int status);
    void finish(HttpConnection *c, int seq, HttpResponse response, const DeliveryPlan &plan = DeliveryPlan());
    HttpResponse handle(const QString &route, const HttpRequest &r, HttpConnection *c, bool *streamed);
    void dropConnection(HttpConnection *c);

    SimEnv env;
    QTcpServer server;
    QTcpServer downloadServer;
    QSet<HttpConnection *> connections;
    QSet<HttpConnection *> downloadConnections;
    Rs256Verifier verifier;
    Rs256Signer signer;
    QString keyError;
    FaultList faults;
    QVector<RequestRecord> log;
    int nextSeq = 1;
    SimTokens tokens{env, verifier};
    SimIdentity identity{env, signer};
    SimStorage storage{env, tokens, verifier};
    SimDatabase database{env, connections};
    SimFeeds *feeds;
};

} // namespace cloudsim
