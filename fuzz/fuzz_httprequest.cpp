// The stand-in's HTTP request parser fed arbitrary bytes from memory: its
// connection object on one end of a socket pair in this thread, the input
// written to the other end (no network, no waiting). Every request it hands
// on is complete (a declared body arrives whole), and no input makes it
// allocate what the input does not carry.

#include "fuzzcommon.h"
#include "simhttp.h"
#include "socketfeed.h"

#include <QPointer>
#include <QTcpSocket>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::startCoreApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::SocketFeed feed;
    if (!feed.isOpen())
        return 0;
    auto *socket = new QTcpSocket;
    if (!socket->setSocketDescriptor(feed.objectEnd(), QAbstractSocket::ConnectedState, QIODevice::ReadWrite))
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
    feed.run(
        data, size, [&] { return watched && watched->bytesToWrite() > 0; }, [&] { return closed; });
    QCoreApplication::processEvents();
    if (!closed)
        delete connection;
    else
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
