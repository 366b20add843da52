#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTimer>
#include <QUdpSocket>

#include "lan/lanlimits.h"

class PeerManager;
class ThreadConnection;

// Where a player listens and announces. The defaults are the player's own;
// tests listen on loopback and bring their own address lists.
struct LanSetup
{
    QHostAddress listenAddress = QHostAddress::Any;
    quint16 discoveryPort = Lan::kDiscoveryPort; // where announcements are heard
    quint16 announcePort = Lan::kDiscoveryPort;  // where announcements are sent
    QString workFolder;                          // empty: the program's work folder
    bool systemAddresses = true;                 // fill the address lists from the machine's IPv4 interfaces
    int maxLinksPerAddress = Lan::kMaxLinksPerAddress;
};

// Accepts links from other players, keeps every current link and finds one
// by the peer's name. Its PeerManager announces this player and links to
// the players it hears.
class LocalServer : public QTcpServer
{
    Q_OBJECT

public:
    explicit LocalServer(QString name, QObject *parent = nullptr, const LanSetup &setup = LanSetup());
    ~LocalServer() override;

    bool hasConnection(QHostAddress address, int port) const;
    ThreadConnection *findConnection(QString peerName) const;
    QList<ThreadConnection *> links() const { return connections; }
    PeerManager *peerManager() const { return peers; }
    QString playerName() const { return QString::fromUtf8(name); }
    QString workFolder() const { return setup.workFolder; }

    // Opens a link to a player heard at `address`; refused past the link cap.
    ThreadConnection *openLink(const QHostAddress &address, quint16 port);
    // Stops every link thread and waits for it; the server stops listening.
    void shutdown();

public slots:
    void addNewConnection(ThreadConnection *connection);
    void removeConnection(ThreadConnection *connection);
    void connectionFinished();

signals:
    void linkRemoved(QString peerName);

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    // Links whose recorded peer address is `address`.
    int linksWith(const QHostAddress &address) const;

    QList<ThreadConnection *> connections;
    PeerManager *peers = nullptr;
    QByteArray name;
    LanSetup setup;
};

// Announces "name@port" by UDP every 2000 ms and links to new announcers.
class PeerManager : public QObject
{
    Q_OBJECT

public:
    PeerManager(LocalServer *server, const LanSetup &setup = LanSetup());

    void startBroadcastTimer();
    void stop();
    bool isOwnAddress(QHostAddress address) const;
    quint16 discoveryPort() const { return udpSocket.localPort(); }

    // Replaces both lists and stops refreshing them from the interfaces.
    void setAddressLists(const QList<QHostAddress> &broadcast, const QList<QHostAddress> &own);
    QList<QHostAddress> broadcastList() const { return broadcastAddresses; }
    QList<QHostAddress> ownList() const { return ownAddresses; }
    // Where announcements go when no list is injected (the machine's
    // broadcast addresses and own IPv4 addresses).
    static void systemAddresses(QList<QHostAddress> &broadcast, QList<QHostAddress> &own);

    // Parses a datagram into a port; false when it is not "name@port" with a
    // port in 1..65535.
    static bool parseDatagram(const QByteArray &datagram, quint16 *port);
    // The address comparison of discovery: equal IPv4 values.
    static bool sameAddress(const QHostAddress &a, const QHostAddress &b);

public slots:
    void sendBroadcastDatagram();
    void readBroadcastDatagram();

private:
    void refreshAddresses();

    LocalServer *server;
    QList<QHostAddress> broadcastAddresses;
    QList<QHostAddress> ownAddresses;
    QUdpSocket udpSocket;
    QTimer broadcastTimer;
    int serverPort = 0;
    quint16 targetPort;
    bool refreshFromSystem;
};
