/*
 * Answers REST reads and writes on a JSON tree and pushes the changes to open event streams.
 * handle() checks path and secret, then answers or registers a stream; in the second case the
 * caller must go on to startStream(), which sets the fault's framing and sends the first put. REST
 * writes and setValue() meet in applyWrite(), which compares each stream's node before and after
 * the change. Its events pass through sendEvent(), which keeps the cut limit, and writeStream(),
 * which sends at once or queues the text for timed pieces. Streams hold plain connection pointers,
 * so dropConnection() has to run before a connection is deleted.
 */
#include "simdatabase.h"
#include "simreply.h"

#include <QPointer>

namespace cloudsim {

// Both references are kept, so env and the connection set must outlive this object. The timer only
// gets its interval here; start() sets it running.
SimDatabase::SimDatabase(SimEnv &env, const QSet<HttpConnection *> &connections, QObject *parent)
    : QObject(parent), env(env), connections(connections)
{
    connect(&keepAlive, &QTimer::timeout, this, &SimDatabase::sendKeepAlives);
    keepAlive.setInterval(env.opts.keepAliveMs);
}

// ---------------------------------------------------------------- REST

static HttpResponse writtenResponse(bool silent, const QJsonValue &v)
{
    if (silent) {
        HttpResponse resp;
        resp.status = 204;
        return resp;
    }
    HttpResponse resp = jsonResponse(200, v);
    resp.setHeader("Cache-Control", "no-cache");
    return resp;
}

// Path errors are reported before secret errors, so a bad path gets 400 even without a valid
// secret. *streamed is set only when a stream opens, so the caller must start it as false.
HttpResponse SimDatabase::handle(const HttpRequest &r, HttpConnection *c, bool *streamed)
{
    QByteArray method = r.method;
    // Only a POST can stand for another method, and the header wins over the query item. A POST
    // with the override "patch" is handled as PATCH.
    if (method == "POST") {
        QByteArray override = r.header("X-HTTP-Method-Override");
        if (override.isEmpty())
            override = r.queryItem("x-http-method-override");
        if (!override.isEmpty())
            method = override.toUpper();
    }
    // Five characters go without a check, so only paths ending in ".json" may come here:
    // "/a/b.json" gives "/a/b".
    const QByteArray raw = r.path.left(r.path.size() - 5); // without ".json"
    // Has to look at the raw path, because splitPath() collapses empty segments.
    if (env.opts.strictPaths && raw.contains("//"))
        return dbError(400, "Invalid path: Invalid token in path");
    QStringList parts;
    // An encoded slash still separates keys: "a%2Fb" decodes to "a/b", which splitPath() takes as
    // two keys.
    for (const QByteArray &seg : raw.split('/'))
        parts << QString::fromUtf8(percentDecode(seg));
    QStringList keys;
    if (!JsonTree::splitPath(parts.join('/'), &keys))
        return dbError(400, "Invalid path: Invalid token in path");
    if (!r.hasQueryItem("auth"))
        return dbError(401, "Permission denied");
    if (QString::fromUtf8(r.queryItem("auth")) != env.opts.databaseSecret)
        return dbError(401, "Could not parse auth token.");
    if (method == "GET")
        return read(r, keys, c, streamed);
    return write(method, r, keys);
}

HttpResponse SimDatabase::read(const HttpRequest &r, const QStringList &keys, HttpConnection *c,
                               bool *streamed)
{
    const QByteArray shallow = r.queryItem("shallow");
    if (!shallow.isNull() && shallow != "true" && shallow != "false")
        return dbError(400, "shallow must be true or false");
    if (r.header("Accept").contains("text/event-stream")) {
        HttpResponse head;
        head.setHeader("Content-Type", "text/event-stream; charset=utf-8");
        head.setHeader("Cache-Control", "no-cache");
        head.setHeader("Access-Control-Allow-Origin", "*");
        c->startStream(head);
        // The new entry must still be the last one when startStream() runs, since that is where it
        // looks for it. A cut limit of -1 means none.
        streams.append(Stream{c, keys, -1, 0});
        *streamed = true;
        // Only a placeholder; the head has already gone out on the connection.
        return HttpResponse();
    }
    HttpResponse resp = jsonResponse(200, db.read(keys, shallow == "true"));
    resp.setHeader("Cache-Control", "no-cache");
    return resp;
}

HttpResponse SimDatabase::write(const QByteArray &method, const HttpRequest &r, const QStringList &keys)
{
    const bool silent = r.queryItem("print") == "silent";
    // env.now() counts whole seconds and includes the clock offset. The milliseconds come from the
    // real clock, so the result follows the offset yet keeps finer steps for push ids and
    // timestamps.
    const qint64 nowMs = env.now() * 1000 + QDateTime::currentMSecsSinceEpoch() % 1000;
    // Handled ahead of the parsing below, so a DELETE needs no body.
    if (method == "DELETE") {
        applyWrite(keys, QJsonValue(QJsonValue::Null), false, QJsonObject());
        return writtenResponse(silent, QJsonValue(QJsonValue::Null));
    }
    QJsonValue body;
    // An unknown method also passes this check, so it gets 400 for a body that is not JSON and 405
    // otherwise.
    if (!parseJsonValue(r.body, &body))
        return dbError(400, "Invalid data; couldn't parse JSON object, array, or value.");
    if (method == "PUT" || method == "POST") {
        QJsonValue stored;
        // Runs before anything is written, so a refused body leaves the tree and the streams
        // untouched.
        if (!JsonTree::normalize(body, nowMs, &stored))
            return dbError(
                400, "Invalid data; couldn't parse JSON object, array, or value. Key names can't contain "
                     "\".\", \"#\", \"$\", \"/\", \"[\", or \"]\"");
        if (method == "POST") {
            const QString id = makePushId(nowMs);
            applyWrite(keys + QStringList{id}, stored, false, QJsonObject());
            return writtenResponse(silent, QJsonObject{{"name", id}});
        }
        applyWrite(keys, stored, false, QJsonObject());
        // Echoes what was stored, not what was sent: {"a":1,"b":null} comes back as {"a":1}, and
        // server timestamps come back as numbers.
        return writtenResponse(silent, JsonTree::present(stored));
    }
    if (method == "PATCH")
        return patch(body, keys, nowMs, silent);
    return dbError(405, "Invalid method: " + QString::fromLatin1(method));
}

HttpResponse SimDatabase::patch(const QJsonValue &body, const QStringList &keys, qint64 nowMs, bool silent)
{
    const QString refusal =
        "Invalid data; couldn't parse JSON object. Are you sending a JSON object with valid key names?";
    if (!body.isObject())
        return dbError(400, refusal);
    QJsonObject resolved;
    const QJsonObject obj = body.toObject();
    // Every entry is checked before the first one is written, so one bad key refuses the whole
    // patch.
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        QStringList sub;
        QJsonValue v;
        // A key may be a path: "a/b" sets child b of a and leaves a's other children alone. A key
        // with no segments, such as "/", would mean the node itself and is refused.
        if (!JsonTree::splitPath(it.key(), &sub) || sub.isEmpty() ||
            !JsonTree::normalize(it.value(), nowMs, &v))
            return dbError(400, refusal);
        // Timestamps are resolved once here, so the tree, the answer and the events carry the same
        // number.
        resolved.insert(it.key(), JsonTree::present(v));
    }
    applyWrite(keys, QJsonValue(), true, resolved);
    return writtenResponse(silent, resolved);
}

