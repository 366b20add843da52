#include "gcloud/sharedfolderthread.h"

#include "base/logging.h"
#include "base/pathguard.h"
#include "api/vapi.h"
#include "base/dirmap.h"

#include <QDeadlineTimer>
#include <QMetaObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <atomic>

namespace {
std::atomic<int> guiResetTimeoutMs{SharedFolderThread::kGuiResetTimeoutMs};
constexpr unsigned long kWaitSliceMs = 10;
}

SharedFolderThread::SharedFolderThread(QObject *parent) : QThread(parent), cloud(QByteArray(), nullptr) {}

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
        if (VAPI::instance) {
            emit VAPI::instance->projectUpdated(localRevision);
            emit VAPI::instance->reloadPlayer();
        }
    }
}

bool SharedFolderThread::shareDownIfConnected()
{
    if (!VAPI::instance || !VAPI::instance->isConnectedToNetwork())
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
    emit VAPI::instance->startUpdating();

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
            emit VAPI::instance->reloadPlayer();
            return false;
        }
        if (!cloud.installChangedFiles(path)) {
            // The player was emptied: bring it back. The map records only the
            // files moved in, so the next pass fetches the rest.
            qCWarning(lcCloud).noquote() << "could not move the new files of" << folder << "in place";
            emit VAPI::instance->reloadPlayer();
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
    if (!VAPI::instance || !VAPI::instance->isConnectedToNetwork())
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
    QMap<QString, QString> &toUpdate = VAPI::instance->projectsToUpdate;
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
    resetPlayer();
    inGuiWork = false;
    QMutexLocker lock(&handoffMutex);
    resetDone = true;
    handoffFinished.wakeAll();
}

// The loader may hang under its page by object parent or only by visual
// parent (items a view placed); look along both.
static QQuickItem *findPlayer(QQuickItem *root)
{
    const QString name = QStringLiteral("thePlayer");
    if (QQuickItem *found = root->findChild<QQuickItem *>(name))
        return found;
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem *found = findPlayer(child))
            return found;
    }
    return nullptr;
}

void SharedFolderThread::resetPlayer()
{
    if (!VAPI::instance)
        return;
    QQuickView *view = VAPI::instance->quickView();
    if (!view)
        return;
    QQuickItem *root = view->rootObject();
    if (!root)
        return;
    QQuickItem *player = findPlayer(root);
    if (!player)
        return;
    player->setProperty("source", QString());
    if (view->engine())
        view->engine()->clearComponentCache();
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
