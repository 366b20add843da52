// The link's frames against a scripted peer whose encoder follows the
// format table, not the production code.
#include "lan/connection.h"
#include "lan/kernelsend.h"
#include "lan/lanlimits.h"
#include "lan/lantemp.h"
#include "lan/threadconnection.h"
#include "lantestutil.h"
#include "scriptedpeer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtConcurrent>
#include <cerrno>
#include <csignal>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QTemporaryFile>
#include <memory>
#include <sys/resource.h>
#include <vector>

using namespace Wire;

namespace {

// Bytes that differ everywhere, so a piece out of place or repeated shows.
QByteArray noise(qint64 size, quint32 seed)
{
    // Rounds up to whole words: 17 bytes need 5 words, of which the last 3 bytes are cut off
    // below. A multiple of 4 gets one word to spare.
    std::vector<quint32> words(size_t(size / 4 + 1));
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    QRandomGenerator(seed).fillRange(words.data(), qsizetype(words.size()));
    return QByteArray(reinterpret_cast<const char *>(words.data()), int(size));
}

} // namespace

// Runs one real link, on its own thread, against a scripted peer driven from the test thread. The
// usual check is a later frame: frames are handled in order, so once a sentinel pushed last is
// stored or a last request is answered, what came before has been dealt with and the link has not
// lost its place.
class TstLanFrames : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;
    QString work;
    std::unique_ptr<ScriptedPeer> peer;
    std::unique_ptr<ThreadConnection> link;
    // The raw first frame from the link, kept for nameAnnouncement(). Taking it off the socket in
    // openLink() lets the other tests read answers from a clean start.
    QByteArray announcement;

    // The peer listens before the link starts, so the connection cannot be refused. False means no
    // connection came or the link did not report up in time.
    bool openLink(const QString &ownName = "Player_7")
    {
        peer = std::make_unique<ScriptedPeer>();
        link =
            std::make_unique<ThreadConnection>(ownName, QHostAddress(QHostAddress::LocalHost), peer->port());
        link->setWorkFolder(work);
        link->start();
        if (!peer->accept())
            return false;
        // Header, string count and two bytes per character: for "Player_7" that is 13 + 4 + 16 =
        // 33 bytes.
        announcement = peer->receive(13 + 4 + 2 * ownName.size());
        return waitUntilUp(*link);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        LanTemp::setBase(tmp.path() + "/incoming");
    }

    void cleanupTestCase() { LanTemp::release(); }

    void init()
    {
        work = tmp.path() + "/work";
        // Emptied before each test and data row, so a file found there was stored by the link
        // under test or written by the test itself.
        QDir(work).removeRecursively();
        QDir().mkpath(work);
    }

    void cleanup()
    {
        // The link goes first, while the peer's sockets are still open.
        link.reset();
        peer.reset();
    }

    // Read in pieces, the expected bytes are the word SNAME, a payload length of 20 (0x14,
    // little-endian), a string count of 16 (0x10, big-endian) and eight UTF-16BE characters. The
    // two lengths run in opposite byte orders.
    void nameAnnouncement()
    {
        QVERIFY(openLink("Player_7"));
        // The 33-byte example, byte for byte.
        const QByteArray expected = QByteArray::fromHex("534e414d45"
                                                        "1400000000000000"
                                                        "00000010"
                                                        "0050006c0061007900650072005f0037");
        QCOMPARE(announcement.size(), 33);
        QCOMPARE(announcement, expected);

        QVERIFY(peer->send(sname("Player_9")));
        QTRY_COMPARE(link->peerName(), QString("Player_9"));
    }

    void pushedStreams_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<int>("chunk");         // bytes per write; 0: all at once
        QTest::addColumn<QVariantMap>("files"); // expected content; null: absent

        const QByteArray big(100000, 'b');
        QTest::newRow("one byte at a time")
            << sfile("p/a.txt", 5) + "hello" << 1 << QVariantMap{{"p/a.txt", QByteArray("hello")}};
        QTest::newRow("two frames in one write") << sname("Peer") + sfile("p/b.txt", 3) + "abc" << 0
                                                 << QVariantMap{{"p/b.txt", QByteArray("abc")}};
        QTest::newRow("file bytes and the next frame in one read")
            << sfile("p/c.txt", 2) + "xy" + sfile("p/d.txt", 3) + "123" << 0
            << QVariantMap{{"p/c.txt", QByteArray("xy")}, {"p/d.txt", QByteArray("123")}};
        // No file bytes follow the first header, so the file must be completed without waiting for
        // data. The expected value is written as "" because a null array would be taken to mean
        // that the file must be absent.
        QTest::newRow("file of 0 bytes")
            << sfile("p/empty.txt", 0) + sfile("p/after.txt", 1) + "z" << 0
            << QVariantMap{{"p/empty.txt", QByteArray("")}, {"p/after.txt", QByteArray("z")}};
        // An unknown word is skipped by its length; the payload's content must not matter.
        QTest::newRow("GLIST skipped") << frame("GLIST", str("x") + be64(7)) + sfile("p/g.txt", 1) + "g" << 0
                                       << QVariantMap{{"p/g.txt", QByteArray("g")}};
        QTest::newRow("unknown word, empty payload") << frame("HELLO", "") + sfile("p/u.txt", 1) + "u" << 0
                                                     << QVariantMap{{"p/u.txt", QByteArray("u")}};
        QTest::newRow("lower-case gfile is a path")
            << sfile("gfile", 2) + "lc" << 0 << QVariantMap{{"gfile", QByteArray("lc")}};
        // The target GFILE in capitals marks the answer to a request. No request is open here, so
        // the three bytes must be consumed without creating a file of that name.
        QTest::newRow("answer nobody asked for is dropped")
            << sfile("GFILE", 3) + "ans" << 0 << QVariantMap{{"GFILE", QVariant()}};
        // The payload ends after the name, without the 8 bytes of the size. The link is expected
        // to treat that as size 0 and store an empty file.
        QTest::newRow("payload without the size")
            << frame("SFILE", str("p/s.txt")) << 0 << QVariantMap{{"p/s.txt", QByteArray("")}};
        QTest::newRow("file in pieces")
            << sfile("p/big.bin", big.size()) + big << 4096 << QVariantMap{{"p/big.bin", big}};
        // Writes of 7 bytes end two bytes into the first length field. The first frame and its
        // file byte take 40 bytes, so the cut at 49 falls four bytes into the second length field.
        QTest::newRow("file and frame split in the length field")
            << sfile("p/e.txt", 1) + "e" + sfile("p/f.txt", 1) + "f" << 7
            << QVariantMap{{"p/e.txt", QByteArray("e")}, {"p/f.txt", QByteArray("f")}};
    }

    void pushedStreams()
    {
        QFETCH(QByteArray, stream);
        QFETCH(int, chunk);
        QFETCH(QVariantMap, files);
        QVERIFY(openLink());

        if (chunk == 0) {
            QVERIFY(peer->send(stream));
        } else {
            // Leaves out the last byte, which is sent separately below, so that the state just
            // before completion can be looked at.
            for (int at = 0; at < stream.size() - 1; at += chunk)
                QVERIFY(peer->send(stream.mid(at, qMin(chunk, int(stream.size() - 1 - at)))));
            if (chunk == 1) {
                // Nothing is stored before the last byte is in.
                QThread::msleep(100);
                // 43 of the 44 bytes are in by now. A target that already existed would mean that
                // partial files become visible.
                QVERIFY(!QFile::exists(work + "/" + files.lastKey()));
            }
            QVERIFY(peer->send(stream.right(1)));
        }
        // A frame behind the stream proves the link is still in step.
        QVERIFY(peer->send(sfile("p/sentinel.txt", 4) + "done"));
        // Once the sentinel exists, the frames before it have been handled, so the files can be
        // checked without further waiting.
        QTRY_VERIFY(QFile::exists(work + "/p/sentinel.txt"));
        QCOMPARE(readAll(work + "/p/sentinel.txt"), QByteArray("done"));

        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            const QString path = work + "/" + it.key();
            // A null value stands for a file that must not exist; an empty but non-null array
            // stands for an empty file.
            if (it.value().isNull()) {
                QVERIFY2(!QFile::exists(path), qPrintable(it.key()));
            } else {
                QVERIFY2(QFile::exists(path), qPrintable(it.key()));
                QCOMPARE(readAll(path), it.value().toByteArray());
            }
        }
        QVERIFY(link->isUp());
    }

    void traversal_data()
    {
        QTest::addColumn<QString>("target");  // as the peer names it
        QTest::addColumn<QString>("outside"); // where an escape would land, below the temporary root

        QTest::newRow("parent") << "../escape.txt"
                                << "escape.txt";
        QTest::newRow("parent behind a folder") << "p/../../escape.txt"
                                                << "escape.txt";
        QTest::newRow("absolute") << "@ROOT@/outside/abs.txt"
                                  << "outside/abs.txt";
        // On Linux a backslash is an ordinary character in a file name. The checks below want the
        // name refused altogether, not stored as one oddly named file.
        QTest::newRow("backslashes") << "..\\escape.txt"
                                     << "escape.txt";
        // The text of this path looks harmless. It leaves the work folder only through the
        // symbolic link that the test creates, so checking for ".." would not catch it.
        QTest::newRow("through a link") << "link/escape.txt"
                                        << "outside/escape.txt";
        // Neither the place above the work folder nor escape.txt inside it may appear, so dropping
        // the slash and storing the file is not accepted either.
        QTest::newRow("leading slash") << "/escape.txt"
                                       << "escape.txt";
    }

    void traversal()
    {
        QFETCH(QString, target);
        QFETCH(QString, outside);
        target.replace("@ROOT@", tmp.path());
        QDir().mkpath(tmp.path() + "/outside");
        QFile::remove(work + "/link");
        QVERIFY(QFile::link(tmp.path() + "/outside", work + "/link"));
        const QString outsidePath = tmp.path() + "/" + outside;
        // The temporary root outlives a data row, so a file left by an earlier one could be
        // mistaken for an escape.
        QFile::remove(outsidePath);
        QVERIFY(openLink());

        // A refused push is consumed and dropped; the link stays in step.
        QVERIFY(peer->send(sfile(target, 6) + "pushed" + sfile("p/sentinel.txt", 2) + "ok"));
        QTRY_VERIFY(QFile::exists(work + "/p/sentinel.txt"));
        QVERIFY(!QFile::exists(outsidePath));
        // The target must not exist under the work folder path either, whichever way the name is
        // resolved.
        QVERIFY(!QFile::exists(work + "/" + target));

        // A refused request is answered like a missing file.
        QVERIFY(writeBytes(outsidePath, "private"));
        QVERIFY(peer->send(gfile(target)));
        const ScriptedPeer::Frame answer = peer->receiveFrame();
        QVERIFY(answer.ok);
        QCOMPARE(answer.word, QByteArray("SFILE"));
        int at = 0;
        QCOMPARE(readStr(answer.payload, at), QString("GFILE"));
        QCOMPARE(readI64(answer.payload, at), qint64(0));
        // No byte of the file may follow the answer frame.
        QVERIFY(peer->drain(100).isEmpty());
        QFile::remove(outsidePath);
    }

    void framesWaitingInOneReadDoNotWaitForTheRetry()
    {
        QVERIFY(openLink());
        // 200 frames in one write, every 20th a push of the same target: each
        // frame of the read is handled in a later turn of the loop, in order,
        // without the retry delay that only a frame still arriving needs
        // (200 x 10 ms).
        constexpr int kFrames = 200;
        QByteArray stream;
        // Pushes fall on 19, 39 and so on up to 199, ten in all. Padding to three digits ("019")
        // keeps the content at the announced 3 bytes.
        for (int i = 0; i < kFrames; ++i) {
            if (i % 20 == 19)
                stream += sfile("p/seq.txt", 3) + QByteArray::number(i).rightJustified(3, '0');
            else
                stream += frame("GLIST", str("x"));
        }
        QElapsedTimer t;
        t.start();
        QVERIFY(peer->send(stream));
        const QByteArray last = QByteArray::number(kFrames - 1).rightJustified(3, '0');
        // Ends on the content of the last push, "199"; an earlier push overtaking it would leave a
        // smaller number.
        QTRY_COMPARE_WITH_TIMEOUT(readAll(work + "/p/seq.txt"), last, 10000);
        // The bound is 200 x 10 / 2 = 1000 ms, half of what one retry delay per frame would add up
        // to.
        QVERIFY2(t.elapsed() < kFrames * 10 / 2, qPrintable(QString::number(t.elapsed()) + " ms"));

        // A frame cut in the middle is still completed by its later bytes.
        const QByteArray tail = sfile("p/tail.txt", 4) + "tail";
        // Nine bytes are the word and four of the eight length bytes, so not even the length is
        // known yet.
        QVERIFY(peer->send(tail.left(9)));
        QThread::msleep(30);
        QVERIFY(!QFile::exists(work + "/p/tail.txt"));
        QVERIFY(peer->send(tail.mid(9)));
        QTRY_COMPARE(readAll(work + "/p/tail.txt"), QByteArray("tail"));
    }

    // A missing file and a folder are answered just like an empty file, with size 0, so the asking
    // side cannot tell them apart from the frame.
    void answers_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("exists");
        QTest::newRow("file") << "proj/a.txt" << QByteArray("content") << true;
        QTest::newRow("empty file") << "proj/empty" << QByteArray() << true;
        QTest::newRow("larger than a chunk") << "proj/big.bin" << QByteArray(25000, 'q') << true;
        QTest::newRow("missing file") << "proj/none.txt" << QByteArray() << false;
        QTest::newRow("a folder") << "proj" << QByteArray() << false;
    }

    void answers()
    {
        QFETCH(QString, request);
        QFETCH(QByteArray, content);
        QFETCH(bool, exists);
        QDir().mkpath(work + "/proj");
        if (exists)
            QVERIFY(writeBytes(work + "/" + request, content));
        QVERIFY(openLink());

        QVERIFY(peer->send(gfile(request)));
        const ScriptedPeer::Frame answer = peer->receiveFrame();
        QVERIFY(answer.ok);
        QCOMPARE(answer.word, QByteArray("SFILE"));
        int at = 0;
        QCOMPARE(readStr(answer.payload, at), QString("GFILE"));
        QCOMPARE(readI64(answer.payload, at), qint64(content.size()));
        // The payload must end right after the size. Since readI64() moves on by 8 regardless, a
        // payload that is too short fails here as well.
        QCOMPARE(at, answer.payload.size());
        QCOMPARE(peer->receive(content.size()), content);
        QVERIFY(peer->drain(100).isEmpty());
    }

    // The rows send a header with nothing behind it, so the link must decide from the announced
    // number alone instead of waiting for the bytes.
    void badFramesEndTheLink_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("length -1") << QByteArray("SNAME") + le64(-1);
        // One byte over 64 KiB, the smallest length that must be refused.
        QTest::newRow("length above the bound") << QByteArray("SNAME") + le64(64 * 1024 + 1);
        QTest::newRow("huge length") << QByteArray("GFILE") + le64(Q_INT64_C(0x7fffffffffffffff));
        QTest::newRow("file size -1") << sfile("p/x.txt", -1);
        // One byte over 64 GiB. The frame itself is well formed; it is the file size inside the
        // payload that breaks the bound.
        QTest::newRow("file size above the bound") << sfile("p/x.txt", (qint64(64) << 30) + 1);
    }

    void badFramesEndTheLink()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(openLink());
        QVERIFY(peer->send(bytes));
        QVERIFY(peer->waitClosed(5000));
        // The peer may notice the closed socket before the link has changed its state on its own
        // thread, hence the wait.
        QTRY_VERIFY(!link->isUp());
        QVERIFY(!QFile::exists(work + "/p/x.txt"));
        // A transfer after the end fails at once.
        QElapsedTimer t;
        t.start();
        // The call must notice that the link is gone and return empty instead of waiting for an
        // answer that cannot come.
        QVERIFY(link->getFileAndWait("p/y.txt").isEmpty());
        QVERIFY(t.elapsed() < 1000);
    }

    void sendsExactlyTheAnnouncedSize_data()
    {
        QTest::addColumn<bool>("grows");
        QTest::newRow("file grows while sending") << true;
        QTest::newRow("file shrinks while sending") << false;
    }

    void sendsExactlyTheAnnouncedSize()
    {
        QFETCH(bool, grows);
        // 32 MiB is meant to exceed what the socket buffers hold, so the sender is still in the
        // middle of the file when its size changes.
        const qint64 size = 32 * 1024 * 1024;
        const QString path = tmp.path() + "/changing.bin";
        {
            // The block closes the file before the link opens it for sending.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(size));
        }
        QVERIFY(openLink());
        // sendFileAndWait() blocks until the transfer ends, so it runs on a pool thread while this
        // one plays the peer.
        QFuture<bool> sent =
            QtConcurrent::run([this, path] { return link->sendFileAndWait(path, "p/big.bin"); });

        const ScriptedPeer::Frame header = peer->receiveFrame();
        QVERIFY(header.ok);
        QCOMPARE(header.word, QByteArray("SFILE"));
        int at = 0;
        QCOMPARE(readStr(header.payload, at), QString("p/big.bin"));
        QCOMPARE(readI64(header.payload, at), size);

        QThread::msleep(300); // the sender stalls on full socket buffers
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.resize(grows ? size * 2 : 1024 * 1024));
        }
        if (grows) {
            // The header promised the old size, so exactly that many bytes arrive and the added
            // ones stay out; otherwise they would be read as the next frame.
            QCOMPARE(peer->receive(size, 20000).size(), size);
            QVERIFY(peer->drain(300).isEmpty());
            sent.waitForFinished();
            QVERIFY(sent.result());
            QVERIFY(link->isUp());
        } else {
            // After shrinking, the promised bytes no longer exist. The link has to close, because
            // the peer would take whatever came next for file content. The loop ends on the close,
            // or on 5 seconds of silence.
            QByteArray rest;
            while (!peer->peerClosed) {
                const QByteArray more = peer->drain(5000);
                if (more.isEmpty() && !peer->peerClosed)
                    break;
                rest += more;
            }
            QVERIFY(peer->peerClosed);
            QVERIFY(rest.size() < size);
            sent.waitForFinished();
            QVERIFY(!sent.result());
        }
    }

    // A peer that sends far more than the link has parsed waits for it:
    // what the link holds unparsed stays bounded, and every frame is taken,
    // in order.
    void inputBufferIsBounded()
    {
        QVERIFY(openLink("Player_7"));
        QByteArray flood;
        // 60 KiB stays under the 64 KiB bound for a payload, so these frames are skipped and do
        // not end the link.
        const QByteArray filler(60 * 1024, 'f');
        for (int i = 0; i < 150; ++i) // 9 MB of frames nobody knows
            flood += frame("GLIST", filler);
        // Comes last, so seeing this name proves that the 150 frames before it were parsed in
        // step.
        flood += sname("Player_last");
        QVERIFY(peer->send(flood));
        QTRY_COMPARE_WITH_TIMEOUT(link->peerName(), QString("Player_last"), 20000);
        QVERIFY(link->isUp());
        // The peak is read from the class, not from this link object.
        QVERIFY2(Connection::peakBufferedForTesting() <= Lan::kMaxBufferedBytes,
                 qPrintable(QString::number(Connection::peakBufferedForTesting())));
    }

    void answerWaitsForOwnFile()
    {
        // A request answered while this side streams its own file: the
        // answer starts after the file's last byte.
        const QByteArray mine(3 * 1024 * 1024, 'm');
        const QString path = tmp.path() + "/mine.bin";
        QVERIFY(writeBytes(path, mine));
        QVERIFY(writeBytes(work + "/p/asked.txt", "asked"));
        QVERIFY(openLink());
        QFuture<bool> sent =
            QtConcurrent::run([this, path] { return link->sendFileAndWait(path, "p/mine.bin"); });
        // Reading the header first makes sure that the file is already under way when the request
        // goes out.
        const ScriptedPeer::Frame header = peer->receiveFrame();
        QVERIFY(header.ok);
        QVERIFY(peer->send(gfile("p/asked.txt")));
        // An answer written too early would sit among these bytes and break the comparison.
        QCOMPARE(peer->receive(mine.size(), 20000), mine);
        const ScriptedPeer::Frame answer = peer->receiveFrame();
        QVERIFY(answer.ok);
        at_ = 0;
        QCOMPARE(readStr(answer.payload, at_), QString("GFILE"));
        QCOMPARE(readI64(answer.payload, at_), qint64(5));
        QCOMPARE(peer->receive(5), QByteArray("asked"));
        sent.waitForFinished();
        QVERIFY(sent.result());
    }

    // Files arriving across many reads of odd sizes, and in writes larger
    // than one turn of the link, are stored byte for byte, and the frame
    // that follows in the same read is still parsed.
    void pushedLargeFileIsByteExact_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("oddPieces");
        QTest::newRow("odd pieces") << qint64(3 * 1024 * 1024 + 17) << true;
        // More than one turn may handle, plus an odd 3 bytes, so the file has to be continued in a
        // later turn.
        QTest::newRow("one write past a turn") << qint64(Lan::kDirectBytesPerTurn + 1024 * 1024 + 3) << false;
    }

    void pushedLargeFileIsByteExact()
    {
        QFETCH(qint64, size);
        QFETCH(bool, oddPieces);
        const QByteArray content = noise(size, quint32(size));
        const QByteArray stream = sfile("p/big.bin", size) + content;
        const QByteArray after = sfile("p/after.txt", 5) + "after";
        QVERIFY(openLink());
        if (oddPieces) {
            // Sizes on both sides of common buffer sizes, used in rotation; the last piece is cut
            // so that the loop ends 3 bytes before the end of the stream.
            static const int pieces[] = {1, 13, 4093, 65537, 10240, 131071, 999, 7};
            int at = 0;
            for (int i = 0; at < stream.size() - 3; ++i) {
                const int n = qMin(pieces[i % 8], int(stream.size() - 3 - at));
                QVERIFY(peer->send(stream.mid(at, n)));
                at += n;
                if (i % 64 == 0)
                    QThread::usleep(500); // let the link catch up: a read per piece
            }
            // The file's last 3 bytes travel together with the next frame, so the link must stop
            // at the file's end and parse from there.
            QVERIFY(peer->send(stream.mid(at) + after));
        } else {
            QVERIFY(peer->send(stream + after));
        }
        // This file is pushed behind the large one, so its arrival means that the large one is
        // finished.
        QTRY_COMPARE_WITH_TIMEOUT(readAll(work + "/p/after.txt"), QByteArray("after"), 20000);
        const QByteArray stored = readAll(work + "/p/big.bin");
        QCOMPARE(stored.size(), content.size());
        QVERIFY(stored == content);
        QVERIFY(link->isUp());
    }

    // A file sent while the peer reads slowly and in odd sizes reaches it
    // byte for byte, and the link answers a request behind it.
    void sentLargeFileIsByteExact()
    {
        const qint64 size = Lan::kDirectBytesPerTurn + 4 * 1024 * 1024 + 5;
        const QByteArray content = noise(size, 11);
        const QString path = tmp.path() + "/sent.bin";
        QVERIFY(writeBytes(path, content));
        QVERIFY(writeBytes(work + "/p/asked.txt", "asked"));
        QVERIFY(openLink());
        QFuture<bool> sent =
            QtConcurrent::run([this, path] { return link->sendFileAndWait(path, "p/sent.bin"); });
        const ScriptedPeer::Frame header = peer->receiveFrame();
        QVERIFY(header.ok);
        QCOMPARE(header.word, QByteArray("SFILE"));
        int at = 0;
        QCOMPARE(readStr(header.payload, at), QString("p/sent.bin"));
        QCOMPARE(readI64(header.payload, at), size);

        QByteArray got;
        static const int pieces[] = {4093, 1, 65536, 777, 10240, 131071};
        for (int i = 0; got.size() < size; ++i) {
            // Never asks for more than the rest of the file, so bytes of a later frame would not
            // be mistaken for content.
            const QByteArray part = peer->receive(qMin<qint64>(pieces[i % 6], size - got.size()), 20000);
            // An empty part means a timeout or a closed link; without this check the loop would
            // not end.
            QVERIFY(!part.isEmpty());
            got += part;
            // Pauses on every tenth of the first 200 reads, 20 in all, which slows the peer
            // without making the test long.
            if (i < 200 && i % 10 == 0)
                QThread::msleep(2); // the sender meets a full socket now and then
        }
        QVERIFY(got == content);
        sent.waitForFinished();
        QVERIFY(sent.result());

        // A sender that wrote a byte too many or too few would make this answer unreadable.
        QVERIFY(peer->send(gfile("p/asked.txt")));
        const ScriptedPeer::Frame answer = peer->receiveFrame();
        QVERIFY(answer.ok);
        at = 0;
        QCOMPARE(readStr(answer.payload, at), QString("GFILE"));
        QCOMPARE(readI64(answer.payload, at), qint64(5));
        QCOMPARE(peer->receive(5), QByteArray("asked"));
    }

    // A file that the disk refuses part way is consumed to its end and not
    // stored; none of its bytes leak into the next file.
    void fileRefusedMidwayIsConsumed()
    {
        const qint64 limit = 1024 * 1024;
        const QByteArray refused = noise(3 * limit, 5);
        const QByteArray next = noise(2 * limit + 9, 6);
        QVERIFY(openLink());

        rlimit old{};
        QVERIFY(::getrlimit(RLIMIT_FSIZE, &old) == 0);
        // The soft limit cannot be set above the hard one, so the test could not run as planned.
        // The check comes before anything is changed, which leaves nothing to restore.
        if (old.rlim_max != RLIM_INFINITY && old.rlim_max < rlim_t(limit))
            QSKIP("file size limit already below the test's");
        // By default this signal ends the process. Ignored, it leaves the write failing with an
        // error that the link can handle.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        // Only the soft limit is lowered, so it can be raised again without special rights. It
        // holds for the whole process and thus for the link's thread too.
        small.rlim_cur = rlim_t(limit);
        QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
        const bool sentRefused =
            peer->send(sfile("p/refused.bin", refused.size()) + refused + sfile("p/sentinel.txt", 2) + "ok");
        QTRY_COMPARE_WITH_TIMEOUT(readAll(work + "/p/sentinel.txt"), QByteArray("ok"), 20000);
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        QVERIFY(sentRefused);
        // The sentinel behind it was stored, so the 3 MiB were read to their end although the disk
        // took no more than the first.
        QVERIFY(!QFile::exists(work + "/p/refused.bin"));

        // Larger than the lowered limit, so storing it also shows that the limit is back. Bytes
        // left over from the refused file would spoil the comparison.
        QVERIFY(peer->send(sfile("p/next.bin", next.size()) + next + sfile("p/after.txt", 1) + "a"));
        QTRY_COMPARE_WITH_TIMEOUT(readAll(work + "/p/after.txt"), QByteArray("a"), 20000);
        QVERIFY(readAll(work + "/p/next.bin") == next);
        QVERIFY(link->isUp());
    }

    // A peer that closes in the middle of a file ends the link in either
    // direction: a file being sent fails soon, a file being received is not
    // stored.
