/*
 * Moves objects between a storage bucket and local files or byte arrays over HTTP, and keeps a
 * local folder in step with a cloud folder by comparing revision maps named dirmap. Requests that
 * carry the access token go through sendAuthorized, which renews a refused token once and sends
 * again. A folder download compares both maps, fetches new files straight into place and stages
 * changed ones; installChangedFiles then moves the staged copies in and raises their revisions, so
 * it has to follow downloadFolder on the same object. The two share changedList and staged, while
 * lastFetchError and lastFetchStatus carry the reason of a failed fetch to fetchMap. A folder
 * upload sends the files first and the map last.
 */
#include "gcloud/gcloud.h"

#include "base/config.h"
#include "base/logging.h"
#include "base/pathguard.h"
#include "base/safefile.h"
#include "base/dirmap.h"
#include "gcloud/webfile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeDatabase>
#include <QNetworkReply>
#include <QSaveFile>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// A listing never has more pages than this; a server that keeps sending
// tokens is not followed for ever.
constexpr int kMaxListPages = 10000;
// Added to the current UTC time in seconds: a link signed at 1000 carries the expiry 4600.
constexpr int kSignedUrlLifetimeSeconds = 3600;
// Error number of an HTTP 404 (ContentNotFoundError).
constexpr int kNotFound = 203;
// The one status after which sendAuthorized fetches a new token and sends again.
constexpr int kUnauthorized = 401;
// A file above this size goes up through a resumable session, whose chunks
// move faster than one streamed body and survive a cut connection.
constexpr qint64 kResumableAboveBytes = 8 * 1024 * 1024;
// Sessions started for one file when the service ends one (404 or 410).
constexpr int kMaxUploadSessions = 2;
constexpr int kNotFoundStatus = 404;
constexpr int kGoneStatus = 410;
// A session URI longer than this is not one.
constexpr int kMaxSessionUriBytes = 8192;

// Gives a base that callers extend with a path starting with a slash, so the result has a scheme
// and no slash at its end: "host//" loses both slashes and gains the https scheme. Empty when
// neither key is set.
QString hostFromConfig(const char *key, const char *fallbackKey = nullptr)
{
    QString host = VelmoConfig::global().value(QLatin1String(key));
    if (host.isEmpty() && fallbackKey)
        host = VelmoConfig::global().value(QLatin1String(fallbackKey));
    // Returned before the scheme is added, or an unset host would come back as a bare scheme and
    // no longer count as empty.
    if (host.isEmpty())
        return host;
    // A value that names its own scheme keeps it, so a plain http server can be configured.
    if (!host.contains(QLatin1String("://")))
        host.prepend(QLatin1String("https://"));
    while (host.endsWith('/'))
        host.chop(1);
    return host;
}

// name -> revision of a parsed dirmap; the first line of a name wins.
QHash<QString, int> revisionsByName(const QStringList &names, const QList<int> &revisions)
{
    QHash<QString, int> byName;
    // Runs backwards because insert overwrites: for the names a, b, a with revisions 3, 5, 7, a
    // goes in as 7 and ends as 3. Both lists must have the same length, as one index reads both.
    for (int i = names.size() - 1; i >= 0; --i)
        byName.insert(names.at(i), revisions.at(i));
    return byName;
}

// Back to the start of a device before a request is sent again: an upload
// reads it from the start, a download overwrites what the refused reply left.
bool rewind(QIODevice *device, bool truncate)
{
    if (!device->seek(0))
        return false;
    if (!truncate)
        return true;
    // A QBuffer is not a QFileDevice and has no resize, so its byte array is emptied instead; the
    // position is already 0 from the seek above.
    if (auto *buffer = qobject_cast<QBuffer *>(device)) {
        buffer->buffer().clear();
        return true;
    }
    // Covers QFile as well as the QSaveFile that downloadAs passes in.
    if (auto *file = qobject_cast<QFileDevice *>(device))
        return file->resize(0);
    // A device of another kind cannot be emptied here, so the second request is refused rather
    // than written over leftover bytes.
    return false;
}

// A buffer that takes at most `limit` bytes and remembers that more came;
// a write past the limit fails, so nothing beyond it is held.
class BoundedBuffer : public QBuffer
{
public:
    BoundedBuffer(QByteArray *bytes, qint64 limit) : QBuffer(bytes), limit(limit) {}
    bool overflowed() const { return over; }

protected:
    qint64 writeData(const char *data, qint64 len) override
    {
        if (pos() == 0)
            over = false; // a request sent again starts afresh
        // A write that would cross the limit is refused whole. With a limit of 10 and 8 bytes
        // held, 2 more fit, but 3 are refused, and after that even a single byte is, until the
        // position is back at 0.
        if (over || pos() + len > limit) {
            over = true;
            return -1;
        }
        return QBuffer::writeData(data, len);
    }

private:
    qint64 limit;
    bool over = false;
};

} // namespace

// A bucket name passed in wins over the configured one. If both are empty the object still exists,
// but storageOn is false and transfers are refused.
GCloud::GCloud(QByteArray bucketName, QObject *parent) : QObject(parent), bucket(bucketName)
{
    if (bucket.isEmpty())
        bucket = VelmoConfig::global().value(QStringLiteral("storage/bucket")).toUtf8();
}

