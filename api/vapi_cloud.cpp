// Cloud storage and shared projects.
#include "api/vapi.h"

#include "api/archive.h"
#include "base/config.h"
#include "base/logging.h"
#include "base/pathguard.h"
#include "base/dirmap.h"
#include "gcloud/firebasesubscriber.h"
#include "gcloud/sharedfolderthread.h"
#include "gcloud/webfile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QQmlEngine>
#include <QQuickView>
#include <QSaveFile>
#include <QUrl>

namespace {

QString withTrailingSlash(QString s)
{
    if (!s.endsWith('/'))
        s += '/';
    return s;
}

constexpr int kScreenshotQuality = 87;

} // namespace

QVariantList VAPI::getDemosList(QString demoFolder)
{
    const QString prefix = withTrailingSlash(QStringLiteral("VELMO/") + demoFolder);
    QStringList names;
    listingOk = cloud.listFiles(prefix, &names, QStringLiteral("zip"));
    if (!listingOk)
        return {};
    QVariantList out;
    for (const QString &name : qAsConst(names))
        out.append(QVariantMap{{QStringLiteral("folder"), prefix}, {QStringLiteral("name"), name}});
    return out;
}

bool VAPI::failDownload(const QString &why)
{
    downloadError = why;
    qCWarning(lcApi).noquote() << why;
    return false;
}

bool VAPI::downloadDemoProject(QString cloudDir, QString cloudFile)
{
    downloadError.clear();
    if (!PathGuard::isPlainName(cloudFile))
        return failDownload(QStringLiteral("refused demo archive name ") + cloudFile);
    // The archive is named after the project it must hold.
    QString expected = cloudFile;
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
    QFile::remove(local);
    return ok;
}

bool VAPI::doOneShareUp(QString folder)
{
    return sharedFolderThread->shareUpFolder(folder);
}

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
    for (const QString &name : qAsConst(names))
        out.append(QVariantMap{{QStringLiteral("folder"), prefix + name}, {QStringLiteral("name"), name}});
    return out;
}

bool VAPI::downloadProject(QString m_menuFolder)
{
    downloadError.clear();
    if (!isConnectedToNetwork())
        return failDownload(QStringLiteral("no network for the download of ") + m_menuFolder);
    if (!PathGuard::isPlainName(m_menuFolder))
        return failDownload(QStringLiteral("refused project download of ") + m_menuFolder);
    const QString localDir = QDir(workDirectory).absolutePath() + '/' + m_menuFolder;
    cloud.downloadFolder(localDir, QString());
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

void VAPI::setListOfProjectsToUpdate(QString s)
{
    QStringList names = s.split(',');
    if (!currentProject.isEmpty() && !names.contains(currentProject))
        names.append(currentProject);
    QMap<QString, QString> fresh;
    for (const QString &name : qAsConst(names))
        fresh.insert(name, QString());
    projectsToUpdate = fresh;
}

void VAPI::setProjectsRev(QString projects, QString revisions)
{
    const QStringList names = projects.split(',');
    const QStringList revs = revisions.split(',');
    // Names without a revision of their own are left as they are.
    const int n = qMin(names.size(), revs.size());
    if (names.size() != revs.size())
        qCInfo(lcApi) << "setProjectsRev:" << names.size() << "names for" << revs.size() << "revisions";
    for (int i = 0; i < n; ++i) {
        // A share-up records this revision: it must be one ("" stays "none yet").
        const QString rev = revs.at(i).isEmpty() ? QString("") : RevisionFile::canonical(revs.at(i));
        if (rev.isNull()) {
            qCWarning(lcApi).noquote()
                << "setProjectsRev: ignored revision" << RevisionFile::shownInLog(revs.at(i)) << "of"
                << names.at(i) << "- not a non-negative integer";
            continue;
        }
        projectsToUpdate.insert(names.at(i), rev);
    }
}

QVariantList VAPI::getListOfProjectsToUpdate()
{
    QVariantList out;
    for (auto it = projectsToUpdate.constBegin(); it != projectsToUpdate.constEnd(); ++it)
        out.append(it.key());
    return out;
}

QVariantMap VAPI::dirmap() { return Dirmap::readMap(baseDir.absolutePath()); }

bool VAPI::updateDirmapFile(QString listf) { return Dirmap::updateFromList(baseDir.absolutePath(), listf); }

bool VAPI::updateDirmapFile(QVariantMap map) { return Dirmap::updateFromMap(baseDir.absolutePath(), map); }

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

bool VAPI::getFile(QString url, QString destDir, QString destName)
{
    const QUrl source(url, QUrl::StrictMode);
    const QString scheme = source.scheme().toLower();
    if (!source.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || source.host().isEmpty()) {
        qCWarning(lcApi).noquote() << "getFile refused a non-web address" << maskSecrets(url);
        return false;
    }
    // The target must lie inside the current project.
    const QString base = QDir::cleanPath(baseDir.absolutePath());
    const QString target = PathGuard::resolveInside(
        base, QDir(base).relativeFilePath(resolvePath(destDir + '/' + destName)), "download target");
    if (target.isEmpty())
        return false;
    return Webfile::download(url, target);
}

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

void VAPI::uploadFile(QString localFileName, QString cloudFileName)
{
    cloud.uploadFile(resolvePath(localFileName), cloudFileName);
}

QString VAPI::getDownloadUrl(QString cloudFile) { return cloud.getSignedUrl(cloudFile); }