// An invalid path reads as null, just like an absent node.
QJsonValue SimDatabase::value(const QString &path) const
{
    QStringList keys;
    if (!JsonTree::splitPath(path, &keys))
        return QJsonValue(QJsonValue::Null);
    return db.read(keys, false);
}

// Timestamps resolved here fall on whole seconds, unlike those of a REST write. On false nothing
// has changed.
bool SimDatabase::setValue(const QString &path, const QJsonValue &value)
{
    QStringList keys;
    QJsonValue stored;
    if (!JsonTree::splitPath(path, &keys) || !JsonTree::normalize(value, env.now() * 1000, &stored))
        return false;
    applyWrite(keys, stored, false, QJsonObject());
    return true;
}

void SimDatabase::applyWrite(const QStringList &keys, const QJsonValue &storedValue, bool patch,
                             const QJsonObject &patchData)
{
    // Entry i belongs to streams[i]; it is compared with the node's value after the write.
    QVector<QJsonValue> before;
    before.reserve(streams.size());
    for (const Stream &s : streams)
        before.append(db.get(s.keys));
    if (patch) {
        const qint64 nowMs = env.now() * 1000;
        for (auto it = patchData.begin(); it != patchData.end(); ++it) {
            QStringList sub;
            QJsonValue v;
            JsonTree::splitPath(it.key(), &sub);
            // patch() hands over REST form, which may hold arrays, so it is turned into stored
            // form again. Timestamps are already resolved and keys already checked there.
            JsonTree::normalize(it.value(), nowMs, &v);
            db.set(keys + sub, v);
        }
    } else {
        db.set(keys, storedValue);
    }
    // Saved before the events go out, so with a state directory the write is handed to the file
    // before clients hear of it.
    save();
    for (int i = 0; i < streams.size() && i < before.size(); ++i) {
        Stream &s = streams[i];
        const QJsonValue after = db.get(s.keys);
        if (after == before[i])
            continue; // the write left this node as it was
        // True for a write at the streamed node or under it. With a stream on a and a write to a/b
        // the event path is "/b"; a write to a itself gives "/".
        const bool below = keys.size() >= s.keys.size() && keys.mid(0, s.keys.size()) == s.keys;
        if (below) {
            const QString rel = "/" + keys.mid(s.keys.size()).join('/');
            if (patch)
                sendEvent(s, "patch", patchData, rel);
            else
                sendEvent(s, "put", JsonTree::present(db.get(keys)), rel);
        } else {
            // The write hit an ancestor, for example a PUT on a with a stream on a/b. Its path
            // cannot be expressed below the streamed node, so that node is sent whole.
            sendEvent(s, "put", JsonTree::present(after), "/");
        }
    }
}