GCloud::~GCloud() = default;

// Encodes slashes too, so "a/b" becomes "a%2Fb" and an object name stays one path segment or one
// query value. The result is plain ASCII, which lets callers use fromLatin1 without loss.
QByteArray GCloud::encodeName(const QString &text) { return QUrl::toPercentEncoding(text); }

// Only the bucket and the API host are required; the upload and download hosts fall back to the
// API host when they are not set.
bool GCloud::storageOn() const
{
    return !bucket.isEmpty()
           && VelmoConfig::global().serviceConfigured(QStringLiteral("cloud storage"),
                                                      {QStringLiteral("storage/apiHost")});
}

QString GCloud::apiBase() const { return hostFromConfig("storage/apiHost"); }

QString GCloud::uploadBase() const { return hostFromConfig("storage/uploadHost", "storage/apiHost"); }

QString GCloud::downloadBase() const { return hostFromConfig("storage/downloadHost", "storage/apiHost"); }

// The alt=media parameter asks for the object's content; without it the service answers with JSON
// metadata about the object.
QByteArray GCloud::objectUrl(const QString &name) const
{
    return apiBase().toUtf8() + "/storage/v1/b/" + bucket + "/o/" + encodeName(name) + "?alt=media";
}

// Built anew for each attempt, so the second one in sendAuthorized carries the renewed token.
QHash<QByteArray, QByteArray> GCloud::authHeaders() const
{
    QHash<QByteArray, QByteArray> h;
    h.insert("Authorization", "Bearer " + token.accessToken());
    return h;
}

// Calls send once, and a second time only after a 401. The callback returns whether the request
// succeeded and stores its HTTP status. The device is the one the callback reads or fills, needed
// here only to rewind it; callers whose callback makes its own device pass null. Truncate is true
// for downloads, where the device receives data.
bool GCloud::sendAuthorized(QIODevice *device, bool truncate, const AuthorizedSend &send)
{
    // Stays 0 when the callback fails before it has a status, for instance because a buffer would
    // not open; that failure is not tried again.
    int status = 0;
    if (send(authHeaders(), &status))
        return true;
    if (status != kUnauthorized)
        return false;
    qCInfo(lcCloud) << "storage refused the access token; fetching a new one";
    token.dropToken();
    if (!token.getToken())
        return false;
    // The refused attempt may have read the upload to its end or written an error body into the
    // download, so the device has to be put back first.
    if (device && !rewind(device, truncate))
        return false;
    // The second answer is final, even if it is another 401.
    return send(authHeaders(), &status);
}

// Sends the whole device as one request body. The device must be open and at its start; on a retry
// sendAuthorized rewinds it.
bool GCloud::postAuthorized(const QString &url, QIODevice *device, const QByteArray &type, bool reportProgress)
{
    return sendAuthorized(device, false, [&](QHash<QByteArray, QByteArray> headers, int *status) {
        // The callback takes the headers by value, so these additions stay within one attempt.
        headers.insert("Content-Length", QByteArray::number(device->size()));
        headers.insert("Content-Type", type);
        Webfile web(url, headers, nullptr);
        // Stays an empty connection when no progress is wanted; disconnecting that does nothing.
        QMetaObject::Connection progress;
        if (reportProgress)
            progress = connect(&web, &Webfile::signalProgress, this, &GCloud::uploadProgress);
        const bool sent = web.post(device);
        disconnect(progress);
        *status = web.httpStatus();
        web.abortReply();
        return sent;
    });
}

