#include "gcloud/sharedfolderthread.h"

#include "base/logging.h"
#include "base/pathguard.h"
#include "base/dirmap.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QMetaObject>
#include <atomic>

namespace {
std::atomic<int> guiResetTimeoutMs{SharedFolderThread::kGuiResetTimeoutMs};
std::atomic<int> retryFirstDelayMs{SharedFolderThread::kRetryFirstDelayMs};
std::atomic<int> retryMaxDelayMs{SharedFolderThread::kRetryMaxDelayMs};
constexpr unsigned long kWaitSliceMs = 10;
}

void SharedFolderThread::setRetryDelaysForTesting(int firstMs, int maxMs)
{
    retryFirstDelayMs = firstMs;
    retryMaxDelayMs = maxMs;
}

SharedFolderThread::SharedFolderThread(QObject *parent) : SharedFolderThread(Services(), parent) {}

SharedFolderThread::SharedFolderThread(Services s, QObject *parent)
    : QThread(parent), services(std::move(s)), cloud(QByteArray(), nullptr)
{
    // Emitted on the pass's thread; handled here, on the GUI thread.
    connect(this, &QThread::finished, this, &SharedFolderThread::passEnded, Qt::QueuedConnection);
}

bool SharedFolderThread::connected() const { return services.isConnected && services.isConnected(); }

SharedFolderThread::~SharedFolderThread()
{
    for (const Retry &r : qAsConst(retries))
        delete r.timer;
    retries.clear();
    pendingDowns.clear();
    // The end of the program: a plain wait, still handing over the reset.
    while (isRunning()) {
        runPendingGuiWork();
        wait(kWaitSliceMs);
    }
}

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
    // An empty revision is no notice and starts a pass that does nothing.
    if (!rev.isEmpty()) {
        const QString number = RevisionFile::canonical(rev);
        if (number.isNull()) {
            qCWarning(lcCloud).noquote() << "ignored revision" << RevisionFile::shownInLog(rev) << "of" << f
                                         << "- not a non-negative integer";
            return;
        }
        rev = number;
    }
    // A newer revision supersedes a retry of an older one.
    auto r = retries.find(f);
    if (r != retries.end() && r->revision != rev) {
        delete r->timer;
        retries.erase(r);
    }
    if (upInProgress || isRunning()) {
        pendingDowns.insert(f, rev);
        return;
    }
    launchShareDown(f, rev);
}

void SharedFolderThread::launchShareDown(const QString &f, const QString &rev)
{
    folder = f;
    readRevision();
    cloudRevision = rev;
    outcome = PassOutcome::NothingToDo;
    start(QThread::InheritPriority);
}

bool SharedFolderThread::shareDownPending(const QString &f) const
{
    return (isRunning() && folder == f) || pendingDowns.contains(f) || retries.contains(f);
}

void SharedFolderThread::passEnded()
{
    if (isRunning())
        return; // a pass launched meanwhile; its own end comes later
    const QString f = folder;
    if (outcome == PassOutcome::Failed) {
        if (!pendingDowns.contains(f))
            scheduleRetry(f, cloudRevision);
    } else {
        auto r = retries.find(f);
        if (r != retries.end() && r->revision == cloudRevision) {
            delete r->timer;
            retries.erase(r);
        }
    }
    startNextPending();
}

void SharedFolderThread::startNextPending()
{
    if (upInProgress || isRunning() || pendingDowns.isEmpty())
        return;
    const QString f = pendingDowns.firstKey();
    const QString rev = pendingDowns.take(f);
    launchShareDown(f, rev);
}

void SharedFolderThread::scheduleRetry(const QString &f, const QString &rev)
{
    Retry &r = retries[f];
    if (!r.timer) {
        r.timer = new QTimer(this);
        r.timer->setSingleShot(true);
        connect(r.timer, &QTimer::timeout, this, [this, f] {
            auto it = retries.find(f);
            if (it == retries.end())
                return;
            const QString revision = it->revision;
            if (upInProgress || isRunning())
                pendingDowns.insert(f, revision);
            else
                launchShareDown(f, revision);
        });
    }
    if (r.revision != rev || r.delayMs <= 0) {
        r.revision = rev;
        r.delayMs = retryFirstDelayMs;
    }
    qCInfo(lcCloud).noquote() << "share-down of" << f << "tried again in" << r.delayMs / 1000.0 << "s";
    r.timer->start(r.delayMs);
    r.delayMs = qMin(r.delayMs * 2, int(retryMaxDelayMs));
}

