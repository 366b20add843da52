// Cloud storage and shared projects.
#include "api/vapi.h"

#include "api/archive.h"
#include "api/feedrequest.h"
#include "base/config.h"
#include "base/dirmap.h"
#include "base/logging.h"
#include "base/pathguard.h"
#include "gcloud/firebasesubscriber.h"
#include "gcloud/sharedfolderthread.h"
#include "gcloud/webfile.h"

#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHostInfo>
#include <QImage>
#include <QQmlEngine>
#include <QQuickView>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

namespace {

// Makes a name usable as a folder prefix: "demos" becomes "demos/", and "demos/" stays as it is.
QString withTrailingSlash(QString s)
{
    if (!s.endsWith('/'))
        s += '/';
    return s;
}

// JPEG quality on Qt's scale of 0 to 100.
constexpr int kScreenshotQuality = 87;
} // namespace

// Decides in order of cost: the form of the address, then the configured services, which need no
// lookup, then the addresses behind the host. The wait runs a nested event loop, so other events
// of this thread, script calls included, can be handled before this returns.
bool VAPI::isFetchableContentUrl(QString url)
{
    const QUrl u(url, QUrl::StrictMode);
    if (!FeedRequest::isWebUrl(u))
        return false;
    if (FeedRequest::isConfiguredService(u))
        return true;
    QList<QHostAddress> addresses;
    QHostAddress literal;
    // A host written as a numeric address is judged directly, without a lookup.
    if (literal.setAddress(u.host())) {
        addresses << literal;
    } else {
        // Looked up without blocking the screen; a host that does not resolve in time is refused.
        QEventLoop loop;
        // Whichever comes first, timer or answer, ends the loop. Both are tied to the loop object,
        // so a late answer is not delivered into locals that are gone.
        QTimer::singleShot(FeedRequest::kLookupTimeoutMs, &loop, &QEventLoop::quit);
        QHostInfo::lookupHost(u.host(), &loop, [&](const QHostInfo &info) {
            addresses = info.addresses();
            loop.quit();
        });
        loop.exec();
    }
    // Covers a failed lookup as well as one that timed out, since both leave the list empty.
    if (addresses.isEmpty()) {
        qCWarning(lcApi).noquote() << "feed address refused: its host does not resolve" << maskSecrets(url);
        return false;
    }
    // One address that is not public refuses the host: with one public and one private address the
    // answer is no, as the connection could go to either.
    for (const QHostAddress &a : qAsConst(addresses)) {
        if (!FeedRequest::isPublicAddress(a)) {
            qCWarning(lcApi).noquote() << "feed address refused: not a public host" << maskSecrets(url);
            return false;
        }
    }
    return true;
}

namespace {

} // namespace

QVariantList VAPI::getDemosList(QString demoFolder)
{
    const QString prefix = withTrailingSlash(QStringLiteral("VELMO/") + demoFolder);
    QStringList names;
    // The result is kept in listingOk so that a script can tell an empty folder from a failed
    // listing, both of which return an empty list.
    listingOk = cloud.listFiles(prefix, &names, QStringLiteral("zip"));
    if (!listingOk)
        return {};
    QVariantList out;
    for (const QString &name : qAsConst(names))
        out.append(QVariantMap{{QStringLiteral("folder"), prefix}, {QStringLiteral("name"), name}});
    return out;
}

// Records the reason and returns false, so that a caller can fail in a single return statement.
bool VAPI::failDownload(const QString &why)
{
    downloadError = why;
    qCWarning(lcApi).noquote() << why;
    return false;
}

// cloudDir is joined to the file name as it stands, so it must end with a slash, as the "folder"
// values of getDemosList do.
bool VAPI::downloadDemoProject(QString cloudDir, QString cloudFile)
{
    downloadError.clear();
    if (!PathGuard::isPlainName(cloudFile))
        return failDownload(QStringLiteral("refused demo archive name ") + cloudFile);
    // The archive is named after the project it must hold.
    QString expected = cloudFile;
    // "Garden.ZIP" gives "Garden"; a name without the ending is expected unchanged.
    if (expected.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive))
        expected.chop(4);
    const QString local = workDirectory + '/' + cloudFile;
    // The download only replaces the local name once complete, so a failed
    // one leaves no archive behind.
    if (!cloud.downloadFile(cloudDir + cloudFile, local)) {
        QFile::remove(local);
        return failDownload(QStringLiteral("could not download ") + cloudDir + cloudFile);
    }
    bool ok = false;
    // The project name is read from the archive before anything is installed, so a mismatch leaves
    // the local projects untouched.
    const QString top = Archive::checkedProjectName(local, nullptr, workDirectory);
    if (top.isEmpty())
        failDownload(QStringLiteral("refused archive ") + cloudFile);
    else if (top != expected)
        // Installing it would replace whatever local project has that other name.
        failDownload(QStringLiteral("the archive holds the project \"%1\", not \"%2\"").arg(top, expected));
    else if (installProjectArchive(local) != expected)
        failDownload(QStringLiteral("could not install ") + expected);
    else
        ok = true;
    // The archive is just a carrier and goes away whether or not the install succeeded.
    QFile::remove(local);
    return ok;
}