// Sends no event, so open streams are not told that the tree was emptied.
void SimDatabase::reset()
{
    db.clear();
    save();
}

void SimDatabase::load()
{
    QJsonValue root;
    // The file holds the stored form that save() wrote, so it goes in without normalizing. A file
    // that does not parse leaves the tree as it is.
    if (!env.opts.stateDir.isEmpty() &&
        parseJsonValue(readStateFile(env.opts.stateDir + "/database.json"), &root))
        db.setRoot(root);
}

void SimDatabase::save()
{
    if (!env.opts.stateDir.isEmpty())
        writeStateFile(env.opts.stateDir + "/database.json", jsonText(db.rootValue()));
}

// ---------------------------------------------------------------- event streams

void SimDatabase::startStream(HttpConnection *c, const Fault *fault)
{
    if (fault && !streams.isEmpty() && streams.last().connection == c) {
        Stream &s = streams.last();
        // A negative count must become 0, because a negative cutAfter would mean no limit.
        if (fault->kind == Fault::Cut)
            s.cutAfter = qMax(0, fault->bytes);
        if (fault->kind == Fault::Split || fault->kind == Fault::Join) {
            // For a join, 0 bytes means that all the held text leaves as one chunk; a split needs
            // at least 1 byte to make progress.
            s.splitBytes = qMax(0, fault->bytes);
            if (fault->kind == Fault::Split && s.splitBytes == 0)
                s.splitBytes = 1;
            s.splitIntervalMs = fault->kind == Fault::Split ? qMax(0, fault->intervalMs) : 0;
            // At least 1 ms, since writeStream() would send directly if both splitBytes and joinMs
            // were 0.
            s.joinMs = fault->kind == Fault::Join ? qMax(1, fault->intervalMs) : 0;
        }
        // Only keep-alives are held back; put and patch events still go out.
        if (fault->kind == Fault::Silent)
            s.silent = true;
    }
    if (env.opts.streamLifetimeMs > 0)
        endAfterLifetime(c);
    // The first put goes out after a possible cut limit is known.
    if (!streams.isEmpty() && streams.last().connection == c) {
        Stream &s = streams.last();
        sendEvent(s, "put", db.read(s.keys, false), "/");
    }
}

void SimDatabase::endAfterLifetime(HttpConnection *c)
{
    QPointer<HttpConnection> alive(c);
    QTimer::singleShot(env.opts.streamLifetimeMs, this, [this, alive] {
        if (!alive)
            return;
        // Searched by connection because indexes shift as streams come and go. If the stream has
        // ended by now, nothing is found and nothing happens.
        for (int i = 0; i < streams.size(); ++i)
            if (streams[i].connection == alive) {
                const QByteArray rest = streams[i].queue;
                // Removed before the last writes, so no later event can follow the end of the
                // stream.
                streams.remove(i);
                if (!rest.isEmpty())
                    alive->sendChunk(rest);
                alive->endStream();
                return;
            }
    });
}

void SimDatabase::setKeepAliveInterval(int ms)
{
    // An interval of 0 would make the timer fire on every pass of the event loop.
    env.opts.keepAliveMs = qMax(1, ms);
    keepAlive.setInterval(env.opts.keepAliveMs);
}

void SimDatabase::endStreams(bool reset)
{
    // Works on a copy with the member already cleared, so a dropConnection() during the loop
    // cannot disturb the walk.
    const QVector<Stream> open = streams;
    streams.clear();
    for (const Stream &s : open) {
        if (!connections.contains(s.connection))
            continue;
        if (reset) {
            // A reset discards what a split or joined stream still holds; the clean end below
            // sends it first.
            s.connection->resetConnection();
        } else {
            if (!s.queue.isEmpty())
                s.connection->sendChunk(s.queue);
            s.connection->endStream();
        }
    }
}

