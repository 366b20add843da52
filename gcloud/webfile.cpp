#include "gcloud/webfile.h"

#include "gcloud/chunkconnection.h"

#include "base/config.h"
#include "base/logging.h"
#include "base/safefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QIODevice>
#include <QMetaEnum>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <QThread>
#include <QTimer>
#include <QWaitCondition>

namespace {
std::atomic<int> testPeriodMs{0};
std::atomic<int> testWindowMs{0};
std::atomic<qint64> testMinBytes{0};
std::atomic<qint64> testMaxChunk{0};
// How long an interrupted caller waits at most between reminders while the
// worker winds down a cancelled request (it normally takes milliseconds).
constexpr unsigned long kCancelReminderMs = 5000;
constexpr qint64 kReadBufferBytes = 1 << 20;
// Pieces the body is moved and checked in: small enough to stay in cache.
constexpr int kCopyBufferBytes = 256 * 1024;
} // namespace

// What the service answered to one chunk of an upload session.
struct ChunkOutcome
{
    int status = 0; // 0: no reply
    int error = 0;  // QNetworkReply::NetworkError
    QByteArray range;
    QString errorString;
};
Q_DECLARE_METATYPE(ChunkOutcome)

// Sends one chunk at a time of an upload session on a thread of its own,
// while the Webfile worker keeps its timers and may give the chunk up. Where
// no proxy applies, the chunks go over one connection of its own kept for
// the whole session; otherwise each is a synchronous request of the network
// layer, which takes the body in memory whole. It holds its own copy of the
// chunk and never touches the caller's device.
class ChunkSender : public QObject
{
    Q_OBJECT
public:
    ChunkSender(const QUrl &url, const QHash<QByteArray, QByteArray> &headers)
        : url(url), headers(headers), direct(ChunkConnection::canSend(url, headers))
    {
    }
    // Any thread: ends the chunk in flight and any later one at once.
    void cancel() { cancelled = true; }

    // Worker: the body of the next send(); the sender lets go of it before
    // it reports, so the worker's next chunk never meets this one in memory.
    void hand(const QByteArray &body)
    {
        QMutexLocker lock(&bodyMutex);
        handed = body;
    }

public slots:
    void send(const QByteArray &contentRange)
    {
        QByteArray body;
        {
            QMutexLocker lock(&bodyMutex);
            body.swap(handed);
        }
        ChunkOutcome o;
        if (direct) {
            if (!connection)
                connection = std::make_unique<ChunkConnection>(url, headers, cancelled);
            const ChunkConnection::Reply r = connection->put(body, contentRange);
            o = {r.status, r.error, r.range, r.errorString};
        } else {
            QNetworkAccessManager manager;
            QNetworkRequest request(url);
            request.setAttribute(QNetworkRequest::SynchronousRequestAttribute, true);
            request.setRawHeader("User-Agent", "Qt NetworkAccess 1.3");
            for (auto it = headers.cbegin(); it != headers.cend(); ++it)
                request.setRawHeader(it.key(), it.value());
            request.setRawHeader("Content-Range", contentRange);
            request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
            std::unique_ptr<QNetworkReply> reply(manager.put(request, body));
            if (reply) {
                const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
                o.status = status.isValid() ? status.toInt() : 0;
                o.error = reply->error();
                o.range = reply->rawHeader("Range");
                o.errorString = reply->errorString();
            } else {
                o.error = QNetworkReply::UnknownNetworkError;
            }
        }
        body = QByteArray();
        emit sent(o);
    }

signals:
    void sent(const ChunkOutcome &outcome);

private:
    const QUrl url;
    const QHash<QByteArray, QByteArray> headers;
    const bool direct;
    std::atomic<bool> cancelled{false};
    std::unique_ptr<ChunkConnection> connection; // sender thread only
    QMutex bodyMutex;
    QByteArray handed;
};

// The last byte the service kept from a 308's "Range: bytes=0-N": N + 1, 0
// when it names none, -1 when it cannot be read.
static qint64 keptBytes(const QByteArray &range)
{
    if (range.isEmpty())
        return 0;
    if (!range.startsWith("bytes=0-"))
        return -1;
    bool ok = false;
    const qint64 last = range.mid(8).trimmed().toLongLong(&ok);
    return ok && last >= 0 ? last + 1 : -1;
}

// One post()/get() call: the worker stores the result and signals the end;
// the caller never returns before `done`.
struct Webfile::Call
{
    QMutex mutex;
    QWaitCondition cond;
    bool done = false;
    bool result = false;
};