bool VAPI::doOneShareUp(QString folder)
{
    return sharedFolderThread->shareUpFolder(folder);
}

// Returns no result: the outcome reaches scripts through the signals projectUpdated and
// updateFailed.
void VAPI::doOneShareDown(QString folder, QString cloudrevision)
{
    sharedFolderThread->startShareDown(folder, cloudrevision);
}

QVariantList VAPI::getCloudProjectList(QString folder)
{
    const QString prefix = withTrailingSlash(QStringLiteral("VELMO/users/") + folder);
    QStringList names;
    listingOk = cloud.listFolders(prefix, &names);
    if (!listingOk)
        return {};
    QVariantList out;
    // Here "folder" includes the project's own name, unlike in getDemosList, where it is the
    // prefix shared by the whole list.
    for (const QString &name : qAsConst(names))
        out.append(QVariantMap{{QStringLiteral("folder"), prefix + name}, {QStringLiteral("name"), name}});
    return out;
}

// Works in two steps: downloadFolder fetches what changed, and installChangedFiles then moves it
// into the project. The name is checked before it becomes part of a local path.
bool VAPI::downloadProject(QString m_menuFolder)
{
    downloadError.clear();
    if (!isConnectedToNetwork())
        return failDownload(QStringLiteral("no network for the download of ") + m_menuFolder);
    if (!PathGuard::isPlainName(m_menuFolder))
        return failDownload(QStringLiteral("refused project download of ") + m_menuFolder);
    const QString localDir = QDir(workDirectory).absolutePath() + '/' + m_menuFolder;
    cloud.downloadFolder(localDir, QString());
    // The outcome belongs to the client's last sync, so it has to be read before the client starts
    // another one.
    switch (cloud.lastSyncOutcome()) {
    case GCloud::SyncOutcome::Failed:
        return failDownload(QStringLiteral("could not download the project ") + m_menuFolder);
    case GCloud::SyncOutcome::NoCloudMap:
        // Without its map the cloud copy is not a project (or not a whole one).
        return failDownload(QStringLiteral("the cloud has no file map of the project ") + m_menuFolder);
    case GCloud::SyncOutcome::NoChange:
        return true; // the local copy is at the cloud's revision
    case GCloud::SyncOutcome::Updated:
        break;
    }
    if (!cloud.installChangedFiles(localDir))
        return failDownload(QStringLiteral("could not move every new file of ") + m_menuFolder + " in place");
    return true;
}

// Starts the list afresh and forgets the revisions held so far, so setProjectsRev has to follow
// it. The current project is added when missing: "a,b" with c open gives a, b and c.
void VAPI::setListOfProjectsToUpdate(QString s)
{
    QStringList names = s.split(',');
    if (!currentProject.isEmpty() && !names.contains(currentProject))
        names.append(currentProject);
    QMap<QString, QString> fresh;
    for (const QString &name : qAsConst(names))
        fresh.insert(name, QString());
    // Assigned into the existing map, because the shared folder thread holds a pointer to it.
    projectsToUpdate = fresh;
}

void VAPI::setProjectsRev(QString projects, QString revisions)
{
    const QStringList names = projects.split(',');
    // Paired by position: "a,b,c" with "4,7" sets a to 4 and b to 7 and leaves c alone.
    const QStringList revs = revisions.split(',');
    // Names without a revision of their own are left as they are.
    const int n = qMin(names.size(), revs.size());
    if (names.size() != revs.size())
        qCInfo(lcApi) << "setProjectsRev:" << names.size() << "names for" << revs.size() << "revisions";
    for (int i = 0; i < n; ++i) {
        // A share-up records this revision: it must be one ("" stays "none yet").
        const QString rev = revs.at(i).isEmpty() ? QString("") : RevisionFile::canonical(revs.at(i));
        // Null means refused, while an empty but non-null string means no revision yet. That is
        // why the empty case above is built as QString("") and not as QString().
        if (rev.isNull()) {
            qCWarning(lcApi).noquote()
                << "setProjectsRev: ignored revision" << RevisionFile::shownInLog(revs.at(i)) << "of"
                << names.at(i) << "- not a non-negative integer";
            continue;
        }
        // Also adds a project that the list did not hold before.
        projectsToUpdate.insert(names.at(i), rev);
    }
}

