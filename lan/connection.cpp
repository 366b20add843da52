#include "lan/connection.h"
#include "lan/kernelsend.h"

#include "base/freespace.h"
#include "base/logging.h"
#include "base/pathguard.h"
#include "base/safefile.h"
#include "lan/lancontext.h"
#include "lan/lanlimits.h"
#include "lan/lantemp.h"
#include "lan/threadconnection.h"

#include <QDataStream>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QtEndian>
#include <cstdio>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

const QByteArray kSName = QByteArrayLiteral("SNAME");
const QByteArray kSFile = QByteArrayLiteral("SFILE");
const QByteArray kGFile = QByteArrayLiteral("GFILE");
const QString kAnswerTarget = QStringLiteral("GFILE");

QByteArray frame(const QByteArray &word, const QByteArray &payload)
{
    QByteArray out = word;
    char length[8];
    qToLittleEndian<qint64>(payload.size(), length);
    out.append(length, 8);
    out.append(payload);
    return out;
}

template <typename... Fields> QByteArray payloadOf(const Fields &...fields)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(Lan::kStreamVersion);
    (out << ... << fields);
    return bytes;
}

QString parentOf(const QString &path)
{
    return QFileInfo(path).absolutePath();
}

} // namespace

Connection::Connection(const QString &name, QObject *parent) : QTcpSocket(parent), ownName(name)
{
    baseDir = QDir::current();
    retryTimer.setSingleShot(true);
    setReadBufferSize(Lan::kMaxBufferedBytes);
    connect(this, &QIODevice::readyRead, this, &Connection::processReadyRead);
    connect(this, &QIODevice::bytesWritten, this, &Connection::processBytesWritten);
    connect(&retryTimer, &QTimer::timeout, this, &Connection::processReadyRead);
    nameTimer.setSingleShot(true);
    connect(&nameTimer, &QTimer::timeout, this, &Connection::nameMissing);
    connect(&incomingTimer, &QTimer::timeout, this, &Connection::checkIncomingRate);
}

Connection::~Connection()
{
    releaseStaging(stagingKept);
    delete incoming; // removes its temporary file
#ifdef Q_OS_LINUX
    if (pipeFds[0] >= 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
    }
#endif
}

void Connection::sendName()
{
    // Both ends name themselves as soon as the socket is up; a peer that
    // does not would hold a link slot for nothing.
    if (!named)
        nameTimer.start(ThreadConnection::nameTimeoutMs());
    startSend({PendingSend::Name, ownName, QString(), false});
}

void Connection::nameMissing()
{
    if (named || ended)
        return;
    qCWarning(lcLan).noquote() << "peer at" << peerAddress().toString() << "did not name itself within"
                               << nameTimer.interval() << "ms - ending the link";
    endLink();
}

void Connection::tookFileBytes(qint64 n)
{
    bytesToReceive -= n;
    incomingBytes += n;
    releaseStaging(n);
    if (owner)
        owner->noteProgress(n);
}

bool Connection::reserveStaging(qint64 size)
{
    const qint64 room = FreeSpace::usable(LanTemp::folder());
    if (stagingReserved.fetch_add(size) + size > room) {
        stagingReserved.fetch_sub(size);
        return false;
    }
    stagingKept = size;
    return true;
}

void Connection::releaseStaging(qint64 n)
{
    n = qMin(n, stagingKept);
    if (n <= 0)
        return;
    stagingKept -= n;
    stagingReserved.fetch_sub(n);
}

void Connection::checkIncomingRate()
{
    if (ended || receiveMode != 1 || bytesToReceive == 0) {
        incomingTimer.stop();
        return;
    }
    if (!incomingRate.fallsShort(incomingClock.elapsed(), incomingBytes))
        return;
    qCWarning(lcLan).noquote() << "file from" << peerPlayerName << "moved fewer than"
                               << incomingRate.requiredBytes() << "bytes in" << incomingRate.windowMs()
                               << "ms - ending the link";
    endLink();
}

void Connection::sendFileToServer(QString localFilePath, QString serverFilePath)
{
    startSend({PendingSend::File, serverFilePath, localFilePath, serverFilePath != kAnswerTarget});
}

void Connection::getFileFromServer(QString requestFile)
{
    startSend({PendingSend::Request, requestFile, QString(), false});
}