void Webfile::setTimingForTesting(int periodMs, int windowMs, qint64 minBytes)
{
    testPeriodMs = periodMs > 0 ? periodMs : 0;
    testWindowMs = windowMs > 0 ? windowMs : 0;
    testMinBytes = minBytes > 0 ? minBytes : 0;
}

void Webfile::setMaxChunkForTesting(qint64 bytes)
{
    testMaxChunk = bytes > 0 ? qMax(kChunkQuantum, bytes / kChunkQuantum * kChunkQuantum) : 0;
}

qint64 Webfile::maxChunkBytes()
{
    const qint64 v = testMaxChunk;
    return v > 0 ? v : kMaxChunkBytes;
}

int Webfile::inactivityPeriodMs()
{
    const int v = testPeriodMs;
    return v > 0 ? v : kInactivityPeriodMs;
}

int Webfile::progressWindowMs()
{
    const int v = testWindowMs;
    return v > 0 ? v : kProgressWindowMs;
}

qint64 Webfile::minProgressBytes()
{
    const qint64 v = testMinBytes;
    return v > 0 ? v : kMinProgressBytes;
}

Webfile::Webfile(QString u, QHash<QByteArray, QByteArray> h, QObject *parent) : QObject(parent)
{
    qRegisterMetaType<QByteArray *>("QByteArray*");
    qRegisterMetaType<QIODevice *>("QIODevice*");
    qRegisterMetaType<ChunkOutcome>();
    if (parent)
        qCWarning(lcCloud) << "Webfile needs a null parent to move to its worker thread";
    currentReply = nullptr;
    errorCode = 0;
    statusCode = 0;
    timeout = inactivityPeriodMs();
    timeOutFlag = false;
    // The thread object itself stays with the caller; only this object moves.
    workerThread = new QThread();
    workerThread->setObjectName(QStringLiteral("webfile"));
    if (!parent)
        moveToThread(workerThread);
    workerThread->start(QThread::HighestPriority);
    url = QUrl(u, QUrl::TolerantMode);
    headers = h;
}

Webfile::~Webfile()
{
    cancelRequested = true;
    if (activeLoop)
        activeLoop->exit(1);
    if (workerThread->isRunning() && thread() == workerThread) {
        // Destroyed during its own transfer (from a handler run by the nested
        // loop): let the worker give the request up first.
        if (workerBusy) {
            QMetaObject::invokeMethod(this, "cancelOnWorker", Qt::QueuedConnection);
            while (workerBusy)
                QThread::msleep(1);
        }
        QThread *owner = QThread::currentThread();
        // Release reply and manager on the worker, then hand the object back
        // so that its destruction happens in the destroying thread.
        QMetaObject::invokeMethod(
            this,
            [this, owner] {
                releaseReply();
                moveToThread(owner);
            },
            Qt::BlockingQueuedConnection);
    } else {
        releaseReply();
    }
    workerThread->quit();
    workerThread->wait();
    delete workerThread;
    workerThread = nullptr;
}

bool Webfile::onWorker() const
{
    return QThread::currentThread() == thread();
}

bool Webfile::post(QIODevice *data)
{
    return dispatch("slotPost", data);
}

bool Webfile::get(QIODevice *out)
{
    return dispatch("slotGet", out);
}

bool Webfile::upload(QIODevice *data)
{
    return dispatch("slotUpload", data);
}

bool Webfile::dispatch(const char *slot, QIODevice *device)
{
    if (onWorker() || thread() != workerThread) {
        qCWarning(lcCloud) << "Webfile called from its own worker or without one";
        return false;
    }
    if (busy.exchange(true)) {
        qCWarning(lcCloud) << "Webfile already runs a request; the second one is refused";
        return false;
    }
    Call call;
    QCoreApplication *app = QCoreApplication::instance();
    const bool isMainThread = app && QThread::currentThread() == app->thread();
    if (isMainThread) {
        QPointer<Webfile> self(this);
        QEventLoop nested;
        activeLoop = &nested;
        QMetaObject::invokeMethod(this, slot, Qt::QueuedConnection, Q_ARG(void *, &call),
                                  Q_ARG(void *, &nested), Q_ARG(QIODevice *, device));
        nested.exec();
        QMutexLocker lock(&call.mutex);
        if (!call.done) {
            // The loop was ended from outside (application quit, restart,
            // destruction): the worker still uses the device, so cancel the
            // request and wait until it has let go.
            lock.unlock();
            if (self) {
                cancelRequested = true;
                QMetaObject::invokeMethod(this, "cancelOnWorker", Qt::QueuedConnection);
            }
            lock.relock();
            while (!call.done) {
                if (!call.cond.wait(&call.mutex, kCancelReminderMs))
                    qCWarning(lcCloud) << "waiting for a cancelled transfer to end";
            }
        }
        if (!self)
            return call.result;
        activeLoop = nullptr;
    } else {
        QMetaObject::invokeMethod(this, slot, Qt::BlockingQueuedConnection, Q_ARG(void *, &call),
                                  Q_ARG(void *, nullptr), Q_ARG(QIODevice *, device));
    }
    cancelRequested = false;
    busy = false;
    QMutexLocker lock(&call.mutex);
    return call.result;
}