bool SharedFolderThread::shareUpFolder(QString f)
{
    if (upInProgress) {
        if (!queuedUps.contains(f))
            queuedUps.append(f);
        return false;
    }
    // From here until the share-up ends no pass starts (it would share the
    // storage client and the folder state); a running one is waited for.
    upInProgress = true;
    if (!waitForPass()) {
        upInProgress = false;
        return false;
    }
    folder = f;
    const bool ok = shareUp();
    while (!queuedUps.isEmpty()) {
        folder = queuedUps.takeFirst();
        shareUp();
    }
    upInProgress = false;
    startNextPending();
    return ok;
}

void SharedFolderThread::run()
{
    if (shareDownIfConnected()) {
        qCDebug(lcCloud) << "aquuii";
        emit projectUpdated(localRevision);
        emit reloadPlayer();
    }
}

// Pass thread: the pass could not complete; it is tried again later. An
// emptied player is told to reload the old project.
bool SharedFolderThread::passFailed(bool reload)
{
    outcome = PassOutcome::Failed;
    emit shareDownFailed(folder);
    if (reload)
        emit reloadPlayer();
    return false;
}

bool SharedFolderThread::shareDownIfConnected()
{
    if (!connected()) {
        // Offline: nothing changed here, try again later.
        if (cloudRevision != localRevision && !cloudRevision.isEmpty())
            outcome = PassOutcome::Failed;
        return false;
    }
    const bool done = shareDown();
    if (done)
        outcome = PassOutcome::Done;
    return done;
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
        return passFailed(false);
    case GCloud::SyncOutcome::NoChange:
    case GCloud::SyncOutcome::NoCloudMap: // nothing to fetch: the revision is reached
        break;
    case GCloud::SyncOutcome::Updated:
        if (!resetPlayerOnGuiThread()) {
            qCWarning(lcCloud).noquote() << "player reset did not run in time; share-down of" << folder
                                         << "postponed";
            // The reset may still run late; the old files are all in place,
            // so a reload brings the old project back.
            return passFailed(true);
        }
        if (!cloud.installChangedFiles(path)) {
            // The player was emptied: bring it back. The map records only the
            // files moved in, so the next pass fetches the rest.
            qCWarning(lcCloud).noquote() << "could not move the new files of" << folder << "in place";
            return passFailed(true);
        }
        break;
    }
    localRevision = cloudRevision;
    if (!writeRevision())
        qCWarning(lcCloud).noquote() << "could not record revision" << localRevision << "of" << folder;
    return true;
}

bool SharedFolderThread::shareUp()
{
    if (!connected())
        return false;
    if (!PathGuard::isPlainName(folder)) {
        qCWarning(lcCloud).noquote() << "refused share-up of" << folder << "- not a project name";
        return false;
    }
    // Compare against the revision of the folder being shared, not the one
    // read last for another project.
    readRevision();
    if (!cloud.uploadFolder(projectPath(), QString()))
        return false;
    if (!services.projectRevisions)
        return true;
    QMap<QString, QString> &toUpdate = *services.projectRevisions;
    if (!toUpdate.contains(folder))
        toUpdate.insert(folder, QString());
    const QString rev = toUpdate.value(folder);
    if (!rev.isEmpty() && rev != localRevision) {
        localRevision = rev;
        writeRevision();
    }
    return true;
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
        // The event loop keeps running meanwhile (timers, input, the reset
        // handed over by the pass, which arrives as a queued call).
        QEventLoop loop;
        connect(this, &QThread::finished, &loop, &QEventLoop::quit);
        if (isRunning())
            loop.exec();
    }
    runPendingGuiWork();
    return true;
}
