/*
 * Imitates a set of cloud web services on two TCP listeners: object storage with signed downloads,
 * a token endpoint, a JSON database with event streams, password sign-in and a control API.
 * onRequest finds the route, logs the request and picks at most one fault; dispatch applies it
 * around the handler, and finish records the status and answers. The handlers share the server's
 * objects, tokens, users and database, and measure time by its adjustable clock. Database writes
 * from clients and from setDbValue pass through applyWrite, which also informs open streams. With
 * a state folder set, data is saved on change and loaded at construction.
 */
#include "simserver.h"
#include "simfeeds.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTcpSocket>
#include <QUrl>

#ifndef CLOUDSIM_TEST_KEY_DIR
#define CLOUDSIM_TEST_KEY_DIR ""
#endif

namespace cloudsim {

// When the log is full, onRequest drops the oldest tenth, 2000 records, in one go.
static const int logLimit = 20000;
// A log record keeps only this much of a body; its bodySize still gives the full length.
static const int logBodyBytes = 64 * 1024;
static const char jsonType[] = "application/json; charset=UTF-8";

// ---------------------------------------------------------------- helpers

// The outside web services live in a child object of the server.
static SimFeeds *feedsOf(SimServer *server)
{
    // Created on first use; later calls find the same child.
    auto *f = server->findChild<SimFeeds *>(QString(), Qt::FindDirectChildrenOnly);
    return f ? f : new SimFeeds(server);
}

// Also encodes "/" as "%2F", which keeps an object name in the single path segment that
// handleObjectGet expects.
static QByteArray encodeName(const QString &name)
{
    return QUrl::toPercentEncoding(name);
}

// saveIndex stores times in this form and loadState reads them back, milliseconds included.
static QString rfc3339(const QDateTime &t)
{
    return t.toUTC().toString("yyyy-MM-ddTHH:mm:ss.zzzZ");
}

static HttpResponse jsonResponse(int status, const QJsonValue &body)
{
    HttpResponse r;
    r.status = status;
    r.setHeader("Content-Type", jsonType);
    r.body = jsonText(body);
    return r;
}

// The storage and identity services' error shape.
static HttpResponse apiError(int code, const QString &message, const QString &reason,
                             const QJsonObject &extra = QJsonObject(), const QString &status = QString())
{
    QJsonObject item{{"message", message}, {"domain", "global"}, {"reason", reason}};
    // Extra fields go into the single entry of the errors list, while status belongs one level up,
    // in the error object itself.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        item.insert(it.key(), it.value());
    QJsonObject err{{"code", code}, {"message", message}, {"errors", QJsonArray{item}}};
    if (!status.isEmpty())
        err.insert("status", status);
    return jsonResponse(code, QJsonObject{{"error", err}});
}

// Token endpoint failures all answer 400; the error word tells them apart.
static HttpResponse oauthError(const QString &error, const QString &description)
{
    return jsonResponse(400, QJsonObject{{"error", error}, {"error_description", description}});
}

static HttpResponse dbError(int code, const QString &message)
{
    return jsonResponse(code, QJsonObject{{"error", message}});
}

// Nothing is escaped here: details is inserted as markup, so callers pass request text through
// xmlEscape first.
static HttpResponse xmlError(int code, const QByteArray &errorCode, const QByteArray &message,
                             const QByteArray &details = QByteArray())
{
    HttpResponse r;
    r.status = code;
    r.setHeader("Content-Type", "application/xml; charset=UTF-8");
    r.body = "<?xml version='1.0' encoding='UTF-8'?><Error><Code>" + errorCode + "</Code><Message>" +
             message + "</Message>" + details + "</Error>";
    return r;
}

static QByteArray xmlEscape(const QByteArray &s)
{
    QByteArray o = s;
    // The ampersand has to go first, or "<" would end up as "&amp;lt;".
    o.replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;");
    return o;
}

// The leading slash yields an empty first segment: "/storage/v1/b/x/o" has six. Segments stay
// encoded, so a "%2F" does not split a name.
static QList<QByteArray> pathSegments(const QByteArray &path)
{
    return path.split('/');
}

// The text is longer than the byte count: 21 bytes give 28 characters and 48 give 64. Its alphabet
// needs no escaping in a URL or header.
static QByteArray randomToken(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    for (int i = 0; i < bytes; ++i)
        raw[i] = char(QRandomGenerator::global()->bounded(256));
    return raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Splits before decoding, like a query string. The first value of a repeated name wins, and a name
// without "=" maps to an empty value.
static QHash<QByteArray, QByteArray> parseForm(const QByteArray &body)
{
    QHash<QByteArray, QByteArray> out;
    for (const QByteArray &part : body.split('&')) {
        if (part.isEmpty())
            continue;
        const int eq = part.indexOf('=');
        const QByteArray k = percentDecode(eq < 0 ? part : part.left(eq), true);
        if (!out.contains(k))
            out.insert(k, eq < 0 ? QByteArray("") : percentDecode(part.mid(eq + 1), true));
    }
    return out;
}

static QByteArray crc32cText(const QByteArray &data)
{
    const quint32 c = crc32c(data);
    // The checksum is encoded from its big-endian bytes, whatever the host's byte order.
    const char be[4] = {char(c >> 24), char(c >> 16), char(c >> 8), char(c)};
    return QByteArray(be, 4).toBase64();
}

static QByteArray md5Text(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Md5).toBase64();
}

// What a media download carries about the whole stored object, also for a range.
static void setStoredHeaders(HttpResponse *resp, const QByteArray &data)
{
    resp->setHeader("x-goog-hash", "crc32c=" + crc32cText(data) + ",md5=" + md5Text(data));
    resp->setHeader("x-goog-stored-content-encoding", "identity");
    resp->setHeader("x-goog-stored-content-length", QByteArray::number(data.size()));
}

// Page tokens are opaque to clients and, like the service's, standard Base64
// that always holds "+", "/" and "=": a client must percent-encode them.
static const char tokenLead[] = "\xfb\xff\xbf";

// Kind 'o' continues after an object name and 'p' after a whole prefix; handleList resumes
// differently for the two.
static QByteArray makePageToken(char kind, const QByteArray &key)
{
    // lead, pad count, kind ':' key, pad: the lead's three bytes read "+/+/"
    const int pad = (3 + 1 + 2 + key.size()) % 3 == 0 ? 1 : 0; // so the text ends in "="
    // A key of two bytes makes 8 raw bytes, which need no pad; one of three makes 9, so a zero
    // byte is added to reach 10. The digit tells readPageToken how many to remove.
    return (QByteArray(tokenLead) + char('0' + pad) + kind + ':' + key + QByteArray(pad, '\0')).toBase64();
}

// Decoding is strict: a "+" that the client left unescaped arrives as a blank and the token is
// refused. The outputs are written only on success.
static bool readPageToken(const QByteArray &token, char *kind, QByteArray *key)
{
    const auto decoded = QByteArray::fromBase64Encoding(token, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return false;
    QByteArray raw = *decoded;
    if (raw.size() < 6 || !raw.startsWith(tokenLead) || (raw[3] != '0' && raw[3] != '1'))
        return false;
    raw.chop(raw[3] - '0');
    raw = raw.mid(4);
    if ((raw[0] != 'o' && raw[0] != 'p') || raw[1] != ':')
        return false;
    *kind = raw[0];
    *key = raw.mid(2);
    return true;
}

// The first name after every name that starts with prefix.
static QByteArray pastPrefix(QByteArray prefix)
{
    // A byte of 0xff cannot be raised, so trailing ones are dropped and the byte before them is
    // raised: "ab" gives "ac", and "a" followed by 0xff gives "b".
    while (!prefix.isEmpty() && quint8(prefix.back()) == 0xff)
        prefix.chop(1);
    if (!prefix.isEmpty())
        prefix.back() = char(quint8(prefix.back()) + 1);
    return prefix;
}

// Applies a "Range: bytes=..." header; false when it cannot be satisfied.
static bool applyRange(const HttpRequest &r, const QByteArray &data, HttpResponse *resp)
{
    // Only a range past the end fails. A malformed header or one with several ranges is ignored,
    // and the whole body goes out with the status untouched.
    const QByteArray range = r.header("Range").trimmed();
    resp->body = data;
    if (!range.startsWith("bytes=") || range.contains(','))
        return true;
    const QByteArray spec = range.mid(6);
    const int dash = spec.indexOf('-');
    if (dash < 0)
        return true;
    const qint64 size = data.size();
    qint64 first, last;
    bool ok1 = true, ok2 = true;
    // A suffix range counts from the end: "bytes=-5" of 100 bytes means 95 to 99. A suffix longer
    // than the data covers all of it.
    if (dash == 0) {
        const qint64 n = spec.mid(1).toLongLong(&ok2);
        if (!ok2 || n <= 0)
            return true;
        first = qMax<qint64>(0, size - n);
        last = size - 1;
    } else {
        first = spec.left(dash).toLongLong(&ok1);
        // An open end, as in "bytes=90-", runs to the last byte.
        last = dash + 1 < spec.size() ? spec.mid(dash + 1).toLongLong(&ok2) : size - 1;
        if (!ok1 || !ok2 || last < first)
            return true;
        // A last byte beyond the data is pulled back: "bytes=90-200" of 100 bytes is served as 90
        // to 99.
        last = qMin(last, size - 1);
    }
    // Starting at the size itself is already out of range, so empty data satisfies no range.
    if (first >= size) {
        resp->status = 416;
        resp->body.clear();
        resp->setHeader("Content-Range", "bytes */" + QByteArray::number(size));
        return false;
    }
    resp->status = 206;
    resp->body = data.mid(int(first), int(last - first + 1));
    resp->setHeader("Content-Range", "bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) +
                                         '/' + QByteArray::number(size));
    return true;
}

QByteArray RequestRecord::header(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return QByteArray();
}

// Reports the size of the body but not its bytes. Latin-1 maps each raw byte to one character, so
// odd header bytes survive.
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

bool Fault::fromJson(const QJsonValue &v, Fault *out, QString *error)
{
    const QJsonObject o = v.toObject();
    static const QMap<QString, Kind> kinds{{"delay", Delay},  {"hang", Hang},   {"trickle", Trickle},
                                           {"cut", Cut},      {"reset", Reset}, {"redirect", Redirect},
                                           {"status", Status}, {"split", Split},  {"join", Join},
                                           {"silent", Silent}, {"corrupt", Corrupt}};
    const QString kind = o.value("kind").toString();
    // An unknown kind is refused before anything is stored, so out keeps its old value.
    if (!kinds.contains(kind)) {
        *error = "unknown fault kind: " + kind;
        return false;
    }
    Fault f;
    f.kind = kinds.value(kind);
    // Missing fields widen the match: route "*" fits every route, an empty method or path text
    // fits any request, and times -1 never runs out.
    f.route = o.value("route").toString("*");
    f.method = o.value("method").toString().toLatin1();
    f.pathContains = o.value("pathContains").toString().toLatin1();
    f.delayMs = o.value("delayMs").toInt();
    f.bytes = o.value("bytes").toInt();
    f.intervalMs = o.value("intervalMs").toInt();
    f.status = o.value("status").toInt();
    f.body = o.value("body").toString().toUtf8();
    f.location = o.value("location").toString().toUtf8();
    f.skip = o.value("skip").toInt();
    f.times = o.value("times").toInt(-1);
    *out = f;
    return true;
}

// Shared start of the factories below, which add the values their kind needs.
static Fault makeFault(const QString &route, Fault::Kind kind, int times)
{
    Fault f;
    f.route = route;
    f.kind = kind;
    f.times = times;
    return f;
}

// A status outside 200 to 299 replaces the reply and the handler does not run. A success status
// without a body lets the handler work and changes only the code it reports.
Fault Fault::withStatus(const QString &route, int status, int times)
{
    Fault f = makeFault(route, Status, times);
    f.status = status;
    return f;
}

// onRequest holds the whole dispatch back for this time; after that the request is handled as
// usual.
Fault Fault::withDelay(const QString &route, int ms, int times)
{
    Fault f = makeFault(route, Delay, times);
    f.delayMs = ms;
    return f;
}

// The request is logged but gets no answer, and the connection stays open.
Fault Fault::hangs(const QString &route, int times)
{
    return makeFault(route, Hang, times);
}

// Pieces are counted over head and body together; dispatch raises a size below 1 to 1.
Fault Fault::trickles(const QString &route, int bytes, int intervalMs, int times)
{
    Fault f = makeFault(route, Trickle, times);
    f.bytes = bytes;
    f.intervalMs = intervalMs;
    return f;
}

// For a plain reply the limit counts body bytes; for a stream it counts event text without the
// chunk framing.
Fault Fault::cutsAfter(const QString &route, int bytes, int times)
{
    Fault f = makeFault(route, Cut, times);
    f.bytes = bytes;
    return f;
}

Fault Fault::resets(const QString &route, int times)
{
    return makeFault(route, Reset, times);
}

// A status of 0 becomes 307 in dispatch.
Fault Fault::redirects(const QString &route, const QByteArray &location, int status, int times)
{
    Fault f = makeFault(route, Redirect, times);
    f.location = location;
    f.status = status;
    return f;
}

// Sends event text in pieces of this many bytes with a pause between them; a size of 0 is taken as
// 1.
Fault Fault::splitsStream(int bytes, int intervalMs, int times)
{
    Fault f = makeFault("stream", Split, times);
    f.bytes = bytes;
    f.intervalMs = intervalMs;
    return f;
}

// Collects events for the window, then sends them together. With bytes above 0 the collected text
// goes out in pieces of that size, without a set pause.
Fault Fault::joinsStream(int windowMs, int bytes, int times)
{
    Fault f = makeFault("stream", Join, times);
    f.intervalMs = windowMs;
    f.bytes = bytes;
    return f;
}

// Only the keep-alives stop; put and patch events still go out.
Fault Fault::silentStream(int times)
{
    return makeFault("stream", Silent, times);
}

// Changes one body byte after the handler has run, so the length and any hash headers still
// describe the intact data.
Fault Fault::corrupts(const QString &route, int times)
{
    return makeFault(route, Corrupt, times);
}

// ---------------------------------------------------------------- state folder

static bool writeFile(const QString &path, const QByteArray &data)
{
    // The old file is replaced only on commit, so a write that fails midway leaves it intact.
    QSaveFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size() && f.commit();
}

// A file that cannot be opened reads as empty, the same as one that holds nothing.
static QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Object data lies under a hash of the name, so no name reaches the file system.
QString SimServer::objectFile(const QByteArray &name) const
{
    // The real names are kept in objects.json, from which loadState works out these file names
    // again.
    return opts.stateDir + "/objects/" +
           QString::fromLatin1(QCryptographicHash::hash(name, QCryptographicHash::Sha256).toHex());
}

void SimServer::loadState()
{
    // Without a state folder everything lives in memory only.
    if (opts.stateDir.isEmpty())
        return;
    QDir().mkpath(opts.stateDir + "/objects");
    // A missing or damaged index parses to an empty object, so the server starts with no objects.
    const QJsonObject index = QJsonDocument::fromJson(readFile(opts.stateDir + "/objects.json")).object();
    for (auto it = index.begin(); it != index.end(); ++it) {
        const QJsonObject m = it.value().toObject();
        StoredObject o;
        o.data = readFile(objectFile(it.key().toUtf8()));
        o.contentType = m.value("contentType").toString().toLatin1();
        // JSON numbers pass through a double, exact up to about 9.0e15. Generations made from a
        // present-day clock are near 1.7e15 and fit.
        o.generation = qint64(m.value("generation").toDouble());
        o.created = QDateTime::fromString(m.value("timeCreated").toString(), Qt::ISODateWithMs);
        o.updated = QDateTime::fromString(m.value("updated").toString(), Qt::ISODateWithMs);
        objects.insert(it.key().toUtf8(), o);
    }
    QJsonValue root;
    // If parsing fails, the database keeps its initial state.
    if (parseJsonValue(readFile(opts.stateDir + "/database.json"), &root))
        db.setRoot(root);
    const QJsonObject u = QJsonDocument::fromJson(readFile(opts.stateDir + "/users.json")).object();
    for (auto it = u.begin(); it != u.end(); ++it)
    {
        User user;
        user.password = it.value().toObject().value("password").toString();
        user.localId = it.value().toObject().value("localId").toString();
        user.disabled = it.value().toObject().value("disabled").toBool();
        users.insert(it.key(), user);
    }
}

// Rewrites the whole index on each change. Object data is not part of it; putObject writes that to
// its own file.
void SimServer::saveIndex()
{
    if (opts.stateDir.isEmpty())
        return;
    QJsonObject index;
    for (auto it = objects.constBegin(); it != objects.constEnd(); ++it)
        index.insert(QString::fromUtf8(it.key()),
                     QJsonObject{{"contentType", QString::fromLatin1(it->contentType)},
                                 {"generation", double(it->generation)},
                                 {"timeCreated", rfc3339(it->created)},
                                 {"updated", rfc3339(it->updated)}});
    writeFile(opts.stateDir + "/objects.json", QJsonDocument(index).toJson());
}

void SimServer::saveDatabase()
{
    if (!opts.stateDir.isEmpty())
        writeFile(opts.stateDir + "/database.json", jsonText(db.rootValue()));
}

void SimServer::saveUsers()
{
    if (opts.stateDir.isEmpty())
        return;
    // The count of failed sign-ins is not stored, so a lock does not outlast the process.
    QJsonObject u;
    for (auto it = users.constBegin(); it != users.constEnd(); ++it)
        u.insert(it.key(),
                 QJsonObject{{"password", it->password}, {"localId", it->localId}, {"disabled", it->disabled}});
    writeFile(opts.stateDir + "/users.json", QJsonDocument(u).toJson());
}

// ---------------------------------------------------------------- server

SimServer::SimServer(const Options &options, QObject *parent) : QObject(parent), opts(options)
{
    // Key paths given in the options win; the fallback is the folder set at build time.
    if (opts.publicKeyFile.isEmpty())
        opts.publicKeyFile = QString(CLOUDSIM_TEST_KEY_DIR) + "/test-only-service-account.pub.der";
    if (opts.privateKeyFile.isEmpty())
        opts.privateKeyFile = QString(CLOUDSIM_TEST_KEY_DIR) + "/test-only-service-account.der";
    // A constructor cannot report failure, so the problem is kept in keyError and listen refuses
    // to start with it. The public key checks token assertions and signed URLs.
    QFile key(opts.publicKeyFile);
    if (!key.open(QIODevice::ReadOnly) || !verifier.setKey(key.readAll()))
        keyError = "cannot load the public key " + opts.publicKeyFile;
    // This server signs only its ID tokens with the private key. Clients learn the file's path
    // from configText and the control API.
    QFile privateKey(opts.privateKeyFile);
    if (privateKey.open(QIODevice::ReadOnly))
        signer.setKey(privateKey.readAll());
    // Both listeners share one slot, which tells them apart by the sender.
    connect(&server, &QTcpServer::newConnection, this, &SimServer::onConnection);
    connect(&downloadServer, &QTcpServer::newConnection, this, &SimServer::onConnection);
    connect(&keepAlive, &QTimer::timeout, this, &SimServer::sendKeepAlives);
    keepAlive.setInterval(opts.keepAliveMs);
    loadState();
}

SimServer::~SimServer()
{
    server.close();
    downloadServer.close();
    for (HttpConnection *c : connections) {
        // Cut off first, so that no signal from a dying connection reaches dropConnection, which
        // would change the set being walked.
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
    if (!server.listen(opts.address, opts.port)) {
        if (error)
            *error = server.errorString();
        return false;
    }
    // Both listeners come up or neither does: if this one fails, the first is closed again.
    if (!downloadServer.listen(opts.address, opts.downloadPort)) {
        if (error)
            *error = downloadServer.errorString();
        server.close();
        return false;
    }
    keepAlive.start();
    return true;
}

// With a configured port of 0 the system picks one, so this and the URLs built from it are
// meaningful only after listen has succeeded.
quint16 SimServer::port() const
{
    return server.serverPort();
}

QString SimServer::baseUrl() const
{
    return QString("http://%1:%2").arg(opts.address.toString()).arg(port());
}

quint16 SimServer::downloadPort() const
{
    return downloadServer.serverPort();
}

QString SimServer::downloadUrl() const
{
    return QString("http://%1:%2").arg(opts.address.toString()).arg(downloadPort());
}

// Needs the real ports, so it must be called after listen. Every service shares the main listener
// except the signed downloads, which have their own.
QString SimServer::configText() const
{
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

// Whole seconds of real time plus the offset. Moving the offset ages tokens and signed URLs
// without waiting.
qint64 SimServer::now() const
{
    return QDateTime::currentSecsSinceEpoch() + clockOffset;
}

void SimServer::addFault(const Fault &fault)
{
    faults.append(fault);
}
void SimServer::clearFaults()
{
    faults.clear();
}
void SimServer::clearLog()
{
    log.clear();
}

// Clears the data, faults, log and clock shift. Settings in opts and the request numbering carry
// on as they are.
void SimServer::reset()
{
    faults.clear();
    log.clear();
    objects.clear();
    db.clear();
    users.clear();
    tokens.clear();
    // Clearing the database sends no event; open streams are ended in an orderly way instead.
    endStreams(false);
    clockOffset = 0;
    feedsOf(this)->reset();
    // The folder is emptied and the index, database and user files are rewritten, or a restart
    // would bring the old data back.
    if (!opts.stateDir.isEmpty()) {
        QDir(opts.stateDir + "/objects").removeRecursively();
        QDir().mkpath(opts.stateDir + "/objects");
        saveIndex();
        saveDatabase();
        saveUsers();
    }
}

void SimServer::putObject(const QString &name, const QByteArray &data, const QByteArray &contentType)
{
    // The simulated clock has only whole seconds, so the real milliseconds are added.
    const QDateTime t =
        QDateTime::fromSecsSinceEpoch(now()).addMSecs(QDateTime::currentMSecsSinceEpoch() % 1000);
    // Indexing creates the entry when the name is new. An invalid creation time marks that case,
    // so overwriting an object keeps its original time.
    StoredObject &o = objects[name.toUtf8()];
    if (!o.created.isValid())
        o.created = t;
    o.updated = t;
    o.data = data;
    o.contentType = contentType.isEmpty() ? QByteArray("application/octet-stream") : contentType;
    // Generations grow with each write of an object, even within one millisecond or after the
    // clock was set back: a second write at the same time gets the previous number plus one.
    o.generation = qMax(o.generation + 1, t.toMSecsSinceEpoch() * 1000);
    if (!opts.stateDir.isEmpty()) {
        // The data file is written before the index that names it.
        writeFile(objectFile(name.toUtf8()), data);
        saveIndex();
    }
}

// Either output pointer may be null when the caller needs only the other, or just whether the
// object exists.
bool SimServer::object(const QString &name, QByteArray *data, QByteArray *contentType) const
{
    auto it = objects.constFind(name.toUtf8());
    if (it == objects.constEnd())
        return false;
    if (data)
        *data = it->data;
    if (contentType)
        *contentType = it->contentType;
    return true;
}

QStringList SimServer::objectNames() const
{
    QStringList out;
    for (auto it = objects.constBegin(); it != objects.constEnd(); ++it)
        out << QString::fromUtf8(it.key());
    return out;
}

void SimServer::removeObject(const QString &name)
{
    objects.remove(name.toUtf8());
    if (!opts.stateDir.isEmpty()) {
        QFile::remove(objectFile(name.toUtf8()));
        saveIndex();
    }
}

// A path that cannot be split reads as null, so the caller cannot tell it from a stored null.
QJsonValue SimServer::dbValue(const QString &path) const
{
    QStringList keys;
    if (!JsonTree::splitPath(path, &keys))
        return QJsonValue(QJsonValue::Null);
    return db.read(keys, false);
}

// Takes the same way as a client's PUT, so open streams see the change. Returns false, with
// nothing written, for an invalid path or value.
bool SimServer::setDbValue(const QString &path, const QJsonValue &value)
{
    QStringList keys;
    QJsonValue stored;
    if (!JsonTree::splitPath(path, &keys) || !JsonTree::normalize(value, now() * 1000, &stored))
        return false;
    applyWrite(keys, stored, false, QJsonObject());
    return true;
}

// Adding an existing address replaces the user, which gives it a new localId.
void SimServer::addUser(const QString &email, const QString &password)
{
    User u;
    u.password = password;
    u.localId = QString::fromLatin1(randomToken(21).left(28));
    // The lower-case address is the key; setUserDisabled and the sign-in handler look it up in the
    // same form.
    users.insert(email.toLower(), u);
    saveUsers();
}

// An unknown address is ignored.
void SimServer::setUserDisabled(const QString &email, bool disabled)
{
    auto it = users.find(email.toLower());
    if (it == users.end())
        return;
    it->disabled = disabled;
    saveUsers();
}

QByteArray SimServer::issueToken(int lifetimeSeconds, const QString &scope)
{
    const QByteArray t = randomToken(48);
    // Expiry follows the simulated clock, so moving the clock ages the token. A lifetime of 0
    // gives a token that authorize already rejects.
    tokens.insert(t, Token{now() + lifetimeSeconds,
                           scope.isEmpty() ? QString("https://www.googleapis.com/auth/devstorage.read_write")
                                           : scope});
    return t;
}

// The tokens stay in the table but lie one second in the past. Tokens issued afterwards are not
// affected.
void SimServer::expireTokens()
{
    for (Token &t : tokens)
        t.expiry = now() - 1;
}

// Changing the interval of a running timer also restarts its current wait.
void SimServer::setKeepAliveInterval(int ms)
{
    opts.keepAliveMs = qMax(1, ms);
    keepAlive.setInterval(opts.keepAliveMs);
}

void SimServer::endStreams(bool reset)
{
    // The list is emptied before any stream is touched, so keep-alives and pending drains no
    // longer find these streams while they end.
    const QVector<Stream> open = streams;
    streams.clear();
    for (const Stream &s : open) {
        if (!connections.contains(s.connection))
            continue;
        if (reset) {
            s.connection->resetConnection();
        } else {
            // Text that a split or join still holds back goes out first, or the last events would
            // be lost. A reset drops it.
            if (!s.queue.isEmpty())
                s.connection->sendChunk(s.queue);
            s.connection->endStream();
        }
    }
}

void SimServer::revokeStreams(const QByteArray &event)
{
    const QVector<Stream> open = streams;
    streams.clear();
    // Revoked credentials carry a JSON string as data; other events carry null.
    const QByteArray data = event == "auth_revoked" ? QByteArray("\"credential is no longer valid\"") : "null";
    for (const Stream &s : open) {
        if (!connections.contains(s.connection))
            continue;
        // Whatever a split or joined stream still holds goes out first, in order.
        if (!s.queue.isEmpty())
            s.connection->sendChunk(s.queue);
        // Sent directly and not through writeStream: the stream has left the list, so text queued
        // there would never be drained.
        s.connection->sendChunk("event: " + event + "\ndata: " + data + "\n\n");
        s.connection->endStream();
    }
}

void SimServer::onConnection()
{
    auto *source = qobject_cast<QTcpServer *>(sender());
    // One signal can stand for several waiting sockets, so all are taken.
    while (QTcpSocket *socket = source->nextPendingConnection()) {
        auto *c = new HttpConnection(socket, this);
        connections.insert(c);
        // routeOf needs to know the listener, because on the download host a path starts with the
        // bucket name.
        if (source == &downloadServer)
            downloadConnections.insert(c);
        connect(c, &HttpConnection::requestReady, this, &SimServer::onRequest);
        connect(c, &HttpConnection::closed, this, &SimServer::dropConnection);
    }
}

void SimServer::dropConnection(HttpConnection *c)
{
    connections.remove(c);
    downloadConnections.remove(c);
    // Walks backwards so that a removal does not shift entries still to be visited. The connection
    // deletes itself after this signal, so no pointer to it may stay behind.
    for (int i = streams.size() - 1; i >= 0; --i)
        if (streams[i].connection == c)
            streams.remove(i);
}

// The order of the tests decides. Control calls work on both listeners, and the ".json" test comes
// late so that a storage object named "x.json" is not taken for a database path.
QString SimServer::routeOf(const HttpRequest &r, bool downloadHost) const
{
    const QByteArray &p = r.path;
    if (p == "/__control" || p.startsWith("/__control/"))
        return "control";
    if (downloadHost) {
        const QList<QByteArray> segs = pathSegments(p);
        // "/bucket/name" splits into three segments, the first one empty.
        return segs.size() >= 3 ? "signed" : "unknown";
    }
    if (p == "/oauth2/v4/token" || p == "/token")
        return "token";
    if (p.startsWith("/upload/storage/v1/"))
        return "upload";
    if (p.startsWith("/storage/v1/")) {
        const QList<QByteArray> segs = pathSegments(p);
        // "/storage/v1/b/x/o" has six segments and ends in "o", so it is a listing. Other storage
        // paths go to the object handler, which answers 404 for a wrong shape.
        return segs.size() == 6 && segs[5] == "o" ? "list" : "download";
    }
    if (p.startsWith("/identitytoolkit/") || p.startsWith("/v1/accounts:"))
        return "identity";
    if (p.startsWith("/files/"))
        return "file";
    if (const QString feed = SimFeeds::routeOf(r); !feed.isEmpty())
        return feed;
    if (p.endsWith(".json")) {
        // Only a GET can open a stream; a write with the same Accept header goes to the database
        // route.
        const bool wantsStream = r.header("Accept").contains("text/event-stream");
        return wantsStream && r.method == "GET" ? "stream" : "db";
    }
    return "unknown";
}

void SimServer::onRequest(HttpConnection *c, const HttpRequest &r)
{
    const QString route = routeOf(r, downloadConnections.contains(c));
    // Control calls are neither logged nor hit by faults, so a "*" fault can still be lifted. The
    // sequence number 0 tells finish that there is no log record.
    if (route == "control") {
        finish(c, 0, handleControl(r));
        return;
    }
    RequestRecord rec;
    rec.seq = nextSeq++;
    rec.route = route;
    rec.method = r.method;
    rec.path = r.path;
    rec.query = r.query;
    rec.headers = r.headers;
    rec.bodySize = r.body.size();
    rec.body = r.body.left(logBodyBytes);
    if (log.size() >= logLimit)
        log.remove(0, logLimit / 10);
    log.append(rec);
    emit requestLogged(rec.seq);

    // The first fault that matches and is due wins; those behind it keep their counters for later
    // requests.
    const Fault *fault = nullptr;
    for (Fault &f : faults) {
        if (f.times == 0)
            continue;
        if (f.route != "*" && f.route != route)
            continue;
        if (!f.method.isEmpty() && f.method != r.method)
            continue;
        if (!f.pathContains.isEmpty() && !r.path.contains(f.pathContains))
            continue;
        // Only matching requests use up the skip count: with skip 2 and times 1, the third match
        // is hit and no other.
        if (f.skip > 0) {
            --f.skip;
            continue;
        }
        // A negative count is left alone and so never runs out.
        if (f.times > 0)
            --f.times;
        fault = &f;
        break;
    }
    if (!fault) {
        dispatch(c, r, rec.seq, nullptr);
        return;
    }
    // The copy outlives this call, since a delayed dispatch needs it after the fault list may have
    // changed.
    auto copy = std::make_shared<Fault>(*fault);
    // Indexed by the fault kind, so the order must follow the enumeration.
    static const char *names[] = {"delay", "hang",  "trickle", "cut",    "reset",  "redirect",
                                  "status", "split", "join",    "silent", "corrupt"};
    log.last().fault = names[copy->kind];
    // Any kind of fault may carry a delay, which runs before the fault itself takes effect.
    if (copy->delayMs > 0) {
        // The connection may close during the delay, so it is checked again when the timer fires.
        // The request is captured as a copy for the same reason.
        QPointer<HttpConnection> alive(c);
        const int seq = rec.seq;
        QTimer::singleShot(copy->delayMs, this, [this, alive, r, seq, copy] {
            if (alive && connections.contains(alive))
                dispatch(alive, r, seq, copy.get());
        });
        return;
    }
    dispatch(c, r, rec.seq, copy.get());
}

// Some faults end the request here, before any handler runs; others change the delivery plan, the
// finished response or the newly opened stream.
void SimServer::dispatch(HttpConnection *c, const HttpRequest &r, int seq, const Fault *fault)
{
    const QString route = routeOf(r, downloadConnections.contains(c));
    DeliveryPlan plan;
    if (fault) {
        switch (fault->kind) {
        case Fault::Hang:
            plan.hang = true;
            // With the hang plan respond writes nothing and the connection stays in its waiting
            // state.
            c->respond(HttpResponse(), plan);
            return;
        case Fault::Reset:
            c->resetConnection();
            return;
        case Fault::Redirect: {
            HttpResponse resp;
            resp.status = fault->status ? fault->status : 307;
            resp.setHeader("Location", fault->location);
            resp.setHeader("Content-Type", "text/html; charset=UTF-8");
            finish(c, seq, resp);
            return;
        }
        case Fault::Status:
            // A success status without a body falls through: the handler runs and its status is
            // replaced at the end.
            if (!fault->body.isEmpty() || fault->status < 200 || fault->status > 299) {
                HttpResponse resp;
                if (!fault->body.isEmpty()) {
                    resp.status = fault->status;
                    resp.body = fault->body;
                    resp.setHeader("Content-Type", jsonType);
                } else if (route == "db" || route == "stream") {
                    resp = dbError(fault->status, QString::fromLatin1(reasonPhrase(fault->status)));
                } else if (route == "signed") {
                    resp = xmlError(fault->status, "InternalError", reasonPhrase(fault->status));
                } else {
                    resp = apiError(fault->status, QString::fromLatin1(reasonPhrase(fault->status)),
                                    "backendError");
                }
                finish(c, seq, resp);
                return;
            }
            break;
        case Fault::Trickle:
            plan.trickleBytes = qMax(1, fault->bytes);
            plan.trickleIntervalMs = fault->intervalMs;
            break;
        case Fault::Cut:
            // This limit serves plain replies; a stream gets its own limit once it is open.
            plan.cutAfter = qMax(0, fault->bytes);
            break;
        case Fault::Delay:
        case Fault::Split:
        case Fault::Join:
        case Fault::Silent:
        case Fault::Corrupt:
            break;
        }
    }
    bool streamed = false;
    HttpResponse resp = handle(route, r, c, seq, &streamed);
    if (streamed) {
        // handleDatabase appends a new stream at the end, so the last entry is checked to be the
        // one for this connection.
        if (fault && !streams.isEmpty() && streams.last().connection == c) {
            Stream &s = streams.last();
            if (fault->kind == Fault::Cut)
                s.cutAfter = qMax(0, fault->bytes);
            if (fault->kind == Fault::Split || fault->kind == Fault::Join) {
                s.splitBytes = qMax(0, fault->bytes);
                if (fault->kind == Fault::Split && s.splitBytes == 0)
                    s.splitBytes = 1;
                // Split and join share the queue. A split pauses between pieces, while a join
                // waits before sending and has no pause.
                s.splitIntervalMs = fault->kind == Fault::Split ? qMax(0, fault->intervalMs) : 0;
                s.joinMs = fault->kind == Fault::Join ? qMax(1, fault->intervalMs) : 0;
            }
            if (fault->kind == Fault::Silent)
                s.silent = true;
        }
        if (opts.streamLifetimeMs > 0) {
            QPointer<HttpConnection> alive(c);
            // The stream is looked up again when the time is up, since it may have ended and the
            // list may have moved.
            QTimer::singleShot(opts.streamLifetimeMs, this, [this, alive] {
                if (!alive)
                    return;
                for (int i = 0; i < streams.size(); ++i)
                    if (streams[i].connection == alive) {
                        // Copied before the removal, which destroys the queue along with its
                        // entry.
                        const QByteArray rest = streams[i].queue;
                        streams.remove(i);
                        if (!rest.isEmpty())
                            alive->sendChunk(rest);
                        alive->endStream();
                        return;
                    }
            });
        }
        // A stream does not pass through finish, so its status is recorded here. The search runs
        // from the end, where recent records are.
        for (int i = log.size() - 1; i >= 0; --i)
            if (log[i].seq == seq) {
                log[i].status = 200;
                break;
            }
        // The first put goes out after a possible cut limit is known.
        if (!streams.isEmpty() && streams.last().connection == c) {
            Stream &s = streams.last();
            // A new stream starts with the whole value of its node, under the path "/".
            sendEvent(s, "put", db.read(s.keys, false), "/");
        }
        return;
    }
    // Only success codes without a fault body get this far.
    if (fault && fault->kind == Fault::Status)
        resp.status = fault->status;
    if (fault && fault->kind == Fault::Corrupt && !resp.body.isEmpty()) {
        // The position is held within the body: 500 in a body of 100 bytes hits byte 99. Flipping
        // this bit turns "a" into "A", for example.
        const int at = qBound(0, fault->bytes, resp.body.size() - 1);
        resp.body[at] = char(resp.body.at(at) ^ 0x20);
    }
    finish(c, seq, resp, plan);
}

void SimServer::finish(HttpConnection *c, int seq, HttpResponse response, const DeliveryPlan &plan)
{
    // The record may have been trimmed from the log by now; then the response goes out without
    // being noted.
    if (seq) {
        for (int i = log.size() - 1; i >= 0; --i)
            if (log[i].seq == seq) {
                log[i].status = response.status;
                break;
            }
    }
    c->respond(response, plan);
}

HttpResponse SimServer::handle(const QString &route, const HttpRequest &r, HttpConnection *c, int,
                               bool *streamed)
{
    if (route == "token")
        return handleToken(r);
    if (route == "upload")
        return handleUpload(r);
    if (route == "download")
        return handleObjectGet(r, pathSegments(r.path));
    // Segment 4 is the bucket, after the empty one, storage, v1 and b.
    if (route == "list")
        return handleList(r, QString::fromUtf8(percentDecode(pathSegments(r.path).value(4))));
    if (route == "signed")
        return handleSigned(r);
    if (route == "db" || route == "stream")
        return handleDatabase(r, c, streamed);
    if (route == "identity")
        return handleIdentity(r);
    if (SimFeeds::isFeedRoute(route))
        return feedsOf(this)->handle(route, r, now());
    // Needs no token. The name is all that follows the seven characters of "/files/", so a plain
    // "/" and "%2F" both work in it.
    if (route == "file") {
        // A plain web server over the stored objects, for downloads from any URL.
        auto it = objects.constFind(percentDecode(r.path.mid(7)));
        HttpResponse resp;
        if (r.method != "GET" && r.method != "HEAD") {
            resp.status = 405;
        } else if (it == objects.constEnd()) {
            resp.status = 404;
            resp.setHeader("Content-Type", "text/plain; charset=UTF-8");
            resp.body = "Not Found";
        } else {
            resp.setHeader("Content-Type", it->contentType);
            // The result can be ignored, since a range that cannot be met has already filled in
            // the 416 reply.
            applyRange(r, it->data, &resp);
        }
        return resp;
    }
    return apiError(404, "Not Found", "notFound");
}

// ---------------------------------------------------------------- token endpoint

HttpResponse SimServer::handleToken(const HttpRequest &r)
{
    // The checks run from the outside in: form fields, the three segments, header, signature, then
    // the claims. No claim is looked at before the signature has passed.
    if (r.method != "POST")
        return oauthError("invalid_request", "Only POST is supported.");
    if (!r.header("Content-Type").toLower().startsWith("application/x-www-form-urlencoded"))
        return oauthError("invalid_request", "Content-Type must be application/x-www-form-urlencoded.");
    const auto form = parseForm(r.body);
    const QByteArray grant = form.value("grant_type");
    if (grant != "urn:ietf:params:oauth:grant-type:jwt-bearer")
        return oauthError("unsupported_grant_type", "Invalid grant_type: " + QString::fromUtf8(grant));
    if (!form.contains("assertion") || form.value("assertion").isEmpty())
        return oauthError("invalid_request", "Missing required parameter: assertion");
    const QList<QByteArray> parts = form.value("assertion").split('.');
    if (parts.size() != 3)
        return oauthError("invalid_grant", "Invalid JWT: the assertion must have three segments.");
    bool ok1, ok2, ok3;
    const QByteArray headerBytes = decodeBase64UrlStrict(parts[0], &ok1);
    const QByteArray claimBytes = decodeBase64UrlStrict(parts[1], &ok2);
    const QByteArray signature = decodeBase64UrlStrict(parts[2], &ok3);
    if (!ok1 || !ok2 || !ok3)
        return oauthError("invalid_grant", "Invalid JWT: segments must be unpadded base64url.");
    QJsonParseError e;
    const QJsonDocument header = QJsonDocument::fromJson(headerBytes, &e);
    if (e.error != QJsonParseError::NoError || !header.isObject())
        return oauthError("invalid_grant", "Invalid JWT: the header is not a JSON object.");
    const QJsonObject h = header.object();
    // The typ field may be missing, but if present it must be JWT.
    if (h.value("alg").toString() != "RS256" || (h.contains("typ") && h.value("typ").toString() != "JWT"))
        return oauthError("invalid_grant", "Invalid JWT: the header must name alg RS256 and typ JWT.");
    // The signature covers the encoded text of the first two segments as received, so they are
    // joined again and not rebuilt from the parsed JSON.
    if (!verifier.verify(parts[0] + '.' + parts[1], signature))
        return oauthError("invalid_grant", "Invalid JWT Signature.");
    const QJsonDocument claimsDoc = QJsonDocument::fromJson(claimBytes, &e);
    if (e.error != QJsonParseError::NoError || !claimsDoc.isObject())
        return oauthError("invalid_grant", "Invalid JWT: the claim set is not a JSON object.");
    const QJsonObject claims = claimsDoc.object();
    if (claims.value("iss").toString() != opts.accountEmail)
        return oauthError("invalid_grant", "Invalid grant: account not found");
    // The audience is the endpoint the assertion was posted to, under either path.
    const QString aud = claims.value("aud").toString();
    // Two forms are accepted because a client may reach the server under another host name than
    // the one in baseUrl, such as localhost instead of 127.0.0.1.
    const QString ownUrl = baseUrl() + QString::fromLatin1(r.path);
    const QString hostUrl = "http://" + QString::fromLatin1(r.header("Host")) + QString::fromLatin1(r.path);
    if (aud != ownUrl && aud != hostUrl)
        return oauthError("invalid_grant", "Invalid JWT: Failed audience check.");
    const QString scope = claims.value("scope").toString();
    if (scope.isEmpty())
        return oauthError("invalid_scope", "Empty or missing scope not allowed.");
    static const QStringList known{"/auth/devstorage.read_write", "/auth/devstorage.full_control",
                                   "/auth/devstorage.read_only", "/auth/cloud-platform"};
    // Scopes are separated by blanks, and a single unknown one fails the whole request.
    for (const QString &s : scope.split(' ', Qt::SkipEmptyParts)) {
        const QUrl u(s);
        // A port of -1 means that the URL names none.
        if (u.scheme() != "https" || u.host() != "www.googleapis.com" || u.port() != -1 ||
            !known.contains(u.path()) || u.hasQuery() || u.hasFragment())
            return oauthError("invalid_scope", "Invalid OAuth scope or ID token audience provided.");
    }
    const QJsonValue iat = claims.value("iat"), exp = claims.value("exp");
    const QString shortLived =
        "Invalid JWT: Token must be a short-lived token (60 minutes) and in a reasonable "
        "timeframe. Check your iat and exp values in the JWT claim.";
    if (!iat.isDouble() || !exp.isDouble())
        return oauthError("invalid_grant", shortLived);
    const qint64 iatS = qint64(iat.toDouble()), expS = qint64(exp.toDouble());
    // The assertion may live for at most an hour: issued at 1000, an expiry of 4600 passes and
    // 4601 fails. The issue time may be off by up to iatSkew seconds in either direction.
    if (expS <= iatS || expS - iatS > 3600 || qAbs(iatS - now()) > opts.iatSkew || expS <= now())
        return oauthError("invalid_grant", shortLived);
    // The token keeps the full scope text, which authorize later searches for write rights.
    const QByteArray token = issueToken(opts.tokenLifetime, scope);
    return jsonResponse(200, QJsonObject{{"access_token", QString::fromLatin1(token)},
                                         {"expires_in", opts.tokenLifetime},
                                         {"token_type", "Bearer"}});
}

// Writes to error only when it returns false, so callers can hand that response straight back.
bool SimServer::authorize(const HttpRequest &r, const QString &permission, bool write, HttpResponse *error)
{
    const QByteArray auth = r.header("Authorization");
    const QJsonObject where{{"locationType", "header"}, {"location", "Authorization"}};
    // A missing, empty or non-Bearer header counts as an anonymous caller.
    if (!auth.startsWith("Bearer ") || auth.mid(7).trimmed().isEmpty()) {
        *error = apiError(401,
                          "Anonymous caller does not have " + permission +
                              " access to the Google Cloud Storage object.",
                          "required", where);
        error->setHeader("WWW-Authenticate", "Bearer realm=\"cloudsim\"");
        return false;
    }
    auto it = tokens.constFind(auth.mid(7).trimmed());
    // Unknown and expired tokens get the same answer. A token is already invalid in the second of
    // its expiry.
    if (it == tokens.constEnd() || it->expiry <= now()) {
        *error = apiError(401, "Invalid Credentials", "authError", where);
        error->setHeader("WWW-Authenticate", "Bearer realm=\"cloudsim\", error=\"invalid_token\"");
        return false;
    }
    // Any valid token may read; the scope matters only for writes, where one limited to reading
    // gets 403 and not 401.
    if (write && !it->scope.contains("read_write") && !it->scope.contains("full_control") &&
        !it->scope.contains("cloud-platform")) {
        *error = apiError(403, "Insufficient Permission", "insufficientPermissions");
        return false;
    }
    return true;
}

// The hashes are computed anew on each call, so a listing reads through the data of every object
// on its page.
QJsonObject SimServer::objectResource(const QString &name, const StoredObject &o) const
{
    // Generation and size go out as strings, so a client that reads numbers as doubles loses no
    // digits.
    const QByteArray gen = QByteArray::number(o.generation);
    const QString self =
        baseUrl() + "/storage/v1/b/" + opts.bucket + "/o/" + QString::fromLatin1(encodeName(name));
    return QJsonObject{
        {"kind", "storage#object"},
        {"id", opts.bucket + "/" + name + "/" + QString::fromLatin1(gen)},
        {"selfLink", self},
        {"mediaLink", self + "?generation=" + QString::fromLatin1(gen) + "&alt=media"},
        {"name", name},
        {"bucket", opts.bucket},
        {"generation", QString::fromLatin1(gen)},
        {"metageneration", "1"},
        {"contentType", QString::fromLatin1(o.contentType)},
        {"storageClass", "STANDARD"},
        {"size", QString::number(o.data.size())},
        {"md5Hash", QString::fromLatin1(md5Text(o.data))},
        {"crc32c", QString::fromLatin1(crc32cText(o.data))},
        {"etag", QString::fromLatin1(QByteArray::number(o.generation).toBase64())},
        {"timeCreated", rfc3339(o.created)},
        {"updated", rfc3339(o.updated)},
    };
}

// ---------------------------------------------------------------- storage JSON API

// A multipart/related body as the service takes it: the object resource as
// JSON, then the media, each part with its own Content-Type.
static bool parseMultipartUpload(const HttpRequest &r, QJsonObject *metadata, QByteArray *data,
                                 QByteArray *contentType, QString *error)
{
    // The header is searched in lower case, but the boundary is cut from the original text because
    // boundaries are case-sensitive.
    const QByteArray type = r.header("Content-Type");
    const int at = type.toLower().indexOf("boundary=");
    if (!type.toLower().startsWith("multipart/related") || at < 0) {
        *error = "Invalid multipart request with 0 mime parts.";
        return false;
    }
    QByteArray boundary = type.mid(at + 9);
    const int semi = boundary.indexOf(';');
    if (semi >= 0)
        boundary.truncate(semi);
    boundary = boundary.trimmed();
    // Quotes around the boundary belong to the header syntax and not to the delimiter in the body.
    if (boundary.startsWith('"') && boundary.endsWith('"') && boundary.size() >= 2)
        boundary = boundary.mid(1, boundary.size() - 2);
    const QByteArray delimiter = "--" + boundary;
    QList<QPair<QByteArray, QByteArray>> parts; // content type, body
    const QByteArray &body = r.body;
    // At the top of each round pos stands on a delimiter. The round steps over it, takes one part
    // and moves to the next delimiter.
    int pos = body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        if (body.mid(pos, 2) == "--")
            break; // the closing delimiter
        if (body.mid(pos, 2) == "\r\n")
            pos += 2;
        else if (body.mid(pos, 1) == "\n")
            pos += 1;
        // The line break before a delimiter belongs to the delimiter, so the media keeps exactly
        // its own bytes, including a final line break of its own.
        const int next = body.indexOf("\r\n" + delimiter, pos);
        if (next < 0) {
            *error = "Invalid multipart request: missing closing boundary.";
            return false;
        }
        const QByteArray part = body.mid(pos, next - pos);
        // A blank line separates a part's headers from its content; a part without one is refused.
        int headEnd = part.indexOf("\r\n\r\n");
        if (headEnd < 0) {
            *error = "Invalid multipart request: a part without headers.";
            return false;
        }
        QByteArray partType;
        for (const QByteArray &line : part.left(headEnd).split('\n')) {
            const int colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == "content-type")
                partType = line.mid(colon + 1).trimmed();
        }
        parts.append({partType, part.mid(headEnd + 4)});
        // Skips only the line break, so that pos stands on the next delimiter again.
        pos = next + 2;
    }
    // Exactly two parts are accepted, the metadata and the media, in that order.
    if (parts.size() != 2) {
        *error = QString("Invalid multipart request with %1 mime parts.").arg(parts.size());
        return false;
    }
    QJsonParseError e;
    const QJsonDocument doc = QJsonDocument::fromJson(parts[0].second, &e);
    if (!parts[0].first.toLower().startsWith("application/json") || e.error != QJsonParseError::NoError ||
        !doc.isObject()) {
        *error = "Metadata part is too large or not a JSON object.";
        return false;
    }
    *metadata = doc.object();
    *data = parts[1].second;
    *contentType = parts[1].first;
    return true;
}

// Checks the path and method, then the token, and only then the bucket, so a caller without a
// valid token gets 401 even for a wrong bucket.
HttpResponse SimServer::handleUpload(const HttpRequest &r)
{
    const QList<QByteArray> segs = pathSegments(r.path);
    // "", upload, storage, v1, b, <bucket>, o
    if (segs.size() != 7 || segs[4] != "b" || segs[6] != "o")
        return apiError(404, "Not Found", "notFound");
    if (r.method != "POST")
        return apiError(405, "Method Not Allowed", "httpMethodNotAllowed");
    HttpResponse err;
    if (!authorize(r, "storage.objects.create", true, &err))
        return err;
    const QString bucket = QString::fromUtf8(percentDecode(segs[5]));
    if (bucket != opts.bucket)
        return apiError(404, "The specified bucket does not exist.", "notFound");
    if (!r.hasQueryItem("uploadType"))
        return apiError(
            400,
            "Upload requests must include an uploadType URL parameter and a URL path beginning with "
            "/upload/",
            "wrongUrlForUpload");
    const QByteArray uploadType = r.queryItem("uploadType");
    if (uploadType != "media" && uploadType != "multipart")
        return apiError(400, "Unsupported upload type: " + QString::fromUtf8(uploadType), "invalid");
    // Without either header the connection has read no body, so an upload would silently store
    // nothing.
    if (r.header("Content-Length").isEmpty() && !r.header("Transfer-Encoding").toLower().contains("chunked"))
        return apiError(411, "Length Required", "required");
    // The query gives the name for a media upload; in a multipart upload the metadata may replace
    // it.
    QString name = QString::fromUtf8(r.queryItem("name"));
    QByteArray data = r.body, contentType = r.header("Content-Type");
    if (uploadType == "multipart") {
        QJsonObject metadata;
        QString error;
        if (!parseMultipartUpload(r, &metadata, &data, &contentType, &error))
            return apiError(400, error, "invalid");
        if (metadata.contains("name"))
            name = metadata.value("name").toString();
        // A type in the metadata wins over the one in the media part's own headers.
        if (metadata.contains("contentType"))
            contentType = metadata.value("contentType").toString().toLatin1();
    }
    if (name.isEmpty())
        return apiError(400, "Required", "required");
    putObject(name, data, contentType);
    // Reads the object back, because putObject assigned its generation and times.
    return jsonResponse(200, objectResource(name, objects.value(name.toUtf8())));
}

HttpResponse SimServer::handleObjectGet(const HttpRequest &r, const QList<QByteArray> &segs)
{
    // "", storage, v1, b, <bucket>, o, <object>: a "/" inside a name must travel as %2F.
    if (segs.size() != 7 || segs[3] != "b" || segs[5] != "o" || segs[6].isEmpty())
        return apiError(404, "Not Found", "notFound");
    if (r.method != "GET" && r.method != "HEAD")
        return apiError(405, "Method Not Allowed", "httpMethodNotAllowed");
    HttpResponse err;
    if (!authorize(r, "storage.objects.get", false, &err))
        return err;
    const QString bucket = QString::fromUtf8(percentDecode(segs[4]));
    if (bucket != opts.bucket)
        return apiError(404, "The specified bucket does not exist.", "notFound");
    // Decoded only after the path was split, so a "/" written as "%2F" becomes part of the name
    // here.
    const QString name = QString::fromUtf8(percentDecode(segs[6]));
    auto it = objects.constFind(name.toUtf8());
    if (it == objects.constEnd())
        return apiError(404, "No such object: " + bucket + "/" + name, "notFound");
    const QByteArray alt = r.queryItem("alt");
    // Without alt the reply describes the object; its bytes are sent only for alt=media.
    if (alt.isNull() || alt == "json")
        return jsonResponse(200, objectResource(name, *it));
    if (alt != "media")
        return apiError(400, "Invalid value for alt: " + QString::fromUtf8(alt), "invalidParameter");
    HttpResponse resp;
    resp.setHeader("Content-Type", it->contentType);
    resp.setHeader("X-Goog-Generation", QByteArray::number(it->generation));
    resp.setHeader("ETag", QByteArray::number(it->generation).toBase64());
    // Takes the whole data, before applyRange cuts the body, so a partial reply still carries the
    // hashes of the full object.
    setStoredHeaders(&resp, it->data);
    applyRange(r, it->data, &resp);
    return resp;
}

// Walks the sorted names from the resume point and fills one page with objects and collapsed
// prefixes. The token for the next page records where the walk stopped and of which kind that
// entry was.
HttpResponse SimServer::handleList(const HttpRequest &r, const QString &bucket)
{
    if (r.method != "GET")
        return apiError(405, "Method Not Allowed", "httpMethodNotAllowed");
    HttpResponse err;
    if (!authorize(r, "storage.objects.list", false, &err))
        return err;
    if (bucket != opts.bucket)
        return apiError(404, "The specified bucket does not exist.", "notFound");
    const QByteArray prefix = r.queryItem("prefix");
    const QByteArray delimiter = r.queryItem("delimiter");
    int max = opts.listPageSize;
    if (r.hasQueryItem("maxResults")) {
        bool ok = false;
        const int m = r.queryItem("maxResults").toInt(&ok);
        if (!ok || m < 0)
            return apiError(400, "Invalid value for maxResults", "invalidParameter");
        // The client can only lower the page size; 0 keeps the configured one.
        if (m > 0)
            max = qMin(max, m);
    }
    QByteArray after;
    char afterKind = 0;
    if (r.hasQueryItem("pageToken") && !readPageToken(r.queryItem("pageToken"), &afterKind, &after))
        return apiError(400, "Invalid Value", "invalid");
    QJsonArray items, prefixes;
    QByteArray lastPrefix, lastKey;
    char lastKind = 0;
    int count = 0, scanned = 0;
    bool more = false, scanStop = false;
    QByteArray lastSeen;
    // After a prefix, the walk resumes behind all names under it. After an object, it starts at
    // that name again and the loop skips it.
    const QByteArray start = afterKind == 'p' ? pastPrefix(after) : after;
    if (afterKind == 'o' && !delimiter.isEmpty()) {
        // A page that stopped inside a prefix: the rest of it was listed already.
        const int d = after.mid(prefix.size()).indexOf(delimiter);
        // With prefix "a/", delimiter "/" and a resume point of "a/b/2", this gives "a/b/", so
        // that prefix is not listed a second time.
        if (d >= 0)
            lastPrefix = after.left(prefix.size() + d + delimiter.size());
    }
    // Names are sorted, so the walk may start at the later of the two points and stop at the first
    // name outside the prefix.
    for (auto it = objects.lowerBound(qMax(prefix, start)); it != objects.end(); ++it) {
        const QByteArray &key = it.key();
        if (!key.startsWith(prefix))
            break;
        if (afterKind == 'o' && key == after)
            continue;
        if (afterKind == 'p' && key.startsWith(after))
            continue;
        if (opts.listScanLimit > 0 && scanned == opts.listScanLimit) {
            // The service stops after looking at so many names, full page or not.
            more = scanStop = true;
            break;
        }
        // Counts each name looked at, also those that add nothing because their prefix is already
        // listed.
        ++scanned;
        lastSeen = key;
        const QByteArray rest = key.mid(prefix.size());
        const int d = delimiter.isEmpty() ? -1 : rest.indexOf(delimiter);
        if (d >= 0) {
            const QByteArray p = prefix + rest.left(d + delimiter.size());
            // Names under one prefix are neighbours, so comparing with the last prefix is enough
            // to list it once.
            if (p == lastPrefix)
                continue;
            // Tested after the repeat check, so further names under the last listed prefix do not
            // announce another page by themselves.
            if (count == max) {
                more = true;
                break;
            }
            prefixes.append(QString::fromUtf8(p));
            lastPrefix = p;
            lastKey = p;
            lastKind = 'p';
        } else {
            // The page is full and this name would need a place, so there is more to come.
            if (count == max) {
                more = true;
                break;
            }
            items.append(objectResource(QString::fromUtf8(key), it.value()));
            lastKey = key;
            lastKind = 'o';
        }
        ++count;
    }
    QJsonObject out{{"kind", "storage#objects"}};
    // After a scan stop the token names the last key looked at, which may lie beyond the last one
    // listed. Such a page can even be empty and still carry a token.
    if (more)
        out.insert("nextPageToken", QString::fromLatin1(scanStop ? makePageToken('o', lastSeen)
                                                                  : makePageToken(lastKind, lastKey)));
    // Empty lists are left out of the reply.
    if (!prefixes.isEmpty())
        out.insert("prefixes", prefixes);
    if (!items.isEmpty())
        out.insert("items", items);
    return jsonResponse(200, out);
}

// ---------------------------------------------------------------- signed URLs

HttpResponse SimServer::handleSigned(const HttpRequest &r)
{
    if (r.method != "GET" && r.method != "HEAD")
        return xmlError(405, "MethodNotAllowed",
                        "The specified method is not allowed against this resource.");
    const QList<QByteArray> segs = pathSegments(r.path);
    const QByteArray bucketRaw = segs.value(1);
    // Everything after the bucket is the name, slashes included: "/b/x/y" means object "x/y" in
    // bucket "b".
    const QByteArray objectRaw = r.path.mid(1 + bucketRaw.size() + 1);
    const QString bucket = QString::fromUtf8(percentDecode(bucketRaw));
    const QString name = QString::fromUtf8(percentDecode(objectRaw));
    const QByteArray id = r.queryItem("GoogleAccessId");
    const QByteArray expires = r.queryItem("Expires");
    const QByteArray signatureText = r.queryItem("Signature");
    // With none of the three parameters the request counts as anonymous; with only some of them it
    // is a broken signed URL and gets another error.
    if (id.isNull() && expires.isNull() && signatureText.isNull())
        return xmlError(
            403, "AccessDenied",
            "Anonymous caller does not have storage.objects.get access to the Google Cloud Storage object.");
    if (id.isEmpty() || expires.isEmpty() || signatureText.isEmpty())
        return xmlError(
            403, "MissingSecurityHeader",
            "Your request was missing a required header or query parameter: GoogleAccessId, Expires and "
            "Signature are required.");
    bool ok = false;
    const qint64 expiry = expires.toLongLong(&ok);
    if (!ok)
        return xmlError(403, "InvalidArgument", "Invalid argument.",
                        "<Details>Expires must be a number of seconds.</Details>");
    // The URL still works in the second in which it expires.
    if (expiry < now())
        return xmlError(403, "ExpiredToken", "The provided token has expired.",
                        "<Details>Request signature expired at: " +
                            rfc3339(QDateTime::fromSecsSinceEpoch(expiry)).toLatin1() + "</Details>");
    // The string to sign as the V2 scheme defines it, from what this request carries.
    QByteArray ext;
    QList<QPair<QByteArray, QByteArray>> goog;
    for (const auto &h : r.headers)
        if (h.first.toLower().startsWith("x-goog-"))
            goog.append({h.first.toLower(), h.second.trimmed()});
    // Sorted by lower-case name, then by value, so the order in which the client sent these
    // headers does not change the result.
    std::sort(goog.begin(), goog.end());
    for (const auto &g : goog)
        ext += g.first + ':' + g.second + '\n';
    // An absent header leaves an empty line, which keeps the number of fields fixed. The method is
    // part of the text, so a URL signed for GET does not work for HEAD.
    const QByteArray lead = r.method + '\n' + r.header("Content-MD5") + '\n' + r.header("Content-Type") +
                            '\n' + expires + '\n' + ext;
    // Built from the decoded names, with "/" left plain in the object's, so "x%2Fy" and "x/y" in a
    // request lead to the same text.
    const QByteArray canonical =
        lead + '/' + QUrl::toPercentEncoding(bucket) + '/' + QUrl::toPercentEncoding(name, "/");
    // A "+" that the client left unescaped has become a blank by now and makes the decoding fail.
    const auto sig = QByteArray::fromBase64Encoding(signatureText, QByteArray::AbortOnBase64DecodingErrors);
    const bool idKnown = QString::fromUtf8(id) == opts.accountEmail;
    // An unknown account, unreadable Base64 and a wrong signature get the same error, which shows
    // the expected text so that the signer can compare.
    if (!idKnown || !sig || !verifier.verify(canonical, *sig))
        return xmlError(
            403, "SignatureDoesNotMatch",
            "The request signature we calculated does not match the signature you provided. Check your "
            "Google secret key and signing method.",
            "<StringToSign>" + xmlEscape(canonical) + "</StringToSign>");
    // Whether the bucket and the object exist is checked only once the signature has passed.
    if (bucket != opts.bucket)
        return xmlError(404, "NoSuchBucket", "The specified bucket does not exist.");
    auto it = objects.constFind(name.toUtf8());
    if (it == objects.constEnd())
        return xmlError(404, "NoSuchKey", "The specified key does not exist.",
                        "<Details>No such object: " + xmlEscape((bucket + "/" + name).toUtf8()) +
                            "</Details>");
    HttpResponse resp;
    resp.setHeader("Content-Type", it->contentType);
    resp.setHeader("x-goog-generation", QByteArray::number(it->generation));
    setStoredHeaders(&resp, it->data);
    applyRange(r, it->data, &resp);
    return resp;
}

// ---------------------------------------------------------------- realtime database

HttpResponse SimServer::handleDatabase(const HttpRequest &r, HttpConnection *c, bool *streamed)
{
    QByteArray method = r.method;
    // Only a POST can stand for another method, and the header takes precedence over the query
    // item.
    if (method == "POST") {
        QByteArray override = r.header("X-HTTP-Method-Override");
        if (override.isEmpty())
            override = r.queryItem("x-http-method-override");
        if (!override.isEmpty())
            method = override.toUpper();
    }
    const QByteArray raw = r.path.left(r.path.size() - 5); // without ".json"
    if (opts.strictPaths && raw.contains("//"))
        return dbError(400, "Invalid path: Invalid token in path");
    QStringList parts;
    for (const QByteArray &seg : raw.split('/'))
        parts << QString::fromUtf8(percentDecode(seg));
    QStringList keys;
    if (!JsonTree::splitPath(parts.join('/'), &keys))
        return dbError(400, "Invalid path: Invalid token in path");
    // A missing credential and a wrong one both give 401 but with different messages.
    if (!r.hasQueryItem("auth"))
        return dbError(401, "Permission denied");
    if (QString::fromUtf8(r.queryItem("auth")) != opts.databaseSecret)
        return dbError(401, "Could not parse auth token.");
    // The client asks for no data back, so a successful write answers 204 with an empty body.
    const bool silent = r.queryItem("print") == "silent";
    auto written = [&](const QJsonValue &v) {
        if (silent) {
            HttpResponse resp;
            resp.status = 204;
            return resp;
        }
        HttpResponse resp = jsonResponse(200, v);
        resp.setHeader("Cache-Control", "no-cache");
        return resp;
    };
    // Adds the real milliseconds to the simulated seconds. A POST uses this one value both for
    // normalizing and for the new key.
    const qint64 nowMs = now() * 1000 + QDateTime::currentMSecsSinceEpoch() % 1000;

    if (method == "GET") {
        const QByteArray shallow = r.queryItem("shallow");
        if (!shallow.isNull() && shallow != "true" && shallow != "false")
            return dbError(400, "shallow must be true or false");
        // Opens the stream and registers it, but sends no data yet: dispatch first sets the fault
        // limits and then sends the first put. The returned response is not used.
        if (r.header("Accept").contains("text/event-stream")) {
            HttpResponse head;
            head.setHeader("Content-Type", "text/event-stream; charset=utf-8");
            head.setHeader("Cache-Control", "no-cache");
            head.setHeader("Access-Control-Allow-Origin", "*");
            c->startStream(head);
            streams.append(Stream{c, keys, -1, 0});
            *streamed = true;
            return HttpResponse();
        }
        HttpResponse resp = jsonResponse(200, db.read(keys, shallow == "true"));
        resp.setHeader("Cache-Control", "no-cache");
        return resp;
    }
    // Deleting is the same as writing null.
    if (method == "DELETE") {
        applyWrite(keys, QJsonValue(QJsonValue::Null), false, QJsonObject());
        return written(QJsonValue(QJsonValue::Null));
    }
    QJsonValue body;
    if (!parseJsonValue(r.body, &body))
        return dbError(400, "Invalid data; couldn't parse JSON object, array, or value.");
    if (method == "PUT" || method == "POST") {
        QJsonValue stored;
        if (!JsonTree::normalize(body, nowMs, &stored))
            return dbError(
                400, "Invalid data; couldn't parse JSON object, array, or value. Key names can't contain "
                     "\".\", \"#\", \"$\", \"/\", \"[\", or \"]\"");
        if (method == "POST") {
            // A POST adds a child under a new key and reports that key, not the data.
            const QString id = makePushId(nowMs);
            applyWrite(keys + QStringList{id}, stored, false, QJsonObject());
            return written(QJsonObject{{"name", id}});
        }
        applyWrite(keys, stored, false, QJsonObject());
        // Answers with the value as stored, which normalizing may have changed from what was sent.
        return written(JsonTree::present(stored));
    }
    if (method == "PATCH") {
        if (!body.isObject())
            return dbError(
                400, "Invalid data; couldn't parse JSON object. Are you sending a JSON object with valid key "
                     "names?");
        // All entries are checked before the first one is written, so a bad key leaves the
        // database unchanged.
        QJsonObject resolved;
        const QJsonObject obj = body.toObject();
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            QStringList sub;
            QJsonValue v;
            // A key may be a path of several levels, but it must lead below the addressed node.
            if (!JsonTree::splitPath(it.key(), &sub) || sub.isEmpty() ||
                !JsonTree::normalize(it.value(), nowMs, &v))
                return dbError(
                    400, "Invalid data; couldn't parse JSON object. Are you sending a JSON object with valid "
                         "key names?");
            resolved.insert(it.key(), JsonTree::present(v));
        }
        applyWrite(keys, QJsonValue(), true, resolved);
        return written(resolved);
    }
    return dbError(405, "Invalid method: " + QString::fromLatin1(method));
}

// Writes the value, saves the database and then tells each stream whose node really changed. Patch
// data must have been checked before, as the results of splitting and normalizing are not looked
// at here.
void SimServer::applyWrite(const QStringList &keys, const QJsonValue &storedValue, bool patch,
                           const QJsonObject &patchData)
{
    // One earlier value for each stream, in the order of the list, to compare with after the
    // write.
    QVector<QJsonValue> before;
    before.reserve(streams.size());
    for (const Stream &s : streams)
        before.append(db.get(s.keys));
    if (patch) {
        const qint64 nowMs = now() * 1000;
        // Each entry is set on its own, so children that the patch does not name stay as they are.
        for (auto it = patchData.begin(); it != patchData.end(); ++it) {
            QStringList sub;
            QJsonValue v;
            JsonTree::splitPath(it.key(), &sub);
            JsonTree::normalize(it.value(), nowMs, &v);
            db.set(keys + sub, v);
        }
    } else {
        db.set(keys, storedValue);
    }
    saveDatabase();
    for (int i = 0; i < streams.size() && i < before.size(); ++i) {
        Stream &s = streams[i];
        const QJsonValue after = db.get(s.keys);
        if (after == before[i])
            continue; // the write left this node as it was
        // True when the write was at the stream's node or deeper. For a stream on "/a", a write to
        // "/a/b/c" is reported under "/b/c" and one to "/a" under "/".
        const bool below = keys.size() >= s.keys.size() && keys.mid(0, s.keys.size()) == s.keys;
        if (below) {
            const QString rel = "/" + keys.mid(s.keys.size()).join('/');
            if (patch)
                sendEvent(s, "patch", patchData, rel);
            else
                sendEvent(s, "put", JsonTree::present(db.get(keys)), rel);
        } else {
            // The write was above this node, so the stream gets its whole new value, for a patch
            // as well.
            sendEvent(s, "put", JsonTree::present(after), "/");
        }
    }
}

// The caller passes an entry of the stream list. Counts the event text against a cut limit before
// it goes to writeStream.
void SimServer::sendEvent(Stream &s, const QByteArray &event, const QJsonValue &data, const QString &path)
{
    if (s.cutAfter >= 0 && s.sent >= s.cutAfter)
        return; // already cut; the reset is on its way
    QByteArray text =
        "event: " + event + "\ndata: {\"path\":" + jsonText(path) + ",\"data\":" + jsonText(data) + "}\n\n";
    if (s.cutAfter >= 0 && s.sent + text.size() > s.cutAfter) {
        // A cut stream: deliver what fits, then drop the connection mid-stream.
        HttpConnection *c = s.connection;
        // With a limit of 100 and 80 bytes already sent, an event of 50 bytes has its first 20
        // delivered.
        const int keep = int(s.cutAfter - s.sent);
        // Marks the limit as reached, so events before the reset send nothing more.
        s.sent = s.cutAfter;
        c->sendTruncatedChunk(text, keep);
        // Deferred, as this runs while callers walk the stream list. The connection is the timer's
        // context, so the call is dropped if it has been deleted by then.
        QTimer::singleShot(0, c, [c] { c->resetConnection(); });
        return;
    }
    s.sent += text.size();
    writeStream(s, text);
}

void SimServer::sendKeepAlives()
{
    for (Stream &s : streams) {
        QByteArray text = "event: keep-alive\ndata: null\n\n";
        // A keep-alive counts towards a cut limit but does not trigger the cut; one that no longer
        // fits is left out.
        if (s.silent || (s.cutAfter >= 0 && s.sent + text.size() > s.cutAfter))
            continue;
        s.sent += text.size();
        writeStream(s, text);
    }
}

// The pointer holds only until the list changes, so it must be fetched again after each return to
// the event loop.
SimServer::Stream *SimServer::streamOf(HttpConnection *c)
{
    for (Stream &s : streams)
        if (s.connection == c)
            return &s;
    return nullptr;
}

void SimServer::writeStream(Stream &s, const QByteArray &text)
{
    // Without a split or join, each event goes out at once as its own chunk.
    if (s.splitBytes <= 0 && s.joinMs <= 0) {
        s.connection->sendChunk(text);
        return;
    }
    s.queue += text;
    // Only one timer runs for a stream; text that comes meanwhile joins the queue and goes out
    // with it.
    if (s.draining)
        return;
    s.draining = true;
    QPointer<HttpConnection> alive(s.connection);
    // A split stream has a wait of 0 and starts at the next turn of the event loop; a joined one
    // waits for its window. The timer keeps the connection and not the entry, which may move in
    // the list.
    QTimer::singleShot(s.joinMs, this, [this, alive] {
        if (alive)
            drainStream(alive);
    });
}

// Sends what a split or joined stream holds: one piece now, the rest later.
void SimServer::drainStream(HttpConnection *c)
{
    // The stream may have been ended while the timer ran; its text was then dealt with elsewhere.
    Stream *s = streamOf(c);
    if (!s || !connections.contains(c))
        return;
    if (s->queue.isEmpty()) {
        s->draining = false;
        return;
    }
    // A queue of 10 bytes and a piece size of 4 goes out as 4, 4 and 2. Without a piece size the
    // whole queue goes at once.
    const int n = s->splitBytes > 0 ? qMin(s->splitBytes, s->queue.size()) : s->queue.size();
    const QByteArray piece = s->queue.left(n);
    s->queue.remove(0, n);
    const bool more = !s->queue.isEmpty();
    // Stays set while text remains, so writeStream does not start a second timer beside the one
    // below.
    s->draining = more;
    // Copied so that the entry is not needed after the send.
    const int pause = s->splitIntervalMs;
    c->sendChunk(piece);
    if (!more)
        return;
    QPointer<HttpConnection> alive(c);
    QTimer::singleShot(pause, this, [this, alive] {
        if (alive)
            drainStream(alive);
    });
}

// ---------------------------------------------------------------- identity

HttpResponse SimServer::handleIdentity(const HttpRequest &r)
{
    const QByteArray &p = r.path;
    // Each operation answers under an older and a newer path and behaves the same under both.
    const bool signIn =
        p == "/identitytoolkit/v3/relyingparty/verifyPassword" || p == "/v1/accounts:signInWithPassword";
    const bool signUp = p == "/identitytoolkit/v3/relyingparty/signupNewUser" || p == "/v1/accounts:signUp";
    if (!signIn && !signUp)
        return apiError(404, "Not Found", "notFound");
    if (r.method != "POST")
        return apiError(405, "Method Not Allowed", "httpMethodNotAllowed");
    if (QString::fromUtf8(r.queryItem("key")) != opts.apiKey)
        return apiError(400, "API key not valid. Please pass a valid API key.", "badRequest", QJsonObject(),
                        "INVALID_ARGUMENT");
    if (!r.header("Content-Type").toLower().startsWith("application/json"))
        return apiError(400, "Invalid JSON payload received. Unknown name: the body is not JSON.", "invalid",
                        QJsonObject(), "INVALID_ARGUMENT");
    QJsonParseError e;
    const QJsonDocument doc = QJsonDocument::fromJson(r.body, &e);
    if (e.error != QJsonParseError::NoError || !doc.isObject())
        return apiError(400, "Invalid JSON payload received.", "invalid", QJsonObject(), "INVALID_ARGUMENT");
    const QJsonObject in = doc.object();
    // Brought into the form that addUser uses as key, so letter case and outer blanks do not
    // matter.
    const QString email = in.value("email").toString().trimmed().toLower();
    const QString password = in.value("password").toString();
    auto fail = [](const QString &message) { return apiError(400, message, "invalid"); };
    // Only a rough check: there must be an "@" with something on both sides.
    if (email.isEmpty() || !email.contains('@') || email.startsWith('@') || email.endsWith('@'))
        return fail("INVALID_EMAIL");
    if (password.isEmpty())
        return fail("MISSING_PASSWORD");
    // Decides only on the refresh token and the expiry; the ID token is sent in any case.
    const bool secure = in.value("returnSecureToken").toBool();
    QJsonObject out;
    if (signIn) {
        auto it = users.find(email);
        // With enumerationProtection on, an unknown address and a wrong password give the same
        // message, so the reply does not show which accounts exist.
        if (it == users.end())
            return fail(opts.enumerationProtection ? "INVALID_LOGIN_CREDENTIALS" : "EMAIL_NOT_FOUND");
        // Comes before the password check, so even the right password is refused once the limit is
        // reached. With a limit of 3, the fourth attempt after three wrong ones gets this answer.
        if (opts.signInAttempts > 0 && it->failures >= opts.signInAttempts)
            return fail("TOO_MANY_ATTEMPTS_TRY_LATER : Access to this account has been temporarily disabled "
                        "due to many failed login attempts. You can immediately restore it by resetting your "
                        "password or you can try again later.");
        if (it->password != password) {
            ++it->failures;
            return fail(opts.enumerationProtection ? "INVALID_LOGIN_CREDENTIALS" : "INVALID_PASSWORD");
        }
        // Only a caller who knows the password learns that the account is disabled.
        if (it->disabled)
            return fail("USER_DISABLED");
        // A successful sign-in clears the count, so only wrong passwords in a row lead to the
        // lock.
        it->failures = 0;
        out = QJsonObject{{"kind", "identitytoolkit#VerifyPasswordResponse"},
                          {"localId", it->localId},
                          {"email", email},
                          {"displayName", ""},
                          {"registered", true}};
    } else {
        // Must come before addUser, which would replace the existing account.
        if (users.contains(email))
            return fail("EMAIL_EXISTS");
        if (password.size() < 6)
            return fail("WEAK_PASSWORD : Password should be at least 6 characters");
        addUser(email, password);
        out = QJsonObject{{"kind", "identitytoolkit#SignupNewUserResponse"},
                          {"localId", users.value(email).localId},
                          {"email", email}};
    }
    // Looked up again because a new account got its localId inside addUser.
    out.insert("idToken", QString::fromLatin1(identityToken(email, users.value(email))));
    if (secure) {
        out.insert("refreshToken", QString::fromLatin1(randomToken(64)));
        out.insert("expiresIn", "3600");
    }
    return jsonResponse(200, out);
}

// An RS256-signed JWT with the claims the service puts into its ID tokens.
QByteArray SimServer::identityToken(const QString &email, const User &u) const
{
    // Times follow the simulated clock. The token lasts 3600 seconds, the same span that
    // handleIdentity reports as expiresIn.
    const qint64 t = now();
    const QString project = "cloudsim-test-only";
    const QJsonObject header{{"alg", "RS256"}, {"kid", "cloudsim-test-only"}, {"typ", "JWT"}};
    const QJsonObject claims{{"iss", baseUrl() + "/" + project},
                             {"aud", project},
                             {"auth_time", double(t)},
                             {"user_id", u.localId},
                             {"sub", u.localId},
                             {"iat", double(t)},
                             {"exp", double(t + 3600)},
                             {"email", email},
                             {"email_verified", false},
                             {"firebase", QJsonObject{{"identities", QJsonObject{{"email", QJsonArray{email}}}},
                                                      {"sign_in_provider", "password"}}}};
    // Both parts are compact JSON in unpadded URL-safe Base64, the encoding that a JWT requires.
    const auto part = [](const QJsonObject &o) {
        return QJsonDocument(o).toJson(QJsonDocument::Compact)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    // The signature covers this encoded text, so exactly the same bytes must be sent.
    const QByteArray input = part(header) + '.' + part(claims);
    return input + '.' +
           signer.sign(input).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// ---------------------------------------------------------------- control API

HttpResponse SimServer::handleControl(const HttpRequest &r)
{
    // The calls change or read the server directly and ask for no credentials. Where a path tests
    // no method for a call, any other method falls to its reading branch.
    const QByteArray p = r.path.mid(int(strlen("/__control")));
    const QByteArray m = r.method;
    QJsonValue body;
    // Object uploads are raw bytes, so they are not parsed as JSON.
    if (!r.body.isEmpty() && !p.startsWith("/objects/"))
        parseJsonValue(r.body, &body);
    const QJsonObject args = body.toObject();
    auto okResp = [] { return jsonResponse(200, QJsonObject{{"ok", true}}); };

    if (p == "/feeds")
        return feedsOf(this)->control(r);
    if (p == "/info" && m == "GET")
        return jsonResponse(200, QJsonObject{{"baseUrl", baseUrl()},
                                             {"port", port()},
                                             {"downloadUrl", downloadUrl()},
                                             {"downloadPort", downloadPort()},
                                             {"bucket", opts.bucket},
                                             {"serviceAccountEmail", opts.accountEmail},
                                             {"privateKeyFile", opts.privateKeyFile},
                                             {"databaseSecret", opts.databaseSecret},
                                             {"apiKey", opts.apiKey},
                                             {"tokenLifetime", opts.tokenLifetime},
                                             {"streams", streamCount()}});
    if (p == "/config" && m == "GET") {
        HttpResponse resp;
        resp.setHeader("Content-Type", "text/plain; charset=UTF-8");
        resp.body = configText().toUtf8();
        return resp;
    }
    if (p == "/reset" && m == "POST") {
        reset();
        return okResp();
    }
    // DELETE empties the log; any other method returns it.
    if (p == "/log") {
        if (m == "DELETE") {
            clearLog();
            return okResp();
        }
        QJsonArray a;
        for (const RequestRecord &rec : log)
            a.append(rec.toJson());
        return jsonResponse(200, a);
    }
    if (p == "/faults") {
        if (m == "DELETE") {
            clearFaults();
            return okResp();
        }
        if (m == "POST") {
            // Takes a single fault or a list. They are added one by one, so those in front of a
            // bad entry stay in force.
            const QJsonArray list = body.isArray() ? body.toArray() : QJsonArray{body};
            for (const QJsonValue &v : list) {
                Fault f;
                QString error;
                if (!Fault::fromJson(v, &f, &error))
                    return jsonResponse(400, QJsonObject{{"error", error}});
                addFault(f);
            }
            return okResp();
        }
    }
    // Changes only the settings that are named. Values set here last beyond a reset call.
    if (p == "/settings" && m == "POST") {
        if (args.contains("tokenLifetime"))
            setTokenLifetime(args.value("tokenLifetime").toInt());
        if (args.contains("keepAliveMs"))
            setKeepAliveInterval(args.value("keepAliveMs").toInt());
        if (args.contains("listPageSize"))
            setListPageSize(args.value("listPageSize").toInt());
        if (args.contains("clockOffset"))
            setClockOffset(qint64(args.value("clockOffset").toDouble()));
        // Zero turns the scan limit off; a negative value is taken as zero.
        if (args.contains("listScanLimit"))
            opts.listScanLimit = qMax(0, args.value("listScanLimit").toInt());
        // Read when a stream opens, so streams already open keep the lifetime they started with.
        // Zero means no limit.
        if (args.contains("streamLifetimeMs"))
            opts.streamLifetimeMs = qMax(0, args.value("streamLifetimeMs").toInt());
        if (args.contains("strictPaths"))
            opts.strictPaths = args.value("strictPaths").toBool();
        if (args.contains("enumerationProtection"))
            opts.enumerationProtection = args.value("enumerationProtection").toBool();
        return okResp();
    }
    if (p == "/tokens" && m == "POST")
        return jsonResponse(
            200, QJsonObject{{"access_token",
                              QString::fromLatin1(issueToken(args.value("lifetime").toInt(opts.tokenLifetime),
                                                             args.value("scope").toString()))}});
    if (p == "/tokens/expire" && m == "POST") {
        expireTokens();
        return okResp();
    }
    if (p == "/users" && m == "POST") {
        // Without a password, a known user keeps the account and only the disabled flag changes.
        // Otherwise the user is added, or replaced under a new localId.
        if (!args.contains("password") && hasUser(args.value("email").toString()))
            setUserDisabled(args.value("email").toString(), args.value("disabled").toBool());
        else
            addUser(args.value("email").toString(), args.value("password").toString());
        if (args.contains("disabled"))
            setUserDisabled(args.value("email").toString(), args.value("disabled").toBool());
        return okResp();
    }
    if (p == "/streams/cancel" && m == "POST") {
        revokeStreams("cancel");
        return okResp();
    }
    if (p == "/streams/auth_revoked" && m == "POST") {
        revokeStreams("auth_revoked");
        return okResp();
    }
    if (p == "/streams" && m == "GET")
        return jsonResponse(200, QJsonObject{{"count", streamCount()}});
    if (p == "/streams/end" && m == "POST") {
        // With reset true the streams break off; otherwise held text goes out and they end
        // properly.
        endStreams(args.value("reset").toBool());
        return okResp();
    }
    if (p == "/objects" && m == "GET") {
        QJsonArray a;
        for (const QString &n : objectNames())
            a.append(n);
        return jsonResponse(200, a);
    }
    if (p.startsWith("/objects/")) {
        // The name starts after the nine characters of "/objects/", and a plain "/" may be part of
        // it.
        const QString name = QString::fromUtf8(percentDecode(p.mid(9)));
        if (m == "PUT") {
            putObject(name, r.body, r.header("Content-Type"));
            return okResp();
        }
        if (m == "DELETE") {
            removeObject(name);
            return okResp();
        }
        // Any method other than PUT and DELETE reads the object.
        QByteArray data, type;
        if (!object(name, &data, &type))
            return jsonResponse(404, QJsonObject{{"error", "no such object"}});
        HttpResponse resp;
        resp.setHeader("Content-Type", type);
        resp.body = data;
        return resp;
    }
    if (p == "/db" || p.startsWith("/db/")) {
        // Removes only "/db", so "/db/a/b" addresses "/a/b" with its leading slash.
        const QString path = QString::fromUtf8(percentDecode(p.mid(3)));
        if (m == "PUT") {
            QJsonValue v;
            // Parsed again here because the result of the parse at the top is not kept. The write
            // reaches open streams just as a client's would.
            if (!parseJsonValue(r.body, &v) || !setDbValue(path, v))
                return jsonResponse(400, QJsonObject{{"error", "invalid data or path"}});
            return okResp();
        }
        return jsonResponse(200, dbValue(path));
    }
    return jsonResponse(404, QJsonObject{{"error", "unknown control call"}});
}

} // namespace cloudsim