void Webfile::finishCall(void *pCall, void *pLoop, bool ok)
{
    auto *call = static_cast<Call *>(pCall);
    // One critical section: a caller woken by the quit finds `done` set, and
    // the caller's loop outlives the posting (it is destroyed only after the
    // caller has seen `done`); a quit arriving after an early return dies
    // with the loop.
    QMutexLocker lock(&call->mutex);
    if (pLoop)
        QMetaObject::invokeMethod(static_cast<QEventLoop *>(pLoop), "quit", Qt::QueuedConnection);
    call->result = ok;
    call->done = true;
    call->cond.wakeAll();
}

void Webfile::slotPost(void *pCall, void *pLoop, QIODevice *file)
{
    workerBusy = true;
    const bool ok = doRequest(true, file);
    workerBusy = false;
    finishCall(pCall, pLoop, ok);
}

void Webfile::slotGet(void *pCall, void *pLoop, QIODevice *file)
{
    workerBusy = true;
    const bool ok = doRequest(false, file);
    workerBusy = false;
    finishCall(pCall, pLoop, ok);
}

void Webfile::slotUpload(void *pCall, void *pLoop, QIODevice *file)
{
    workerBusy = true;
    const bool ok = doUpload(file);
    workerBusy = false;
    finishCall(pCall, pLoop, ok);
}

// Worker only: the state of a new request; false when it is cancelled already.
bool Webfile::beginRequest()
{
    releaseReply(); // a reply the caller did not release
    errorCode = 0;
    statusCode = 0;
    timeout = inactivityPeriodMs();
    bytesMoved = 0;
    bodyBytes = 0;
    overLimit = false;
    if (cancelRequested) {
        qCDebug(lcCloud) << "cancelled";
        errorCode = QNetworkReply::OperationCanceledError;
        return false;
    }
    return true;
}

