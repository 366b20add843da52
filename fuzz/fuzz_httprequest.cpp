// The stand-in's HTTP request parser fed arbitrary bytes over loopback:
// every request it hands on is complete (a declared body arrives whole),
// and no input makes it allocate what the input does not carry.

#include "fuzzcommon.h"
#include "simhttp.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::startCoreApplication();
    return 0;
}

// Client and server side share this thread, so nothing moves unless the loop below processes
// events. The checks run inside the requestReady handler, once for each request the parser hands
// on.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost))
        return 0;
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    if (!client.waitForConnected(2000) || !server.waitForNewConnection(2000))
        return 0;
    auto *connection = new cloudsim::HttpConnection(server.nextPendingConnection());
    bool closed = false;
    QObject::connect(connection, &cloudsim::HttpConnection::closed, [&] { closed = true; });
    QObject::connect(connection, &cloudsim::HttpConnection::requestReady,
                     [&](cloudsim::HttpConnection *c, const cloudsim::HttpRequest &r) {
                         Fuzz::check(!r.method.isEmpty(), "a request without a method");
                         const QByteArray length = r.header("Content-Length");
                         // A chunked body is framed by its chunks, so a Content-Length beside it
                         // is not compared.
                         if (!length.isEmpty() && !r.header("Transfer-Encoding").toLower().contains("chunked")) {
                             bool ok = false;
                             const qint64 n = length.toLongLong(&ok);
                             // Lengths that do not parse or are negative are passed over; a
                             // declared 5 requires exactly 5 bytes.
                             if (ok && n >= 0)
                                 Fuzz::check(r.body.size() == n, "a body shorter than its declared length");
                         }
                         cloudsim::HttpResponse ok;
                         ok.body = "ok";
                         c->respond(ok);
                     });
    client.write(reinterpret_cast<const char *>(data), qint64(size));
    client.flush();
    QElapsedTimer t;
    t.start();
    // An unfinished request may never close the connection, so each input gets about 30 ms at
    // most.
    while (!closed && t.elapsed() < 30) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        client.readAll();
    }
    client.abort();
    // Lets the connection notice the abort, which may still set closed before it is tested.
    QCoreApplication::processEvents();
    // A connection that has not signalled closed is deleted here. Otherwise only pending deferred
    // deletions are delivered, which processEvents() alone does not do outside a running event
    // loop; without this they would pile up over the inputs.
    if (!closed)
        delete connection;
    else
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