#ifdef Q_OS_LINUX
    // The kernel raises SIGPIPE on a file sent to a socket whose peer is
    // gone; that would end the whole player. It must come back as EPIPE,
    // with no signal left pending and the thread's signal mask as it was.
    void kernelSendToAGoneLinkIsAnError()
    {
        QTemporaryFile file;
        QVERIFY(file.open());
        file.write(QByteArray(64 * 1024, 'x'));
        // The kernel reads through the file descriptor and does not see what is still in QFile's
        // own buffer.
        file.flush();
        int pair[2];
        QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        ::close(pair[1]);
        sigset_t maskBefore, maskAfter, pending;
        // With a null set the call changes nothing and merely reads the current mask.
        pthread_sigmask(SIG_SETMASK, nullptr, &maskBefore);
        // The second round starts from whatever the first left behind, such as a blocked or
        // pending signal.
        for (int round = 0; round < 2; ++round) {
            off_t offset = 0;
            // Cleared so that the EPIPE checked below can only come from this call.
            errno = 0;
            QCOMPARE(Lan::sendFileToSocket(pair[0], int(file.handle()), &offset, 4096), ssize_t(-1));
            QCOMPARE(errno, EPIPE);
        }
        ::close(pair[0]);
        pthread_sigmask(SIG_SETMASK, nullptr, &maskAfter);
        QCOMPARE(sigismember(&maskAfter, SIGPIPE), sigismember(&maskBefore, SIGPIPE));
        // A SIGPIPE that was blocked but not taken back would still be waiting here and strike
        // once it was unblocked.
        sigpending(&pending);
        QCOMPARE(sigismember(&pending, SIGPIPE), 0);
    }