// ---- receiving ----

void Connection::processReadyRead()
{
    if (ended)
        return;
    if (receiveMode == 0)
        readIntoBuffer();
    if (receiveMode == 1 && !ended)
        readIncomingFile();
}

void Connection::takeIn()
{
    if (inStart > 0) {
        inBuffer.remove(0, inStart);
        inStart = 0;
    }
    const qint64 room = Lan::kMaxBufferedBytes - inBuffer.size();
    if (room > 0 && bytesAvailable() > 0)
        inBuffer.append(read(room));
    qint64 peak = peakBuffered.load();
    while (inBuffer.size() > peak && !peakBuffered.compare_exchange_weak(peak, inBuffer.size())) {
    }
}

void Connection::readIntoBuffer()
{
    takeIn();
    const int have = inBuffer.size() - inStart;
    const char *at = inBuffer.constData() + inStart;
    if (parseState == 0) {
        if (have < 5)
            return;
        parseState = 1;
    }
    if (parseState == 1) {
        if (have <= 12)
            return;
        payloadLength = qFromLittleEndian<qint64>(at + 5);
        if (payloadLength < 0 || payloadLength > Lan::kMaxPayloadLength) {
            qCWarning(lcLan).noquote() << "frame length out of bounds from" << peerPlayerName << payloadLength
                                       << "- ending the link";
            endLink();
            return;
        }
        parseState = 2;
    }
    const qint64 frameEnd = 13 + payloadLength;
    if (have < frameEnd)
        return;
    const QByteArray word(at, 5);
    QDataStream in(QByteArray(at + 13, int(payloadLength)));
    in.setVersion(Lan::kStreamVersion);
    // The frame is consumed; what follows it starts the next one.
    inStart += int(frameEnd);

    if (word == kSFile) {
        QString target;
        qint64 size = 0;
        in >> target >> size;
        if (size < 0 || size > Lan::kMaxFileSize) {
            qCWarning(lcLan).noquote()
                << "file size out of bounds from" << peerPlayerName << size << "- ending the link";
            endLink();
            return;
        }
        // Checked before any byte is written: the peer's word alone must not
        // fill the disk.
        if (size > 0 && !reserveStaging(size)) {
            qCWarning(lcLan).noquote() << "no room for a file of" << size << "bytes from" << peerPlayerName
                                       << "in" << LanTemp::folder() << "- ending the link";
            endLink();
            return;
        }
        receivedName = target;
        bytesToReceive = size;
        incomingBytes = 0;
        if (owner && target == QLatin1String("GFILE"))
            owner->noteAnnouncedSize(size);
        delete incoming;
        incoming = new QTemporaryFile(LanTemp::folder() + "/XXXXXX");
        incomingFailed = !incoming->open();
        if (incomingFailed)
            qCWarning(lcLan).noquote() << "cannot create a file for incoming bytes in" << LanTemp::folder();
        // The file's first bytes may already be here, behind the frame.
        const qint64 take = qMin<qint64>(bytesToReceive, inBuffer.size() - inStart);
        if (take > 0) {
            if (!incomingFailed && incoming->write(inBuffer.constData() + inStart, take) != take)
                incomingFailed = true;
            inStart += int(take);
            tookFileBytes(take);
        }
        receiveMode = 1;
        if (bytesToReceive > 0) {
            incomingClock.start();
            incomingRate.start(0, incomingBytes, ThreadConnection::rateWindowMs(),
                               ThreadConnection::minBytesPerSecond());
            incomingTimer.start(incomingRate.sampleIntervalMs());
        }
#ifdef Q_OS_LINUX
        // While a file streams, the socket keeps little in its own buffer:
        // the rest is moved from the kernel into the file without a copy here.
        if (directReceive && !incomingFailed && bytesToReceive > 0)
            setReadBufferSize(Lan::kChunkSize);
#endif
    } else if (word == kSName) {
        in >> peerPlayerName;
        named = true;
        nameTimer.stop();
        if (owner)
            owner->setPeerName(peerPlayerName);
        emit LanContext::instance()->playerConnectionStarted(peerPlayerName);
    } else if (word == kGFile) {
        QString requested;
        in >> requested;
        // A refused path is answered like a missing file.
        const QString local = PathGuard::resolveInside(baseDir.absolutePath(), requested, "peer request");
        sendFileToServer(local, kAnswerTarget);
    } else {
        qCDebug(lcLan).noquote() << ownName << "UNKNOW PROTOCOL";
    }

    parseState = 0;
    scheduleNextFrame();
}