QVariantList VAPI::getListOfProjectsToUpdate()
{
    QVariantList out;
    // The names come out in the sorted order of the map's keys, not in the order they were given.
    for (auto it = projectsToUpdate.constBegin(); it != projectsToUpdate.constEnd(); ++it)
        out.append(it.key());
    return out;
}

QVariantMap VAPI::dirmap() { return Dirmap::readMap(baseDir.absolutePath()); }

bool VAPI::updateDirmapFile(QString listf) { return Dirmap::updateFromList(baseDir.absolutePath(), listf); }

bool VAPI::updateDirmapFile(QVariantMap map) { return Dirmap::updateFromMap(baseDir.absolutePath(), map); }

// The request has no parent and belongs to the script engine, which may collect it once no script
// refers to it, so the caller must keep a reference while it is in use.
QObject *VAPI::newFeedRequest()
{
    auto *request = new FeedRequest();
    QQmlEngine::setObjectOwnership(request, QQmlEngine::JavaScriptOwnership);
    return request;
}

QObject *VAPI::newFirebaseSubscriber()
{
    auto *subscriber = new FirebaseSubscriber();
    QQmlEngine::setObjectOwnership(subscriber, QQmlEngine::JavaScriptOwnership);
    return subscriber;
}

void VAPI::checkUpSubscribers()
{
    FirebaseSubscriber::checkUpAll();
}

// The checks run from cheap to slow: address form, target path, then the host lookup for feed
// content. The first two refusals return false and leave lastDownloadError() empty.
bool VAPI::getFile(QString url, QString destDir, QString destName, qint64 maxBytes, bool fromContent)
{
    downloadError.clear();
    const QUrl source(url, QUrl::StrictMode);
    const QString scheme = source.scheme().toLower();
    if (!source.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || source.host().isEmpty()) {
        qCWarning(lcApi).noquote() << "getFile refused a non-web address" << maskSecrets(url);
        return false;
    }
    // The target must lie inside the current project.
    const QString base = QDir::cleanPath(baseDir.absolutePath());
    // The path is made relative to the project first, so a target outside it shows up as one that
    // climbs out, and an empty result means refusal.
    const QString target = PathGuard::resolveInside(
        base, QDir(base).relativeFilePath(resolvePath(destDir + '/' + destName)), "download target");
    if (target.isEmpty())
        return false;
    if (fromContent && !isFetchableContentUrl(url)) {
        downloadError = QStringLiteral("refused address");
        return false;
    }
    int error = 0;
    if (Webfile::download(url, target, maxBytes, &error))
        return true;
    // Scripts get a short fixed word here, not the error number.
    downloadError = error == Webfile::kTooLarge ? QStringLiteral("too large") : QStringLiteral("failed");
    return false;
}

// size bounds both sides and the proportions are kept: a 1920 by 1080 window with size 480 is sent
// as 480 by 270. The picture is encoded in memory, without a temporary file.
void VAPI::uploadScreenshot(int size)
{
    if (!view)
        return;
    const QString email = settings.value(QStringLiteral("userEmail")).toString();
    // Named by the player's record key, which is all a dashboard card knows.
    const QString player = settings.value(QStringLiteral("playerUID")).toString().remove('.');
    const QString name = QStringLiteral("VELMO/users/") + email + QStringLiteral("/screenshots/") + player
                         + QStringLiteral(".jpg");
    const QImage shot = view->grabWindow().scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!shot.save(&buffer, "JPG", kScreenshotQuality)) {
        qCWarning(lcApi) << "could not encode the screenshot";
        return;
    }
    buffer.close();
    cloud.uploadData(&bytes, name);
}

// The local name may be relative to the base folder or a file: URL; the cloud name is passed on
// unchanged.
void VAPI::uploadFile(QString localFileName, QString cloudFileName)
{
    cloud.uploadFile(resolvePath(localFileName), cloudFileName);
}

QString VAPI::getDownloadUrl(QString cloudFile) { return cloud.getSignedUrl(cloudFile); }
