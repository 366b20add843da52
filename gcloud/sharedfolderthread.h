#pragma once

#include <QDir>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QWaitCondition>
#include <atomic>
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
    // GUI thread: a notice that `folder` has `cloudRevision` in the cloud.
    // The pass starts at once, or when the running pass or share-up has
    // ended (the latest notice per project wins); the caller never waits.
    // A failed pass is tried again by itself after a delay that doubles,
    // until it completes or a newer revision of the project arrives.
    void startShareDown(QString folder, QString cloudRevision);
    // True when this folder's files went up (false also when queued behind
    // a share-up already running).
    bool shareUpFolder(QString folder);
    // GUI thread: a pass of `folder` runs, waits to run, or waits to be
    // tried again.
    bool shareDownPending(const QString &folder) const;

    // GUI thread: waits until a running pass has ended, meanwhile running the
    // player reset the pass hands over and the event loop. False when called
    // from inside that reset (the pass waits for its caller; nothing may
    // start then).
    bool waitForPass();

    // Retrying a failed pass: first delay, doubled up to the last one.
    static constexpr int kRetryFirstDelayMs = 5000;
    static constexpr int kRetryMaxDelayMs = 300000;
    static void setRetryDelaysForTesting(int firstMs, int maxMs);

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
    // A pass that could not complete; the old project stays whole.
    void shareDownFailed(QString folder);

protected:
    void run() override;

private:
    QString projectPath() const;
    void readRevision();
    bool writeRevision();
    bool shareDown();
    bool shareDownIfConnected();
    bool passFailed(bool reload);
    bool shareUp();
    bool resetPlayerOnGuiThread();
    void runPendingGuiWork();
    bool connected() const;
    void launchShareDown(const QString &folder, const QString &revision);
    void passEnded();
    void startNextPending();
    void scheduleRetry(const QString &folder, const QString &revision);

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
    // Notices that arrived while a pass or a share-up ran. GUI only.
    QMap<QString, QString> pendingDowns;

    enum class PassOutcome { Done, NothingToDo, Failed };
    std::atomic<PassOutcome> outcome{PassOutcome::NothingToDo};
    struct Retry
    {
        QString revision;
        int delayMs = 0;
        QTimer *timer = nullptr;
    };
    QMap<QString, Retry> retries; // GUI only
};