bool Connection::bufferHoldsFrame() const
{
    const int have = inBuffer.size() - inStart;
    if (have < 13)
        return false;
    const qint64 length = qFromLittleEndian<qint64>(inBuffer.constData() + inStart + 5);
    // A length out of bounds is handled (the link ends) in the next turn.
    return length < 0 || length > Lan::kMaxPayloadLength || have >= 13 + length;
}

void Connection::scheduleNextFrame()
{
    // Bytes left in the socket past the cap of the buffer are taken in the
    // next turn as well; nothing announces them again.
    if (bytesAvailable() > 0 && inBuffer.size() - inStart < Lan::kMaxBufferedBytes) {
        retryTimer.start(0);
        return;
    }
    if (inBuffer.size() == inStart)
        return;
    // A whole frame waiting is parsed in the next turn of the event loop;
    // only a frame whose bytes are still on their way waits for the retry.
    retryTimer.start(bufferHoldsFrame() ? 0 : Lan::kRetryMs);
}

void Connection::readIncomingFile()
{
    if (bytesToReceive != 0) {
        // Large pieces: one file write per piece, as many as the socket holds.
        constexpr qint64 kPiece = 512 * 1024;
        if (receivePiece.size() < kPiece)
            receivePiece.resize(int(kPiece));
        char *buffer = receivePiece.data();
        while (bytesToReceive > 0) {
            const qint64 n = read(buffer, qMin<qint64>(bytesToReceive, kPiece));
            if (n <= 0)
                break;
            // Counted by bytes read, so the stream stays in step even when the
            // temporary file cannot be written.
            if (!incomingFailed && incoming->write(buffer, n) != n)
                incomingFailed = true;
            tookFileBytes(n);
        }
        // Our buffer is empty now: the rest goes from the kernel straight
        // into the file.
        if (bytesToReceive > 0 && directReceive && !incomingFailed) {
            receiveDirect();
            if (!directReceive || incomingFailed)
                setReadBufferSize(Lan::kMaxBufferedBytes);
        }
        if (bytesToReceive != 0)
            return;
    }
    finishIncoming();
    // Frames follow: the socket buffers as much as it may again.
    setReadBufferSize(Lan::kMaxBufferedBytes);
    takeIn();
    receiveMode = 0;
    scheduleNextFrame();
}

void Connection::receiveDirect()
{
#ifdef Q_OS_LINUX
    if (pipeFds[0] < 0) {
        if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
            pipeFds[0] = pipeFds[1] = -1;
            directReceive = false;
            return;
        }
        ::fcntl(pipeFds[1], F_SETPIPE_SZ, int(Lan::kMaxBufferedBytes));
    }
    // Empties the pipe through the file's own writes; counted all the same,
    // so the stream stays in step when the file takes no more.
    const auto drainPipe = [this](ssize_t left) {
        char *buffer = receivePiece.data();
        while (left > 0) {
            const ssize_t r = ::read(pipeFds[0], buffer, size_t(qMin<qint64>(left, receivePiece.size())));
            if (r <= 0)
                break;
            if (!incomingFailed && incoming->write(buffer, r) != r)
                incomingFailed = true;
            left -= r;
        }
        if (left > 0)
            incomingFailed = true;
    };
    const int socketFd = int(socketDescriptor());
    const int fileFd = incoming->handle();
    bool flushed = false;
    qint64 moved = 0;
    while (bytesToReceive > 0) {
        // Let the rest of the loop run; bytes still in the socket wake the
        // link again at once.
        if (moved >= Lan::kDirectBytesPerTurn)
            return;
        const ssize_t n = ::splice(socketFd, nullptr, pipeFds[1], nullptr,
                                   size_t(qMin<qint64>(bytesToReceive, Lan::kMaxBufferedBytes)),
                                   SPLICE_F_MOVE | SPLICE_F_NONBLOCK);
        if (n == 0)
            return; // the peer closed; the socket reports it
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                directReceive = false; // not offered here: read through the socket
            return;
        }
        tookFileBytes(n);
        moved += n;
        // Bytes this side wrote through the file's own buffer go first.
        if (!flushed) {
            flushed = true;
            if (!incoming->flush())
                incomingFailed = true;
        }
        if (incomingFailed) {
            drainPipe(n);
            return;
        }
        for (ssize_t left = n; left > 0;) {
            const ssize_t w = ::splice(pipeFds[0], nullptr, fileFd, nullptr, size_t(left), SPLICE_F_MOVE);
            if (w > 0) {
                left -= w;
                continue;
            }
            if (w < 0 && errno == EINTR)
                continue;
            // A file system that does not take bytes from the kernel gets the
            // ones already taken through the file's own writes; a file that
            // takes no more (full, too large) is not stored.
            if (w < 0 && (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP))
                directReceive = false;
            else
                incomingFailed = true;
            drainPipe(left);
            return;
        }
    }