// Works in two steps: a small JSON request opens a session whose address comes back in the
// Location header, then the file goes to that address. A session that ended with 404 or 410 is
// replaced by a new one up to the limit, a timeout falls back to one streamed body sent to
// mediaUrl, and any other failure ends the upload.
bool GCloud::uploadResumable(const QString &name, QIODevice *device, const QByteArray &type,
                             const QString &mediaUrl)
{
    const QString start = uploadBase() + QStringLiteral("/upload/storage/v1/b/") + QString::fromUtf8(bucket)
                          + QStringLiteral("/o?uploadType=resumable&name=") + QString::fromLatin1(encodeName(name));
    QJsonObject meta{{QStringLiteral("contentType"), QString::fromLatin1(type)}};
    QByteArray metadata = QJsonDocument(meta).toJson(QJsonDocument::Compact);
    for (int session = 0; session < kMaxUploadSessions; ++session) {
        // Declared inside the loop so that a second round cannot pick up the address of the
        // session that ended.
        QByteArray location;
        QBuffer body(&metadata);
        if (!body.open(QIODevice::ReadOnly))
            return false;
        const bool opened = sendAuthorized(&body, false, [&](QHash<QByteArray, QByteArray> headers, int *status) {
            headers.insert("Content-Type", "application/json; charset=UTF-8");
            headers.insert("Content-Length", QByteArray::number(metadata.size()));
            headers.insert("X-Upload-Content-Type", type);
            // Type and length of the file itself, announced in advance; the Content-Length above
            // counts only the JSON metadata.
            headers.insert("X-Upload-Content-Length", QByteArray::number(device->size()));
            Webfile web(start, headers, nullptr);
            const bool sent = web.post(&body);
            *status = web.httpStatus();
            // The header is copied out before abortReply, because the address is needed after this
            // request is over.
            if (sent && web.reply())
                location = web.reply()->rawHeader("Location");
            web.abortReply();
            return sent;
        });
        const QUrl uri(QString::fromUtf8(location), QUrl::StrictMode);
        // A missing Location header is caught here too, since an empty URL is not valid. A
        // relative one is refused because it names no host to send the file to.
        if (!opened || location.size() > kMaxSessionUriBytes || !uri.isValid() || uri.isRelative()) {
            qCWarning(lcCloud).noquote() << "can't open an upload session for" << name;
            return false;
        }
        // The session URI is the credential of the session: no token goes with it.
        Webfile web(QString::fromUtf8(location), {{"Content-Type", type}}, nullptr);
        const auto progress = connect(&web, &Webfile::signalProgress, this, &GCloud::uploadProgress);
        const bool ok = web.upload(device);
        disconnect(progress);
        // Status and error are copied before abortReply, as the decisions below depend on them.
        const int status = web.httpStatus();
        const int error = web.lastError();
        web.abortReply();
        if (ok)
            return true;
        if (error == QNetworkReply::TimeoutError) {
            // A link too slow to finish even the smallest chunk within the
            // inactivity rule still moves a streamed body, which reports
            // progress as it goes.
            qCInfo(lcCloud).noquote() << "the upload session of" << name << "stalled; sending it in one body";
            // The session may have read part of the file, so the single body has to start again
            // from the first byte.
            return device->seek(0) && postAuthorized(mediaUrl, device, type, true);
        }
        // Only an ended session is worth replacing; a new one would not cure another kind of
        // failure.
        if (status != kNotFoundStatus && status != kGoneStatus)
            return false;
        qCInfo(lcCloud).noquote() << "the upload session of" << name << "has ended; starting a new one";
    }
    // Reached when the last permitted session ended with 404 or 410 as well.
    return false;
}

QString GCloud::cloudShareFolder()
{
    // A store of its own: the shared-folder pass calls this on its thread,
    // and the program's settings object belongs to the GUI thread.
    const QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QCoreApplication::organizationName(),
                             QCoreApplication::applicationName());
    QString email = settings.value(QStringLiteral("userEmail")).toString();
    // Without a stored address the path becomes "VELMO/users/guess/ShareFolder/", so users without
    // one share the same folder name.
    if (email.isEmpty())
        email = QStringLiteral("guess");
    return QStringLiteral("VELMO/users/") + email + QStringLiteral("/ShareFolder/");
}

// A named cloud folder is used as it stands. Otherwise the last part of the local path is appended
// to the share folder: a local folder "work/Demo" maps to ".../ShareFolder/Demo". Upload and
// download both come through here, so the same arguments lead to the same cloud root.
QString GCloud::cloudRootFor(const QString &localDir, const QString &cloudFolder)
{
    if (!cloudFolder.isEmpty())
        return cloudFolder;
    return cloudShareFolder() + QDir(localDir).dirName();
}

// Sends the bytes in one request and without progress signals. The array stays the caller's and is
// only read; an empty array is still uploaded, a null pointer is refused.
bool GCloud::uploadData(QByteArray *data, QString name)
{
    if (!storageOn())
        return false;
    ensureToken();
    if (!data)
        return false;
    QBuffer buffer(data);
    if (!buffer.open(QIODevice::ReadOnly)) {
        qCDebug(lcCloud) << "can't open bytearray";
        return false;
    }
    // Judged from the bytes alone, whereas uploadFile lets the file's name count as well.
    const QByteArray type = QMimeDatabase().mimeTypeForData(*data).name().toUtf8();
    const QString url = uploadBase() + QStringLiteral("/upload/storage/v1/b/") + QString::fromUtf8(bucket)
                        + QStringLiteral("/o?uploadType=media&name=") + QString::fromLatin1(encodeName(name));
    const bool ok = postAuthorized(url, &buffer, type, false);
    buffer.close();
    return ok;
}

bool GCloud::uploadFile(QString localPath, QString remoteName)
{
    if (!storageOn())
        return false;
    ensureToken();
    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly)) {
        qCDebug(lcCloud).noquote() << "can't open: " + localPath;
        return false;
    }
    const QByteArray type = QMimeDatabase().mimeTypeForFile(localPath).name().toUtf8();
    const QString url = uploadBase() + QStringLiteral("/upload/storage/v1/b/") + QString::fromUtf8(bucket)
                        + QStringLiteral("/o?uploadType=media&name=") + QString::fromLatin1(encodeName(remoteName));
    // Sent before the transfer starts, so it is also seen for an upload that then fails. The base
    // name stops at the first dot: "scan.tar.gz" is announced as "scan".
    emit uploadingFile(QFileInfo(localPath).baseName());
    // A file of exactly 8388608 bytes still goes in one body; one byte more takes the resumable
    // way.
    const bool ok = file.size() > kResumableAboveBytes ? uploadResumable(remoteName, &file, type, url)
                                                       : postAuthorized(url, &file, type, true);
    file.close();
    return ok;
}

