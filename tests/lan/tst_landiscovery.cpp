// Discovery on loopback with injected address lists, and the server's links.
#include "lan/lantemp.h"
#include "lan/localserver.h"
#include "lan/threadconnection.h"
#include "lantestutil.h"

#include <QDir>
#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>
#include <memory>
#include <vector>

// Runs two LocalServer objects against each other on loopback, while a plain UDP socket plays the
// announcer, so a test decides when a datagram arrives and what it says. The discovery tests send
// to the discovery port of a and then watch the links at both ends; other tests call openLink or
// the static functions of PeerManager directly. Both servers are built anew for each test, while
// the announcer and the temporary folder serve the whole run. What must happen is polled with the
// QTRY macros; what must not happen gets a fixed wait first, as there is no event to wait for.
class TstLanDiscovery : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;
    std::unique_ptr<LocalServer> a;
    // The announced peer: its TCP port goes into the datagram, so a link opened by a ends here. A
    // test may destroy it early, since resetting an empty pointer in cleanup() does nothing.
    std::unique_ptr<LocalServer> b;
    QUdpSocket announcer;

    // A failed check returns from this helper only: the test is marked as failed but runs on.
    void announce(const QByteArray &datagram)
    {
        // The size check shows that the datagram was handed over whole, not that it arrived; UDP
        // gives no receipt, so callers must look at the links.
        QCOMPARE(announcer.writeDatagram(datagram, QHostAddress(QHostAddress::LocalHost),
                                         a->peerManager()->discoveryPort()),
                 qint64(datagram.size()));
    }
    // Built on each call because b gets a new port with each init(); with port 45123 the result is
    // "Player_B@45123". b must exist.
    QByteArray validDatagram() const { return "Player_B@" + QByteArray::number(b->serverPort()); }

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        LanTemp::setBase(tmp.path() + "/incoming");
        // Port 0 lets the system pick a free port, so runs side by side do not collide.
        QVERIFY(announcer.bind(QHostAddress(QHostAddress::LocalHost), 0));
    }

    void cleanupTestCase() { LanTemp::release(); }

    // Runs before each test and each data row, so no link survives into the next one. mkpath()
    // also succeeds when the folder exists, and files already in it stay.
    void init()
    {
        QDir().mkpath(tmp.path() + "/a");
        QDir().mkpath(tmp.path() + "/b");
        a = std::make_unique<LocalServer>("Player_A", nullptr, loopbackSetup(tmp.path() + "/a"));
        b = std::make_unique<LocalServer>("Player_B", nullptr, loopbackSetup(tmp.path() + "/b"));
        QVERIFY(a->isListening() && b->isListening());
        // announce() needs a real port to send to; without this check a missing discovery socket
        // would show up later as a link that does not open.
        QVERIFY(a->peerManager()->discoveryPort() != 0);
    }

    void cleanup()
    {
        a.reset();
        b.reset();
        // A failed check leaves a test before its own reset, so the deadline is put back here as
        // well.
        ThreadConnection::setNameTimeoutForTesting(0);
    }

    void sameAddress_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("same");
        QTest::newRow("equal") << "192.168.1.20"
                               << "192.168.1.20" << true;
        QTest::newRow("different") << "192.168.1.20"
                                   << "192.168.1.21" << false;
        // The mapped form carries the same four address bytes; a dual-stack socket reports IPv4
        // peers this way, so both spellings must count as one player.
        QTest::newRow("IPv4-mapped IPv6") << "::ffff:192.168.1.20"
                                          << "192.168.1.20" << true;
        QTest::newRow("IPv6 against IPv4") << "fe80::1"
                                           << "192.168.1.20" << false;
    }

    void sameAddress()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, same);
        QCOMPARE(PeerManager::sameAddress(QHostAddress(first), QHostAddress(second)), same);
        // The same pair swapped: the answer must not depend on which address comes first.
        QCOMPARE(PeerManager::sameAddress(QHostAddress(second), QHostAddress(first)), same);
    }

    void parseDatagram_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<bool>("valid");
        // Read for valid rows only; the 0 in the other rows is a filler.
        QTest::addColumn<int>("port");
        QTest::newRow("name and port") << QByteArray("Player_7@45123") << true << 45123;
        // The name takes more bytes than characters here, so the port must be found by the
        // separator in the bytes.
        QTest::newRow("UTF-8 name") << QString("Jürg@80").toUtf8() << true << 80;
        // The name is not judged by the parser: one separator and a port from 1 to 65535 are
        // enough.
        QTest::newRow("empty name") << QByteArray("@1") << true << 1;
        QTest::newRow("highest port") << QByteArray("p@65535") << true << 65535;
        QTest::newRow("no separator") << QByteArray("Player_7") << false << 0;
        QTest::newRow("two separators") << QByteArray("a@b@45123") << false << 0;
        QTest::newRow("port not a number") << QByteArray("Player_7@abc") << false << 0;
        QTest::newRow("port 0") << QByteArray("Player_7@0") << false << 0;
        // Cut to 16 bits, 65536 would become 0, so the range has to be checked on the wider
        // number.
        QTest::newRow("port above 65535") << QByteArray("Player_7@65536") << false << 0;
        // Cut to 16 bits, -80 would become 65456 and look like a usable port.
        QTest::newRow("negative port") << QByteArray("Player_7@-80") << false << 0;
        QTest::newRow("empty") << QByteArray() << false << 0;
    }

    void parseDatagram()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(bool, valid);
        QFETCH(int, port);
        quint16 parsed = 0;
        QCOMPARE(PeerManager::parseDatagram(datagram, &parsed), valid);
        if (valid)
            QCOMPARE(int(parsed), port);
    }

    void datagramsThatOpenNothing_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<bool>("ownAddress");
        QTest::newRow("no separator") << QByteArray("Player_B") << false;
        QTest::newRow("two separators") << QByteArray("Player_B@x@1") << false;
        QTest::newRow("port not a number") << QByteArray("Player_B@abc") << false;
        QTest::newRow("port out of range") << QByteArray("Player_B@70000") << false;
        // The datagram stays empty here because the data function runs before init(), when b does
        // not exist yet; the test fills it in.
        QTest::newRow("own address") << QByteArray() << true;
    }

    void datagramsThatOpenNothing()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(bool, ownAddress);
        if (ownAddress) {
            // The first list is where announcements go, the second holds the player's own
            // addresses. With loopback listed as its own, a must take the announcer for itself.
            a->peerManager()->setAddressLists({}, {QHostAddress(QHostAddress::LocalHost)});
            // Valid in every other respect, so the sender's address is the one reason left to
            // ignore it.
            datagram = validDatagram();
        }
        announce(datagram);
        // An ignored datagram gives no signal; qWait() keeps the event loop running, so a link
        // opened by mistake would have time to appear.
        QTest::qWait(300);
        QVERIFY(a->links().isEmpty());
        QVERIFY(b->links().isEmpty());
    }

    void newAnnouncerLinkedOnce()
    {
        // Set up before the link exists, so the count at the end covers its whole life.
        QSignalSpy removed(a.get(), &LocalServer::linkRemoved);
        announce(validDatagram());
        QTRY_COMPARE(a->links().size(), 1);
        ThreadConnection *link = a->links().first();
        // The link is listed before its peer has sent a name, so the name needs a wait of its own,
        // at each end.
        QTRY_COMPARE(link->peerName(), QString("Player_B"));
        QTRY_COMPARE(b->links().size(), 1);
        QTRY_COMPARE(b->links().first()->peerName(), QString("Player_A"));
        QCOMPARE(a->findConnection("Player_B"), link);
        QCOMPARE(a->findConnection("Player_C"), nullptr);
        QVERIFY(a->hasConnection(QHostAddress("::ffff:127.0.0.1"), 1));

        // Repeats, also with another port, open nothing more.
        announce(validDatagram());
        // The same address with another port is still the same announcer, so this must not lead to
        // a second link.
        announce("Player_B@" + QByteArray::number(b->serverPort() + 1));
        // The other side hears this player from an address it already has.
        QCOMPARE(announcer.writeDatagram("Player_A@" + QByteArray::number(a->serverPort()),
                                         QHostAddress(QHostAddress::LocalHost),
                                         b->peerManager()->discoveryPort()),
                 qint64(9 + QByteArray::number(a->serverPort()).size()));
        QTest::qWait(300);
        QCOMPARE(a->links().size(), 1);
        QCOMPARE(b->links().size(), 1);

        // The end of the link removes it once.
        b.reset();
        QTRY_VERIFY(a->links().isEmpty());
        // Leaves time for a second signal to show up before the count is checked.
        QTest::qWait(100);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(removed.first().first().toString(), QString("Player_B"));
    }

    void announcementsGoToTheBroadcastList()
    {
        // Stands in for the discovery socket of another player.
        QUdpSocket listener;
        QVERIFY(listener.bind(QHostAddress(QHostAddress::LocalHost), 0));
        // The port that announcements go to is part of the setup, so the server is built again
        // with the listener's port. The new one is complete before the assignment destroys the old
        // one.
        a = std::make_unique<LocalServer>("Player_A", nullptr,
                                          loopbackSetup(tmp.path() + "/a", listener.localPort()));
        a->peerManager()->sendBroadcastDatagram(); // empty list: nothing sent
        QTest::qWait(100);
        QVERIFY(!listener.hasPendingDatagrams());

        // Nothing calls sendBroadcastDatagram() from here on, so the datagram has to come from the
        // timer; 5000 ms leaves room for two intervals.
        a->peerManager()->setAddressLists({QHostAddress(QHostAddress::LocalHost)}, {});
        // The timer announces every 2000 ms.
        QTRY_VERIFY_WITH_TIMEOUT(listener.hasPendingDatagrams(), 5000);
        const QNetworkDatagram d = listener.receiveDatagram();
        // The same form parseDatagram() accepts, with the TCP port on which a takes links.
        QCOMPARE(d.data(), "Player_A@" + QByteArray::number(a->serverPort()));
    }

    void findConnectionTakesTheFirst()
    {
        // openLink() makes a second link to the same address, which a repeated announcement does
        // not.
        ThreadConnection *first = a->openLink(QHostAddress(QHostAddress::LocalHost), b->serverPort());
        ThreadConnection *second = a->openLink(QHostAddress(QHostAddress::LocalHost), b->serverPort());
        QVERIFY(first && second);
        // Both names must be in before the lookup; otherwise the first link could win merely
        // because the second has no name yet.
        QTRY_VERIFY(first->peerName() == "Player_B" && second->peerName() == "Player_B");
        QCOMPARE(a->findConnection("Player_B"), first);
    }

    void linksAreCapped()
    {
        // All on one address here: lift the per-address cap to see the total one.
        LanSetup setupA = loopbackSetup(tmp.path() + "/a");
        LanSetup setupB = loopbackSetup(tmp.path() + "/b");
        // Both ends need the higher cap: a counts the links it opens, b those it accepts.
        setupA.maxLinksPerAddress = setupB.maxLinksPerAddress = Lan::kMaxLinks;
        a = std::make_unique<LocalServer>("Player_A", nullptr, setupA);
        b = std::make_unique<LocalServer>("Player_B", nullptr, setupB);
        for (int i = 0; i < Lan::kMaxLinks; ++i)
            QVERIFY(a->openLink(QHostAddress(QHostAddress::LocalHost), b->serverPort()));
        // One more than the total cap gives a null pointer and leaves the list as it was.
        QCOMPARE(a->openLink(QHostAddress(QHostAddress::LocalHost), b->serverPort()), nullptr);
        QCOMPARE(a->links().size(), Lan::kMaxLinks);
        // openLink() lists a link at once on a's side, while b learns of each one later, hence the
        // polling.
        QTRY_COMPARE(b->links().size(), Lan::kMaxLinks);

        // A further socket is accepted and closed at once.
        QTcpSocket extra;
        extra.connectToHost(QHostAddress(QHostAddress::LocalHost), b->serverPort());
        // The system completes the connection before the server decides on it, so the refusal
        // shows as the close that follows.
        QVERIFY(extra.waitForConnected(5000));
        QTRY_COMPARE(extra.state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(b->links().size(), Lan::kMaxLinks);
    }

    // Silent sockets from one address take no more than that address's share
    // of the links, and only until the naming deadline; then a real peer
    // from that address links again.
    void silentStrangersCannotHoldTheLinks()
    {
        constexpr int kDeadline = 500;
        ThreadConnection::setNameTimeoutForTesting(kDeadline);
        std::vector<std::unique_ptr<QTcpSocket>> silent;
        // More sockets than one address may hold, so the surplus must be turned away.
        for (int i = 0; i < Lan::kMaxLinks; ++i) {
            silent.push_back(std::make_unique<QTcpSocket>());
            silent.back()->connectToHost(QHostAddress(QHostAddress::LocalHost), b->serverPort());
            QVERIFY(silent.back()->waitForConnected(5000));
        }
        QTRY_COMPARE(b->links().size(), Lan::kMaxLinksPerAddress);
        const auto open = [&] {
            int n = 0;
            for (auto &s : silent) {
                // A wait of 0 ms lets the socket notice a close without blocking; its state could
                // be out of date otherwise.
                s->waitForReadyRead(0);
                n += s->state() == QAbstractSocket::ConnectedState;
            }
            return n;
        };
        QTRY_COMPARE(open(), Lan::kMaxLinksPerAddress);
        QCOMPARE(b->links().size(), Lan::kMaxLinksPerAddress);
        QTRY_COMPARE_WITH_TIMEOUT(open(), 0, kDeadline * 10);
        QTRY_VERIFY(b->links().isEmpty());
        ThreadConnection *link = a->openLink(QHostAddress(QHostAddress::LocalHost), b->serverPort());
        QVERIFY(link);
        QTRY_COMPARE(link->peerName(), QString("Player_B"));
        // Two deadlines pass, 1000 ms, to show that a link whose peer has named itself is not
        // closed by the timer.
        QTest::qWait(kDeadline * 2);
        QVERIFY(link->isUp());
        QCOMPARE(b->links().size(), 1);
        ThreadConnection::setNameTimeoutForTesting(0);
    }

    // A link opened to an announcer that never names itself is closed after
    // the naming deadline and removed.
    void announcerThatNeverNamesItselfIsDropped()
    {
        constexpr int kDeadline = 400;
        ThreadConnection::setNameTimeoutForTesting(kDeadline);
        // Connections to it succeed but it sends nothing, so the link comes up and its peer stays
        // nameless.
        QTcpServer silentListener;
        QVERIFY(silentListener.listen(QHostAddress(QHostAddress::LocalHost)));
        QSignalSpy removed(a.get(), &LocalServer::linkRemoved);
        announce("Player_X@" + QByteArray::number(silentListener.serverPort()));
        QTRY_COMPARE(a->links().size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(removed.count(), 1, kDeadline * 10);
        // Checked without polling: once the signal is seen, the link must already be off the list.
        QVERIFY(a->links().isEmpty());
        ThreadConnection::setNameTimeoutForTesting(0);
    }

    // Reads the real interfaces of the machine. A machine without a broadcast address gives an
    // empty list, and the loop then has nothing to check.
    void systemListsHoldIPv4Only()
    {
        QList<QHostAddress> broadcast, own;
        PeerManager::systemAddresses(broadcast, own);
        QVERIFY(own.contains(QHostAddress(QHostAddress::LocalHost)));
        for (const QHostAddress &address : qAsConst(broadcast)) {
            QCOMPARE(address.protocol(), QAbstractSocket::IPv4Protocol);
            QVERIFY(!address.isLoopback());
        }
    }
};

// The guiless main creates a QCoreApplication, which gives sockets and timers their event loop
// without needing a display. The moc include below it is needed because the Q_OBJECT class is
// defined in this source file.
QTEST_GUILESS_MAIN(TstLanDiscovery)
#include "tst_landiscovery.moc"
