#include "lan/connection.h"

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
}

Connection::~Connection()
{
    delete incoming; // removes its temporary file
}

void Connection::sendName()
{
    startSend({PendingSend::Name, ownName, QString(), false});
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
        receivedName = target;
        bytesToReceive = size;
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
            bytesToReceive -= take;
        }
        receiveMode = 1;
    } else if (word == kSName) {
        in >> peerPlayerName;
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
            bytesToReceive -= n;
        }
        if (owner)
            owner->noteProgress();
        if (bytesToReceive != 0)
            return;
    }
    finishIncoming();
    takeIn();
    receiveMode = 0;
    scheduleNextFrame();
}

void Connection::finishIncoming()
{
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
        // Several chunks are read in one call and go to the socket in one
        // write: one file read and one socket write per batch, not per chunk.
        const qint64 batch = qMin<qint64>(Lan::kChunksPerWrite * qint64(Lan::kChunkSize), bytesLeftToSend);
        outBuffer.resize(int(batch));
        outWritten = 0;
        for (qint64 filled = 0; filled < batch;) {
            const qint64 want = batch - filled;
            if (outgoing.read(outBuffer.data() + filled, want) != want) {
                // The receiver counts by the announced size: a file that
                // shrank cannot be finished in step, so the link ends.
                qCWarning(lcLan).noquote()
                    << "file became shorter while sending" << filePath << "- ending the link";
                outBuffer.clear();
                endLink();
                return;
            }
            filled += want;
        }
        bytesLeftToSend -= batch;
        writeChunk();
        if (owner)
            owner->noteProgress();
    }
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
