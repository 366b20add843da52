#pragma once

#include <QDir>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>
#include <functional>

#include "gcloud/gcloud.h"

// Downloads a shared project whose cloud revision changed, one pass per start.
// The player reset that a pass needs before it swaps files in runs on the GUI
// thread: the pass hands it over by a queued call and waits a bounded time;
// GUI-thread callers that wait for the pass run the hand-over themselves, so
// the two never wait for each other.
class SharedFolderThread : public QThread
{
    Q_OBJECT
public:
    // What a pass needs from the program around it. A missing network check
    // reads as "not connected"; a missing reset leaves the player as it is.
    struct Services
    {
        std::function<bool()> isConnected;  // any thread
        std::function<void()> resetPlayer;  // GUI thread: empty the player, drop cached pages
        // Revisions the scripts recorded per project; a share-up adds its
        // project and takes the revision from here (GUI thread).
        QMap<QString, QString> *projectRevisions = nullptr;
    };

    explicit SharedFolderThread(QObject *parent = nullptr);
    explicit SharedFolderThread(Services services, QObject *parent = nullptr);
    ~SharedFolderThread() override;

    void setFolders(QString shareFolder, QString workFolder);
    void startShareDown(QString folder, QString cloudRevision);
    void shareUpFolder(QString folder);

    // GUI thread: waits until a running pass has ended, meanwhile running the
    // player reset the pass hands over. False when called from inside that
    // reset (the pass waits for its caller; nothing may start then).
    bool waitForPass();

    // How long a pass waits for the GUI thread to reset the player before it
    // gives up (files stay as they were, the revision is not advanced).
    static constexpr int kGuiResetTimeoutMs = 30000;
    static void setGuiResetTimeoutForTesting(int ms);

    // The storage client of the passes (its transfer signals).
    GCloud &storageClient() { return cloud; }

signals:
    // Emitted on the pass's thread, in this order.
    void startUpdating();
    void projectUpdated(QString localRevision);
    void reloadPlayer();

protected:
    void run() override;

private:
    QString projectPath() const;
    void readRevision();
    bool writeRevision();
    bool shareDown();
    bool shareDownIfConnected();
    void shareUp();
    bool resetPlayerOnGuiThread();
    void runPendingGuiWork();
    bool connected() const;

    Services services;
    QDir shareDir;
    QDir projectsDir;
    QString localRevision;
    QString cloudRevision;
    QString folder;
    GCloud cloud;

    QMutex handoffMutex;
    QWaitCondition handoffFinished;
    bool resetPending = false;
    bool resetDone = false;
    bool inGuiWork = false; // GUI thread only

    // A share-up waits for its transfers in nested event loops, where script
    // handlers may ask for more shares; those run after it, never beside it
    // (they would share the storage client and the folder state). GUI only.
    bool upInProgress = false;
    QStringList queuedUps;
    QString queuedDownFolder;
    QString queuedDownRevision;
    bool downQueued = false;
};
