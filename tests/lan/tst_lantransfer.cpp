// Blocking transfers on a link: wake-ups, the end of a link, the wait bound.
#include "base/freespace.h"
#include "lan/lanlimits.h"
#include "lan/lantemp.h"
#include "lan/localserver.h"
#include "lan/localserverfunctions.h"
#include "lan/threadconnection.h"
#include "lantestutil.h"
#include "scriptedpeer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QThread>
#include <atomic>
#include <thread>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <thread>

using namespace Wire;

// Drives the blocking send and fetch calls of a ThreadConnection, mostly against a ScriptedPeer
// that exchanges wire frames by hand and can be silent, slow or gone at a chosen moment. A
// blocking call holds up the test's thread, so a peer that must act during it runs in a
// std::thread, joined before the results are checked. Time limits and free space are replaced
// through static setters that reach beyond one link, so cleanup() puts them back. Where elapsed
// time has a lower and an upper limit, the lower shows that the bound was waited for and the upper
// that no longer bound ended the call.
class TstLanTransfer : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;
    // Files pushed by the peer land here under their relative names, such as "p/pushed.bin".
    QString work;
    std::unique_ptr<ScriptedPeer> peer;
    std::unique_ptr<ThreadConnection> link;

    // Returns a bool because the QtTest check macros contain a plain return and do not compile
    // here; callers wrap it in QVERIFY. The peer sends no name, so a link can be up while its peer
    // is still unnamed.
    bool openScripted()
    {
        peer = std::make_unique<ScriptedPeer>();
        link = std::make_unique<ThreadConnection>("Player_1", QHostAddress(QHostAddress::LocalHost),
                                                  peer->port());
        // Set before start(), so the folder is known before the first file can arrive.
        link->setWorkFolder(work);
        link->start();
        // Takes the link's own name frame off the stream, so the next frame a script reads is the
        // request.
        if (!peer->accept() || !peer->receiveFrame().ok)
            return false;
        return waitUntilUp(*link);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        // Leftovers of a player that ended and a folder nobody locks.
        const QString base = tmp.path() + "/incoming";
        QVERIFY(writeBytes(base + "/999999-dead/old", "stale"));
        // The lock names this application and this host, so what is left to mark it as stale is
        // that its process has ended.
        QVERIFY(
            writeBytes(base + "/999999-dead.lock", "999999\n" + QCoreApplication::applicationName().toUtf8() +
                                                       "\n" + QSysInfo::machineHostName().toUtf8() + "\n"));
        // No lock file lies beside this folder, the second kind of leftover.
        QVERIFY(writeBytes(base + "/orphan/old", "stale"));
        // Comes after the planting: the leftovers must be in place before the staging folder is
        // first used.
        LanTemp::setBase(base);
    }

    void cleanupTestCase() { LanTemp::release(); }

    void init()
    {
        work = tmp.path() + "/work";
        // Several tests check that a file does not exist, so nothing may remain from an earlier
        // row.
        QDir(work).removeRecursively();
        QDir().mkpath(work);
        ThreadConnection::setRateWindowForTesting(0);
    }

    void cleanup()
    {
        // The link ends before the peer it is connected to.
        link.reset();
        peer.reset();
        // Also after a failed check: no seam leaks into the next test.
        ThreadConnection::setRateWindowForTesting(0);
        ThreadConnection::setTotalBoundForTesting(0, 0);
        ThreadConnection::setNameTimeoutForTesting(0);
        // The neutral value is -1 because 0 would be a real answer: a disk with no room.
        FreeSpace::setAvailableForTesting(-1);
    }

    void leftoversRemovedOnFirstUse()
    {
        // This call does the cleaning as well as giving the path, so it has to come before the
        // checks below.
        const QString own = LanTemp::folder();
        const QString base = tmp.path() + "/incoming";
        QVERIFY(own.startsWith(base + "/"));
        QVERIFY(QFileInfo(own).isDir());
        QVERIFY(!QFile::exists(base + "/999999-dead"));
        QVERIFY(!QFile::exists(base + "/999999-dead.lock"));
        QVERIFY(!QFile::exists(base + "/orphan"));
    }

    void failsAtOnceWhenNotUp_data()
    {
        QTest::addColumn<bool>("fetch");
        QTest::addColumn<bool>("afterEnd");
        QTest::newRow("send before the link is up") << false << false;
        QTest::newRow("fetch before the link is up") << true << false;
        QTest::newRow("send after the link ended") << false << true;
        QTest::newRow("fetch after the link ended") << true << true;
    }

    void failsAtOnceWhenNotUp()
    {
        QFETCH(bool, fetch);
        QFETCH(bool, afterEnd);
        QVERIFY(writeBytes(work + "/f.txt", "x"));
        peer = std::make_unique<ScriptedPeer>();
        link = std::make_unique<ThreadConnection>("Player_1", QHostAddress(QHostAddress::LocalHost),
                                                  peer->port());
        link->setWorkFolder(work);
        // Rows without afterEnd ask for the transfer right after this, with the link not yet up.
        link->start();
        if (afterEnd) {
            QVERIFY(peer->accept());
            QTRY_VERIFY(link->isUp());
            peer->closeLink();
            // Waits until the link itself has noticed the end; asking sooner would test a
            // disconnect during a transfer instead.
            QTRY_VERIFY(!link->isUp());
        }
        QElapsedTimer t;
        t.start();
        if (fetch)
            QVERIFY(link->getFileAndWait("f.txt").isEmpty());
        else
            QVERIFY(!link->sendFileAndWait(work + "/f.txt", "f.txt"));
        // Far below any window a transfer would wait for, so the call must have refused without
        // waiting.
        QVERIFY2(t.elapsed() < 500, qPrintable(QString::number(t.elapsed())));
    }

    void manyImmediateTransfers_data()
    {
        QTest::addColumn<bool>("fetch");
        QTest::newRow("sends of 0 bytes") << false;
        QTest::newRow("fetches of 0 bytes") << true;
    }

    void manyImmediateTransfers()
    {
        QFETCH(bool, fetch);
        const QString other = tmp.path() + "/other";
        QDir().mkpath(other + "/p");
        LocalServer server("Player_B", nullptr, loopbackSetup(other));
        link = std::make_unique<ThreadConnection>("Player_A", QHostAddress(QHostAddress::LocalHost),
                                                  server.serverPort());
        link->setWorkFolder(work);
        link->start();
        // The peer's name shows that the server has taken the link, not just that the connection
        // stands.
        QTRY_VERIFY(link->isUp() && link->peerName() == "Player_B");
        QVERIFY(writeBytes(work + "/zero", QByteArray()));

        // Each transfer completes as fast as it is requested; none may miss
        // its wake-up (the bound would show as a 30 s stall).
        ThreadConnection::setRateWindowForTesting(10000);
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < 1000; ++i) {
            if (fetch) {
                // The server has no such file. It still answers, with a file of 0 bytes, so an
                // empty path here means a failed transfer and not a missing file.
                const QString answer = link->getFileAndWait("p/none");
                QVERIFY2(!answer.isEmpty(), qPrintable(QString::number(i)));
                QCOMPARE(QFileInfo(answer).size(), qint64(0));
                // The answer belongs to the caller; left in place, it would fail the check of the
                // staging folder at the end.
                QVERIFY(QFile::remove(answer));
            } else {
                // The remainder gives ten names, "p/zero0" to "p/zero9", so from the eleventh send
                // on each one replaces a stored file.
                QVERIFY2(link->sendFileAndWait(work + "/zero", "p/zero" + QString::number(i % 10)),
                         qPrintable(QString::number(i)));
            }
        }
        QVERIFY2(t.elapsed() < 60000, qPrintable(QString::number(t.elapsed())));
        if (!fetch) {
            // The answer to a request comes after the peer has stored every push.
            ThreadConnection::setRateWindowForTesting(0);
            // The last send had i = 999 and went to "p/zero9", so this asks for the newest push.
            const QString answer = link->getFileAndWait("p/zero9");
            QVERIFY(!answer.isEmpty());
            QVERIFY(QFile::remove(answer));
        }
        // Both ends run in this process and share the staging folder: pushes must have moved out
        // of it, and the answers were removed above.
        QTRY_VERIFY(QDir(LanTemp::folder()).entryList(QDir::Files).isEmpty());
    }

    void disconnectDuringFetchReturnsAtOnce()
    {
        // With a window of 20 s, a return within 5 s can only come from the disconnect.
        ThreadConnection::setRateWindowForTesting(20000);
        QVERIFY(openScripted());
        std::thread script([this] {
            peer->receiveFrame();
            peer->closeLink();
        });
        QElapsedTimer t;
        t.start();
        const QString answer = link->getFileAndWait("p/a.txt");
        // Joined before the first check: a failing check returns, and destroying a thread that is
        // still joinable ends the whole program.
        script.join();
        QVERIFY(answer.isEmpty());
        QVERIFY2(t.elapsed() < 5000, qPrintable(QString::number(t.elapsed())));
    }

    void silentPeerHitsTheBound_data()
    {
        QTest::addColumn<bool>("fetch");
        QTest::newRow("fetch") << true;
        QTest::newRow("send") << false;
    }

    void silentPeerHitsTheBound()
    {
        QFETCH(bool, fetch);
        ThreadConnection::setRateWindowForTesting(300);
        // A file the silent peer never reads cannot leave this side.
        const QString big = tmp.path() + "/big.bin";
        {
            // The inner block closes the file before it is sent. resize() sets the 64 MiB length
            // without writing the content piece by piece.
            QFile f(big);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(64 * 1024 * 1024));
        }
        QVERIFY(openScripted());
        QElapsedTimer t;
        t.start();
        if (fetch)
            QVERIFY(link->getFileAndWait("p/a.txt").isEmpty());
        else
            QVERIFY(!link->sendFileAndWait(big, "p/big.bin"));
        // With a window of 300 ms, an earlier return would mean that the call gave up for some
        // other reason.
        QVERIFY2(t.elapsed() >= 300 && t.elapsed() < 5000, qPrintable(QString::number(t.elapsed())));
        // The abandoned request ends the link, so no late answer can be
        // taken for the answer to a later request.
        QVERIFY(peer->waitClosed(5000));
        QTRY_VERIFY(!link->isUp());
    }

    // A peer that answers with a large announcement and then keeps the link
    // barely alive (never silent, an early burst banked) fails within about
    // one window of its slow stretch, not at a bound that grows with the
    // size it announced.
    void tricklingPeerFailsWithinAWindow_data()
    {
        QTest::addColumn<qint64>("announced");
        QTest::addColumn<int>("burst");
        // At ten bytes a second, 64 MiB would take more than 70 days, so a bound that follows the
        // announced size would hardly ever end the call.
        QTest::newRow("a byte every 100 ms") << qint64(64) * 1024 * 1024 << 0;
        // 4 MiB at once make a good average for a long time; the slow stretch must be judged
        // without that credit.
        QTest::newRow("a burst, then a byte every 100 ms") << qint64(64) * 1024 * 1024 << 4 * 1024 * 1024;
        // 200 bytes at this pace need 20 s, so a small answer must fail long before it could be
        // complete.
        QTest::newRow("small answer, a byte every 100 ms") << qint64(200) << 0;
    }

    void tricklingPeerFailsWithinAWindow()
    {
        QFETCH(qint64, announced);
        QFETCH(int, burst);
        constexpr int kWindow = 400;
        ThreadConnection::setRateWindowForTesting(kWindow);
        // Exactly enough room for the announced size; otherwise the link would end at the
        // announcement and the rate would not be tested.
        FreeSpace::setAvailableForTesting(FreeSpace::kSafetyMargin + announced);
        QVERIFY(openScripted());
        std::atomic<bool> stop{false};
        // Started in the script's thread and read here after join(), which puts the two accesses
        // in order.
        QElapsedTimer burstDone;
        std::thread script([&] {
            peer->receiveFrame(); // the request
            peer->send(Wire::sfile("GFILE", announced));
            peer->send(QByteArray(burst, 'b'));
            burstDone.start();
            // Ends after about 30 s even if the link stays open, so join() cannot hang on it.
            for (int i = 0; i < 300 && !stop; ++i) {
                if (!peer->send(QByteArray(1, 'x')))
                    break;
                QThread::msleep(100);
            }
        });
        const QString answer = link->getFileAndWait("p/a.txt");
        stop = true;
        script.join();
        // Counted from the end of the burst, so the time the burst took does not matter. It
        // includes the join, which can add one pause of 100 ms.
        const qint64 slow = burstDone.elapsed();
        FreeSpace::setAvailableForTesting(-1);
        QVERIFY(answer.isEmpty());
        // For the window of 400 ms this accepts 350 to 1899 ms.
        QVERIFY2(slow >= kWindow - 50 && slow < kWindow + 1500, qPrintable(QString::number(slow)));
        QVERIFY(peer->waitClosed(5000));
        QTRY_VERIFY(!link->isUp());
    }

    // A peer that takes a pushed file a little at a time (the kernel's
    // buffers full, then a trickle) fails the send within about one window
    // of the slow stretch.
    void slowReaderFailsTheSendWithinAWindow()
    {
        constexpr int kWindow = 400;
        ThreadConnection::setRateWindowForTesting(kWindow);
        const QString big = tmp.path() + "/big.bin";
        {
            QFile f(big);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(64 * 1024 * 1024));
        }
        QVERIFY(openScripted());
        std::atomic<bool> stop{false};
        std::thread script([&] {
            // Stops on either end of the story: the call has returned, or the peer has seen the
            // link close.
            while (!stop && !peer->peerClosed) {
                // Small reads with a pause after each keep the data moving, so the link is slow
                // but not silent.
                peer->receive(1024, 100);
                QThread::msleep(100);
            }
        });
        QElapsedTimer t;
        t.start();
        const bool sent = link->sendFileAndWait(big, "p/big.bin");
        const qint64 took = t.elapsed();
        stop = true;
        script.join();
        QVERIFY(!sent);
        // The clock starts with the call, so the time to fill the kernel's buffers counts too; 350
        // to 2899 ms are accepted.
        QVERIFY2(took >= kWindow - 50 && took < kWindow + 2500, qPrintable(QString::number(took)));
        QTRY_VERIFY(!link->isUp());
    }

    // A share with a peer that answers the file map with a huge announcement
    // and then a byte now and then gives the player back within about a
    // window, not after a bound that grows with the announced size.
    void hostilePeerReleasesAShareWithinAWindow()
    {
        constexpr int kWindow = 400;
        ThreadConnection::setRateWindowForTesting(kWindow);
        // The cast comes before the shift because 64 << 30 does not fit an int. The room matches
        // the announced 64 GiB, so the announcement itself is not refused.
        FreeSpace::setAvailableForTesting(FreeSpace::kSafetyMargin + (qint64(64) << 30));
        peer = std::make_unique<ScriptedPeer>();
        LocalServer server("Player_1", nullptr, loopbackSetup(work));
        ThreadConnection *evil = server.openLink(QHostAddress(QHostAddress::LocalHost), peer->port());
        // The order matters: accept the connection, then take the server's name frame, so that the
        // script reads the request next.
        QVERIFY(evil && peer->accept() && peer->receiveFrame().ok);
        // The share finds its peer by name, so the link must carry one before setPeer() is of use.
        QVERIFY(peer->send(Wire::sname("Evil")));
        QTRY_COMPARE(evil->peerName(), QString("Evil"));
        std::atomic<bool> stop{false};
        std::thread script([&] {
            const ScriptedPeer::Frame request = peer->receiveFrame();
            int at = 0;
            // The share starts with the file map of "P"; the huge announcement is the reply to
            // exactly this request.
            if (request.word != "GFILE" || readStr(request.payload, at) != "P/dirmap")
                return;
            peer->send(Wire::sfile("GFILE", qint64(64) << 30));
            for (int i = 0; i < 300 && !stop; ++i) {
                if (!peer->send(QByteArray(1, 'x')))
                    break;
                QThread::msleep(100);
            }
        });
        LocalServerFunctions share(&server, work);
        share.setPeer("Evil");
        QElapsedTimer t;
        t.start();
        const bool shared = share.shareDown("P");
        const qint64 took = t.elapsed();
        stop = true;
        script.join();
        QVERIFY(!shared);
        QVERIFY2(took < kWindow + 1500, qPrintable(QString::number(took)));
        // The failed share also costs the peer its link, and the server takes it off its list.
        QTRY_VERIFY(server.links().isEmpty());
    }

    // A link kept busy with other files still meets the transfer's total
    // bound when the asked-for answer never comes.
    void busyLinkStillMeetsTheTotalBound()
    {
        ThreadConnection::setRateWindowForTesting(400);
        // The first number is the floor in ms, the second the bytes per second by which an
        // announced size extends it. No answer is announced here, so the floor of 1000 ms applies.
        ThreadConnection::setTotalBoundForTesting(1000, 1000 * 1000);
        QVERIFY(openScripted());
        std::atomic<bool> stop{false};
        std::thread script([this, &stop] {
            peer->receiveFrame(); // the request, never answered
            for (int i = 0; i < 400 && !stop; ++i) {
                // 100 KB about every 20 ms is far from slow, so the rate window does not fire and
                // the total bound has to end the wait. Each file is complete, so none of them
                // stalls.
                if (!peer->send(Wire::sfile("p/busy.bin", 100 * 1000) + QByteArray(100 * 1000, 'z')))
                    break;
                QThread::msleep(20);
            }
        });
        QElapsedTimer t;
        t.start();
        const QString answer = link->getFileAndWait("p/a.txt");
        const qint64 took = t.elapsed();
        stop = true;
        script.join();
        ThreadConnection::setTotalBoundForTesting(0, 0);
        QVERIFY(answer.isEmpty());
        // The lower limit of 950 ms tells the total bound from the rate window of 400 ms.
        QVERIFY2(took >= 950 && took < 4000, qPrintable(QString::number(took)));
        QTRY_VERIFY(!link->isUp());
    }

    // A file pushed by the peer (or an answer nobody waits for) that stops
    // moving ends its link; nothing of it is stored.
    void stalledIncomingFileEndsTheLink_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("pushed file") << "p/stalled.bin";
        // "GFILE" as the target marks the answer to a fetch, but no fetch is running here.
        QTest::newRow("answer nobody asked for") << "GFILE";
    }

    void stalledIncomingFileEndsTheLink()
    {
        QFETCH(QString, target);
        constexpr int kWindow = 400;
        ThreadConnection::setRateWindowForTesting(kWindow);
        QVERIFY(openScripted());
        // Announces 10 MiB and delivers 1000 bytes. No transfer call is made in this test, so the
        // link has to notice the stall by itself.
        QVERIFY(peer->send(Wire::sfile(target, 10 * 1024 * 1024) + QByteArray(1000, 's')));
        QElapsedTimer t;
        t.start();
        bool closed = false;
        for (int i = 0; i < 100 && !closed; ++i) {
            if (!peer->send(QByteArray(1, 'x')))
                break;
            // The wait also sets the pace: one byte, then up to 100 ms, for at most 100 rounds.
            closed = peer->waitClosed(100);
        }
        // A failed send leaves the loop with closed still false, so the end of the link is asked
        // for once more.
        QVERIFY(closed || peer->waitClosed(100));
        QVERIFY2(t.elapsed() >= kWindow - 50 && t.elapsed() < kWindow + 1500,
                 qPrintable(QString::number(t.elapsed())));
        QTRY_VERIFY(!link->isUp());
        QVERIFY(!QFile::exists(work + "/p/stalled.bin"));
        // The part that did arrive must be removed from the staging folder as well.
        QTRY_VERIFY(QDir(LanTemp::folder()).entryList(QDir::Files).isEmpty());
    }

    // An announced file that the staging folder's file system has no room
    // for (less the safety margin) ends the link before a byte is written;
    // one that fits arrives. Room kept for a file still arriving on one link
    // is not offered to another.
    void announcementMustFitTheFreeSpace_data()
    {
        // Bytes beyond the safety margin, which is the part a file may use.
        QTest::addColumn<qint64>("room");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("stored");
        QTest::newRow("fits") << qint64(1 << 20) << qint64(512 * 1024) << true;
        // The limit itself is allowed: 1048576 bytes fit into 1048576, and the next row fails with
        // 1048577.
        QTest::newRow("fits exactly") << qint64(1 << 20) << qint64(1 << 20) << true;
        QTest::newRow("one byte too many") << qint64(1 << 20) << qint64((1 << 20) + 1) << false;
        QTest::newRow("no room at all") << qint64(0) << qint64(1) << false;
        QTest::newRow("64 GiB") << qint64(1 << 30) << (qint64(64) << 30) << false;
    }

    void announcementMustFitTheFreeSpace()
    {
        QFETCH(qint64, room);
        QFETCH(qint64, size);
        QFETCH(bool, stored);
        FreeSpace::setAvailableForTesting(FreeSpace::kSafetyMargin + room);
        QVERIFY(openScripted());
        QVERIFY(peer->send(Wire::sfile("p/pushed.bin", size)));
        if (stored) {
            // Content is sent in the accepted rows only; in the others the announcement alone must
            // end the link.
            QVERIFY(peer->send(QByteArray(int(size), 'p')));
            // size() is 0 while the file does not exist, so this waits until it is in place at
            // full length.
            QTRY_COMPARE(QFileInfo(work + "/p/pushed.bin").size(), size);
            QVERIFY(link->isUp());
        } else {
            QVERIFY(peer->waitClosed(5000));
            QTRY_VERIFY(!link->isUp());
            QVERIFY(!QFile::exists(work + "/p/pushed.bin"));
            // Checked without polling, because nothing may have been staged at any time.
            QVERIFY(QDir(LanTemp::folder()).entryList(QDir::Files).isEmpty());
        }
        FreeSpace::setAvailableForTesting(-1);
    }

    void roomKeptForAFileStillArriving()
    {
        // 1024 KiB may be used. The first file takes 700, which leaves 324, too little for the 700
        // of the second.
        FreeSpace::setAvailableForTesting(FreeSpace::kSafetyMargin + (1 << 20));
        QVERIFY(openScripted());
        // Only 1000 bytes arrive for now, but the room is kept for the whole announced size.
        QVERIFY(peer->send(Wire::sfile("p/first.bin", 700 * 1024) + QByteArray(1000, 'f')));
        ScriptedPeer second;
        // Declared after its peer and so destroyed before it, the same order as in cleanup().
        ThreadConnection other("Player_1", QHostAddress(QHostAddress::LocalHost), second.port());
        other.setWorkFolder(work);
        other.start();
        QVERIFY(second.accept() && second.receiveFrame().ok);
        QVERIFY(waitUntilUp(other));
        QVERIFY(second.send(Wire::sname("Other") + Wire::sfile("p/second.bin", 700 * 1024)));
        QVERIFY(second.waitClosed(5000));
        // The first file still arrives whole.
        QVERIFY(peer->send(QByteArray(700 * 1024 - 1000, 'f')));
        QTRY_COMPARE(QFileInfo(work + "/p/first.bin").size(), qint64(700 * 1024));
        QVERIFY(!QFile::exists(work + "/p/second.bin"));
        // Its room is given back once it is in place.
        QVERIFY(peer->send(Wire::sfile("p/third.bin", 900 * 1024) + QByteArray(900 * 1024, 't')));
        // 900 KiB fit only if the 700 of the first file are free again.
        QTRY_COMPARE(QFileInfo(work + "/p/third.bin").size(), qint64(900 * 1024));
        FreeSpace::setAvailableForTesting(-1);
    }

    // Both ends name themselves at once; a link whose peer does not is closed
    // after the naming deadline, one whose peer does stays.
    void linkThatDoesNotNameItselfIsClosed_data()
    {
        QTest::addColumn<bool>("names");
        QTest::newRow("silent peer") << false;
        QTest::newRow("named peer") << true;
    }

    void linkThatDoesNotNameItselfIsClosed()
    {
        QFETCH(bool, names);
        constexpr int kDeadline = 300;
        // Set before the link starts, so the short deadline is in place when the wait for a name
        // begins.
        ThreadConnection::setNameTimeoutForTesting(kDeadline);
        peer = std::make_unique<ScriptedPeer>();
        link = std::make_unique<ThreadConnection>("Player_1", QHostAddress(QHostAddress::LocalHost),
                                                  peer->port());
        link->setWorkFolder(work);
        link->start();
        QVERIFY(peer->accept());
        QElapsedTimer t;
        t.start();
        // The link names itself without waiting for the peer's name, so this must work in both
        // rows.
        QVERIFY(peer->receiveFrame().ok);
        if (names)
            QVERIFY(peer->send(Wire::sname("Player_2")));
        // For the silent peer this is the longest allowed wait; for the named one it is the 1200
        // ms that the link must outlive.
        const bool closed = peer->waitClosed(kDeadline * 4);
        ThreadConnection::setNameTimeoutForTesting(0);
        QCOMPARE(closed, !names);
        if (closed) {
            // The timer here starts after accept(), perhaps a little later than the link's own,
            // hence the 50 ms of tolerance.
            QVERIFY2(t.elapsed() >= kDeadline - 50, qPrintable(QString::number(t.elapsed())));
            QTRY_VERIFY(!link->isUp());
        } else {
            QVERIFY(link->isUp());
            QCOMPARE(link->peerName(), QString("Player_2"));
        }
    }

    // The total bound grows with the announced size: a steady answer that
    // takes longer than the floor arrives.
    void totalBoundGrowsWithTheSize()
    {
        ThreadConnection::setRateWindowForTesting(400);
        ThreadConnection::setTotalBoundForTesting(300, 10 * 1000); // 20 KB: 2 s
        QVERIFY(openScripted());
        std::thread script([this] {
            peer->receiveFrame();
            peer->send(Wire::sfile("GFILE", 20000));
            // Ten pieces of 2000 bytes make up the announced 20000. The last leaves after nine
            // pauses, about 720 ms: past the floor of 300 ms, but within the 2 s the size allows.
            for (int i = 0; i < 10; ++i) {
                peer->send(QByteArray(2000, 'y'));
                QThread::msleep(80);
            }
        });
        QElapsedTimer t;
        t.start();
        const QString answer = link->getFileAndWait("p/big.txt");
        const qint64 took = t.elapsed();
        script.join();
        ThreadConnection::setTotalBoundForTesting(0, 0);
        QVERIFY2(!answer.isEmpty(), qPrintable(QString::number(took)));
        // Proves that the answer really outlasted the floor; a faster one would not have tested
        // the growth.
        QVERIFY(took > 300);
        QCOMPARE(QFileInfo(answer).size(), qint64(20000));
        QVERIFY(QFile::remove(answer));
    }

    void pushDuringWaitDoesNotWake()
    {
        QVERIFY(openScripted());
        std::thread script([this] {
            const ScriptedPeer::Frame request = peer->receiveFrame();
            int at = 0;
            if (request.word != "GFILE" || readStr(request.payload, at) != "p/asked.txt")
                return;
            // The target is a path and not "GFILE", so this file is stored in the work folder and
            // must not end the wait.
            peer->send(sfile("p/pushed.txt", 3) + "abc");
            // The pause makes a wrong wake-up visible: a call woken by the push would return well
            // before 290 ms.
            QThread::msleep(300);
            peer->send(sfile("GFILE", 6) + "answer");
        });
        QElapsedTimer t;
        t.start();
        const QString answer = link->getFileAndWait("p/asked.txt");
        script.join();
        QVERIFY(t.elapsed() >= 290);
        QVERIFY(!answer.isEmpty());
        QCOMPARE(readAll(answer), QByteArray("answer"));
        // The push came before the answer on the same link, so it must be in place by now without
        // polling.
        QCOMPARE(readAll(work + "/p/pushed.txt"), QByteArray("abc"));
        // The answer's file is the caller's: the link does not remove it.
        link.reset();
        QVERIFY(QFile::exists(answer));
        QVERIFY(QFile::remove(answer));
    }
};

// The guiless main also supplies the application name that initTestCase() writes into the planted
// lock file.
QTEST_GUILESS_MAIN(TstLanTransfer)
#include "tst_lantransfer.moc"
