/*
 * Links this player to others over TCP and finds them by UDP announcements. A link begins either
 * in incomingConnection or, once an announcement has been heard and checked, in openLink; both
 * apply the same limits, register the link and then start its thread. The `connections` list owns
 * the links, and a link leaves it through connectionFinished or shutdown. The server must be
 * listening before its PeerManager is built, because the announced port is read there once.
 */
#include "lan/localserver.h"

#include "base/logging.h"
#include "lan/lancontext.h"
#include "lan/threadconnection.h"

#include <QNetworkDatagram>
#include <QTcpSocket>

#include <QNetworkInterface>
#include <sys/socket.h>

LocalServer::LocalServer(QString playerName, QObject *parent, const LanSetup &lanSetup)
    : QTcpServer(parent), name(playerName.toUtf8()), setup(lanSetup)
{
    // Port 0 lets the system choose a free port, so several players can run on one machine; the
    // others learn the port from the announcements.
    if (!listen(setup.listenAddress, 0))
        qCWarning(lcLan).noquote() << "local server cannot listen:" << errorString();
    peers = new PeerManager(this, setup);
    peers->startBroadcastTimer();
}

LocalServer::~LocalServer()
{
    shutdown();
}

void LocalServer::shutdown()
{
    // Discovery and listening stop before the links do, so neither a datagram nor a new socket can
    // add a link afterwards. The destructor repeats this call, which then finds an empty list.
    if (peers)
        peers->stop();
    close();
    const QList<ThreadConnection *> all = connections;
    connections.clear();
    for (ThreadConnection *link : all) {
        // With its signals cut, a link that reports its end meanwhile no longer leads to
        // removeConnection; this loop deletes the links itself, and linkRemoved is not emitted for
        // them.
        link->disconnect(this);
        link->quit();
        // quit() only asks the event loop to return. The wait lasts until run() has left, since a
        // QThread must not be destroyed while it runs.
        link->wait();
        delete link;
    }
}

void LocalServer::incomingConnection(qintptr socketDescriptor)
{
    // Known now, so that this peer's next announcement finds the link even
    // before the link's thread has adopted the socket.
    QHostAddress address;
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    if (::getpeername(int(socketDescriptor), reinterpret_cast<sockaddr *>(&peer), &length) == 0)
        address.setAddress(reinterpret_cast<sockaddr *>(&peer));
    const bool full = connections.size() >= Lan::kMaxLinks;
    // A peer whose address could not be read counts only against the total. With a limit of 2 per
    // address, the second link is accepted and the third refused, because linksWith then already
    // returns 2.
    if (full || (!address.isNull() && linksWith(address) >= setup.maxLinksPerAddress)) {
        if (full)
            qCWarning(lcLan) << "refused a link: already" << connections.size() << "links";
        else
            qCWarning(lcLan).noquote() << "refused a link from" << address.toString() << ": already"
                                       << setup.maxLinksPerAddress << "links with that address";
        // The descriptor belongs to this method by now. A local socket adopts it so that abort()
        // closes it; just returning would leave it open.
        QTcpSocket refused;
        refused.setSocketDescriptor(socketDescriptor);
        refused.abort();
        return;
    }
    // Without a parent, the link is owned by the list alone. It gets the bare descriptor because a
    // socket has to be created in the thread that uses it.
    auto *link = new ThreadConnection(QString::fromUtf8(name), int(socketDescriptor), nullptr);
    link->setWorkFolder(setup.workFolder);
    if (!address.isNull())
        link->setPeerAddress(address);
    // Registering comes before start(), so an end reported by a link that fails at once still
    // reaches connectionFinished.
    addNewConnection(link);
    link->start(QThread::InheritPriority);
}

int LocalServer::linksWith(const QHostAddress &address) const
{
    int n = 0;
    for (ThreadConnection *link : connections) {
        const QHostAddress peer = link->peerAddress();
        if (!peer.isNull() && PeerManager::sameAddress(peer, address))
            ++n;
    }
    return n;
}

// The returned link stays the server's property and is deleted after it ends, so a caller must not
// keep the pointer. A null result means that nothing was started.
ThreadConnection *LocalServer::openLink(const QHostAddress &address, quint16 port)
{
    if (port == 0)
        return nullptr;
    if (connections.size() >= Lan::kMaxLinks) {
        qCWarning(lcLan) << "not linking to" << address.toString() << ": already" << connections.size()
                         << "links";
        return nullptr;
    }
    if (linksWith(address) >= setup.maxLinksPerAddress) {
        qCWarning(lcLan).noquote() << "not linking to" << address.toString() << ": already"
                                   << setup.maxLinksPerAddress << "links with that address";
        return nullptr;
    }
    auto *link = new ThreadConnection(QString::fromUtf8(name), address, port, nullptr);
    link->setWorkFolder(setup.workFolder);
    addNewConnection(link);
    link->start(QThread::InheritPriority);
    return link;
}

void LocalServer::addNewConnection(ThreadConnection *connection)
{
    // The link emits this from its own thread, so the slot is queued to the server's thread and
    // the list is not changed from link threads.
    connect(connection, &ThreadConnection::connectionFinished, this, &LocalServer::connectionFinished);
    connections.append(connection);
}

void LocalServer::connectionFinished()
{
    auto *link = qobject_cast<ThreadConnection *>(sender());
    // A link can report its end more than once, or just before shutdown empties the list; such
    // late reports find nothing to remove.
    if (!link || !connections.contains(link))
        return;
    // The report comes from inside the link's event loop, which goes on running until it is told
    // to quit.
    if (link->isRunning())
        link->quit();
    link->wait();
    removeConnection(link);
}