#endif

    void peerClosingMidFile_data()
    {
        QTest::addColumn<bool>("sending");
        QTest::newRow("sending") << true;
        QTest::newRow("receiving") << false;
    }

    void peerClosingMidFile()
    {
        QFETCH(bool, sending);
        const qint64 size = 32 * 1024 * 1024;
        QVERIFY(openLink());
        if (sending) {
            const QString path = tmp.path() + "/cut.bin";
            QVERIFY(writeBytes(path, noise(size, 3)));
            QFuture<bool> sent =
                QtConcurrent::run([this, path] { return link->sendFileAndWait(path, "p/cut.bin"); });
            QVERIFY(peer->receiveFrame().ok);
            // 1 MiB of 32 has been taken, so the close hits a transfer that is under way.
            QCOMPARE(peer->receive(1024 * 1024).size(), 1024 * 1024);
            QElapsedTimer t;
            t.start();
            peer->closeLink();
            sent.waitForFinished();
            QVERIFY(!sent.result());
            // The sender must learn of the close from the socket and not sit out a long time
            // limit.
            QVERIFY2(t.elapsed() < 5000, qPrintable(QString::number(t.elapsed())));
        } else {
            // Announces 32 MiB and delivers 3, so the link is left holding a partial file when the
            // peer goes.
            QVERIFY(peer->send(sfile("p/cut.bin", size) + noise(3 * 1024 * 1024, 4)));
            QThread::msleep(100);
            peer->closeLink();
        }
        QTRY_VERIFY(!link->isUp());
        QVERIFY(!QFile::exists(work + "/p/cut.bin"));
        // The partial file must be gone from the folder for incoming files as well, not merely be
        // missing at its target.
        QTRY_VERIFY(QDir(LanTemp::folder()).entryList(QDir::Files).isEmpty());
    }

private:
    // Read position for answerWaitsForOwnFile(), which sets it to 0 before use; the other tests
    // keep a local one.
    int at_ = 0;
};

QTEST_GUILESS_MAIN(TstLanFrames)
#include "tst_lanframes.moc"