void SimDatabase::revokeStreams(const QByteArray &event)
{
    const QVector<Stream> open = streams;
    streams.clear();
    const QByteArray data =
        event == "auth_revoked" ? QByteArray("\"credential is no longer valid\"") : "null";
    for (const Stream &s : open) {
        if (!connections.contains(s.connection))
            continue;
        // Whatever a split or joined stream still holds goes out first, in order.
        if (!s.queue.isEmpty())
            s.connection->sendChunk(s.queue);
        s.connection->sendChunk("event: " + event + "\ndata: " + data + "\n\n");
        s.connection->endStream();
    }
}

void SimDatabase::dropConnection(HttpConnection *c)
{
    // Runs backwards so that removing an entry does not make the loop skip the next one.
    for (int i = streams.size() - 1; i >= 0; --i)
        if (streams[i].connection == c)
            streams.remove(i);
}

void SimDatabase::sendEvent(Stream &s, const QByteArray &event, const QJsonValue &data, const QString &path)
{
    if (s.cutAfter >= 0 && s.sent >= s.cutAfter)
        return; // already cut; the reset is on its way
    QByteArray text =
        "event: " + event + "\ndata: {\"path\":" + jsonText(path) + ",\"data\":" + jsonText(data) + "}\n\n";
    if (s.cutAfter >= 0 && s.sent + text.size() > s.cutAfter) {
        // A cut stream: deliver what fits, then drop the connection mid-stream.
        HttpConnection *c = s.connection;
        // With a limit of 100, 80 bytes sent and an event of 50, the first 20 bytes still go out.
        const int keep = int(s.cutAfter - s.sent);
        s.sent = s.cutAfter;
        c->sendTruncatedChunk(text, keep);
        // Deferred to the event loop because callers are still walking the streams. With c as
        // context, the call is dropped if the connection is deleted first.
        QTimer::singleShot(0, c, [c] { c->resetConnection(); });
        return;
    }
    s.sent += text.size();
    writeStream(s, text);
}

void SimDatabase::sendKeepAlives()
{
    for (Stream &s : streams) {
        QByteArray text = "event: keep-alive\ndata: null\n\n";
        // A keep-alive that would cross the limit is skipped, so the cut falls inside a put or
        // patch event. At 80 of 100 bytes its 30 bytes no longer fit.
        if (s.silent || (s.cutAfter >= 0 && s.sent + text.size() > s.cutAfter))
            continue;
        s.sent += text.size();
        writeStream(s, text);
    }
}

// The pointer goes stale as soon as streams gains or loses an entry.
SimDatabase::Stream *SimDatabase::streamOf(HttpConnection *c)
{
    for (Stream &s : streams)
        if (s.connection == c)
            return &s;
    return nullptr;
}

void SimDatabase::writeStream(Stream &s, const QByteArray &text)
{
    if (s.splitBytes <= 0 && s.joinMs <= 0) {
        s.connection->sendChunk(text);
        return;
    }
    s.queue += text;
    // One timer per stream is enough: text added meanwhile waits in the queue and leaves in order.
    if (s.draining)
        return;
    s.draining = true;
    QPointer<HttpConnection> alive(s.connection);
    // A split has joinMs 0 and starts on the next pass of the event loop; a join waits out its
    // window, counted from the first held event. The lambda keeps the connection, not the Stream,
    // because entries can move within the vector.
    QTimer::singleShot(s.joinMs, this, [this, alive] {
        if (alive)
            drainStream(alive);
    });
}

// Sends what a split or joined stream holds: one piece now, the rest later.
void SimDatabase::drainStream(HttpConnection *c)
{
    Stream *s = streamOf(c);
    if (!s || !connections.contains(c))
        return;
    if (s->queue.isEmpty()) {
        s->draining = false;
        return;
    }
    // With splitBytes 10, a queue of 25 bytes leaves as 10, 10 and 5.
    const int n = s->splitBytes > 0 ? qMin(s->splitBytes, s->queue.size()) : s->queue.size();
    const QByteArray piece = s->queue.left(n);
    s->queue.remove(0, n);
    const bool more = !s->queue.isEmpty();
    // Once the queue is empty, the next event starts a new timer and, for a join, a new window.
    s->draining = more;
    // Copied beforehand so that s is not used after sendChunk().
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

} // namespace cloudsim