// Streams one object into a device the caller has opened. It does not call ensureToken, so callers
// do that first. On failure the device may hold part of the object or an error body, which the
// caller has to discard. lastFetchError ends as 0 on success, -1 when storage is off, and
// otherwise the error of the last attempt.
bool GCloud::fetchInto(const QString &remoteName, QIODevice *device, bool announce, const QString &label,
                       qint64 maxBytes)
{
    if (!storageOn()) {
        lastFetchError = -1;
        return false;
    }
    if (announce)
        emit downloadingFile(label);
    lastFetchError = 0;
    // The device is emptied before a second attempt, or a short object would keep the tail of a
    // longer error body.
    return sendAuthorized(device, true, [&](const QHash<QByteArray, QByteArray> &headers, int *status) {
        Webfile web(QString::fromUtf8(objectUrl(remoteName)), headers, nullptr);
        web.setByteLimit(maxBytes);
        QMetaObject::Connection progress;
        if (announce)
            progress = connect(&web, &Webfile::signalProgress, this, &GCloud::downloadProgress);
        const bool ok = web.get(device);
        disconnect(progress);
        // Written on each attempt, so a retry that succeeds clears the error left by the refused
        // one.
        lastFetchError = ok ? 0 : web.lastError();
        *status = web.httpStatus();
        // Written only on failure: after a later success it still holds the old status, so it
        // means something only together with a failed fetch.
        if (!ok)
            lastFetchStatus = *status;
        web.abortReply();
        return ok;
    });
}

bool GCloud::downloadData(QString name, QByteArray *out)
{
    if (!storageOn()) {
        lastFetchError = -1;
        return false;
    }
    ensureToken();
    if (!out)
        return false;
    // Opening a buffer for reading and writing does not empty it, so old bytes beyond the end of a
    // shorter object would remain.
    out->clear();
    QBuffer buffer(out);
    if (!buffer.open(QIODevice::ReadWrite)) {
        qCDebug(lcCloud) << "can't open bytearray";
        return false;
    }
    const bool ok = fetchInto(name, &buffer, false, QString());
    buffer.close();
    if (!ok)
        out->clear(); // an error body is not the object
    return ok;
}

bool GCloud::downloadFile(QString remoteName, QString localPath)
{
    return downloadAs(remoteName, localPath, QFileInfo(localPath).baseName());
}

// The label is separate from the path because stage downloads to numbered files but announces them
// under the project file's name.
bool GCloud::downloadAs(const QString &remoteName, const QString &localPath, const QString &label)
{
    if (!storageOn()) {
        lastFetchError = -1;
        return false;
    }
    ensureToken();
    // The body goes to a temporary file beside the target that replaces it
    // only when the whole object arrived: a failure leaves the old file.
    QSaveFile file(localPath);
    if (!file.open(QIODevice::WriteOnly)) {
        qCDebug(lcCloud).noquote() << "can't open output file" + localPath;
        lastFetchError = -1;
        return false;
    }
    const bool ok = fetchInto(remoteName, &file, true, label);
    if (!ok) {
        // Drops the temporary file, so the target keeps its old content. lastFetchError already
        // holds the reason from fetchInto.
        file.cancelWriting();
        return false;
    }
    if (!SafeFile::commit(file)) {
        qCWarning(lcCloud).noquote() << "could not write" << localPath << file.errorString();
        // The transfer itself left 0 here, which would read as success although the file was not
        // put in place.
        lastFetchError = -1;
        return false;
    }
    return true;
}

// Collects the raw JSON of each page and leaves the parsing to the callers. The delimiter makes
// the service return objects directly under the prefix as "items" and deeper levels, folded
// together, as "prefixes". On failure the list may hold the pages read so far, which the callers
// ignore.
bool GCloud::list(const QString &prefix, QList<QByteArray> *pages)
{
    if (!storageOn())
        return false;
    ensureToken();
    pages->clear();
    QString pageToken;
    QSet<QString> seenTokens;
    for (int page = 0; page < kMaxListPages; ++page) {
        QString url = apiBase() + QStringLiteral("/storage/v1/b/") + QString::fromUtf8(bucket)
                      + QStringLiteral("/o?delimiter=/&prefix=") + QString::fromLatin1(encodeName(prefix));
        if (!pageToken.isEmpty())
            url += QStringLiteral("&pageToken=") + QString::fromLatin1(encodeName(pageToken));
        QByteArray body;
        // No device is passed for rewinding, because the callback clears the body and opens a new
        // buffer on each attempt.
        const bool ok = sendAuthorized(nullptr, false, [&](const QHash<QByteArray, QByteArray> &headers, int *status) {
            body.clear();
            QBuffer buffer(&body);
            if (!buffer.open(QIODevice::ReadWrite)) {
                qCDebug(lcCloud) << "can't open bytearray";
                return false;
            }
            Webfile web(url, headers, nullptr);
            const bool got = web.get(&buffer);
            *status = web.httpStatus();
            buffer.close();
            web.abortReply();
            return got;
        });
        if (!ok)
            return false;
        pages->append(body);
        // An answer without a token is the last page.
        pageToken = QJsonDocument::fromJson(body).object().value(QStringLiteral("nextPageToken")).toString();
        if (pageToken.isEmpty())
            return true;
        // Compared with all earlier tokens, not just the previous one, so a cycle is found too:
        // with the tokens A, B, A the listing stops after the third page.
        if (seenTokens.contains(pageToken)) {
            qCWarning(lcCloud) << "listing repeats a page token; stopped";
            return false;
        }
        seenTokens.insert(pageToken);
    }
    qCWarning(lcCloud) << "listing has too many pages; stopped";
    return false;
}

