/*
 * Takes connections on two ports, names a route for each request and sends back what the matching
 * service returns. onConnection wires a socket to onRequest, which logs the request, looks for a
 * fault and calls dispatch, at once or after a delay. dispatch lets the fault act before or after
 * handle, and finish then notes the status in the log and responds. Control requests skip both log
 * and faults. The services are built around env, which holds the options, the clock offset and the
 * base URL function.
 */
#include "simserver.h"
#include "simcontrol.h"
#include "simfeeds.h"
#include "simreply.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QTcpSocket>

#include <memory>

#ifndef CLOUDSIM_TEST_KEY_DIR
#define CLOUDSIM_TEST_KEY_DIR ""
#endif

namespace cloudsim {

static const int logLimit = 20000;
// Caps the copy of a body kept in the log; bodySize still tells the full length.
static const int logBodyBytes = 64 * 1024;

QByteArray RequestRecord::header(const QByteArray &name) const
{
    // The first header of that name wins, whatever its case, and a missing one gives a null array.
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return QByteArray();
}

QJsonValue RequestRecord::toJson() const
{
    QJsonArray hs;
    for (const auto &h : headers)
        hs.append(QJsonArray{QString::fromLatin1(h.first), QString::fromLatin1(h.second)});
    return QJsonObject{{"seq", seq},
                       {"route", route},
                       {"method", QString::fromLatin1(method)},
                       {"path", QString::fromLatin1(path)},
                       {"query", QString::fromLatin1(query)},
                       {"headers", hs},
                       {"bodySize", double(bodySize)},
                       {"status", status},
                       {"fault", fault}};
}

// ---------------------------------------------------------------- server

SimServer::SimServer(const Options &options, QObject *parent)
    : QObject(parent), env{options, 0, {}}, feeds(new SimFeeds(this))
{
    // A reference, so the default key paths filled in below land in env.opts, where configText
    // reads them later.
    Options &opts = env.opts;
    // A function and not a fixed string, because with port 0 the real port is known only once
    // listen has run.
    env.baseUrl = [this] { return baseUrl(); };
    if (opts.publicKeyFile.isEmpty())
        opts.publicKeyFile = QString(CLOUDSIM_TEST_KEY_DIR) + "/test-only-service-account.pub.der";
    if (opts.privateKeyFile.isEmpty())
        opts.privateKeyFile = QString(CLOUDSIM_TEST_KEY_DIR) + "/test-only-service-account.der";
    QFile key(opts.publicKeyFile);
    // A constructor cannot return a failure, so the text waits in keyError until listen refuses to
    // start with it.
    if (!key.open(QIODevice::ReadOnly) || !verifier.setKey(key.readAll()))
        keyError = "cannot load the public key " + opts.publicKeyFile;
    QFile privateKey(opts.privateKeyFile);
    if (privateKey.open(QIODevice::ReadOnly))
        signer.setKey(privateKey.readAll());
    connect(&server, &QTcpServer::newConnection, this, &SimServer::onConnection);
    connect(&downloadServer, &QTcpServer::newConnection, this, &SimServer::onConnection);
    // Stored state is read here, before listen can let in the first request.
    storage.load();
    database.load();
    identity.load();
}

SimServer::~SimServer()
{
    server.close();
    downloadServer.close();
    // Connections are deleted here, while database and the two sets still exist; QObject would
    // delete its children only after the members are gone. Disconnecting first keeps a closed
    // signal from reaching dropConnection, which would change the set this loop walks.
    for (HttpConnection *c : connections) {
        disconnect(c, nullptr, this, nullptr);
        delete c;
    }
}

bool SimServer::listen(QString *error)
{
    if (!keyError.isEmpty()) {
        if (error)
            *error = keyError;
        return false;
    }
    if (!server.listen(env.opts.address, env.opts.port)) {
        if (error)
            *error = server.errorString();
        return false;
    }
    // Both ports must open. If the second fails, the first is closed again, so a failed listen
    // leaves nothing listening.
    if (!downloadServer.listen(env.opts.address, env.opts.downloadPort)) {
        if (error)
            *error = downloadServer.errorString();
        server.close();
        return false;
    }
    database.start();
    return true;
}

quint16 SimServer::port() const
{
    return server.serverPort();
}

QString SimServer::baseUrl() const
{
    return QString("http://%1:%2").arg(env.opts.address.toString()).arg(port());
}

quint16 SimServer::downloadPort() const
{
    return downloadServer.serverPort();
}

QString SimServer::downloadUrl() const
{
    return QString("http://%1:%2").arg(env.opts.address.toString()).arg(downloadPort());
}

QString SimServer::configText() const
{
    const Options &opts = env.opts;
    // The text holds the real ports, so it is of use only after listen has succeeded.
    const QString b = baseUrl();
    QString t;
    t += "[storage]\n";
    t += "bucket=" + opts.bucket + "\n";
    t += "apiHost=" + b + "\n";
    t += "uploadHost=" + b + "\n";
    t += "downloadHost=" + downloadUrl() + "\n";
    t += "\n[oauth]\n";
    t += "tokenUrl=" + b + "/oauth2/v4/token\n";
    t += "scope=https://www.googleapis.com/auth/devstorage.read_write\n";
    t += "serviceAccountEmail=" + opts.accountEmail + "\n";
    t += "privateKeyFile=" + opts.privateKeyFile + "\n";
    t += "\n[database]\n";
    t += "url=" + b + "/\n";
    t += "secret=" + opts.databaseSecret + "\n";
    t += "\n[identity]\n";
    t += "url=" + b + "\n";
    t += "apiKey=" + opts.apiKey + "\n";
    t += SimFeeds::configText(b);
    return t;
}

// ---------------------------------------------------------------- the services' calls

void SimServer::addFault(const Fault &fault)
{
    faults.add(fault);
}

void SimServer::clearFaults()
{
    faults.clear();
}

void SimServer::clearLog()
{
    log.clear();
}

void SimServer::reset()
{
    // Options in env.opts and open connections stay as they are, and nextSeq is not set back. A
    // request still waiting on a delay therefore cannot write its status into a record made after
    // the reset.
    faults.clear();
    log.clear();
    storage.reset();
    database.reset();
    identity.reset();
    tokens.reset();
    database.endStreams(false);
    env.clockOffset = 0;
    feeds->reset();
}

void SimServer::putObject(const QString &name, const QByteArray &data, const QByteArray &contentType)
{
    storage.putObject(name, data, contentType);
}

bool SimServer::object(const QString &name, QByteArray *data, QByteArray *contentType) const
{
    return storage.object(name, data, contentType);
}

QStringList SimServer::objectNames() const
{
    return storage.objectNames();
}

void SimServer::removeObject(const QString &name)
{
    storage.removeObject(name);
}

QJsonValue SimServer::dbValue(const QString &path) const
{
    return database.value(path);
}

bool SimServer::setDbValue(const QString &path, const QJsonValue &value)
{
    return database.setValue(path, value);
}

void SimServer::addUser(const QString &email, const QString &password)
{
    identity.addUser(email, password);
}

void SimServer::setUserDisabled(const QString &email, bool disabled)
{
    identity.setUserDisabled(email, disabled);
}

QByteArray SimServer::issueToken(int lifetimeSeconds, const QString &scope)
{
    return tokens.issue(lifetimeSeconds, scope);
}

void SimServer::expireTokens()
{
    tokens.expireAll();
}

void SimServer::setKeepAliveInterval(int ms)
{
    database.setKeepAliveInterval(ms);
}

void SimServer::endStreams(bool reset)
{
    database.endStreams(reset);
}

void SimServer::revokeStreams(const QByteArray &event)
{
    database.revokeStreams(event);
}

// ---------------------------------------------------------------- connections and routing

void SimServer::onConnection()
{
    // One slot serves both servers, so the sender tells which port the connection came in on.
    // downloadConnections remembers that for routeOf.
    auto *source = qobject_cast<QTcpServer *>(sender());
    while (QTcpSocket *socket = source->nextPendingConnection()) {
        auto *c = new HttpConnection(socket, this);
        connections.insert(c);
        if (source == &downloadServer)
            downloadConnections.insert(c);
        connect(c, &HttpConnection::requestReady, this, &SimServer::onRequest);
        connect(c, &HttpConnection::closed, this, &SimServer::dropConnection);
    }
}

void SimServer::dropConnection(HttpConnection *c)
{
    // Removal from connections is also what stops a delayed dispatch from answering on this
    // connection.
    connections.remove(c);
    downloadConnections.remove(c);
    database.dropConnection(c);
}

QString SimServer::routeOf(const HttpRequest &r, bool downloadHost) const
{
    const QByteArray &p = r.path;
    // Tested before the port, so the control API answers on the download port too.
    if (p == "/__control" || p.startsWith("/__control/"))
        return "control";
    // "/bucket/name" splits into "", "bucket" and "name", three parts; "/bucket" alone gives two
    // and is unknown.
    if (downloadHost)
        return p.split('/').size() >= 3 ? "signed" : "unknown";
    if (p == "/oauth2/v4/token" || p == "/token")
        return "token";
    if (p.startsWith("/upload/storage/v1/"))
        return "upload";
    if (p.startsWith("/storage/v1/")) {
        // "/storage/v1/b/<bucket>/o" splits into six parts, the empty one before the first slash
        // included. Other shapes under this prefix go to "download", whose handler answers 404
        // when they do not fit.
        const QList<QByteArray> segs = p.split('/');
        return segs.size() == 6 && segs[5] == "o" ? "list" : "download";
    }
    if (p.startsWith("/identitytoolkit/") || p.startsWith("/v1/accounts:"))
        return "identity";
    if (p.startsWith("/files/"))
        return "file";
    // Feeds are asked before the ".json" test, so a feed path with that ending is not taken for a
    // database path.
    if (const QString feed = SimFeeds::routeOf(r); !feed.isEmpty())
        return feed;
    if (p.endsWith(".json")) {
        // Only a GET opens a stream; a write with the same Accept header stays a "db" request.
        const bool wantsStream = r.header("Accept").contains("text/event-stream");
        return wantsStream && r.method == "GET" ? "stream" : "db";
    }
    return "unknown";
}

int SimServer::logRequest(const QString &route, const HttpRequest &r)
{
    RequestRecord rec;
    // Numbers start at 1, which leaves 0 free to mean "not logged" in finish.
    rec.seq = nextSeq++;
    rec.route = route;
    rec.method = r.method;
    rec.path = r.path;
    rec.query = r.query;
    rec.headers = r.headers;
    rec.bodySize = r.body.size();
    rec.body = r.body.left(logBodyBytes);
    // Dropping a tenth at once, 2000 records at the limit of 20000, spares moving the whole log on
    // each later request.
    if (log.size() >= logLimit)
        log.remove(0, logLimit / 10);
    log.append(rec);
    // Emitted before the request is handled, so a listener sees the record with status 0 and no
    // fault yet.
    emit requestLogged(rec.seq);
    return rec.seq;
}

void SimServer::onRequest(HttpConnection *c, const HttpRequest &r)
{
    const QString route = routeOf(r, downloadConnections.contains(c));
    // Answered before logRequest and faults.take, so control calls neither fill the log nor use up
    // a fault.
    if (route == "control") {
        finish(c, 0, controlResponse(*this, *feeds, r));
        return;
    }
    const int seq = logRequest(route, r);
    const Fault *fault = faults.take(route, r);
    if (!fault) {
        dispatch(c, r, seq, nullptr);
        return;
    }
    // A copy shared with the timer's lambda, because the list of faults may change before the
    // delay ends.
    auto copy = std::make_shared<Fault>(*fault);
    log.last().fault = Fault::kindName(copy->kind);
    if (copy->delayMs > 0) {
        // The pointer turns null if the connection is deleted during the delay, and the set lookup
        // catches one that was dropped but still exists. With this as the timer's context, nothing
        // runs once the server is gone.
        QPointer<HttpConnection> alive(c);
        QTimer::singleShot(copy->delayMs, this, [this, alive, r, seq, copy] {
            if (alive && connections.contains(alive))
                dispatch(alive, r, seq, copy.get());
        });
        return;
    }
    dispatch(c, r, seq, copy.get());
}

void SimServer::dispatch(HttpConnection *c, const HttpRequest &r, int seq, const Fault *fault)
{
    const QString route = routeOf(r, downloadConnections.contains(c));
    // The byte count is raised to at least 0 because sessionChunk takes a negative cutAt as "no
    // cut". The handler runs only for its effect on the session; its answer is dropped.
    if (fault && fault->kind == Fault::Cut && route == "upload" && r.method == "PUT") {
        // A chunk whose body broke off: the session keeps what it would of
        // the part that arrived, and no answer comes.
        storage.handleUpload(r, qMax(0, fault->bytes));
        setLoggedStatus(seq, 0);
        c->resetConnection();
        return;
    }
    DeliveryPlan plan;
    HttpResponse answer;
    // Hang and Reset return with the logged status still 0, and Answer replies without running the
    // service, so its data stays untouched. Only Run goes on to handle.
    switch (faultBefore(fault, route, &answer, &plan)) {
    case FaultStep::Hang:
        c->respond(HttpResponse(), plan);
        return;
    case FaultStep::Reset:
        c->resetConnection();
        return;
    case FaultStep::Answer:
        finish(c, seq, answer);
        return;
    case FaultStep::Run:
        break;
    }
    bool streamed = false;
    HttpResponse resp = handle(route, r, c, &streamed);
    // The database handler sets this flag when the request becomes an event stream. resp is then
    // ignored and startStream takes over the connection, so finish must not run.
    if (streamed) {
        setLoggedStatus(seq, 200);
        database.startStream(c, fault);
        return;
    }
    // Runs before finish, so the log shows the status as the fault left it.
    faultAfter(fault, &resp);
    finish(c, seq, resp, plan);
}

void SimServer::setLoggedStatus(int seq, int status)
{
    // Searched from the end, where recent records are. A record that was trimmed or cleared
    // meanwhile is not found, and nothing happens.
    for (int i = log.size() - 1; i >= 0; --i)
        if (log[i].seq == seq) {
            log[i].status = status;
            return;
        }
}

void SimServer::finish(HttpConnection *c, int seq, HttpResponse response, const DeliveryPlan &plan)
{
    if (seq)
        setLoggedStatus(seq, response.status);
    c->respond(response, plan);
}

HttpResponse SimServer::handle(const QString &route, const HttpRequest &r, HttpConnection *c, bool *streamed)
{
    if (route == "token")
        return tokens.handle(r);
    if (route == "upload")
        return storage.handleUpload(r);
    if (route == "download")
        return storage.handleObjectGet(r);
    if (route == "list")
        return storage.handleList(r);
    if (route == "signed")
        return storage.handleSigned(r);
    if (route == "file")
        return storage.handleFile(r);
    if (route == "db" || route == "stream")
        return database.handle(r, c, streamed);
    if (route == "identity")
        return identity.handle(r);
    // "unknown" matches nothing above and falls through to the 404, yet it was logged and could
    // draw a fault like other routes.
    if (SimFeeds::isFeedRoute(route))
        return feeds->handle(route, r, now());
    return apiError(404, "Not Found", "notFound");
}

} // namespace cloudsim
