/*
 * Runs one link on its own thread and lets other threads wait for file transfers over it.
 * transfer() fills `pending`, hands the request to the Connection by a queued signal and sleeps;
 * wakeCaller() or markDown() completes `pending` from the link thread. `mutex` guards `pending`,
 * the link flags and the peer's name and address, while the byte counters are atomic. Once
 * linkDown is set it stays set, so an ended link is replaced, not reused.
 */
#include "lan/threadconnection.h"

#include "base/logging.h"
#include "lan/lancontext.h"
#include "lan/connection.h"
#include "lan/lanlimits.h"
#include "lan/ratewindow.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace {
// These overrides apply to every link in the process; a value of zero or less selects the default.
std::atomic<int> testRateWindow{0};
std::atomic<int> testNameTimeout{0};
std::atomic<int> testTotalFloor{0};
std::atomic<qint64> testMinRate{0};
}

ThreadConnection::ThreadConnection(QString name, int descriptor, QObject *parent)
    : QThread(parent), socketDescriptor(descriptor), ownName(name)
{
}

ThreadConnection::ThreadConnection(QString name, QHostAddress peer, quint16 peerPort, QObject *parent)
    : QThread(parent), address(peer), port(peerPort), ownName(name)
{
    // Known from the start, so a repeated announcement finds this link.
    recordedPeerAddress = peer;
}

ThreadConnection::~ThreadConnection()
{
    if (isRunning()) {
        quit();
        wait();
    }
}

void ThreadConnection::setRateWindowForTesting(int ms)
{
    testRateWindow = ms;
}

int ThreadConnection::rateWindowMs()
{
    const int t = testRateWindow;
    return t > 0 ? t : Lan::kRateWindowMs;
}

qint64 ThreadConnection::minBytesPerSecond()
{
    const qint64 r = testMinRate;
    return r > 0 ? r : Lan::kTransferMinBytesPerSecond;
}

void ThreadConnection::setNameTimeoutForTesting(int ms)
{
    testNameTimeout = ms;
}

int ThreadConnection::nameTimeoutMs()
{
    const int t = testNameTimeout;
    return t > 0 ? t : Lan::kNameTimeoutMs;
}

void ThreadConnection::setTotalBoundForTesting(int floorMs, qint64 bytesPerSecond)
{
    testTotalFloor = floorMs;
    testMinRate = bytesPerSecond;
}

qint64 ThreadConnection::totalBoundMs(qint64 bytes)
{
    const int f = testTotalFloor;
    const qint64 floorMs = f > 0 ? f : Lan::kTransferTotalFloorMs;
    const qint64 rate = minBytesPerSecond();
    // Sizes stay below 2^36 bytes, so the product fits.
    return qMax(floorMs, qMax<qint64>(bytes, 0) * 1000 / rate);
}

QString ThreadConnection::peerName() const
{
    // The link thread may set the name at any moment, so the copy is made under the lock.
    QMutexLocker locker(&mutex);
    return peerNameValue;
}

void ThreadConnection::setPeerAddress(const QHostAddress &peer)
{
    QMutexLocker locker(&mutex);
    recordedPeerAddress = peer;
}

QHostAddress ThreadConnection::peerAddress() const
{
    QMutexLocker locker(&mutex);
    return recordedPeerAddress;
}

bool ThreadConnection::isUp() const
{
    QMutexLocker locker(&mutex);
    return linkUp && !linkDown;
}

void ThreadConnection::setPeerName(const QString &name)
{
    QMutexLocker locker(&mutex);
    peerNameValue = name;
}

void ThreadConnection::run()
{
    // Built here and not in the constructor, so that the socket belongs to the link thread and its
    // slots run there.
    Connection conn(ownName);
    {
        QMutexLocker locker(&mutex);
        connection = &conn;
    }
    QString folder = workFolder;
    if (folder.isEmpty())
        folder = LanContext::workFolder();
    conn.setBaseDir(QDir(folder));
    conn.setOwner(this);

    connect(&conn, &QAbstractSocket::errorOccurred, &conn, &Connection::whenConnectionError);
    connect(&conn, &QAbstractSocket::disconnected, &conn, &Connection::whenDisconnected);
    // These signals are emitted by threads waiting in transfer(), so they arrive queued. The
    // caller holds `mutex` while emitting, which a direct call into the Connection could deadlock
    // on.
    connect(this, &ThreadConnection::signalSendFileToServer, &conn, &Connection::sendFileToServer);
    connect(this, &ThreadConnection::signalGetFileFromServer, &conn, &Connection::getFileFromServer);
    connect(this, &ThreadConnection::signalEndLink, &conn, &Connection::endLink);

    const auto announce = [this, &conn] {
        // Frames are small and answered one by one: without this, delayed
        // acknowledgements stall every request-answer round trip.
        conn.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        {
            // The lock covers the flag alone. The mutex is not recursive, so sendName() has to run
            // without it in case it reports back to this object.
            QMutexLocker locker(&mutex);
            linkUp = true;
        }
        conn.sendName();
    };

    // The connect wait runs in the event loop, so quitting the link never
    // waits for it.
    QTimer connectTimer;
    connectTimer.setSingleShot(true);
    // The constructor for outgoing links leaves the descriptor at 0, which selects the connecting
    // branch below.
    if (socketDescriptor != 0) {
        if (conn.setSocketDescriptor(socketDescriptor, QAbstractSocket::ConnectedState,
                                     QIODevice::ReadWrite)) {
            {
                QMutexLocker locker(&mutex);
                recordedPeerAddress = conn.peerAddress();
            }
            announce();
        } else {
            qCDebug(lcLan) << &conn << "No conected";
            conn.endLink();
        }
    } else {
        connect(&conn, &QAbstractSocket::connected, &conn, [&] {
            connectTimer.stop();
            announce();
        });
        connect(&connectTimer, &QTimer::timeout, &conn, [&] {
            qCDebug(lcLan) << &conn << "No conected";
            conn.endLink();
        });
        // Whichever comes first decides: a connection stops the timer, a timeout ends the link.
        // Both lambdas use locals of run(), which live until exec() has returned.
        connectTimer.start(Lan::kConnectTimeoutMs);
        conn.connectToHost(address, port, QIODevice::ReadWrite);
    }

    exec();

    {
        // Clearing the pointer and failing the waiting caller happen under one lock. A transfer()
        // that gets the mutex later sees no connection and returns at once, instead of waiting for
        // an answer that cannot come.
        QMutexLocker locker(&mutex);
        connection = nullptr;
        markDown();
    }
    // abort() can emit disconnected, so the owner and the signal connections go first; otherwise
    // the Connection would still react while being torn down.
    conn.setOwner(nullptr);
    conn.disconnect();
    conn.abort();
}