void LocalServer::removeConnection(ThreadConnection *connection)
{
    const int at = connections.lastIndexOf(connection);
    if (at < 0)
        return;
    // The name is read while the link is sure to exist. The signals go out last, when
    // findConnection can no longer return this link.
    const QString peer = connection->peerName();
    connections.removeAt(at);
    connection->deleteLater();
    emit LanContext::instance()->playerConnectionFinished(peer);
    emit linkRemoved(peer);
}

bool LocalServer::hasConnection(QHostAddress address, int) const
{
    // The port is not compared: an accepted link comes from a port picked by the peer's system,
    // not from the one the peer announces.
    return linksWith(address) > 0;
}

ThreadConnection *LocalServer::findConnection(QString peerName) const
{
    for (ThreadConnection *link : connections)
        if (link->peerName() == peerName)
            return link;
    return nullptr;
}

// ---- discovery ----

PeerManager::PeerManager(LocalServer *owner, const LanSetup &setup)
    : QObject(owner), server(owner), targetPort(setup.announcePort), refreshFromSystem(setup.systemAddresses)
{
    serverPort = server->serverPort();
    // Broadcasts are IPv4; a player listening everywhere receives them on any interface.
    QHostAddress bindAddress = setup.listenAddress;
    if (bindAddress.isNull() || bindAddress == QHostAddress::Any)
        bindAddress = QHostAddress(QHostAddress::AnyIPv4);
    // Sharing the port lets several players on one machine listen for announcements side by side.
    if (!udpSocket.bind(bindAddress, setup.discoveryPort,
                        QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint))
        qCWarning(lcLan).noquote() << "discovery socket cannot bind:" << udpSocket.errorString();
    connect(&udpSocket, &QUdpSocket::readyRead, this, &PeerManager::readBroadcastDatagram);
    broadcastTimer.setInterval(Lan::kBroadcastIntervalMs);
    connect(&broadcastTimer, &QTimer::timeout, this, &PeerManager::sendBroadcastDatagram);
    if (refreshFromSystem)
        refreshAddresses();
}

void PeerManager::startBroadcastTimer()
{
    broadcastTimer.start();
}

void PeerManager::stop()
{
    broadcastTimer.stop();
    udpSocket.close();
}

void PeerManager::setAddressLists(const QList<QHostAddress> &broadcast, const QList<QHostAddress> &own)
{
    refreshFromSystem = false;
    broadcastAddresses = broadcast;
    ownAddresses = own;
}

void PeerManager::systemAddresses(QList<QHostAddress> &broadcast, QList<QHostAddress> &own)
{
    broadcast.clear();
    own.clear();
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : interfaces) {
        const auto flags = iface.flags();
        const bool usable =
            flags.testFlag(QNetworkInterface::IsUp) && flags.testFlag(QNetworkInterface::IsRunning);
        for (const QNetworkAddressEntry &entry : iface.addressEntries()) {
            if (entry.ip().protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            if (!own.contains(entry.ip()))
                own.append(entry.ip());
            if (usable && !flags.testFlag(QNetworkInterface::IsLoopBack) &&
                flags.testFlag(QNetworkInterface::CanBroadcast) && !entry.broadcast().isNull() &&
                !broadcast.contains(entry.broadcast()))
                broadcast.append(entry.broadcast());
        }
    }
}

void PeerManager::refreshAddresses()
{
    systemAddresses(broadcastAddresses, ownAddresses);
}

void PeerManager::sendBroadcastDatagram()
{
    // Interfaces come and go (a cable, a Wi-Fi network): read them each time.
    if (refreshFromSystem)
        refreshAddresses();
    const QByteArray datagram = server->playerName().toUtf8() + '@' + QByteArray::number(serverPort);
    for (const QHostAddress &address : qAsConst(broadcastAddresses))
        udpSocket.writeDatagram(datagram, address, targetPort);
}

bool PeerManager::parseDatagram(const QByteArray &datagram, quint16 *port)
{
    const QList<QByteArray> parts = datagram.split('@');
    // "Ann@40123" yields port 40123. A name that itself contains '@' makes three parts and is
    // rejected, as is "Ann@70000" for its port.
    if (parts.size() != 2)
        return false;
    bool ok = false;
    const int value = parts.at(1).toInt(&ok);
    if (!ok || value < 1 || value > 65535)
        return false;
    if (port)
        *port = quint16(value);
    return true;
}

bool PeerManager::sameAddress(const QHostAddress &a, const QHostAddress &b)
{
    bool okA = false, okB = false;
    const quint32 va = a.toIPv4Address(&okA);
    const quint32 vb = b.toIPv4Address(&okB);
    return (okA ? va : 0) == (okB ? vb : 0);
}

bool PeerManager::isOwnAddress(QHostAddress address) const
{
    for (const QHostAddress &own : ownAddresses)
        if (sameAddress(own, address))
            return true;
    return false;
}

void PeerManager::readBroadcastDatagram()
{
    // Everything pending is read in one go, because readyRead is not emitted again for datagrams
    // left waiting.
    while (udpSocket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = udpSocket.receiveDatagram(4096);
        if (!datagram.isValid())
            continue;
        quint16 port = 0;
        if (!parseDatagram(datagram.data(), &port))
            continue;
        const QHostAddress sender = datagram.senderAddress();
        // A broadcast also comes back to its sender; without the first test a player would link to
        // itself. The second keeps the repeated announcements of a linked peer from opening more
        // links.
        if (isOwnAddress(sender) || server->hasConnection(sender, port))
            continue;
        bool ok = false;
        const QHostAddress peer(sender.toIPv4Address(&ok));
        server->openLink(ok ? peer : sender, port);
    }
}
