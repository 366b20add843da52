#pragma once

#include "gcloud/contenthash.h"

#include <QByteArray>
#include <QHash>
#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <QUrl>
#include <atomic>

class QEventLoop;
class QIODevice;
class QNetworkAccessManager;
class QThread;
class QTimer;

// One blocking HTTP request at a time (POST of a device's content, or GET
// streamed into a device) on a worker thread of its own. A GUI-thread caller
// waits in a nested event loop, any other caller in a blocking call.
//
// Create it without a parent, call post()/get() one after another (never two
// at once), abortReply() after each transfer, then destroy it.
//
// lastError(): 0 success, 4 time-out (inactivity or too little progress),
// 5 cancelled, 99 no reply / unmapped status, otherwise the reply's own
// QNetworkReply::NetworkError (Qt reports 401 as 204, 404 as 203, ...).
// Only HTTP 200 and 206 count as success. A whole (200) GET whose body does
// not match the reply's "x-goog-hash" fails with 299 (UnknownContentError);
// a GET whose body passes the byte limit is stopped and fails with kTooLarge.
class Webfile : public QObject
{
    Q_OBJECT
public:
    // A request with no progress report for two whole periods is given up.
    static constexpr int kInactivityPeriodMs = 8000;
    // A request that keeps trickling is given up when fewer than
    // kMinProgressBytes move within a window; never because it is big or slow
    // but steady (a 2 GB video at 300 KB/s takes two hours and arrives).
    static constexpr int kProgressWindowMs = 60 * 1000;
    static constexpr qint64 kMinProgressBytes = 16 * 1024;
    static constexpr int kTooLarge = 98;

    // Test seam: shorter periods for every request started afterwards.
    // Values <= 0 restore the defaults.
    static void setTimingForTesting(int inactivityPeriodMs, int progressWindowMs,
                                    qint64 minProgressBytes = 0);
    // Chunks of a session: multiples of the quantum the service requires of
    // every chunk but the last, sized to take about an eighth of the
    // inactivity period at the pace of the chunk before, within a bound that
    // keeps memory small.
    static constexpr qint64 kChunkQuantum = 256 * 1024;
    // The first is small, so a slow link reports progress early.
    static constexpr qint64 kFirstChunkBytes = kChunkQuantum;
    // A quantum under 16 MiB: buffers of that size come back from the
    // allocator's heap for every chunk instead of fresh pages faulted in.
    static constexpr qint64 kMaxChunkBytes = 63 * kChunkQuantum;
    // Sends in a row that move the session on by nothing before it is given up.
    static constexpr int kMaxResumeAttempts = 3;
    static constexpr int kResumePauseMs = 250; // times the attempt, before a resend
    // Test seam: caps the chunk size (a multiple of the quantum); <= 0 restores it.
    static void setMaxChunkForTesting(qint64 bytes);
    static qint64 maxChunkBytes();

    static int inactivityPeriodMs();
    static int progressWindowMs();
    static qint64 minProgressBytes();

    Webfile(QString url, QHash<QByteArray, QByteArray> headers = {}, QObject *parent = nullptr);
    ~Webfile() override;

    // The device must be open; it is used only by the worker until the call
    // returns and never after.
    bool post(QIODevice *data);
    bool get(QIODevice *out);
    // Sends the open, random-access device to the resumable upload session
    // whose URI is `url`, in chunks held in memory, over one connection kept
    // for the session where no proxy applies. A chunk cut off is continued from what the service reports
    // it kept (Range of a 308). Progress covers the whole device; the
    // inactivity rule and the minimum pace apply to the session, a finished
    // chunk counting as progress. True once the service answers 200 or 201;
    // httpStatus() 404 or 410 means the session is gone (start a new one).
    bool upload(QIODevice *data);
    // A GET stops once its body (or its announced length) passes maxBytes;
    // a negative value sets no limit.
    void setByteLimit(qint64 maxBytes) { byteLimit = maxBytes; }
    // GET of `url` into the file `target` (its folder is made), which is
    // replaced only by a complete body no larger than maxBytes (when not
    // negative). False on any failure, with lastError()'s code in *error;
    // nothing of a refused body stays.
    static bool download(const QString &url, const QString &target, qint64 maxBytes = -1,
                         int *error = nullptr);

    // Reply of the last successful request (body of a POST still unread);
    // null after a failure and after abortReply().
    QNetworkReply *reply();
    void abortReply();

    int lastError() const { return errorCode; }
    int httpStatus() const { return statusCode; }

signals:
    void signalTimeout();
    void signalProgress(qlonglong i, qlonglong total);

private slots:
    void slotPost(void *pCall, void *pLoop, QIODevice *file);
    void slotGet(void *pCall, void *pLoop, QIODevice *file);
    void slotUpload(void *pCall, void *pLoop, QIODevice *file);
    void slotError(QNetworkReply::NetworkError code);
    void progress(qlonglong i, qlonglong total);
    void timeoutCheck();
    void tickTimeOut();
    void releaseReplyOnWorker();
    void cancelOnWorker();

private:
    struct Call;
    static void finishCall(void *pCall, void *pLoop, bool ok);
    bool dispatch(const char *slot, QIODevice *device);
    bool beginRequest();
    bool doRequest(bool isPost, QIODevice *device);
    bool doUpload(QIODevice *device);
    bool waitForReply(bool isPost, int timeoutMs);
    void drainInto(QNetworkReply *r);
    void releaseReply();
    void stopOverLimit(QNetworkReply *r);
    bool failOverLimit();
    bool onWorker() const;

    QEventLoop *activeLoop = nullptr; // the nested loop of a GUI-thread caller
    QEventLoop *sessionLoop = nullptr; // worker only: the loop of upload()
    QNetworkReply *currentReply = nullptr;
    QUrl url;
    QHash<QByteArray, QByteArray> headers;
    QThread *workerThread = nullptr;
    int errorCode = 0;
    int statusCode = 0;
    int timeout = kInactivityPeriodMs;
    bool timeOutFlag = false;

    QNetworkAccessManager *currentManager = nullptr;
    QIODevice *outDevice = nullptr;
    ContentHash received; // of the body of the GET in flight
    QByteArray readBuffer; // worker only
    qint64 bytesMoved = 0; // worker only
    qint64 byteLimit = -1;
    qint64 bodyBytes = 0;   // worker only
    bool overLimit = false; // worker only
    std::atomic<bool> cancelRequested{false};
    std::atomic<bool> busy{false};       // a caller is inside post()/get()
    std::atomic<bool> workerBusy{false}; // the worker runs a request
};