bool Webfile::doUpload(QIODevice *device)
{
    if (!beginRequest())
        return false;
    if (!device || !device->isOpen() || device->isSequential()) {
        qCWarning(lcCloud) << "an upload session needs an open random-access device";
        errorCode = QNetworkReply::UnknownNetworkError;
        return false;
    }
    const qint64 total = device->size();
    const QByteArray totalText = QByteArray::number(total);

    auto *thread = new QThread();
    thread->setObjectName(QStringLiteral("webfile-chunks"));
    auto *sender = new ChunkSender(url, headers);
    sender->moveToThread(thread);
    connect(thread, &QThread::finished, sender, &QObject::deleteLater);
    thread->start();

    QEventLoop local;
    sessionLoop = &local;
    timeOutFlag = false;
    bool finished = false; // the service confirmed the object
    bool gaveUp = false;
    bool sending = false;
    qint64 offset = 0; // bytes the service has kept
    qint64 chunk = qMin(kFirstChunkBytes, maxChunkBytes());
    qint64 lastSent = 0;
    int idleSends = 0; // sends in a row that moved nothing
    QElapsedTimer chunkClock;

    const auto fail = [&](int code) {
        errorCode = code;
        gaveUp = true;
        local.quit();
    };
    const auto send = [&](bool query) {
        QByteArray body;
        QByteArray range = "bytes */" + totalText;
        if (!query && total > offset) {
            lastSent = qMin(chunk, total - offset);
            if (!device->seek(offset) || (body = device->read(lastSent)).size() != lastSent) {
                qCWarning(lcCloud) << "upload: the device ended early at" << offset;
                fail(QNetworkReply::UnknownNetworkError);
                return;
            }
            range = "bytes " + QByteArray::number(offset) + '-' + QByteArray::number(offset + lastSent - 1) + '/'
                    + totalText;
        } else {
            lastSent = 0;
        }
        sending = true;
        chunkClock.start();
        sender->hand(body);
        body = QByteArray();
        QMetaObject::invokeMethod(sender, "send", Qt::QueuedConnection, Q_ARG(QByteArray, range));
    };
    const auto resendLater = [&] {
        if (++idleSends > kMaxResumeAttempts) {
            qCDebug(lcCloud) << "upload: no headway after" << kMaxResumeAttempts << "attempts";
            fail(errorCode ? errorCode : int(QNetworkReply::UnknownNetworkError));
            return;
        }
        // Ask what the service kept before sending on.
        QTimer::singleShot(kResumePauseMs * (idleSends - 1), &local, [&] {
            if (!gaveUp && !finished)
                send(true);
        });
    };

    connect(sender, &ChunkSender::sent, &local, [&](const ChunkOutcome &o) {
        sending = false;
        if (gaveUp || finished)
            return;
        statusCode = o.status;
        if (o.status == 200 || o.status == 201) {
            errorCode = QNetworkReply::NoError;
            if (bytesMoved < total || total == 0)
                progress(total, total);
            finished = true;
            local.quit();
            return;
        }
        if (o.status == 308) {
            const qint64 kept = keptBytes(o.range);
            if (kept < offset || kept > total) {
                qCWarning(lcCloud) << "upload: the service reports an impossible Range:" << o.range;
                fail(QNetworkReply::ProtocolFailure);
                return;
            }
            if (kept == offset + lastSent && lastSent == chunk) {
                // The pace of a whole chunk sizes the next one.
                const qint64 ms = qMax<qint64>(1, chunkClock.elapsed());
                const qint64 want = lastSent * qMax(1, timeout / 8) / ms;
                chunk = qBound(kChunkQuantum, qMin(want, 4 * chunk) / kChunkQuantum * kChunkQuantum, maxChunkBytes());
            }
            if (kept > offset) {
                offset = kept;
                idleSends = 0;
                progress(offset, total);
                send(false);
            } else if (lastSent == 0 && offset < total) {
                send(false); // the answer to a status query: send on from there
            } else {
                resendLater();
            }
            return;
        }
        if (o.status == 0 || o.status >= 500 || o.status == 408 || o.status == 429) {
            // Cut off, or the service asks to come back: resume from what it kept.
            errorCode = o.error ? o.error : int(QNetworkReply::UnknownNetworkError);
            qCDebug(lcCloud).noquote() << "upload chunk failed:" << o.status << maskSecrets(o.errorString);
            resendLater();
            return;
        }
        qCDebug(lcCloud).noquote() << "upload session refused:" << o.status << maskSecrets(o.errorString);
        fail(o.error ? o.error : int(QNetworkReply::UnknownNetworkError));
    });

    QTimer timer;
    if (timeout > 0) {
        timer.setInterval(timeout);
        connect(&timer, &QTimer::timeout, this, &Webfile::timeoutCheck);
        timer.start();
    }
    connect(this, &Webfile::signalTimeout, &local, [&] {
        qCDebug(lcCloud) << "timeout";
        fail(QNetworkReply::TimeoutError);
    });
    QTimer window;
    qint64 movedAtWindowStart = 0;
    const qint64 minBytes = minProgressBytes();
    connect(&window, &QTimer::timeout, &local, [&] {
        if (bytesMoved - movedAtWindowStart >= minBytes || bytesMoved >= total) {
            movedAtWindowStart = bytesMoved;
            return;
        }
        qCDebug(lcCloud) << "transfer too slow:" << bytesMoved - movedAtWindowStart << "bytes in"
                         << window.interval() << "ms";
        fail(QNetworkReply::TimeoutError);
    });
    window.start(progressWindowMs());

    send(false);
    if (!gaveUp)
        local.exec();
    sessionLoop = nullptr;
    timer.stop();
    disconnect(this, &Webfile::signalTimeout, &local, nullptr);
    timeOutFlag = false;
    if (!finished && !gaveUp) { // ended from outside
        qCDebug(lcCloud) << "cancelled";
        errorCode = QNetworkReply::OperationCanceledError;
    }

    disconnect(sender, nullptr, &local, nullptr);
    sender->cancel();
    thread->quit();
    if (!sending) {
        thread->wait();
        delete thread;
    } else {
        // A chunk given up ends on its own (at once over the session's own
        // connection, by the network layer's limit otherwise); the thread
        // then goes away without anyone waiting for it.
        QCoreApplication *app = QCoreApplication::instance();
        if (app) {
            thread->moveToThread(app->thread());
            connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        }
    }
    return finished;
}

