/*
 * Synchronises a project folder with a peer by comparing two dirmaps, which pair file names with
 * revisions. shareDown() and shareUp() both begin with openShare(), which looks up the peer's
 * link, resolves the local folder and reads both maps. shareDown() then fetches entries that are
 * newer on the peer and records them in the local map, while shareUp() pushes entries that are
 * newer here. fetchFile(), pushFile() and readRemoteDirmap() use the link found by that lookup and
 * fail without one.
 */
#include "lan/localserverfunctions.h"

#include "base/logging.h"
#include "base/pathguard.h"
#include "base/safefile.h"
#include "base/dirmap.h"
#include "lan/connection.h"
#include "lan/lancontext.h"
#include "lan/lantemp.h"
#include "lan/localserver.h"
#include "lan/threadconnection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

QString LocalServerFunctions::connectedPlayer;
LocalServer *LocalServerFunctions::server = nullptr;

LocalServerFunctions::LocalServerFunctions(QObject *parent) : QObject(parent)
{
    if (!server) {
        // Drawn from the system generator: players started in the same
        // second must not share a name.
        const quint32 number = QRandomGenerator::global()->bounded(0x7fffffffU);
        // bounded() excludes its limit, so the number lies in 0 to 2147483646. The server has no
        // parent; shutdownServer() deletes it.
        server = new LocalServer("Player_" + QString::number(number), nullptr);
        if (QCoreApplication::instance())
            QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                             QCoreApplication::instance(), &LocalServerFunctions::shutdownServer);
    }
    activeServer = server;
    workFolder = LanContext::workFolder();
}

LocalServerFunctions::LocalServerFunctions(LocalServer *given, const QString &folder, QObject *parent)
    : QObject(parent), activeServer(given), workFolder(folder)
{
}

void LocalServerFunctions::setConnectedPlayer(QString name)
{
    connectedPlayer = name;
}

QString LocalServerFunctions::connectedPlayerName()
{
    return connectedPlayer;
}

// Does nothing when no server exists. The folder for incoming files is released last, after the
// link threads have ended.
void LocalServerFunctions::shutdownServer()
{
    if (!server)
        return;
    LocalServer *s = server;
    server = nullptr;
    s->shutdown();
    delete s;
    LanTemp::release();
}

// Looks the link up by name anew for each share, because LocalServer deletes a link once it has
// ended. Without a match peerThread becomes null.
ThreadConnection *LocalServerFunctions::findPeer()
{
    const QString name = peerOverride.isEmpty() ? connectedPlayer : peerOverride;
    peerThread = activeServer ? activeServer->findConnection(name) : nullptr;
    return peerThread;
}

QString LocalServerFunctions::projectFolder(const QString &folder) const
{
    if (workFolder.isEmpty())
        return QString();
    return PathGuard::resolveInside(workFolder, folder, "shared project folder");
}

bool LocalServerFunctions::fetchFile(QString remotePath, QString localPath)
{
    if (!peerThread)
        return false;
    const QString answer = peerThread->getFileAndWait(remotePath);
    if (answer.isEmpty())
        return false;
    // A peer answers a file it lacks with 0 bytes; that never replaces a
    // file that has content here.
    if (QFileInfo(answer).size() == 0 && QFileInfo(localPath).size() > 0) {
        qCWarning(lcLan).noquote() << "empty answer for" << remotePath << "- local file kept";
        QFile::remove(answer);
        return false;
    }
    // QFileInfo gives size 0 for a missing file, so an empty answer is still installed where there
    // is no local file yet. The temporary answer is removed whether or not this succeeds.
    const bool ok = installFile(answer, localPath);
    QFile::remove(answer);
    return ok;
}

bool LocalServerFunctions::pushFile(QString localPath, QString remotePath)
{
    return peerThread && peerThread->sendFileAndWait(localPath, remotePath);
}

// Names and revisions belong together by index. A failed request leaves both empty.
QStringList LocalServerFunctions::readRemoteDirmap(QString remotePath, QList<int> &revisions)
{
    revisions.clear();
    if (!peerThread)
        return QStringList();
    const QString answer = peerThread->getFileAndWait(remotePath);
    if (answer.isEmpty())
        return QStringList();
    const QStringList names = readDirmapFile(answer, revisions);
    QFile::remove(answer);
    return names;
}