#endif
}

void Connection::finishIncoming()
{
    incomingTimer.stop();
    releaseStaging(stagingKept);
    QTemporaryFile *file = incoming;
    incoming = nullptr;
    if (!file)
        return;
    if (!incomingFailed && !file->flush())
        incomingFailed = true;
    file->close();

    if (receivedName != kAnswerTarget) {
        const QString target = PathGuard::resolveInside(baseDir.absolutePath(), receivedName, "peer file");
        if (!target.isEmpty() && !incomingFailed) {
            QDir().mkpath(parentOf(target));
            if (installFile(file->fileName(), target))
                file->setAutoRemove(false);
            else
                qCWarning(lcLan).noquote()
                    << "could not store the file from" << peerPlayerName << receivedName;
        }
        delete file;
        return;
    }

    // The answer to our request: its file goes to the waiting caller, who
    // removes it; an answer nobody waits for is removed here.
    const QString path = incomingFailed ? QString() : file->fileName();
    if (owner && owner->wakeCaller(ThreadConnection::Fetch, path) && !path.isEmpty())
        file->setAutoRemove(false);
    delete file;
}

// ---- sending ----

void Connection::startSend(const PendingSend &send)
{
    if (ended)
        return;
    if (messageActive) {
        sendQueue.append(send);
        return;
    }
    messageActive = true;
    outIsFileFrame = false;
    switch (send.kind) {
    case PendingSend::Name:
        outBuffer = frame(kSName, payloadOf(send.text));
        break;
    case PendingSend::Request:
        outBuffer = frame(kGFile, payloadOf(send.text));
        break;
    case PendingSend::File: {
        filePath = send.localPath;
        outgoing.close();
        outgoing.setFileName(filePath);
        qint64 size = 0;
        // Chunks go straight from the file into the socket's buffer.
        if (!filePath.isEmpty() && outgoing.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            size = outgoing.size();
        if (size < 0 || size > Lan::kMaxFileSize) {
            qCWarning(lcLan).noquote() << "file too large to send" << filePath;
            outgoing.close();
            size = 0;
        }
        bytesLeftToSend = size;
        outSize = size;
#ifdef Q_OS_LINUX
        directSend = size > 0;
#endif
        sendingOwnerFile = send.ownerAsked;
        outIsFileFrame = true;
        outBuffer = frame(kSFile, payloadOf(send.text, size));
        break;
    }
    }
    outWritten = 0;
    writeFromBuffer();
}

void Connection::startNextSend()
{
    messageActive = false;
    if (!sendQueue.isEmpty())
        startSend(sendQueue.takeFirst());
}

void Connection::processBytesWritten(qint64)
{
    if (ended || !messageActive)
        return;
    if (sendState == 2)
        writeFromBuffer();
    if (sendState == 3 && !ended)
        writeOutcomingFile();
}

void Connection::writeFromBuffer()
{
    if (outWritten < outBuffer.size()) {
        writeChunk();
        return;
    }
    if (outIsFileFrame) {
        sendState = 3;
        outBuffer.clear();
        outWritten = 0;
        return; // writeOutcomingFile reads the first chunk in this driver call
    }
    startNextSend();
}

void Connection::writeChunk()
{
    const qint64 n = write(outBuffer.constData() + outWritten, outBuffer.size() - outWritten);
    if (n > 0)
        outWritten += n;
}

void Connection::writeOutcomingFile()
{
    if (outWritten < outBuffer.size()) {
        writeChunk();
        if (outWritten < outBuffer.size())
            return;
    }
    // Read on while the socket holds little; each chunk only after the
    // previous one has been accepted whole.
    while (outWritten >= outBuffer.size()) {
        if (bytesLeftToSend == 0) {
            outgoing.close();
            outBuffer.clear();
            outWritten = 0;
            sendState = 2;
            outIsFileFrame = false;
            if (sendingOwnerFile && owner)
                owner->wakeCaller(ThreadConnection::Send, QString());
            startNextSend();
            return;
        }
        if (bytesToWrite() >= Lan::kSendWatermark)
            return;
        qint64 batch = qMin<qint64>(Lan::kChunksPerWrite * qint64(Lan::kChunkSize), bytesLeftToSend);
        if (directSend) {
            // Bytes go from the file to the kernel only while our own write
            // buffer is empty, so they stay in order behind it.
            if (bytesToWrite() > 0)
                return;
            if (!sendDirect())
                return; // the link ended
            if (bytesLeftToSend == 0)
                continue;
            // The kernel is full (or this turn's share is sent): one chunk
            // through the socket's buffer brings the next bytesWritten.
            batch = qMin<qint64>(Lan::kChunkSize, bytesLeftToSend);
        }
        const qint64 offset = outSize - bytesLeftToSend;
        if (outgoing.pos() != offset && !outgoing.seek(offset))
            batch = -1;
        // Several chunks are read in one call and go to the socket in one
        // write: one file read and one socket write per batch, not per chunk.
        if (batch > 0) {
            outBuffer.resize(int(batch));
            outWritten = 0;
        }
        if (batch < 0 || outgoing.read(outBuffer.data(), batch) != batch) {
            // The receiver counts by the announced size: a file that
            // shrank cannot be finished in step, so the link ends.
            fileShrank();
            return;
        }
        bytesLeftToSend -= batch;
        writeChunk();
        if (owner)
            owner->noteProgress(batch);
    }
}

void Connection::fileShrank()
{
    qCWarning(lcLan).noquote() << "file became shorter while sending" << filePath << "- ending the link";
    outBuffer.clear();
    endLink();
}

bool Connection::sendDirect()
{
#ifdef Q_OS_LINUX
    const int fd = int(socketDescriptor());
    off_t offset = off_t(outSize - bytesLeftToSend);
    qint64 sent = 0;
    while (bytesLeftToSend > 0 && sent < Lan::kDirectBytesPerTurn) {
        const size_t want = size_t(qMin(bytesLeftToSend, Lan::kDirectBytesPerTurn - sent));
        const ssize_t n = Lan::sendFileToSocket(fd, outgoing.handle(), &offset, want);
        if (n > 0) {
            bytesLeftToSend -= n;
            sent += n;
        } else if (n == 0) {
            fileShrank();
            return false;
        } else if (errno == EINTR) {
            continue;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            break;
        } else {
            // Not offered for this file or socket: the socket's own writes
            // carry the rest, and a broken link shows itself there.
            directSend = false;
            break;
        }
    }
    if (owner && sent > 0)
        owner->noteProgress(sent);
#endif
    return true;
}

// ---- end of the link ----

void Connection::whenConnectionError(QAbstractSocket::SocketError)
{
    endLink();
}

void Connection::whenDisconnected()
{
    endLink();
}

void Connection::endLink()
{
    if (ended)
        return;
    ended = true;
    retryTimer.stop();
    nameTimer.stop();
    incomingTimer.stop();
    releaseStaging(stagingKept);
    outgoing.close();
    sendQueue.clear();
    abort();
    if (owner)
        owner->reportLinkEnd();
}

// ---- file helpers ----

bool copyFile(const QString &source, const QString &destination)
{
    return SafeFile::copyFile(source, destination, SafeFile::Mode::NewFileMode);
}

bool installFile(const QString &source, const QString &destination)
{
    if (source.isEmpty() || !QFileInfo::exists(source))
        return false;
    if (SafeFile::renameOver(source, destination)) {
        // Temporary files are private; a stored project file gets the usual mode.
        QFile::setPermissions(destination, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                               QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther);
        return true;
    }
    if (!copyFile(source, destination))
        return false;
    QFile::remove(source);
    return true;
}