// Ignores empty parts, so "docs/img/" gives "img" just as "docs/img" does. A name made only of
// slashes gives an empty string, which the callers skip.
static QString lastPart(const QString &name)
{
    const QStringList parts = name.split('/', Qt::SkipEmptyParts);
    return parts.isEmpty() ? QString() : parts.last();
}

// Gives bare file names without the prefix, and the filter is matched against those, ignoring
// case. The list is emptied first, so the return value is what tells a failed listing from an
// empty folder.
bool GCloud::listFiles(QString prefix, QStringList *out, QString filter)
{
    if (!out)
        return false;
    out->clear();
    QList<QByteArray> pages;
    if (!list(prefix, &pages))
        return false;
    for (const QByteArray &page : pages) {
        const QJsonArray items = QJsonDocument::fromJson(page).object().value(QStringLiteral("items")).toArray();
        for (const QJsonValue &item : items) {
            const QJsonValue name = item.toObject().value(QStringLiteral("name"));
            if (!name.isString())
                continue;
            const QString file = lastPart(name.toString());
            if (file.isEmpty())
                continue;
            if (filter.isEmpty() || file.contains(filter, Qt::CaseInsensitive))
                out->append(file);
        }
    }
    return true;
}

// Relies on the delimiter that list puts into the request: without it the service would not return
// the folded prefixes read here.
bool GCloud::listFolders(QString prefix, QStringList *out)
{
    if (!out)
        return false;
    out->clear();
    QList<QByteArray> pages;
    if (!list(prefix, &pages))
        return false;
    for (const QByteArray &page : pages) {
        const QJsonArray prefixes = QJsonDocument::fromJson(page).object().value(QStringLiteral("prefixes")).toArray();
        // These entries are plain strings, unlike the objects in "items"; a value of another type
        // turns into an empty string and is skipped.
        for (const QJsonValue &p : prefixes) {
            const QString folder = lastPart(p.toString());
            if (!folder.isEmpty())
                out->append(folder);
        }
    }
    return true;
}

// Builds a link that works without an access token until it expires, since the signature in its
// query takes the token's place.
QString GCloud::getSignedUrl(QString cloudFile)
{
    if (!storageOn())
        return QString();
    ensureToken();
    // Slashes stay as they are here, unlike in encodeName. The same encoded path goes into the
    // signed text and into the link; if the two differed, the signature would not match.
    const QByteArray path = QUrl::toPercentEncoding(cloudFile, "/");
    const QByteArray expires =
        QByteArray::number(QDateTime::currentDateTimeUtc().toSecsSinceEpoch() + kSignedUrlLifetimeSeconds);
    // The method, two empty lines for the content hash and content type, the expiry and the
    // resource. The link below must repeat this expiry exactly.
    const QByteArray toSign = "GET\n\n\n" + expires + "\n/" + bucket + "/" + path;
    // Encoded because it becomes a query value, where a plus sign would otherwise be open to
    // misreading.
    const QByteArray signature = QUrl::toPercentEncoding(QString::fromLatin1(signData(toSign)));
    const QString accessId = token.credentials().clientEmail;
    return downloadBase() + '/' + QString::fromUtf8(bucket) + '/' + QString::fromLatin1(path)
           + QStringLiteral("?GoogleAccessId=") + accessId + QStringLiteral("&Expires=")
           + QString::fromLatin1(expires) + QStringLiteral("&Signature=") + QString::fromLatin1(signature);
}

// Tells a map that does not exist from one that could not be read. uploadFolder depends on this:
// it treats a missing map as an empty one but stops on a failure. The bytes are filled only when
// the result is Read.
GCloud::MapRead GCloud::fetchMap(const QString &objectName, QByteArray *bytes)
{
    bytes->clear();
    if (!storageOn()) {
        lastFetchError = -1;
        return MapRead::Failed;
    }
    ensureToken();
    // Bytes are counted as they arrive: a reply's own length is not trusted.
    BoundedBuffer buffer(bytes, Dirmap::kMaxBytes);
    if (!buffer.open(QIODevice::ReadWrite)) {
        qCDebug(lcCloud) << "can't open bytearray";
        return MapRead::Failed;
    }
    // The transfer stops at the limit, so an oversized map is not read to its end.
    const bool ok = fetchInto(objectName, &buffer, false, QString(), Dirmap::kMaxBytes);
    buffer.close();
    // Either side can notice the limit first, the buffer by refusing a write or the transfer by
    // its own count, so both are asked, and before the general result.
    if (buffer.overflowed() || (!ok && lastFetchError == Webfile::kTooLarge)) {
        bytes->clear();
        qCWarning(lcCloud).noquote() << "refused the file map" << objectName << "- larger than"
                                     << Dirmap::kMaxBytes << "bytes";
        return MapRead::Failed;
    }
    if (ok)
        return MapRead::Read;
    bytes->clear(); // an error body is not the map
    if (lastFetchError == kNotFound) {
        qCInfo(lcCloud).noquote() << "no file map in the cloud:" << objectName;
        return MapRead::Missing;
    }
    qCWarning(lcCloud).noquote() << "can't read the file map" << objectName << "- error" << lastFetchError
                                 << "status" << lastFetchStatus;
    return MapRead::Failed;
}