bool ThreadConnection::wakeCaller(Transfer kind, const QString &result)
{
    QMutexLocker locker(&mutex);
    // False tells the Connection that nobody took the result: no call is waiting, it waits for the
    // other kind, or it already has its outcome.
    if (!pending.active || pending.finished || pending.kind != kind)
        return false;
    pending.finished = true;
    // A fetch succeeds only with a file path; an empty one reports failure. A send has no result
    // to check.
    pending.ok = kind == Send || !result.isEmpty();
    pending.result = result;
    waitCondition.wakeAll();
    return true;
}

void ThreadConnection::markDown()
{
    linkDown = true;
    // An outcome already recorded stands, even if the link ends before the caller has woken.
    if (pending.active && !pending.finished) {
        pending.finished = true;
        pending.ok = false;
        waitCondition.wakeAll();
    }
}

void ThreadConnection::reportLinkEnd()
{
    {
        QMutexLocker locker(&mutex);
        markDown();
    }
    // Emitted after the lock is released, so a receiver may call peerName() or isUp().
    emit connectionFinished();
}

bool ThreadConnection::transfer(Transfer kind, const QString &first, const QString &second, QString *result)
{
    // The link thread has to stay free to do the transfer; waiting on it would block the very work
    // being waited for.
    Q_ASSERT(QThread::currentThread() != this);
    // Waiting releases `mutex` but not callMutex, which therefore keeps a second caller from
    // overwriting `pending`. The two are taken in this order.
    QMutexLocker calls(&callMutex);
    QMutexLocker locker(&mutex);
    if (!connection || !linkUp || linkDown)
        return false;
    pending = Pending();
    pending.active = true;
    pending.kind = kind;
    // `mutex` stays locked from here until the wait begins, so even an immediate answer cannot set
    // its outcome before the caller is ready to be woken.
    if (kind == Send)
        emit signalSendFileToServer(first, second);
    else
        emit signalGetFileFromServer(first);

    QElapsedTimer total;
    total.start();
    Lan::RateWindow rate;
    // linkBytes counts over the link's whole life, so its present value is the starting point.
    rate.start(0, linkBytes.load(), rateWindowMs(), minBytesPerSecond());
    // A push has its size now; an answer's size comes with its header.
    announcedSize = kind == Send ? QFileInfo(first).size() : 0;
    while (!pending.finished) {
        // Worked out anew each round, because the size of a fetched file becomes known only during
        // the transfer and can extend the bound.
        const qint64 totalBound = totalBoundMs(announcedSize.load());
        const qint64 left = totalBound - total.elapsed();
        // The wait is cut into samples: a window of 1000 ms is checked about every 200 ms, or
        // sooner when the total bound is nearer. At 100 bytes per second, a full window with 60
        // bytes ends the link.
        if (left > 0 &&
            waitCondition.wait(&mutex, QDeadlineTimer(qMin<qint64>(rate.sampleIntervalMs(), left))))
            continue;
        // The answer may have come between the timeout and regaining the lock; it still counts.
        if (pending.finished)
            break;
        if (total.elapsed() >= totalBoundMs(announcedSize.load())) {
            qCWarning(lcLan).noquote() << "transfer with" << peerNameValue << "not done within"
                                       << totalBound << "ms - ending the link";
        } else if (rate.fallsShort(total.elapsed(), linkBytes.load())) {
            qCWarning(lcLan).noquote()
                << "link with" << peerNameValue << "moved fewer than" << rate.requiredBytes() << "bytes in"
                << rate.windowMs() << "ms - ending the link";
        } else {
            continue;
        }
        // Ending the link keeps a late answer from passing for a later one.
        linkDown = true;
        emit signalEndLink();
        break;
    }
    const bool ok = pending.finished && pending.ok;
    if (result)
        *result = ok ? pending.result : QString();
    // An answer that arrived as the bound passed is not handed over: remove it.
    if (!ok && pending.finished && kind == Fetch && !pending.result.isEmpty())
        QFile::remove(pending.result);
    // With `pending` inactive again, wakeCaller() turns down a report that arrives after this call
    // has given up.
    pending = Pending();
    return ok;
}

bool ThreadConnection::sendFileAndWait(QString localPath, QString targetPath)
{
    return transfer(Send, localPath, targetPath, nullptr);
}

QString ThreadConnection::getFileAndWait(QString requestFile)
{
    QString result;
    // The returned flag is not needed, since the result is left empty on every failure.
    transfer(Fetch, requestFile, QString(), &result);
    return result;
}