// Fails without a peer, or when the folder does not resolve inside the work folder. A remote map
// that cannot be fetched is no failure; its lists are just empty.
bool LocalServerFunctions::openShare(const QString &folder, ShareMaps &maps)
{
    if (!findPeer())
        return false;
    maps.project = projectFolder(folder);
    if (maps.project.isEmpty())
        return false;
    QDir().mkpath(maps.project);
    maps.remoteNames = readRemoteDirmap(folder + "/dirmap", maps.remoteRevisions);
    maps.localNames = readDirmapFile(maps.project + "/dirmap", maps.localRevisions);
    return true;
}

bool LocalServerFunctions::shareDown(QString folder)
{
    qCDebug(lcLan) << "SHAREDOWN";
    ShareMaps m;
    if (!openShare(folder, m))
        return false;
    // Copied because the loop below removes matched entries from m.localNames, while the new map
    // has to start from the full list.
    const QStringList installedNames = m.localNames;
    const QList<int> installedRevisions = m.localRevisions;

    QStringList fetchedNames;
    QList<int> fetchedRevisions;
    for (int i = 0; i < m.remoteNames.size(); ++i) {
        const QString &name = m.remoteNames.at(i);
        const int revision = m.remoteRevisions.at(i);
        if (name == "dirmap")
            continue; // the map itself is written last, from what arrived
        // The name comes from the peer, so it has to resolve inside the project folder; an entry
        // that does not is skipped.
        const QString localPath = PathGuard::resolveInside(m.project, name, "peer dirmap entry");
        if (localPath.isEmpty())
            continue;
        const int at = m.localNames.indexOf(name);
        // Only a higher revision replaces local work: an older copy never
        // overwrites newer edits.
        if (at < 0 || revision > m.localRevisions.at(at)) {
            // Reached with local revision 3 and remote 4, or for a name not listed here; 3 against
            // 3 fetches nothing. The name may contain a sub-folder, which must exist before the
            // file is installed.
            QDir().mkpath(QFileInfo(localPath).absolutePath());
            if (fetchFile(folder + '/' + name, localPath)) {
                fetchedNames.append(name);
                fetchedRevisions.append(revision);
            } else {
                qCWarning(lcLan).noquote() << "could not fetch" << name << "from" << peerThread->peerName();
            }
        }
        if (at >= 0) {
            m.localNames.removeAt(at);
            m.localRevisions.removeAt(at);
        }
    }
    // False also covers the case where nothing on the peer is newer; the local map then stays
    // untouched.
    if (fetchedNames.isEmpty())
        return false;

    // The map advances only for the files that are in place.
    QStringList names = installedNames;
    QList<int> revisions = installedRevisions;
    // Installed a:3, b:1 and fetched b:2, c:1 give a:3, b:2, c:1. A file whose fetch failed keeps
    // its old entry, so the next shareDown() tries it again.
    for (int i = 0; i < fetchedNames.size(); ++i) {
        const int at = names.indexOf(fetchedNames.at(i));
        if (at >= 0) {
            revisions[at] = fetchedRevisions.at(i);
        } else {
            names.append(fetchedNames.at(i));
            revisions.append(fetchedRevisions.at(i));
        }
    }
    if (!SafeFile::writeAtomically(m.project + "/dirmap", dirmapText(names, revisions)))
        qCWarning(lcLan).noquote() << "could not write the file map of" << folder;
    return true;
}

// True means only that the share could be opened: files that are missing or cannot be sent are
// logged and passed over.
bool LocalServerFunctions::shareUp(QString folder)
{
    qCDebug(lcLan) << "SHAREUP";
    ShareMaps m;
    if (!openShare(folder, m))
        return false;

    for (int i = 0; i < m.localNames.size(); ++i) {
        const QString &name = m.localNames.at(i);
        const int revision = m.localRevisions.at(i);
        const int at = m.remoteNames.indexOf(name);
        // Local revision 5 goes out over remote 4, as does a name the peer does not list; equal
        // revisions are not sent.
        const bool newerHere = at < 0 || revision > m.remoteRevisions.at(at);
        if (at >= 0) {
            m.remoteNames.removeAt(at);
            m.remoteRevisions.removeAt(at);
        }
        if (!newerHere || name == "dirmap")
            continue;
        const QString localPath = PathGuard::resolveInside(m.project, name, "local dirmap entry");
        if (localPath.isEmpty())
            continue;
        // A listed file that is missing here would arrive as an empty file.
        if (!QFileInfo(localPath).isFile()) {
            qCWarning(lcLan).noquote() << "not sending" << name << ": no such file";
            continue;
        }
        if (!pushFile(localPath, folder + '/' + name))
            qCWarning(lcLan).noquote() << "could not send" << name << "to" << peerThread->peerName();
    }
    return true;
}