// Names and revisions are parallel lists. A missing, unreadable or empty map gives an empty list
// in each case; the revisions pointer may be null.
QStringList GCloud::readCloudDirmap(QString cloudPath, QList<int> *revisions)
{
    if (revisions)
        revisions->clear();
    QByteArray bytes;
    if (fetchMap(cloudPath, &bytes) != MapRead::Read || bytes.isEmpty())
        return QStringList();
    QList<int> revs;
    const QStringList names = readDirmapData(bytes, revs);
    if (revisions)
        *revisions = revs;
    return names;
}

// One cloud map entry and what the download does with it.
struct GCloud::FolderEntry
{
    enum Action {
        Current, // same revision on both sides
        Fetch,   // no local file: fetched under its own name
        Replace, // a local file: the new copy is staged
        Blocked, // a folder stands where the cloud has a file
    };
    QString name;
    QString target; // inside the project folder
    int revision = 0;
    Action action = Current;
    bool listed = false; // in the local map, with localRevision
    int localRevision = 0;
};

struct GCloud::FetchResult
{
    int fetched = 0;
    int failed = 0;
    // The local map to record now: a changed file keeps its old revision
    // until its new copy is moved in.
    QStringList names;
    QList<int> revisions;
};

// Each cloud entry, in the cloud map's order, against the local map. Names
// that would lead out of the folder, and repeated names, are dropped.
QVector<GCloud::FolderEntry> GCloud::compare(const QString &localDir, const QStringList &cloudNames,
                                             const QList<int> &cloudRevs) const
{
    QList<int> localRevs;
    const QStringList localNames = readDirmapFile(localDir + QStringLiteral("/dirmap"), localRevs);
    const QHash<QString, int> local = revisionsByName(localNames, localRevs);
    // Brought into cleaned absolute form so that it can be compared with a resolved target; an
    // entry that names the project folder itself is dropped below.
    const QString localRoot = QDir::cleanPath(QFileInfo(localDir).absoluteFilePath());
    QVector<FolderEntry> entries;
    QSet<QString> seen;
    for (int i = 0; i < cloudNames.size(); ++i) {
        FolderEntry e;
        e.name = cloudNames.at(i);
        e.revision = cloudRevs.at(i);
        // Keeps the first line of a repeated name, the same rule revisionsByName applies to the
        // local map.
        if (seen.contains(e.name))
            continue;
        seen.insert(e.name);
        e.target = PathGuard::resolveInside(localDir, e.name, "cloud dirmap entry");
        if (e.target.isEmpty() || e.target == localRoot)
            continue; // dropped from the installed map
        // Kept apart from the revision because an unlisted name yields revision 0, which a listed
        // file could also have.
        e.listed = local.contains(e.name);
        e.localRevision = local.value(e.name);
        const QFileInfo info(e.target);
        // A matching revision is decided by the maps alone. With local 3 and cloud 5 an existing
        // file is replaced, and so is one that stands on disk without a line in the local map. Any
        // difference counts, a lower cloud revision included.
        if (e.listed && e.localRevision == e.revision)
            e.action = FolderEntry::Current;
        else if (!info.exists())
            e.action = FolderEntry::Fetch;
        else if (info.isDir())
            e.action = FolderEntry::Blocked;
        else
            e.action = FolderEntry::Replace;
        entries.append(e);
    }
    return entries;
}

// Fetches what differs: a new file under its name, a changed one into staging.
GCloud::FetchResult GCloud::fetch(const QString &root, const QVector<FolderEntry> &entries)
{
    FetchResult r;
    // Appends to both lists at once, which keeps each name and its revision at the same index.
    const auto keep = [&r](const QString &name, int rev) {
        r.names.append(name);
        r.revisions.append(rev);
    };
    for (const FolderEntry &e : entries) {
        const QString remote = root + '/' + e.name;
        bool keepOld = false;
        switch (e.action) {
        case FolderEntry::Current:
            keep(e.name, e.revision);
            // Leaves the switch and the loop body together, so the entry is not recorded a second
            // time by the keepOld step below.
            continue;
        case FolderEntry::Blocked:
            qCWarning(lcCloud).noquote() << "a folder stands where the cloud has a file:" << e.name;
            ++r.failed;
            keepOld = true;
            break;
        case FolderEntry::Fetch:
            if (!QDir().mkpath(QFileInfo(e.target).absolutePath())) {
                qCWarning(lcCloud).noquote() << "can't create folder for" << e.name;
                ++r.failed;
                keepOld = true;
            } else if (downloadFile(remote, e.target)) {
                ++r.fetched;
                keep(e.name, e.revision);
            } else {
                // No line is recorded, so the next pass finds the file unlisted and asks for it
                // again.
                ++r.failed;
                qCWarning(lcCloud).noquote() << "download failed:" << e.name;
            }
            break;
        case FolderEntry::Replace:
            if (stage(remote, e.name, e.revision)) {
                ++r.fetched;
            } else {
                ++r.failed;
                qCWarning(lcCloud).noquote() << "download failed:" << e.name;
            }
            keepOld = true; // until the new copy is moved in
            break;
        }
        // With local revision 3 and cloud revision 5 the map keeps 3 while the new copy waits in
        // staging. If the program ends before the copy is moved in, the next pass sees 3 against 5
        // and fetches it again. A file that was not listed gets no line.
        if (keepOld && e.listed)
            keep(e.name, e.localRevision);
    }
    return r;
}

