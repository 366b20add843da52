#pragma once

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QString>
#include <QTcpSocket>
#include <QTimer>
#include <atomic>

#include "lan/ratewindow.h"

class QTemporaryFile;
class ThreadConnection;

// One player's end of a link to another player. Frames, in both directions:
// a 5-letter command word, the payload length as a little-endian qint64, and
// the payload in data-stream form. "SFILE" is followed by the raw file bytes.
// Lives in its link's thread; other threads reach it only by queued signals.
// Where the system offers it, a file's bytes pass between the file and the
// socket inside the kernel (no copy through this process, few calls per MB).
class Connection : public QTcpSocket
{
    Q_OBJECT

public:
    explicit Connection(const QString &name, QObject *parent = nullptr);
    ~Connection() override;

    void setBaseDir(const QDir &dir) { baseDir = dir; }
    void setOwner(ThreadConnection *link) { owner = link; }
    QString peerName() const { return peerPlayerName; }

    // Announces this player; the link calls it once the socket is connected.
    void sendName();

    // True while received bytes wait for the next turn of the event loop to
    // be parsed (tests and fuzzing drive the loop until this is false).
    bool parsePending() const { return retryTimer.isActive() && retryTimer.interval() == 0; }

    // Most received bytes any link of the process held unparsed (tests).
    static qint64 peakBufferedForTesting() { return peakBuffered.load(); }

public slots:
    void sendFileToServer(QString localFilePath, QString serverFilePath);
    void getFileFromServer(QString requestFile);

    void processReadyRead();
    void processBytesWritten(qint64);
    void readIntoBuffer();
    void readIncomingFile();
    void writeFromBuffer();
    void writeOutcomingFile();

    void whenConnectionError(QAbstractSocket::SocketError);
    void whenDisconnected();
    // Closes the socket and reports the end of the link once.
    void endLink();

private:
    struct PendingSend
    {
        enum Kind { Name, Request, File } kind;
        QString text;      // name, requested path or target path
        QString localPath; // for a file
        bool ownerAsked = false;
    };

    void startSend(const PendingSend &send);
    void startNextSend();
    void finishIncoming();
    void writeChunk();
    // Hands file bytes to the kernel without copying them through this
    // process; false when the link has ended.
    bool sendDirect();
    void fileShrank();
    // Moves bytes of the incoming file from the kernel into the file.
    void receiveDirect();
    bool bufferHoldsFrame() const;
    void scheduleNextFrame();
    // Counts `n` bytes of the incoming file as taken from the peer.
    void tookFileBytes(qint64 n);
    // Room in the staging folder's file system for an announced file, kept
    // for it (across all links) until its bytes are written.
    bool reserveStaging(qint64 size);
    void releaseStaging(qint64 n);
    void checkIncomingRate();
    void nameMissing();

    int sendState = 2;   // 2: frames; 3: the chunks of a file are streaming
    int receiveMode = 0; // 0: frames; 1: bytes of the announced file
    int parseState = 0;  // 0: command word; 1: length; 2: payload
    QString ownName;
    QString peerPlayerName;
    QDir baseDir;
    QString receivedName;
    QString filePath;
    qint64 bytesToReceive = 0;
    QTemporaryFile *incoming = nullptr;
    bool incomingFailed = false;
    QFile outgoing;
    qint64 bytesLeftToSend = 0;
    qint64 outSize = 0; // announced size of the file being sent
    bool directSend = false;
#ifdef Q_OS_LINUX
    bool directReceive = true;
#else
    bool directReceive = false;
#endif
    int pipeFds[2] = {-1, -1};
    bool sendingOwnerFile = false;
    bool outIsFileFrame = false;
    bool messageActive = false;
    qint64 payloadLength = 0;
    // Received bytes; those before inStart are parsed already (dropped in one
    // move when more bytes come in, not copied once per frame).
    QByteArray inBuffer;
    int inStart = 0;
    void takeIn();
    static inline std::atomic<qint64> peakBuffered{0};
    QByteArray receivePiece; // reused for the bytes of an incoming file
    QByteArray outBuffer;
    qint64 outWritten = 0;
    ThreadConnection *owner = nullptr;
    QTimer retryTimer;
    QTimer nameTimer;     // runs until the peer's "SNAME"
    QTimer incomingTimer; // samples the rate of the incoming file
    Lan::RateWindow incomingRate;
    QElapsedTimer incomingClock;
    qint64 incomingBytes = 0;
    qint64 stagingKept = 0;
    static inline std::atomic<qint64> stagingReserved{0};
    QList<PendingSend> sendQueue;
    bool ended = false;
    bool named = false;
};

// Replaces `destination` by a copy of `source` (temporary file beside it,
// then rename). False, and `destination` untouched, when `source` is missing
// or the copy fails.
bool copyFile(const QString &source, const QString &destination);

// Moves the complete file `source` over `destination`: a rename where both
// lie on one file system, else a copy as above. `source` is gone on success.
bool installFile(const QString &source, const QString &destination);
