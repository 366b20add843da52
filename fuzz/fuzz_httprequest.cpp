// The stand-in's HTTP request parser fed arbitrary bytes from memory: its
// connection object on one end of a socket pair in this thread, the input
// written to the other end (no network, no waiting). Every request it hands
// on is complete (a declared body arrives whole), and no input makes it
// allocate what the input does not carry.

#include "fuzzcommon.h"
#include "simhttp.h"

#include <QPointer>
#include <QTcpSocket>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

// Turns of the event loop one input may take.
static constexpr int kMaxTurns = 20000;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::startCoreApplication();
    return 0;
}

static int pending(int fd)
{
    int n = 0;
    return ::ioctl(fd, FIONREAD, &n) == 0 ? n : 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return 0;
    ::fcntl(pair[1], F_SETFL, ::fcntl(pair[1], F_GETFL) | O_NONBLOCK);
    auto *socket = new QTcpSocket;
    if (!socket->setSocketDescriptor(pair[0], QAbstractSocket::ConnectedState, QIODevice::ReadWrite))
        Fuzz::fail("the connection does not take the socket");
    auto *connection = new cloudsim::HttpConnection(socket);
    const QPointer<QTcpSocket> watched(socket); // the connection deletes it once closed
    bool closed = false;
    QObject::connect(connection, &cloudsim::HttpConnection::closed, [&] { closed = true; });
    QObject::connect(connection, &cloudsim::HttpConnection::requestReady,
                     [&](cloudsim::HttpConnection *c, const cloudsim::HttpRequest &r) {
                         Fuzz::check(!r.method.isEmpty(), "a request without a method");
                         const QByteArray length = r.header("Content-Length");
                         if (!length.isEmpty() && !r.header("Transfer-Encoding").toLower().contains("chunked")) {
                             bool ok = false;
                             const qint64 n = length.toLongLong(&ok);
                             if (ok && n >= 0)
                                 Fuzz::check(r.body.size() == n, "a body shorter than its declared length");
                         }
                         cloudsim::HttpResponse ok;
                         ok.body = "ok";
                         c->respond(ok);
                     });
    size_t sent = 0;
    int idle = 0;
    char sink[65536];
    for (int turn = 0; turn < kMaxTurns && !closed; ++turn) {
        if (sent < size) {
            const ssize_t n = ::send(pair[1], data + sent, size - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n > 0)
                sent += size_t(n);
        }
        // Responses are read and dropped; a turn that brings one is not idle.
        bool answered = false;
        while (::recv(pair[1], sink, sizeof sink, MSG_DONTWAIT) > 0)
            answered = true;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        const bool quiet = sent == size && !answered && pending(pair[0]) == 0 && watched &&
                           watched->bytesToWrite() == 0;
        idle = quiet ? idle + 1 : 0;
        if (idle > 3)
            break;
    }
    ::close(pair[1]);
    QCoreApplication::processEvents();
    if (!closed)
        delete connection;
    else
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
