#pragma once

// Test fixture around the cloud stand-in (tools/cloudsim), for any area's tests.
//
// Link `cloudsimfixture` (target_link_libraries(tst_x PRIVATE cloudsimfixture))
// and include "tests/harness/cloudsim.h".
//
//   CloudSimFixture sim;            // nothing runs yet
//   QVERIFY(sim.start());           // server on its own thread, 127.0.0.1, ephemeral port;
//                                   // writes the configuration below, sets VELMO_CONFIG
//                                   // and calls VelmoConfig::global().reload()
//   sim.addUser("a@b.c", "secret1");
//   sim.putObject("VELMO/dirmap", "main.qml 1\n");
//   sim.addFault(cloudsim::Fault::withStatus("download", 500, 1));  // next media GET fails
//   ... exercise the program's client ...
//   auto seen = sim.requests("upload");   // method, raw path, raw query, headers, body size, status
//   sim.reset();                          // empty objects, data, users, tokens, faults, log, streams
//
// The server runs on its own thread, so a test may block its own thread (a
// blocking transfer from a plain thread) and the server still answers. Every
// fixture call is carried out on the server thread and returns when done;
// onServer(f) runs any f(cloudsim::SimServer&) there.
//
// Configuration written (INI; keys the program reads):
//   [storage]  bucket        bucket name every storage request and signed URL addresses
//              apiHost       base URL of the storage JSON API (list, media download)
//              uploadHost    base URL of media uploads ("/upload/storage/v1/...")
//              downloadHost  base URL of signed downloads ("/" + bucket + "/" + object), served
//                            on a port of its own: the API port does not answer them
//   [oauth]    tokenUrl      token endpoint, also the assertion's "aud"
//              scope         scope URI of the token request
//              serviceAccountEmail  issuer of the token request, GoogleAccessId of signed URLs
//              privateKeyFile       DER (PKCS #1) RSA key; here the committed test-only key
//   [database] url           database base URL, ending in "/"
//              secret        database access secret (the "auth" query item)
//   [identity] url           identity service base URL
//              apiKey        web API key (the "key" query item)
//
// Routes and what each checks: see tools/cloudsim/simserver.h. Fault routes:
// token, upload, download, list, signed, db, stream, identity, file, or "*"; a
// fault may also name a method and a raw-path substring, let `skip` requests
// through and then hit `times` of them (-1: all).
// Stream framing: Fault::splitsStream(n) cuts a stream into n-byte pieces
// (inside lines and characters), Fault::joinsStream(ms) sends the events of
// ms in one piece, Fault::silentStream() stops its keep-alives;
// revokeStreams via onServer sends "cancel" or "auth_revoked" and closes.
// Fault::corrupts(route) flips a body byte and keeps x-goog-hash, as a
// damaged transfer would look. onServer(...settings()...) reaches the stricter
// switches: listScanLimit (empty pages that go on), streamLifetimeMs,
// strictPaths ("//" refused), enumerationProtection.
//
// Worth knowing when testing a client:
// - Qt 5.15's network client ends a chunked reply (an event stream) without an
//   error when the server drops it after the headers (endStreams(true), a cut
//   stream). To make a stream fail as the client sees it, fault its opening:
//   Fault::resets("stream") (Qt sends the request once more after a reset, so
//   leave times at -1 or 2) or Fault::withStatus("stream", 503).
// - Timing and memory figures (benchmarks) should run the server as a child
//   process: $<TARGET_FILE:cloudsim> --port-file F [--print-config], then the
//   control API over HTTP (see simserver.h).
// - Tokens: issueToken(n) makes a bearer token without a token request;
//   setClockOffset(s) moves the server's clock (token expiry, signed-URL
//   expiry, "iat" checks).

#include "simserver.h"

#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QThread>
#include <functional>
#include <type_traits>

class CloudSimFixture
{
public:
    explicit CloudSimFixture(const cloudsim::Options &options = cloudsim::Options());
    ~CloudSimFixture();
    CloudSimFixture(const CloudSimFixture &) = delete;
    CloudSimFixture &operator=(const CloudSimFixture &) = delete;

    // configPath empty: $VELMO_CONFIG, else $VELMO_TEST_TMP/velmo.conf, else a
    // file in the system's temporary folder. writeConfig false leaves the
    // program's configuration alone. stop() (and the destructor) puts the
    // file and VELMO_CONFIG back as they were and reloads the configuration.
    bool start(const QString &configPath = QString(), bool writeConfig = true);
    void stop();
    bool running() const { return server != nullptr; }
    QString errorString() const { return error; }

    quint16 port() const { return serverPort; }
    QString baseUrl() const;
    QString configPath() const { return confPath; }
    QString configText();
    QString bucket() const { return opts.bucket; }
    QString serviceAccountEmail() const { return opts.accountEmail; }
    QString databaseSecret() const { return opts.databaseSecret; }
    QString apiKey() const { return opts.apiKey; }
    QString privateKeyPath() const; // DER, PKCS #1, 2048-bit, made for tests only
    QString publicKeyPath() const;  // DER, SubjectPublicKeyInfo
    QString tokenUrl() const { return baseUrl() + "/oauth2/v4/token"; }
    QString databaseUrl() const { return baseUrl() + "/"; }
    // Base of signed downloads: a port of its own, as the service's XML endpoint is a host of its own.
    QString downloadUrl() const;
    // Plain URL of a stored object, served without credentials (route "file").
    QString fileUrl(const QString &objectName) const;

    void addFault(const cloudsim::Fault &fault);
    void clearFaults();

    // The request log (control calls are not logged); route empty: all.
    QVector<cloudsim::RequestRecord> requests(const QString &route = QString());
    void clearLog();
    // Spins the calling thread's event loop until the log holds at least
    // count requests of route; false on time-out.
    bool waitForRequests(const QString &route, int count, int timeoutMs = 5000);

    void reset();

    void putObject(const QString &name, const QByteArray &data,
                   const QByteArray &contentType = "application/octet-stream");
    bool hasObject(const QString &name);
    QByteArray object(const QString &name);
    QStringList objectNames();
    void removeObject(const QString &name);

    QJsonValue dbValue(const QString &path);
    bool setDbValue(const QString &path, const QJsonValue &value); // streams see the change

    void addUser(const QString &email, const QString &password);

    void setTokenLifetime(int seconds);
    QByteArray issueToken(int lifetimeSeconds);
    void expireTokens();
    void setClockOffset(qint64 seconds);

    void setKeepAliveInterval(int ms);
    int streamCount();
    bool waitForStreams(int count, int timeoutMs = 5000);
    void endStreams(bool reset);
    // "cancel" (data null) or "auth_revoked" on every open stream, then a clean close.
    void revokeStreams(const QByteArray &event);
    void setListPageSize(int n);

    template <class F> auto onServer(F f)
    {
        using R = std::invoke_result_t<F, cloudsim::SimServer &>;
        if constexpr (std::is_void_v<R>) {
            run([&] { f(*server); });
        } else {
            R result{};
            run([&] { result = f(*server); });
            return result;
        }
    }

private:
    void run(const std::function<void()> &fn);

    cloudsim::Options opts;
    QThread thread;
    QObject *context = nullptr;
    cloudsim::SimServer *server = nullptr;
    quint16 serverPort = 0;
    quint16 downloadServerPort = 0;
    QString confPath;
    QString error;
    QByteArray previousConfigEnv;
    bool hadConfigEnv = false;
    QByteArray previousConfigFile;
    bool hadConfigFile = false;
    bool wroteConfig = false;
};
