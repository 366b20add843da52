#include "gcloud/sharedfolderthread.h"

#include "base/logging.h"
#include "base/pathguard.h"
#include "base/dirmap.h"

#include <QDeadlineTimer>
#include <QMetaObject>
#include <atomic>

namespace {
std::atomic<int> guiResetTimeoutMs{SharedFolderThread::kGuiResetTimeoutMs};
constexpr unsigned long kWaitSliceMs = 10;
}

SharedFolderThread::SharedFolderThread(QObject *parent) : SharedFolderThread(Services(), parent) {}

SharedFolderThread::SharedFolderThread(Services s, QObject *parent)
    : QThread(parent), services(std::move(s)), cloud(QByteArray(), nullptr)
{
}

bool SharedFolderThread::connected() const { return services.isConnected && services.isConnected(); }

SharedFolderThread::~SharedFolderThread() { waitForPass(); }

void SharedFolderThread::setGuiResetTimeoutForTesting(int ms) { guiResetTimeoutMs = ms; }

void SharedFolderThread::setFolders(QString shareFolder, QString workFolder)
{
    shareDir.setPath(shareFolder);
    projectsDir.setPath(workFolder);
}

QString SharedFolderThread::projectPath() const { return projectsDir.absolutePath() + '/' + folder; }

void SharedFolderThread::readRevision()
{
    localRevision = PathGuard::isPlainName(folder) ? RevisionFile::read(projectPath() + QStringLiteral("/revision"))
                                                   : QString();
}

bool SharedFolderThread::writeRevision()
{
    return RevisionFile::write(projectPath() + QStringLiteral("/revision"), localRevision);
}

void SharedFolderThread::startShareDown(QString f, QString rev)
{
    if (upInProgress) {
        // The latest notice wins; it starts when the share-up has ended.
        queuedDownFolder = f;
        queuedDownRevision = rev;
        downQueued = true;
        return;
    }
    folder = f;
    readRevision();
    cloudRevision = rev;
    start(QThread::InheritPriority);
}

void SharedFolderThread::shareUpFolder(QString f)
{
    if (upInProgress) {
        if (!queuedUps.contains(f))
            queuedUps.append(f);
        return;
    }
    upInProgress = true;
    folder = f;
    shareUp();
    while (!queuedUps.isEmpty()) {
        folder = queuedUps.takeFirst();
        shareUp();
    }
    upInProgress = false;
    if (downQueued) {
        downQueued = false;
        startShareDown(queuedDownFolder, queuedDownRevision);
    }
}

void SharedFolderThread::run()
{
    if (shareDownIfConnected()) {
        qCDebug(lcCloud) << "aquuii";
        emit projectUpdated(localRevision);
        emit reloadPlayer();
    }
}

bool SharedFolderThread::shareDownIfConnected()
{
    if (!connected())
        return false;
    return shareDown();
}

bool SharedFolderThread::shareDown()
{
    if (cloudRevision == localRevision || cloudRevision.isEmpty())
        return false;
    if (!PathGuard::isPlainName(folder)) {
        qCWarning(lcCloud).noquote() << "refused share-down of" << folder << "- not a project name";
        return false;
    }
    const QString path = projectPath();
    emit startUpdating();

    cloud.downloadFolder(path, QString());
    switch (cloud.lastSyncOutcome()) {
    case GCloud::SyncOutcome::Failed:
        // The old project keeps playing; the revision is not advanced, so the
        // next notice of this revision tries again.
        qCWarning(lcCloud).noquote() << "share-down of" << folder << "failed; revision" << cloudRevision
                                     << "not recorded";
        return false;
    case GCloud::SyncOutcome::NoChange:
        break;
    case GCloud::SyncOutcome::Updated:
        if (!resetPlayerOnGuiThread()) {
            qCWarning(lcCloud).noquote() << "player reset did not run in time; share-down of" << folder
                                         << "postponed";
            // The reset may still run late; the old files are all in place,
            // so a reload brings the old project back.
            emit reloadPlayer();
            return false;
        }
        if (!cloud.installChangedFiles(path)) {
            // The player was emptied: bring it back. The map records only the
            // files moved in, so the next pass fetches the rest.
            qCWarning(lcCloud).noquote() << "could not move the new files of" << folder << "in place";
            emit reloadPlayer();
            return false;
        }
        break;
    }
    localRevision = cloudRevision;
    if (!writeRevision())
        qCWarning(lcCloud).noquote() << "could not record revision" << localRevision << "of" << folder;
    return true;
}

void SharedFolderThread::shareUp()
{
    if (!connected())
        return;
    if (!PathGuard::isPlainName(folder)) {
        qCWarning(lcCloud).noquote() << "refused share-up of" << folder << "- not a project name";
        return;
    }
    // Compare against the revision of the folder being shared, not the one
    // read last for another project.
    readRevision();
    if (!cloud.uploadFolder(projectPath(), QString()))
        return;
    if (!services.projectRevisions)
        return;
    QMap<QString, QString> &toUpdate = *services.projectRevisions;
    if (!toUpdate.contains(folder))
        toUpdate.insert(folder, QString());
    const QString rev = toUpdate.value(folder);
    if (!rev.isEmpty() && rev != localRevision) {
        localRevision = rev;
        writeRevision();
    }
}

bool SharedFolderThread::resetPlayerOnGuiThread()
{
    {
        QMutexLocker lock(&handoffMutex);
        resetPending = true;
        resetDone = false;
    }
    QMetaObject::invokeMethod(this, [this] { runPendingGuiWork(); }, Qt::QueuedConnection);

    QMutexLocker lock(&handoffMutex);
    QDeadlineTimer deadline(guiResetTimeoutMs.load());
    while (!resetDone) {
        if (!handoffFinished.wait(&handoffMutex, deadline))
            break;
    }
    if (!resetDone) {
        resetPending = false; // withdrawn: a late delivery does nothing
        return false;
    }
    return true;
}

void SharedFolderThread::runPendingGuiWork()
{
    {
        QMutexLocker lock(&handoffMutex);
        if (!resetPending)
            return;
        resetPending = false;
    }
    // The lock is not held here: the reset may run script handlers that call
    // back into the share methods.
    inGuiWork = true;
    if (services.resetPlayer)
        services.resetPlayer();
    inGuiWork = false;
    QMutexLocker lock(&handoffMutex);
    resetDone = true;
    handoffFinished.wakeAll();
}

bool SharedFolderThread::waitForPass()
{
    if (inGuiWork) {
        qCWarning(lcCloud) << "share request during the player reset ignored";
        return false;
    }
    if (QThread::currentThread() == this)
        return false;
    while (isRunning()) {
        runPendingGuiWork();
        wait(kWaitSliceMs);
    }
    runPendingGuiWork();
    return true;
}
