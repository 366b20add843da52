#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

#include "gcloud/serviceaccount.h"

class QIODevice;
class QTemporaryDir;

// Client of the storage bucket: objects up and down, listings, signed URLs
// and the dirmap-driven folder synchronisation.
class GCloud : public QObject
{
    Q_OBJECT
public:
    explicit GCloud(QByteArray bucket = QByteArray(), QObject *parent = nullptr);
    ~GCloud() override;

    // Outcome of the last downloadFolder, so callers can tell a failure
    // (retry later) from a confirmed "nothing to do" and from a cloud folder
    // without a file map.
    enum class SyncOutcome { Updated, NoChange, NoCloudMap, Failed };

    bool uploadData(QByteArray *data, QString name);
    bool downloadData(QString name, QByteArray *out);
    bool listFiles(QString prefix, QStringList *out, QString filter);
    bool listFolders(QString prefix, QStringList *out);
    bool uploadFile(QString localPath, QString remoteName);
    bool downloadFile(QString remoteName, QString localPath);
    QString getSignedUrl(QString cloudFile);
    QStringList readCloudDirmap(QString cloudPath, QList<int> *revisions);
    QString cloudShareFolder();

    // Fetches every file whose cloud revision differs from the local dirmap.
    // New files land under their own name; the new copy of a file that
    // exists locally waits in this client's staging folder and is listed in
    // changedFiles(), to be moved in by installChangedFiles(). True when
    // anything was fetched.
    bool downloadFolder(QString localDir, QString cloudFolder);
    // Sends every file whose local revision differs from the cloud dirmap,
    // then the dirmap. False when any transfer failed (the dirmap is then
    // not sent, so the cloud never claims files it does not have).
    bool uploadFolder(QString localDir, QString cloudFolder);
    QStringList changedFiles() const { return changedList; }
    SyncOutcome lastSyncOutcome() const { return syncOutcome; }
    // Moves each staged copy of the last downloadFolder over its file
    // (atomic rename) and records the new revisions of the files actually
    // moved in the local dirmap. False when any move failed.
    bool installChangedFiles(QString localDir);
    // Where downloads are staged: a folder of the program's own, used by
    // this client alone, on the file system of the projects (so the move is
    // a rename). Unset: a folder of its own under the program's data folder.
    void setStagingFolder(const QString &folder);
    // The staged new copy of a changed file; empty when there is none.
    QString stagedCopy(const QString &name) const { return staged.value(name).path; }

    // Percent-encoding of object names in API requests ("/" becomes %2F).
    static QByteArray encodeName(const QString &text);

    // Service-account token and signing.
    bool getToken() { return token.getToken(); }
    bool ensureToken() { return token.ensureToken(); }
    QByteArray signData(const QByteArray &data) { return token.signData(data); }

signals:
    // Emitted on the thread that runs the transfer; progress arrives on this
    // object's thread.
    void uploadingFile(QString fileString);
    void uploadProgress(qlonglong bytesSent, qlonglong bytesTotal);
    void downloadingFile(QString fileString);
    void downloadProgress(qlonglong bytesReceived, qlonglong bytesTotal);

private:
    bool storageOn() const; // bucket and host configured
    QString apiBase() const;
    QString uploadBase() const;
    QString downloadBase() const;
    QByteArray objectUrl(const QString &name) const;
    QHash<QByteArray, QByteArray> authHeaders() const;
    // One storage request with the held token. `send` makes the request with
    // the given headers and reports its HTTP status; a 401 (a revoked token,
    // a token server that lost its state) drops the token, fetches a new one
    // once, brings `device` (if any) back to its start (emptied when
    // `truncate`) and sends once more.
    using AuthorizedSend = std::function<bool(const QHash<QByteArray, QByteArray> &headers, int *status)>;
    bool sendAuthorized(QIODevice *device, bool truncate, const AuthorizedSend &send);
    // A media upload of `device` (open, at its start) through sendAuthorized.
    bool postAuthorized(const QString &url, QIODevice *device, const QByteArray &type, bool reportProgress);
    // A resumable session for `device` (open, random-access), restarted once
    // when the service ends it; a session that stalls falls back to one body
    // sent to `mediaUrl`.
    bool uploadResumable(const QString &name, QIODevice *device, const QByteArray &type, const QString &mediaUrl);
    bool list(const QString &prefix, QList<QByteArray> *pages);
    // downloadFile, announced as `label`.
    bool downloadAs(const QString &remoteName, const QString &localPath, const QString &label);
    // maxBytes: a body past it stops the transfer (negative: no limit).
    bool fetchInto(const QString &remoteName, QIODevice *device, bool announce, const QString &label,
                   qint64 maxBytes = -1);
    // A file map object, refused when larger than Dirmap::kMaxBytes.
    enum class MapRead { Read, Missing, Failed };
    MapRead fetchMap(const QString &objectName, QByteArray *bytes);
    // The steps of downloadFolder: what differs, then fetching it.
    struct FolderEntry;
    struct FetchResult;
    QVector<FolderEntry> compare(const QString &localDir, const QStringList &cloudNames,
                                 const QList<int> &cloudRevs) const;
    FetchResult fetch(const QString &root, const QVector<FolderEntry> &entries);
    bool stage(const QString &remote, const QString &name, int revision);
    QString stagingRoot();
    void clearStaging();
    bool uploadDirmapBytes(const QString &cloudRoot, const QByteArray &bytes);
    QString cloudRootFor(const QString &localDir, const QString &cloudFolder);

    QByteArray bucket;
    ServiceToken token; // credentials, access token and its expiry
    QStringList changedList;
    SyncOutcome syncOutcome = SyncOutcome::NoChange;
    int lastFetchError = 0; // error number of the last object fetch
    int lastFetchStatus = 0;
    // The staged copies of changedList and the revisions to record once they are moved in.
    struct Staged
    {
        QString path;
        int revision = 0;
    };
    QHash<QString, Staged> staged;
    QString stagingFolder;
    std::unique_ptr<QTemporaryDir> ownStaging;
};