bool Webfile::doRequest(bool isPost, QIODevice *device)
{
    if (!beginRequest())
        return false;

    currentManager = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", "Qt NetworkAccess 1.3");
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        request.setRawHeader(it.key(), it.value());

    QNetworkReply *r = isPost ? currentManager->post(request, device) : currentManager->get(request);
    currentReply = r;
    if (!r) {
        qCDebug(lcCloud) << "network error";
        errorCode = QNetworkReply::UnknownNetworkError;
        releaseReply();
        return false;
    }
    if (!isPost) {
        // Bounds what the network layer holds ahead of the device.
        r->setReadBufferSize(kReadBufferBytes);
        outDevice = device;
        received.start(QByteArray());
        // The digest to check is known once the headers are in, before the
        // body; a length announced past the limit stops the transfer there.
        connect(r, &QNetworkReply::metaDataChanged, this, [this, r] {
            if (currentReply != r)
                return;
            received.start(r->rawHeader("x-goog-hash"));
            const QVariant length = r->header(QNetworkRequest::ContentLengthHeader);
            if (byteLimit >= 0 && length.isValid() && length.toLongLong() > byteLimit)
                stopOverLimit(r);
        });
        connect(r, &QNetworkReply::readyRead, this, [this, r] { drainInto(r); });
    }
    connect(r, &QNetworkReply::errorOccurred, this, &Webfile::slotError);

    const bool replied = waitForReply(isPost, timeout);
    if (overLimit)
        return failOverLimit();
    if (!replied) {
        qCDebug(lcCloud) << "timeout";
        errorCode = QNetworkReply::TimeoutError;
        releaseReply();
        return false;
    }
    if (!currentReply || cancelRequested) {
        qCDebug(lcCloud) << "cancelled";
        errorCode = QNetworkReply::OperationCanceledError;
        releaseReply();
        return false;
    }
    const QVariant status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid())
        statusCode = status.toInt();
    if (r->error() != QNetworkReply::NoError) {
        qCDebug(lcCloud).noquote() << "error" << maskSecrets(r->errorString());
        errorCode = r->error();
        releaseReply();
        return false;
    }
    if (!isPost) {
        drainInto(r);
        if (overLimit)
            return failOverLimit();
        disconnect(r, &QNetworkReply::readyRead, this, nullptr);
        disconnect(r, &QNetworkReply::metaDataChanged, this, nullptr);
        outDevice = nullptr;
        // A range (206) carries the whole object's digests; only a whole body is checked.
        if (statusCode == 200 && !received.matches()) {
            qCWarning(lcCloud).noquote() << "download does not match its x-goog-hash:"
                                         << maskSecrets(url.toString());
            errorCode = QNetworkReply::UnknownContentError;
            releaseReply();
            return false;
        }
    }
    switch (statusCode) {
    case 200:
    case 206:
        errorCode = QNetworkReply::NoError;
        return true;
    case 401:
        errorCode = QNetworkReply::AuthenticationRequiredError;
        break;
    case 403:
        errorCode = QNetworkReply::ContentOperationNotPermittedError;
        break;
    case 404:
        errorCode = QNetworkReply::ContentNotFoundError;
        break;
    default:
        errorCode = QNetworkReply::UnknownNetworkError;
        break;
    }
    releaseReply();
    return false;
}

void Webfile::drainInto(QNetworkReply *r)
{
    if (!outDevice || currentReply != r)
        return;
    if (readBuffer.size() != kCopyBufferBytes)
        readBuffer.resize(kCopyBufferBytes);
    qint64 n;
    while ((n = r->read(readBuffer.data(), readBuffer.size())) > 0) {
        bodyBytes += n;
        if (byteLimit >= 0 && bodyBytes > byteLimit) {
            stopOverLimit(r);
            return;
        }
        received.add(readBuffer.constData(), n);
        outDevice->write(readBuffer.constData(), n); // a failed write shows as a short file
    }
}

