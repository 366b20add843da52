/*
 * Gives the process one private folder, named from its process id and a random number, beside a
 * lock file of the same name. The first folder() call sweeps the base folder, takes the lock and
 * creates the folder; later calls return the same path and recreate the folder if it has vanished.
 * One mutex covers the shared state. release() clears it, so a later folder() call starts over
 * with a new name.
 */
#include "lan/lantemp.h"

#include "base/logging.h"
#include "lan/lancontext.h"

#include <QCoreApplication>
#include <QDir>
#include <QLockFile>
#include <QMutex>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <memory>

namespace LanTemp {

namespace {
QMutex mutex;
QString baseFolder;
QString ownFolder;
std::unique_ptr<QLockFile> ownLock;

QString defaultBase()
{
    const QString programBase = LanContext::incomingBase();
    if (!programBase.isEmpty())
        return programBase;
    QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (data.isEmpty())
        data = QDir::tempPath();
    return data + "/LanIncoming";
}

void sweepLeftovers(const QString &base)
{
    QDir dir(base);
    const QStringList locks = dir.entryList({"*.lock"}, QDir::Files | QDir::Hidden);
    for (const QString &lockName : locks) {
        QLockFile lock(dir.filePath(lockName));
        lock.setStaleLockTime(0); // only a dead owner makes a lock stale
        // Getting the lock proves that its owner is gone; a lock still held by a running process
        // leaves its folder alone.
        if (!lock.tryLock(0))
            continue;
        // Cuts off the five characters of ".lock": "812-3fa.lock" belongs to the folder "812-3fa".
        const QString sub = lockName.left(lockName.size() - 5);
        QDir(dir.filePath(sub)).removeRecursively();
        lock.unlock();
    }
    // Folders whose lock is gone belong to nobody.
    const QStringList subs = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &sub : subs)
        if (!dir.exists(sub + ".lock"))
            QDir(dir.filePath(sub)).removeRecursively();
}
} // namespace

QString folder()
{
    QMutexLocker locker(&mutex);
    if (!ownFolder.isEmpty() && QDir(ownFolder).exists())
        return ownFolder;
    const QString base = baseFolder.isEmpty() ? defaultBase() : baseFolder;
    QDir().mkpath(base);
    if (ownFolder.isEmpty()) {
        sweepLeftovers(base);
        const QString name = QString::number(QCoreApplication::applicationPid()) + '-' +
                             QString::number(QRandomGenerator::global()->generate(), 16);
        // Locked before the folder exists, because another process's sweep removes folders that
        // have no lock file.
        ownLock = std::make_unique<QLockFile>(base + '/' + name + ".lock");
        ownLock->setStaleLockTime(0);
        if (!ownLock->tryLock(0))
            qCWarning(lcLan).noquote() << "could not lock the folder for incoming files" << base;
        ownFolder = base + '/' + name;
    }
    QDir().mkpath(ownFolder);
    return ownFolder;
}

void setBase(const QString &base)
{
    QMutexLocker locker(&mutex);
    baseFolder = base;
}

void release()
{
    QMutexLocker locker(&mutex);
    if (ownFolder.isEmpty())
        return;
    // The folder goes while the lock is still held, so no other process sweeps it at the same
    // time.
    QDir(ownFolder).removeRecursively();
    ownFolder.clear();
    if (ownLock)
        ownLock->unlock();
    ownLock.reset();
}

} // namespace LanTemp