// Must not be called between downloadFolder and installChangedFiles: dropping the client's own
// temporary folder deletes the copies waiting in it. The folder given must serve staging alone,
// because clearStaging empties it completely. An empty name returns to a folder of the client's
// own.
void GCloud::setStagingFolder(const QString &folder)
{
    stagingFolder = folder;
    ownStaging.reset();
}

// This client's staging folder, made on first use; empty when it cannot be.
QString GCloud::stagingRoot()
{
    if (!stagingFolder.isEmpty())
        return QDir().mkpath(stagingFolder) ? stagingFolder : QString();
    if (!ownStaging) {
        const QString base = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
                             QStringLiteral("/CloudStaging");
        QDir().mkpath(base);
        // The trailing X characters are replaced by random ones, so several clients get separate
        // folders under the same base.
        ownStaging = std::make_unique<QTemporaryDir>(base + QStringLiteral("/XXXXXX"));
    }
    return ownStaging->isValid() ? ownStaging->path() : QString();
}

// What an earlier pass left staged (also one that ended with the process)
// is not this pass's.
void GCloud::clearStaging()
{
    changedList.clear();
    staged.clear();
    // Worked out without stagingRoot, which would create a folder merely to have it emptied.
    const QString root = !stagingFolder.isEmpty() ? stagingFolder
                         : ownStaging             ? ownStaging->path()
                                                  : QString();
    if (root.isEmpty())
        return;
    const QFileInfoList left =
        QDir(root).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &f : left) {
        // A link to a folder is removed as a link; deleting recursively through it would reach
        // files outside staging.
        if (f.isDir() && !f.isSymLink())
            QDir(f.filePath()).removeRecursively();
        else
            QFile::remove(f.filePath());
    }
}

// Fetches the new copy of an existing file into staging, under a name of
// the client's own, so no project file is touched before the swap.
bool GCloud::stage(const QString &remote, const QString &name, int revision)
{
    const QString root = stagingRoot();
    if (root.isEmpty()) {
        qCWarning(lcCloud).noquote() << "no staging folder for the download of" << name;
        return false;
    }
    // The first copy is "1", the next "2". Plain numbers need no subfolders and keep "a/x.txt" and
    // "b/x.txt" apart. After a failed download the number is used again, as only successes are
    // added to staged.
    const QString path = root + '/' + QString::number(staged.size() + 1);
    // Announced under the project file's name, as any other download.
    if (!downloadAs(remote, path, QFileInfo(name).baseName()))
        return false;
    // Recorded only after the download succeeded, so installChangedFiles sees complete copies. The
    // order of changedList is the order in which they are moved in.
    changedList.append(name);
    staged.insert(name, Staged{path, revision});
    return true;
}

// True only when something was fetched and nothing failed; after false, syncOutcome tells an
// unchanged folder or a missing cloud map from a failure. Changed files are still in staging at
// that point and reach the project through installChangedFiles.
bool GCloud::downloadFolder(QString localDir, QString cloudFolder)
{
    // Set first, so that an early return counts as a failure unless it states another outcome.
    syncOutcome = SyncOutcome::Failed;
    if (!QDir().mkpath(localDir)) {
        qCWarning(lcCloud).noquote() << "can't create folder" << localDir;
        return false;
    }
    const QString root = cloudRootFor(localDir, cloudFolder);

    // The map that is compared is the map that is installed: it is fetched
    // once, so an upload in between cannot make it claim unfetched files.
    QByteArray cloudBytes;
    switch (fetchMap(root + QStringLiteral("/dirmap"), &cloudBytes)) {
    case MapRead::Missing:
        syncOutcome = SyncOutcome::NoCloudMap;
        return false;
    case MapRead::Failed:
        return false;
    case MapRead::Read:
        break;
    }
    QList<int> cloudRevs;
    const QStringList cloudNames = readDirmapData(cloudBytes, cloudRevs);
    // A cloud map without entries leaves the local folder and its map as they are.
    if (cloudNames.isEmpty()) {
        syncOutcome = SyncOutcome::NoChange;
        return false;
    }
    const QVector<FolderEntry> entries = compare(localDir, cloudNames, cloudRevs);

    // Done only once a cloud map has been read and compared: a pass that ends earlier leaves the
    // previously staged copies in place.
    clearStaging();
    FetchResult r = fetch(root, entries);
    if (r.fetched == 0 && r.failed == 0) {
        syncOutcome = SyncOutcome::NoChange;
        return false;
    }
    // Written even when some files failed, so those that arrived are not fetched again. The new
    // map holds only names from the cloud map; a file known only locally loses its line but stays
    // on disk.
    if (!SafeFile::writeAtomically(localDir + QStringLiteral("/dirmap"), dirmapText(r.names, r.revisions))) {
        qCWarning(lcCloud).noquote() << "can't write the dirmap of" << localDir;
        r.failed++;
    }
    if (r.failed > 0) {
        qCWarning(lcCloud).noquote() << r.failed << "file(s) of" << root << "not fetched; will retry";
        return false;
    }
    syncOutcome = SyncOutcome::Updated;
    return true;
}

