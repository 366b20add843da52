#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class LocalServer;
class ThreadConnection;

// Brings one project folder in line with the same folder of the connected
// player, file by file by dirmap revision, over the blocking link calls.
// Runs on the GUI thread; the process's one server is created on first use.
class LocalServerFunctions : public QObject
{
    Q_OBJECT

public:
    explicit LocalServerFunctions(QObject *parent = nullptr);
    // Works through a given server and work folder instead of the process's
    // (two players in one process: tests and benchmarks).
    LocalServerFunctions(LocalServer *server, const QString &workFolder, QObject *parent = nullptr);

    static void setConnectedPlayer(QString name);
    static QString connectedPlayerName();
    static LocalServer *processServer() { return server; }
    // Stops the process's server and its link threads (at application exit).
    static void shutdownServer();

    // Peer to look for instead of the shared connected player.
    void setPeer(const QString &name) { peerOverride = name; }

    bool fetchFile(QString remotePath, QString localPath);
    bool pushFile(QString localPath, QString remotePath);
    QStringList readRemoteDirmap(QString remotePath, QList<int> &revisions);
    bool shareDown(QString folder);
    bool shareUp(QString folder);

private:
    ThreadConnection *findPeer();
    QString projectFolder(const QString &folder) const;

    ThreadConnection *peerThread = nullptr;
    LocalServer *activeServer = nullptr;
    QString workFolder;
    QString peerOverride;

    static QString connectedPlayer;
    static LocalServer *server;
};
