/*
 * Keeps named objects in memory, mirrored to a state folder when one is set, and answers upload,
 * list, download, plain file and signed requests from them. A finished upload of whatever kind
 * goes through putObject, which stamps times and generation and writes the folder. A resumable
 * upload opens in startSession and grows in sessionChunk, its bytes held in the session until the
 * total is there. The three download handlers find the object by its UTF-8 name and share
 * applyRange. Lists walk the same map in byte order, and the page token carries the position, so
 * no list state is kept between requests.
 */
#include "simstorage.h"
#include "simreply.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

namespace cloudsim {

static QList<QByteArray> pathSegments(const QByteArray &path)
{
    // Callers split first and percent-decode single segments afterwards, so a "%2F" stays inside
    // its segment. A leading slash makes segment 0 empty.
    return path.split('/');
}

static QByteArray crc32cText(const QByteArray &data)
{
    const quint32 c = crc32c(data);
    // The bytes are laid out highest first by hand, so the text is the same on any host; a
    // checksum of 0 gives "AAAAAA==".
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
    // Both hashes are worked out from the full data on each call, so a client that fetched an
    // object in pieces can check the joined result.
    resp->setHeader("x-goog-hash", "crc32c=" + crc32cText(data) + ",md5=" + md5Text(data));
    resp->setHeader("x-goog-stored-content-encoding", "identity");
    resp->setHeader("x-goog-stored-content-length", QByteArray::number(data.size()));
}

// Page tokens are opaque to clients and, like the service's, standard Base64
// that always holds "+", "/" and "=": a client must percent-encode them.
static const char tokenLead[] = "\xfb\xff\xbf";

static QByteArray makePageToken(char kind, const QByteArray &key)
{
    // lead, pad count, kind ':' key, pad: the lead's three bytes read "+/+/"
    const int pad = (3 + 1 + 2 + key.size()) % 3 == 0 ? 1 : 0; // so the text ends in "="
    // Six fixed bytes and the key "abc" make 9, which Base64 would encode without "=", so one zero
    // byte is added and the text ends in "==". The key "ab" makes 8 bytes, needs no pad and ends
    // in "=". The digit records the pad for readPageToken.
    return (QByteArray(tokenLead) + char('0' + pad) + kind + ':' + key + QByteArray(pad, '\0')).toBase64();
}

static bool readPageToken(const QByteArray &token, char *kind, QByteArray *key)
{
    // A character outside the Base64 alphabet makes the whole token invalid, which handleList
    // answers with 400.
    const auto decoded = QByteArray::fromBase64Encoding(token, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return false;
    QByteArray raw = *decoded;
    if (raw.size() < 6 || !raw.startsWith(tokenLead) || (raw[3] != '0' && raw[3] != '1'))
        return false;
    // The digit makePageToken stored tells how many bytes to cut from the end, so a key that
    // itself ends in a zero byte comes back unchanged.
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
    // A last byte of 0xff cannot be raised, so it is dropped and the one before it is raised
    // instead. "a/" becomes "a0", since "0" follows "/" in byte order; a prefix of nothing but
    // 0xff bytes ends up empty.
    while (!prefix.isEmpty() && quint8(prefix.back()) == 0xff)
        prefix.chop(1);
    if (!prefix.isEmpty())
        prefix.back() = char(quint8(prefix.back()) + 1);
    return prefix;
}

// Applies a "Range: bytes=..." header; false when it cannot be satisfied.
static bool applyRange(const HttpRequest &r, const QByteArray &data, HttpResponse *resp)
{
    const QByteArray range = r.header("Range").trimmed();
    // The full body with status 200 is the starting point. A range that is malformed or lists
    // several parts is ignored, and the client gets the whole object.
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
    // "bytes=-500" asks for the last 500 bytes. With only 300 stored, first is held at 0 and the
    // whole object goes out as a 206.
    if (dash == 0) {
        const qint64 n = spec.mid(1).toLongLong(&ok2);
        if (!ok2 || n <= 0)
            return true;
        first = qMax<qint64>(0, size - n);
        last = size - 1;
    } else {
        first = spec.left(dash).toLongLong(&ok1);
        // "bytes=100-" has no end, so the range runs to the last byte.
        last = dash + 1 < spec.size() ? spec.mid(dash + 1).toLongLong(&ok2) : size - 1;
        if (!ok1 || !ok2 || last < first)
            return true;
        // An end past the data is allowed and cut back. For 1000 bytes, "bytes=900-2000" becomes
        // 900 to 999, a body of 100 bytes with "bytes 900-999/1000".
        last = qMin(last, size - 1);
    }
    // An empty object ends here for every well-formed range, as first is at least 0 and size is 0.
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

// ---------------------------------------------------------------- objects and their state folder

void SimStorage::putObject(const QString &name, const QByteArray &data, const QByteArray &contentType)
{
    // Seconds come from the simulated clock, so the offset counts; the milliseconds are borrowed
    // from the real clock because env.now() has none.
    const QDateTime t =
        QDateTime::fromSecsSinceEpoch(env.now()).addMSecs(QDateTime::currentMSecsSinceEpoch() % 1000);
    // The index operator makes an entry for a new name and returns the old one otherwise, so an
    // overwrite keeps the first created time.
    StoredObject &o = objects[name.toUtf8()];
    if (!o.created.isValid())
        o.created = t;
    o.updated = t;
    o.data = data;
    o.contentType = contentType.isEmpty() ? QByteArray("application/octet-stream") : contentType;
    // The generation is the time in microseconds, but at least one more than before. It therefore
    // grows even when two writes share a millisecond or the clock is set back: 5000000 is followed
    // by 5000001.
    o.generation = qMax(o.generation + 1, t.toMSecsSinceEpoch() * 1000);
    if (!env.opts.stateDir.isEmpty()) {
        // The data goes to disk before the index, so the index does not name an object whose file
        // has not been written yet.
        writeStateFile(objectFile(name.toUtf8()), data);
        saveIndex();
    }
}

bool SimStorage::object(const QString &name, QByteArray *data, QByteArray *contentType) const
{
    // On false neither output is touched. Either pointer may be null, so a caller can just ask
    // whether the object exists.
    auto it = objects.constFind(name.toUtf8());
    if (it == objects.constEnd())
        return false;
    if (data)
        *data = it->data;
    if (contentType)
        *contentType = it->contentType;
    return true;
}

QStringList SimStorage::objectNames() const
{
    QStringList out;
    // Names come out in the map's key order, sorted by their UTF-8 bytes.
    for (auto it = objects.constBegin(); it != objects.constEnd(); ++it)
        out << QString::fromUtf8(it.key());
    return out;
}

void SimStorage::removeObject(const QString &name)
{
    // Removing a name that is not there changes nothing and reports nothing.
    objects.remove(name.toUtf8());
    if (!env.opts.stateDir.isEmpty()) {
        QFile::remove(objectFile(name.toUtf8()));
        saveIndex();
    }
}

void SimStorage::reset()
{
    objects.clear();
    // A client in the middle of a resumable upload gets a 404 for its next chunk.
    sessions.clear();
    if (!env.opts.stateDir.isEmpty()) {
        QDir(env.opts.stateDir + "/objects").removeRecursively();
        // The folder must be made again at once, because writing a state file does not create
        // missing folders.
        QDir().mkpath(env.opts.stateDir + "/objects");
        saveIndex();
    }
}

// Object data lies under a hash of the name, so no name reaches the file system.
QString SimStorage::objectFile(const QByteArray &name) const
{
    // The file name is 64 hex digits however long the object name is and whatever characters it
    // holds.
    return env.opts.stateDir + "/objects/" +
           QString::fromLatin1(QCryptographicHash::hash(name, QCryptographicHash::Sha256).toHex());
}

void SimStorage::load()
{
    const QString dir = env.opts.stateDir;
    // Without a state folder the store lives in memory only and starts empty.
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir + "/objects");
    // A missing or unreadable index parses to an empty object, so a first start simply finds
    // nothing.
    const QJsonObject index = QJsonDocument::fromJson(readStateFile(dir + "/objects.json")).object();
    // The index decides what exists: a data file without an entry in it is not loaded.
    for (auto it = index.begin(); it != index.end(); ++it) {
        const QJsonObject m = it.value().toObject();
        StoredObject o;
        o.data = readStateFile(objectFile(it.key().toUtf8()));
        o.contentType = m.value("contentType").toString().toLatin1();
        // The number passes through a double. Microseconds since 1970 are around 1.7e15, below the
        // 9.0e15 up to which a double holds every integer, so nothing is lost.
        o.generation = qint64(m.value("generation").toDouble());
        o.created = QDateTime::fromString(m.value("timeCreated").toString(), Qt::ISODateWithMs);
        o.updated = QDateTime::fromString(m.value("updated").toString(), Qt::ISODateWithMs);
        objects.insert(it.key().toUtf8(), o);
    }
}

void SimStorage::saveIndex()
{
    if (env.opts.stateDir.isEmpty())
        return;
    QJsonObject index;
    // The whole index is written anew on each change, with times in the rfc3339 form that load
    // parses, milliseconds included.
    for (auto it = objects.constBegin(); it != objects.constEnd(); ++it)
        index.insert(QString::fromUtf8(it.key()),
                     QJsonObject{{"contentType", QString::fromLatin1(it->contentType)},
                                 {"generation", double(it->generation)},
                                 {"timeCreated", rfc3339(it->created)},
                                 {"updated", rfc3339(it->updated)}});
    writeStateFile(env.opts.stateDir + "/objects.json", QJsonDocument(index).toJson());
}

QJsonObject SimStorage::objectResource(const QString &name, const StoredObject &o) const
{
    const QByteArray gen = QByteArray::number(o.generation);
    const QString bucket = env.opts.bucket;
    // Encoding turns "/" into "%2F", so "a/b" becomes the single segment "a%2Fb" that
    // handleObjectGet needs to find the object again.
    const QString self = env.baseUrl() + "/storage/v1/b/" + bucket + "/o/" +
                         QString::fromLatin1(QUrl::toPercentEncoding(name));
    // size and generation are strings, since a JSON reader that uses doubles could round large
    // 64-bit numbers.
    return QJsonObject{
        {"kind", "storage#object"},
        {"id", bucket + "/" + name + "/" + QString::fromLatin1(gen)},
        {"selfLink", self},
        {"mediaLink", self + "?generation=" + QString::fromLatin1(gen) + "&alt=media"},
        {"name", name},
        {"bucket", bucket},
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

// ---------------------------------------------------------------- upload

using MimePart = QPair<QByteArray, QByteArray>; // content type, body

// The parts between the delimiters of a multipart body.
static bool mimeParts(const QByteArray &body, const QByteArray &delimiter, QList<MimePart> *parts,
                      QString *error)
{
    // Body "--b", CRLF, "H", blank line, "D", CRLF, "--b--": the part runs from 5 to 11 and holds
    // "H" as head and "D" as body. pos then becomes 13, on the closing delimiter, and the "--"
    // after it ends the loop. A body without the delimiter gives no parts and returns true, so the
    // caller must check the count.
    int pos = body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        if (body.mid(pos, 2) == "--")
            break; // the closing delimiter
        if (body.mid(pos, 2) == "\r\n")
            pos += 2;
        else if (body.mid(pos, 1) == "\n")
            pos += 1;
        // The line break before a delimiter belongs to the delimiter, so it is searched for with
        // it and does not end up in the media bytes.
        const int next = body.indexOf("\r\n" + delimiter, pos);
        if (next < 0) {
            *error = "Invalid multipart request: missing closing boundary.";
            return false;
        }
        const QByteArray part = body.mid(pos, next - pos);
        // Only the first blank line ends the headers, so media that holds blank lines of its own
        // stays whole.
        int headEnd = part.indexOf("\r\n\r\n");
        if (headEnd < 0) {
            *error = "Invalid multipart request: a part without headers.";
            return false;
        }
        QByteArray partType;
        // Splitting at "\n" leaves a "\r" on each line, which trimmed removes. A part without a
        // Content-Type keeps an empty type.
        for (const QByteArray &line : part.left(headEnd).split('\n')) {
            const int colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == "content-type")
                partType = line.mid(colon + 1).trimmed();
        }
        parts->append({partType, part.mid(headEnd + 4)});
        // Steps over the line break only, so pos stands on the delimiter, where the top of the
        // loop expects it.
        pos = next + 2;
    }
    return true;
}

// A multipart/related body as the service takes it: the object resource as
// JSON, then the media, each part with its own Content-Type.
static bool parseMultipartUpload(const HttpRequest &r, QJsonObject *metadata, QByteArray *data,
                                 QByteArray *contentType, QString *error)
{
    const QByteArray type = r.header("Content-Type");
    // The search runs on a lowered copy, but the boundary is cut from the original, because
    // boundaries are case-sensitive. 9 is the length of "boundary=".
    const int at = type.toLower().indexOf("boundary=");
    if (!type.toLower().startsWith("multipart/related") || at < 0) {
        *error = "Invalid multipart request with 0 mime parts.";
        return false;
    }
    QByteArray boundary = type.mid(at + 9);
    // Parameters may follow the boundary, and the value may stand in quotes; both are stripped
    // before it is compared with the body.
    const int semi = boundary.indexOf(';');
    if (semi >= 0)
        boundary.truncate(semi);
    boundary = boundary.trimmed();
    if (boundary.startsWith('"') && boundary.endsWith('"') && boundary.size() >= 2)
        boundary = boundary.mid(1, boundary.size() - 2);
    QList<MimePart> parts;
    if (!mimeParts(r.body, "--" + boundary, &parts, error))
        return false;
    // Exactly two parts, metadata then media. This also catches a body in which the boundary never
    // occurs, as mimeParts returns an empty list for it.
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

// cutAt matters only for a chunk of a resumable session: zero or more means the body broke off
// after that many bytes, below zero means it arrived whole. The other upload types ignore it.
HttpResponse SimStorage::handleUpload(const HttpRequest &r, qint64 cutAt)
{
    const QList<QByteArray> segs = pathSegments(r.path);
    // "", upload, storage, v1, b, <bucket>, o
    if (segs.size() != 7 || segs[4] != "b" || segs[6] != "o")
        return apiError(404, "Not Found", "notFound");
    // The session URI is the session's credential: no token is asked for.
    if (r.queryItem("uploadType") == "resumable" && r.hasQueryItem("upload_id"))
        return sessionChunk(r, cutAt);
    if (r.method != "POST")
        return apiError(405, "Method Not Allowed", "httpMethodNotAllowed");
    HttpResponse err;
    // Credentials come before the bucket check, so a caller that fails them does not learn whether
    // the bucket exists. authorize leaves the refusal to send in err.
    if (!tokens.authorize(r, "storage.objects.create", true, &err))
        return err;
    const QString bucket = QString::fromUtf8(percentDecode(segs[5]));
    if (bucket != env.opts.bucket)
        return apiError(404, "The specified bucket does not exist.", "notFound");
    if (!r.hasQueryItem("uploadType"))
        return apiError(
            400,
            "Upload requests must include an uploadType URL parameter and a URL path beginning with "
            "/upload/",
            "wrongUrlForUpload");
    const QByteArray uploadType = r.queryItem("uploadType");
    if (uploadType == "resumable")
        return startSession(r, bucket);
    if (uploadType != "media" && uploadType != "multipart")
        return apiError(400, "Unsupported upload type: " + QString::fromUtf8(uploadType), "invalid");
    // The request must say how its body ends, by a length or by chunked coding, even if the body
    // is empty.
    if (r.header("Content-Length").isEmpty() && !r.header("Transfer-Encoding").toLower().contains("chunked"))
        return apiError(411, "Length Required", "required");
    QString name = QString::fromUtf8(r.queryItem("name"));
    QByteArray data = r.body, contentType = r.header("Content-Type");
    if (uploadType == "multipart") {
        QJsonObject metadata;
        QString error;
        if (!parseMultipartUpload(r, &metadata, &data, &contentType, &error))
            return apiError(400, error, "invalid");
        // The metadata part has the last word: its name replaces the one in the query, and its
        // contentType the one on the media part.
        if (metadata.contains("name"))
            name = metadata.value("name").toString();
        if (metadata.contains("contentType"))
            contentType = metadata.value("contentType").toString().toLatin1();
    }
    // Tested only now, because a multipart upload may bring its name in the metadata.
    if (name.isEmpty())
        return apiError(400, "Required", "required");
    putObject(name, data, contentType);
    // The object is read back after putObject, so the answer carries the new generation and times.
    return jsonResponse(200, objectResource(name, objects.value(name.toUtf8())));
}

// ---------------------------------------------------------------- resumable uploads

HttpResponse SimStorage::startSession(const HttpRequest &r, const QString &bucket)
{
    QString name = QString::fromUtf8(r.queryItem("name"));
    QByteArray contentType = r.header("X-Upload-Content-Type");
    // The body is optional. When present it must be a JSON object, and its name and contentType
    // replace those from the query and header.
    if (!r.body.isEmpty()) {
        if (!r.header("Content-Type").toLower().startsWith("application/json"))
            return apiError(400, "Metadata part is too large or not a JSON object.", "invalid");
        QJsonParseError e;
        const QJsonDocument doc = QJsonDocument::fromJson(r.body, &e);
        if (e.error != QJsonParseError::NoError || !doc.isObject())
            return apiError(400, "Metadata part is too large or not a JSON object.", "invalid");
        const QJsonObject meta = doc.object();
        if (meta.contains("name"))
            name = meta.value("name").toString();
        if (meta.contains("contentType"))
            contentType = meta.value("contentType").toString().toLatin1();
    }
    if (name.isEmpty())
        return apiError(400, "Required", "required");
    UploadSession session;
    // The announced size is optional too. sessionChunk treats a total below 0 as unknown, so a
    // negative value is refused here.
    const QByteArray length = r.header("X-Upload-Content-Length");
    if (!length.isEmpty()) {
        bool ok = false;
        session.total = length.toLongLong(&ok);
        if (!ok || session.total < 0)
            return apiError(400, "Invalid X-Upload-Content-Length", "invalid");
    }
    session.name = name;
    session.contentType = contentType;
    // Uses the simulated clock, so moving the clock offset forward can make a session expire.
    session.started = env.now();
    const QByteArray id = randomToken(24);
    sessions.insert(id, session);
    HttpResponse resp;
    // The client sends its chunks to this address. upload_id together with uploadType=resumable is
    // what makes handleUpload pass them to sessionChunk without a token check.
    resp.setHeader("Location", env.baseUrl().toUtf8() + "/upload/storage/v1/b/" + QUrl::toPercentEncoding(bucket) +
                                   "/o?uploadType=resumable&name=" + QUrl::toPercentEncoding(name) +
                                   "&upload_id=" + id);
    resp.setHeader("X-GUploader-UploadID", id);
    return resp;
}

// "bytes A-B/T", "bytes A-B/*" or "bytes */T" (T may be "*" only with a range).
static bool parseContentRange(const QByteArray &header, qint64 *first, qint64 *last, qint64 *total)
{
    if (!header.startsWith("bytes "))
        return false;
    const QByteArray spec = header.mid(6).trimmed();
    const int slash = spec.indexOf('/');
    if (slash < 0)
        return false;
    const QByteArray range = spec.left(slash), size = spec.mid(slash + 1);
    bool ok = true;
    *total = size == "*" ? -1 : size.toLongLong(&ok);
    if (!ok || (*total < -1))
        return false;
    if (range == "*") {
        *first = *last = -1;
        return *total >= 0;
    }
    const int dash = range.indexOf('-');
    bool okA = false, okB = false;
    *first = range.left(dash).toLongLong(&okA);
    *last = range.mid(dash + 1).toLongLong(&okB);
    // "bytes 0-262143/524288" passes. "bytes 0-9/9" does not, because last counts from 0 and must
    // lie below the total. A missing dash gives an index of -1 and fails the first test.
    return dash > 0 && okA && okB && *first >= 0 && *last >= *first && (*total < 0 || *last < *total);
}

HttpResponse SimStorage::sessionChunk(const HttpRequest &r, qint64 cutAt)
{
    if (r.method != "PUT" && r.method != "POST")
        return apiError(405, "Method Not Allowed", "httpMethodNotAllowed");
    auto it = sessions.find(r.queryItem("upload_id"));
    if (it == sessions.end())
        return apiError(404, "No such upload session.", "notFound");
    // A reference into the map, so changes below are kept; it must not be used once the session is
    // erased.
    UploadSession &s = *it;
    if (env.now() - s.started > kUploadSessionSeconds) {
        sessions.erase(it);
        return apiError(410, "The requested upload session has expired.", "gone");
    }
    // A finished session stays known, so a client that missed the final answer can ask again and
    // get the resource. If the object has been removed since, the answer is 410.
    if (s.complete) {
        auto obj = objects.constFind(s.name.toUtf8());
        if (obj != objects.constEnd())
            return jsonResponse(200, objectResource(s.name, *obj));
        return apiError(410, "The upload session has ended.", "gone");
    }
    if (r.header("Content-Length").isEmpty())
        return apiError(411, "Length Required", "required");
    const qint64 kept = s.data.size();
    qint64 first = -1, last = -1, total = -1;
    const QByteArray rangeHeader = r.header("Content-Range");
    if (!rangeHeader.isEmpty() && !parseContentRange(rangeHeader, &first, &last, &total))
        return apiError(400, "Failed to parse Content-Range header.", "badContent");
    if (rangeHeader.isEmpty()) {
        // The whole object in one request.
        first = 0;
        last = r.body.size() - 1;
        // An empty body gives first 0, last -1 and total 0. The length check below still holds, as
        // -1 - 0 + 1 is 0, and an empty object is stored.
        total = r.body.size();
        if (kept != 0)
            return apiError(400, "Invalid request. The upload has already begun.", "invalid");
    }
    // Either side may be unknown; only two known totals can disagree.
    if (total >= 0 && s.total >= 0 && total != s.total)
        return apiError(400, "The total size differs from the one given before.", "invalid");
    if (first < 0) {
        // A status query.
        if (!r.body.isEmpty())
            return apiError(400, "A status query carries no body.", "invalid");
    } else {
        // Later steps work out positions from first and the body size, so the two must agree with
        // the header.
        if (r.body.size() != last - first + 1)
            return apiError(400, "The body does not match its Content-Range.", "invalid");
        // A chunk sent again may begin inside what was kept (that part is
        // dropped), never past it.
        if (first > kept)
            return apiError(400,
                            QString("Invalid request.  According to the Content-Range header, the upload offset "
                                    "is %1 byte(s), which exceeds already uploaded size of %2 byte(s).")
                                .arg(first)
                                .arg(kept),
                            "invalid");
    }
    // Remembered for later chunks, which may give "*" as their total.
    if (total >= 0)
        s.total = total;
    if (first >= 0) {
        const bool final = s.total >= 0 && last + 1 == s.total;
        if (cutAt >= 0) {
            // Only whole quanta of what arrived before the cut are kept.
            const qint64 arrived = qMin<qint64>(cutAt, r.body.size());
            // Integer division rounds down to whole quanta. With a quantum of 262144, first and
            // kept at 262144 and 300000 bytes arrived, end is 524288 and 262144 bytes are added.
            // If end is not past kept, nothing new arrived and the session stays as it was. A cut
            // chunk does not complete the upload, even if it brings the last byte.
            const qint64 end = first + arrived / kChunkQuantum * kChunkQuantum;
            if (end > kept)
                s.data.append(r.body.constData() + (kept - first), int(end - kept));
            return HttpResponse();
        }
        // Only the chunk that reaches the known total may have an odd length. While the total is
        // unknown, no chunk counts as final.
        if (!final && r.body.size() % kChunkQuantum != 0)
            return apiError(400,
                            QString("Invalid request. The number of bytes uploaded is required to be a multiple "
                                    "of %1, except for the final request. The received request contained %2 "
                                    "bytes.")
                                .arg(kChunkQuantum)
                                .arg(r.body.size()),
                            "invalid");
        s.data.append(r.body.constData() + (kept - first), int(r.body.size() - (kept - first)));
    }
    if (s.total >= 0 && s.data.size() == s.total) {
        s.complete = true;
        putObject(s.name, s.data, s.contentType);
        // The stored object has the bytes now. The session itself stays, marked complete, to
        // answer repeated requests.
        s.data.clear();
        return jsonResponse(200, objectResource(s.name, objects.value(s.name.toUtf8())));
    }
    HttpResponse resp;
    // 308 tells the client to go on. With 262144 bytes kept the header reads "bytes=0-262143";
    // with none it is left out, as no range can describe zero bytes.
    resp.status = 308;
    if (!s.data.isEmpty())
        resp.setHeader("Range", "bytes=0-" + QByteArray::number(s.data.size() - 1));
    return resp;
}

// ---------------------------------------------------------------- download and list

HttpResponse SimStorage::handleObjectGet(const HttpRequest &r)
{
    const QList<QByteArray> segs = pathSegments(r.path);
    // "", storage, v1, b, <bucket>, o, <object>: a "/" inside a name must travel as %2F.
    if (segs.size() != 7 || segs[3] != "b" || segs[5] != "o" || segs[6].isEmpty())
        return apiError(404, "Not Found", "notFound");
    if (r.method != "GET" && r.method != "HEAD")
        return apiError(405, "Method Not Allowed", "httpMethodNotAllowed");
    HttpResponse err;
    if (!tokens.authorize(r, "storage.objects.get", false, &err))
        return err;
    const QString bucket = QString::fromUtf8(percentDecode(segs[4]));
    if (bucket != env.opts.bucket)
        return apiError(404, "The specified bucket does not exist.", "notFound");
    const QString name = QString::fromUtf8(percentDecode(segs[6]));
    auto it = objects.constFind(name.toUtf8());
    if (it == objects.constEnd())
        return apiError(404, "No such object: " + bucket + "/" + name, "notFound");
    const QByteArray alt = r.queryItem("alt");
    // Without alt the client gets the metadata; the bytes must be asked for with alt=media.
    if (alt.isNull() || alt == "json")
        return jsonResponse(200, objectResource(name, *it));
    if (alt != "media")
        return apiError(400, "Invalid value for alt: " + QString::fromUtf8(alt), "invalidParameter");
    HttpResponse resp;
    resp.setHeader("Content-Type", it->contentType);
    resp.setHeader("X-Goog-Generation", QByteArray::number(it->generation));
    // Built like the etag in objectResource, so metadata and media show the same tag for one
    // generation.
    resp.setHeader("ETag", QByteArray::number(it->generation).toBase64());
    setStoredHeaders(&resp, it->data);
    // The result needs no check: for a range that cannot be met, resp already holds status 416 and
    // an empty body.
    applyRange(r, it->data, &resp);
    return resp;
}

// One list request in parsed form. after holds the full object name or prefix where the last page
// stopped, and afterKind tells which of the two it is.
struct SimStorage::ListQuery
{
    QByteArray prefix;
    QByteArray delimiter;
    int max = 0;
    char afterKind = 0; // 'o': after an object, 'p': after a prefix, 0: from the start
    QByteArray after;
};

HttpResponse SimStorage::handleList(const HttpRequest &r)
{
    // routeOf lets only six-segment paths through to here, and the bucket is the fifth.
    const QString bucket = QString::fromUtf8(percentDecode(pathSegments(r.path).value(4)));
    if (r.method != "GET")
        return apiError(405, "Method Not Allowed", "httpMethodNotAllowed");
    HttpResponse err;
    if (!tokens.authorize(r, "storage.objects.list", false, &err))
        return err;
    if (bucket != env.opts.bucket)
        return apiError(404, "The specified bucket does not exist.", "notFound");
    ListQuery q;
    q.prefix = r.queryItem("prefix");
    q.delimiter = r.queryItem("delimiter");
    // The configured page size is the upper limit. maxResults can only lower it, and 0 counts as
    // not given.
    q.max = env.opts.listPageSize;
    if (r.hasQueryItem("maxResults")) {
        bool ok = false;
        const int m = r.queryItem("maxResults").toInt(&ok);
        if (!ok || m < 0)
            return apiError(400, "Invalid value for maxResults", "invalidParameter");
        if (m > 0)
            q.max = qMin(q.max, m);
    }
    if (r.hasQueryItem("pageToken") && !readPageToken(r.queryItem("pageToken"), &q.afterKind, &q.after))
        return apiError(400, "Invalid Value", "invalid");
    return jsonResponse(200, listPage(q));
}

QJsonObject SimStorage::listPage(const ListQuery &q) const
{
    QJsonArray items, prefixes;
    QByteArray lastPrefix, lastKey, lastSeen;
    char lastKind = 0;
    int count = 0, scanned = 0;
    bool more = false, scanStop = false;
    // After a prefix the walk starts behind all names under it, for "a/" at "a0". After an object
    // it starts at that name, which the loop then skips.
    const QByteArray start = q.afterKind == 'p' ? pastPrefix(q.after) : q.after;
    // With delimiter "/" and after "a/x", lastPrefix becomes "a/", so the remaining names under
    // "a/" do not list that prefix a second time.
    if (q.afterKind == 'o' && !q.delimiter.isEmpty()) {
        // A page that stopped inside a prefix: the rest of it was listed already.
        const int d = q.after.mid(q.prefix.size()).indexOf(q.delimiter);
        if (d >= 0)
            lastPrefix = q.after.left(q.prefix.size() + d + q.delimiter.size());
    }
    // Keys are sorted and the walk starts no lower than the prefix, so the first key without the
    // prefix ends it.
    for (auto it = objects.lowerBound(qMax(q.prefix, start)); it != objects.end(); ++it) {
        const QByteArray &key = it.key();
        if (!key.startsWith(q.prefix))
            break;
        if ((q.afterKind == 'o' && key == q.after) || (q.afterKind == 'p' && key.startsWith(q.after)))
            continue;
        if (env.opts.listScanLimit > 0 && scanned == env.opts.listScanLimit) {
            // The service stops after looking at so many names, full page or not.
            more = scanStop = true;
            break;
        }
        ++scanned;
        // Noted even for names folded into a prefix, so that a scan stop can resume right behind
        // the last name looked at.
        lastSeen = key;
        const QByteArray rest = key.mid(q.prefix.size());
        const int d = q.delimiter.isEmpty() ? -1 : rest.indexOf(q.delimiter);
        const QByteArray p = d >= 0 ? q.prefix + rest.left(d + q.delimiter.size()) : QByteArray();
        // Names under one prefix are neighbours in the sorted map, so comparing with the last
        // prefix is enough to list it once. They do not count towards the page size.
        if (d >= 0 && p == lastPrefix)
            continue;
        // Tested only when another entry is at hand, so a list that just fills the page gets no
        // token.
        if (count == q.max) {
            more = true;
            break;
        }
        if (d >= 0) {
            prefixes.append(QString::fromUtf8(p));
            lastPrefix = lastKey = p;
            lastKind = 'p';
        } else {
            items.append(objectResource(QString::fromUtf8(key), it.value()));
            lastKey = key;
            lastKind = 'o';
        }
        ++count;
    }
    QJsonObject out{{"kind", "storage#objects"}};
    // Names a/1, a/2, b, c with delimiter "/" and a page size of 2 give the prefix "a/" and the
    // item b; c finds the page full. The token then holds 'o' and "b", and the next page starts
    // with c. A scan stop uses the last name seen instead, even if the page is empty.
    if (more)
        out.insert("nextPageToken", QString::fromLatin1(scanStop ? makePageToken('o', lastSeen)
                                                                 : makePageToken(lastKind, lastKey)));
    if (!prefixes.isEmpty())
        out.insert("prefixes", prefixes);
    if (!items.isEmpty())
        out.insert("items", items);
    return out;
}

// The object name is all that follows the 7 characters of "/files/", percent-decoded as a whole,
// so slashes in it may be sent plain or encoded. No token or signature is asked for.
HttpResponse SimStorage::handleFile(const HttpRequest &r) const
{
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
        applyRange(r, it->data, &resp);
    }
    return resp;
}

// ---------------------------------------------------------------- signed URLs

// The refusal a signed URL's parameters earn before its signature is looked
// at; status 200 when they pass.
static HttpResponse signedParameterRefusal(const HttpRequest &r, qint64 now)
{
    const QByteArray id = r.queryItem("GoogleAccessId");
    const QByteArray expires = r.queryItem("Expires");
    const QByteArray signatureText = r.queryItem("Signature");
    // A request with none of the three parameters counts as anonymous; one with some missing or
    // empty is told what is required.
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
    // A URL is still good in the very second it expires. now comes from the simulated clock, so a
    // clock offset can expire it.
    if (expiry < now)
        return xmlError(403, "ExpiredToken", "The provided token has expired.",
                        "<Details>Request signature expired at: " +
                            rfc3339(QDateTime::fromSecsSinceEpoch(expiry)).toLatin1() + "</Details>");
    return HttpResponse();
}

// The string to sign as the V2 scheme defines it, from what this request carries.
static QByteArray stringToSign(const HttpRequest &r, const QString &bucket, const QString &name)
{
    QByteArray ext;
    QList<QPair<QByteArray, QByteArray>> goog;
    for (const auto &h : r.headers)
        if (h.first.toLower().startsWith("x-goog-"))
            goog.append({h.first.toLower(), h.second.trimmed()});
    // Names are in lower case and values trimmed, then sorted, so the order and case in which a
    // client sends these headers do not alter the result.
    std::sort(goog.begin(), goog.end());
    for (const auto &g : goog)
        ext += g.first + ':' + g.second + '\n';
    // A missing header still takes its line, left empty: a plain GET begins with "GET", two empty
    // lines and the Expires value. A HEAD is signed as HEAD, since the request's own method goes
    // in.
    const QByteArray lead = r.method + '\n' + r.header("Content-MD5") + '\n' + r.header("Content-Type") +
                            '\n' + r.queryItem("Expires") + '\n' + ext;
    // The decoded name is encoded afresh with "/" kept, so "a%2Fb" and "a/b" in the URL lead to
    // the same string.
    return lead + '/' + QUrl::toPercentEncoding(bucket) + '/' + QUrl::toPercentEncoding(name, "/");
}

HttpResponse SimStorage::handleSigned(const HttpRequest &r)
{
    if (r.method != "GET" && r.method != "HEAD")
        return xmlError(405, "MethodNotAllowed",
                        "The specified method is not allowed against this resource.");
    const QByteArray bucketRaw = pathSegments(r.path).value(1);
    const QString bucket = QString::fromUtf8(percentDecode(bucketRaw));
    // Skips the slash, the bucket as sent and the next slash: for "/bkt/a/b" that is 5 characters,
    // leaving "a/b". The raw length is used because the decoded bucket may be shorter.
    const QString name = QString::fromUtf8(percentDecode(r.path.mid(1 + bucketRaw.size() + 1)));
    const HttpResponse refusal = signedParameterRefusal(r, env.now());
    if (refusal.status != 200)
        return refusal;
    const QByteArray canonical = stringToSign(r, bucket, name);
    const auto sig =
        QByteArray::fromBase64Encoding(r.queryItem("Signature"), QByteArray::AbortOnBase64DecodingErrors);
    const bool idKnown = QString::fromUtf8(r.queryItem("GoogleAccessId")) == env.opts.accountEmail;
    // sig is empty when the text was not valid Base64, so it is tested before it is read. The
    // refusal returns the string the server built, for the client to compare with its own.
    if (!idKnown || !sig || !verifier.verify(canonical, *sig))
        return xmlError(
            403, "SignatureDoesNotMatch",
            "The request signature we calculated does not match the signature you provided. Check your "
            "Google secret key and signing method.",
            "<StringToSign>" + xmlEscape(canonical) + "</StringToSign>");
    // Bucket and object are looked up only after the signature holds, so a caller without a valid
    // one cannot find out what exists.
    if (bucket != env.opts.bucket)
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
    // A range is not part of the signed string, so one signed URL can serve a download in several
    // pieces.
    applyRange(r, it->data, &resp);
    return resp;
}

} // namespace cloudsim