// Reads the map that downloadFolder wrote, moves each staged copy over its project file and raises
// that file's revision. False means that a file or the map could not be put in place.
bool GCloud::installChangedFiles(QString localDir)
{
    QList<int> revs;
    QStringList names = readDirmapFile(localDir + QStringLiteral("/dirmap"), revs);
    bool allMoved = true;
    for (const QString &name : qAsConst(changedList)) {
        const QString target = PathGuard::resolveInside(localDir, name, "changed file");
        if (target.isEmpty()) {
            allMoved = false;
            continue;
        }
        // Yields an empty entry for an unknown name. That also covers a second call, when staged
        // has been emptied but changedList has not: the check below then skips each name.
        const Staged copy = staged.value(name);
        if (!QFileInfo(copy.path).isFile())
            continue; // nothing fetched: the old file stays
        // When the swap fails, the map keeps the old revision, so the next downloadFolder sees the
        // difference and fetches the file again.
        if (!SafeFile::replaceWith(copy.path, target)) {
            allMoved = false;
            continue;
        }
        // A changed file that was on disk without a line in the map gets its first one here; a
        // listed one goes, for example, from 3 to 5 in its place.
        const int at = names.indexOf(name);
        if (at >= 0) {
            revs[at] = copy.revision;
        } else {
            names.append(name);
            revs.append(copy.revision);
        }
    }
    // Copies that could not be moved are dropped as well; a later pass fetches them anew.
    for (const Staged &left : qAsConst(staged))
        QFile::remove(left.path);
    staged.clear();
    // Written after the moves: if the program ends in between, the map still shows the old
    // revisions and the files are merely fetched again.
    if (!SafeFile::writeAtomically(localDir + QStringLiteral("/dirmap"), dirmapText(names, revs)))
        allMoved = false;
    return allMoved;
}

bool GCloud::uploadDirmapBytes(const QString &cloudRoot, const QByteArray &bytes)
{
    // A copy of its own, since uploadData takes a pointer to an array that is not const.
    QByteArray data = bytes;
    return uploadData(&data, cloudRoot + QStringLiteral("/dirmap"));
}

// Sends the listed files whose revision differs from the cloud map, then a new map. True also when
// there was nothing to send.
bool GCloud::uploadFolder(QString localDir, QString cloudFolder)
{
    const QString root = cloudRootFor(localDir, cloudFolder);
    QList<int> localRevs;
    const QStringList localNames = readDirmapFile(localDir + QStringLiteral("/dirmap"), localRevs);

    QByteArray cloudBytes;
    // A missing map goes on with empty bytes, so each listed file counts as new. After a failed
    // read the cloud revisions are unknown, and nothing is sent.
    if (fetchMap(root + QStringLiteral("/dirmap"), &cloudBytes) == MapRead::Failed)
        return false;
    QList<int> cloudRevs;
    const QStringList cloudNames = readDirmapData(cloudBytes, cloudRevs);
    const QHash<QString, int> cloud = revisionsByName(cloudNames, cloudRevs);

    QStringList sentNames;
    QList<int> sentRevs;
    QSet<QString> seen;
    int uploaded = 0;
    int failed = 0;
    for (int i = 0; i < localNames.size(); ++i) {
        const QString &name = localNames.at(i);
        const int rev = localRevs.at(i);
        if (seen.contains(name))
            continue;
        seen.insert(name);
        const QString path = PathGuard::resolveInside(localDir, name, "dirmap entry");
        // A listed file that is gone from disk is left out of the map to be sent but does not
        // count as a failure, so one deleted file does not hold up the rest.
        if (path.isEmpty() || !QFileInfo(path).isFile()) {
            if (!path.isEmpty())
                qCInfo(lcCloud).noquote() << "listed file is missing, not shared:" << name;
            continue;
        }
        // Recorded before the upload is tried; this is sound because the map is sent only when no
        // upload failed.
        sentNames.append(name);
        sentRevs.append(rev);
        // Revision 4 on both sides is skipped; local 4 against cloud 3, or no line in the cloud,
        // is uploaded.
        if (cloud.contains(name) && cloud.value(name) == rev)
            continue;
        if (uploadFile(path, root + '/' + name))
            ++uploaded;
        else
            ++failed;
    }
    // Without this stop the cloud map could announce revisions whose files never arrived, and
    // other clients would then fail to fetch them or record old content as new.
    if (failed > 0) {
        qCWarning(lcCloud).noquote() << failed << "file(s) of" << localDir << "not uploaded; dirmap not sent";
        return false;
    }
    // The map replaces the one in the cloud, so names found only there drop out of it. When no
    // file was uploaded no map is sent, even if the local one has lost lines.
    if (uploaded > 0 && !uploadDirmapBytes(root, dirmapText(sentNames, sentRevs))) {
        qCWarning(lcCloud).noquote() << "dirmap upload failed for" << localDir;
        return false;
    }
    return true;
}
