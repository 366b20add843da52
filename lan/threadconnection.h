#pragma once

#include <QHostAddress>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>
#include <atomic>

class Connection;

// One link to another player, running its Connection in a thread of its own.
// Other threads send or fetch a file with calls that block until the
// transfer has ended, the link has ended, or the link has moved too few
// bytes over a window or not finished within the total bound (the link is
// then ended, so no late answer can be taken for the answer to a later
// request).
class ThreadConnection : public QThread
{
    Q_OBJECT

public:
    enum Transfer { Send, Fetch };

    ThreadConnection(QString ownName, int socketDescriptor, QObject *parent = nullptr);
    ThreadConnection(QString ownName, QHostAddress address, quint16 port, QObject *parent = nullptr);
    ~ThreadConnection() override;

    // The folder peer paths are resolved against; empty: the program's work folder.
    // Set before start().
    void setWorkFolder(const QString &folder) { workFolder = folder; }

    bool sendFileAndWait(QString localPath, QString targetPath);
    // The path of a temporary file holding the peer's answer, which the
    // caller owns and removes; empty on failure.
    QString getFileAndWait(QString requestFile);

    // An accepted socket's peer, known before the thread adopts it.
    void setPeerAddress(const QHostAddress &peer);
    QString peerName() const;
    QHostAddress peerAddress() const;
    // True from the announcement of this player until the link ends.
    bool isUp() const;

    // Reports from the link's Connection (link thread).
    bool wakeCaller(Transfer kind, const QString &result);
    // File bytes the link has moved, in either direction.
    void noteProgress(qint64 bytes) { linkBytes.fetch_add(bytes, std::memory_order_relaxed); }
    // The size the peer announced for the answer being waited for.
    void noteAnnouncedSize(qint64 size) { announcedSize.store(size, std::memory_order_relaxed); }
    void reportLinkEnd();
    void setPeerName(const QString &name);

    // Tests shorten the rate window and the naming deadline; 0 restores the
    // default.
    static void setRateWindowForTesting(int ms);
    static int rateWindowMs();
    static qint64 minBytesPerSecond();
    static void setNameTimeoutForTesting(int ms);
    static int nameTimeoutMs();
    // Tests shorten the total bound (floor, slowest rate); 0 restores a default.
    static void setTotalBoundForTesting(int floorMs, qint64 bytesPerSecond);
    static qint64 totalBoundMs(qint64 bytes);

signals:
    void signalSendFileToServer(QString localPath, QString targetPath);
    void signalGetFileFromServer(QString requestFile);
    void signalEndLink();
    void connectionFinished();

protected:
    void run() override;

private:
    bool transfer(Transfer kind, const QString &first, const QString &second, QString *result);
    // The link is over: a caller still waiting gets its failure. Mutex held.
    void markDown();

    Connection *connection = nullptr;
    int socketDescriptor = 0;
    QWaitCondition waitCondition;
    mutable QMutex mutex;
    QMutex callMutex; // one blocking transfer at a time
    QHostAddress address;
    quint16 port = 0;
    QString ownName;
    QString workFolder;
    QString peerNameValue;
    QHostAddress recordedPeerAddress;
    bool linkUp = false;
    bool linkDown = false;

    struct Pending
    {
        bool active = false;
        Transfer kind = Send;
        bool finished = false;
        bool ok = false;
        QString result;
    } pending;
    std::atomic<qint64> linkBytes{0};
    std::atomic<qint64> announcedSize{0};
};