bool Webfile::waitForReply(bool isPost, int timeoutMs)
{
    QEventLoop local;
    timeOutFlag = false;
    bool finished = false;
    bool gaveUp = false;

    QTimer *timer = nullptr;
    if (timeoutMs > 0) {
        timer = new QTimer(this);
        timer->setInterval(timeoutMs);
        connect(timer, &QTimer::timeout, this, &Webfile::timeoutCheck);
        timer->start();
    }
    connect(this, &Webfile::signalTimeout, &local, [&] {
        gaveUp = true;
        local.quit();
    });
    // Each window must move a minimum of bytes; a big file on a slow but
    // steady link goes on as long as it keeps that pace.
    QTimer window;
    qint64 movedAtWindowStart = 0;
    const qint64 minBytes = minProgressBytes();
    connect(&window, &QTimer::timeout, &local, [&] {
        if (bytesMoved - movedAtWindowStart >= minBytes) {
            movedAtWindowStart = bytesMoved;
            return;
        }
        qCDebug(lcCloud) << "transfer too slow:" << bytesMoved - movedAtWindowStart << "bytes in"
                         << window.interval() << "ms";
        gaveUp = true;
        local.quit();
    });
    window.start(progressWindowMs());

    QNetworkReply *r = currentReply;
    if (r) {
        connect(r, &QNetworkReply::finished, &local, [&] {
            finished = true;
            local.quit();
        });
        if (isPost)
            connect(r, &QNetworkReply::uploadProgress, this, &Webfile::progress);
        else
            connect(r, &QNetworkReply::downloadProgress, this, &Webfile::progress);
        if (r->isFinished())
            finished = true;
    }
    if (!finished)
        local.exec();
    delete timer;
    timeOutFlag = false;
    return finished && !gaveUp;
}

void Webfile::stopOverLimit(QNetworkReply *r)
{
    overLimit = true;
    outDevice = nullptr;
    // Ends the wait: abort() emits finished().
    r->abort();
}

bool Webfile::failOverLimit()
{
    qCWarning(lcCloud).noquote() << "download stopped: larger than" << byteLimit
                                 << "bytes:" << maskSecrets(url.toString());
    errorCode = kTooLarge;
    releaseReply();
    return false;
}

void Webfile::slotError(QNetworkReply::NetworkError code)
{
    errorCode = code;
    qCDebug(lcCloud).noquote() << "error storage"
                               << QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(code);
}

void Webfile::progress(qlonglong i, qlonglong total)
{
    bytesMoved = qMax<qint64>(bytesMoved, i);
    tickTimeOut();
    emit signalProgress(i, total);
}

void Webfile::timeoutCheck()
{
    if (!timeOutFlag) {
        timeOutFlag = true;
        return;
    }
    qCDebug(lcCloud) << "Upload Time Out!!";
    emit signalTimeout();
}

void Webfile::tickTimeOut()
{
    timeOutFlag = false;
}

QNetworkReply *Webfile::reply()
{
    return currentReply;
}

void Webfile::abortReply()
{
    if (onWorker())
        releaseReply();
    else if (workerThread && workerThread->isRunning())
        QMetaObject::invokeMethod(this, "releaseReplyOnWorker", Qt::BlockingQueuedConnection);
}

void Webfile::releaseReplyOnWorker()
{
    releaseReply();
}

void Webfile::cancelOnWorker()
{
    // Only a request still running is cancelled; one that already ended
    // keeps its reply for the caller.
    if (!workerBusy)
        return;
    cancelRequested = true;
    releaseReply();
    if (sessionLoop)
        sessionLoop->quit();
}

// Worker only. Closes the reply (cancelling a running transfer) and deletes
// it with its manager, so nothing reads or writes the caller's device later.
void Webfile::releaseReply()
{
    QNetworkReply *r = currentReply;
    currentReply = nullptr;
    outDevice = nullptr;
    if (r) {
        disconnect(r, nullptr, this, nullptr);
        if (r->isRunning())
            r->abort();
        else
            r->close();
    }
    delete currentManager; // takes the reply with it
    currentManager = nullptr;
}

bool Webfile::download(const QString &url, const QString &target, qint64 maxBytes, int *error)
{
    if (error)
        *error = 0;
    QDir().mkpath(QFileInfo(target).absolutePath());
    // A good file is replaced only by a complete download.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        qCDebug(lcCloud).noquote() << "can't open output file" + target;
        return false;
    }
    Webfile web(url, {}, nullptr);
    web.setByteLimit(maxBytes);
    const bool ok = web.get(&out);
    web.abortReply();
    if (error)
        *error = web.lastError();
    if (!ok) {
        out.cancelWriting();
        return false;
    }
    return SafeFile::commit(out);
}

#include "webfile.moc"
