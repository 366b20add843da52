/*
 * Runs Webfile's downloads, posts and resumable uploads against two local servers and checks the
 * result, the error code, the HTTP status, the signals and the time taken. MiniHttp answers simple
 * paths such as /bytes/1000, while the storage simulator keeps objects, issues tokens and can be
 * given faults. A test usually sets timing or a fault, builds a Webfile with a URL and headers,
 * makes one blocking call on a QIODevice, then inspects Webfile and the server's log. Timing and
 * chunk limits are static settings shared by all Webfile objects, so they must be set before the
 * call and put back afterwards.
 */
#include "gcloud/webfile.h"
#include "minihttp.h"
#include "tests/harness/cloudsim.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// Qt Test runs the private slots in turn. A slot whose name ends in _data fills a table, and the
// slot without the suffix runs once per row, reading the columns by name with QFETCH, so a column
// name must match its variable. Helpers stay outside the slots section, or they would be run as
// tests.
class TstWebfile : public QObject
{
    Q_OBJECT
    std::unique_ptr<MiniHttp> server;
    // Shared by all tests. Objects, faults and the request log build up within one row, and init()
    // clears them through reset() before the next.
    std::unique_ptr<CloudSimFixture> sim;
    // The complete header value, "Bearer " included, so tests pass it on as it is. A token issued
    // before a reset is not reused: init() fetches a new one for each row.
    QByteArray bearer;

    // The name becomes part of the URL path, so the caller must encode a slash in it: object
    // folder/obj is requested as folder%2Fobj.
    QString mediaUrl(const QString &name) const
    {
        return sim->baseUrl() + "/storage/v1/b/" + sim->bucket() + "/o/" + name + "?alt=media";
    }
    // Here the name is a query value, so a plain slash is accepted: up/obj is stored under exactly
    // that name.
    QString uploadUrl(const QString &name) const
    {
        return sim->baseUrl() + "/upload/storage/v1/b/" + sim->bucket() + "/o?uploadType=media&name=" + name;
    }

    // Lives as long as the test object, so files made by makeFile() outlast a single test. A
    // second call with the same name truncates and rewrites the first file, as the rows that share
    // stall.bin do.
    QTemporaryDir files;

    // A resumable session for `name` opened the way the storage client opens
    // one; its URI.
    QString openSession(const QString &name, qint64 size)
    {
        // The session request carries an empty JSON object as its metadata; the object name
        // travels in the query and the announced size in a header. The file's content is not sent
        // here.
        QByteArray meta("{}");
        QBuffer in(&meta);
        in.open(QIODevice::ReadOnly);
        Webfile w(sim->baseUrl() + "/upload/storage/v1/b/" + sim->bucket() + "/o?uploadType=resumable&name=" + name,
                  {{"Authorization", bearer},
                   {"Content-Type", "application/json; charset=UTF-8"},
                   {"X-Upload-Content-Length", QByteArray::number(size)}});
        // A failed request gives an empty string instead of a failed check, because a QVERIFY in a
        // helper would not stop the calling test.
        if (!w.post(&in) || !w.reply())
            return QString();
        // The header has to be read before abortReply(), after which reply() is null.
        const QString location = QString::fromUtf8(w.reply()->rawHeader("Location"));
        w.abortReply();
        return location;
    }
    // The chunk requests the stand-in saw: their Content-Range headers.
    QList<QByteArray> chunkRanges()
    {
        // The POST that opened the session is logged under the same "upload" route, so filtering
        // by PUT leaves the chunks and the status queries, in the order they arrived.
        QList<QByteArray> out;
        for (const cloudsim::RequestRecord &r : sim->requests("upload"))
            if (r.method == "PUT")
                out << r.header("Content-Range");
        return out;
    }

    // A file of `size` bytes that are not all alike, closed; its path.
    QString makeFile(const QString &name, qint64 size, QByteArray *content = nullptr)
    {
        // Returns an empty path when the file cannot be opened or a write falls short, which the
        // caller notices when its own open() fails. If content is given, the same bytes are
        // appended to it for a later comparison.
        const QString path = files.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return QString();
        // The i / 251 term shifts the pattern so that it does not simply repeat every 256 bytes:
        // byte 0 is 0, while byte 256 is (1792 + 1) & 0xff = 1.
        QByteArray block(1 << 20, Qt::Uninitialized);
        for (int i = 0; i < block.size(); ++i)
            block[i] = char((i * 7 + i / 251) & 0xff);
        // Writes whole blocks and then the rest: 5243003 bytes are five blocks of 1048576 and a
        // last piece of 123. A size of 0 skips the loop and leaves an empty file.
        for (qint64 done = 0; done < size;) {
            const qint64 n = qMin<qint64>(block.size(), size - done);
            if (f.write(block.constData(), n) != n)
                return QString();
            if (content)
                content->append(block.constData(), int(n));
            done += n;
        }
        // The QFile is closed by its destructor on return, which flushes it, so the caller can
        // open the path and see the full size.
        return path;
    }

private slots:
    // Runs once before all tests. A check that fails here makes Qt Test skip the whole run, so no
    // test has to handle a missing server.
    void initTestCase()
    {
        server = std::make_unique<MiniHttp>();
        sim = std::make_unique<CloudSimFixture>();
        QVERIFY2(sim->start(), qPrintable(sim->errorString()));
        QVERIFY(files.isValid());
    }
    // Runs before each data row. A failed check returns from a test at once and skips the lines
    // that undo its settings, so timing and chunk size are set back here too. The token and the
    // 200000-byte object are created after reset(), which gives every row the same start.
    void init()
    {
        Webfile::setTimingForTesting(0, 0);
        Webfile::setMaxChunkForTesting(0);
        server->clearLog();
        sim->reset();
        bearer = "Bearer " + sim->issueToken(3600);
        sim->putObject("folder/obj", QByteArray(200000, 'z'));
    }
    void cleanupTestCase()
    {
        Webfile::setTimingForTesting(0, 0);
        server.reset();
        sim.reset();
    }

    // A download past its byte limit stops, leaves no file and keeps the old one.
    void downloadByteLimit_data()
    {
        // The limit is inclusive, as 2000 bytes with a limit of 2000 pass, and -1 means no limit.
        // Rows that succeed must use a path ending in the byte count, since the test reads the
        // expected size from it.
        QTest::addColumn<QString>("path");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<bool>("ok");
        QTest::newRow("under the limit") << "/bytes/1000" << qint64(2000) << true;
        QTest::newRow("exactly the limit") << "/bytes/2000" << qint64(2000) << true;
        QTest::newRow("no limit") << "/bytes/300000" << qint64(-1) << true;
        QTest::newRow("announced past the limit") << "/bytes/3000000" << qint64(100000) << false;
        QTest::newRow("endless") << "/endless" << qint64(200000) << false;
    }
    void downloadByteLimit()
    {
        QFETCH(QString, path);
        QFETCH(qint64, limit);
        QFETCH(bool, ok);
        QTemporaryDir dir;
        const QString target = dir.filePath("pictures/p.jpg");
        QVERIFY(QDir().mkpath(dir.filePath("pictures")));
        {
            // A file already stands at the target, so both outcomes can be told apart: success
            // must replace it, and a stopped download must leave the three bytes "old".
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        const QString url = QStringLiteral("http://127.0.0.1:%1%2").arg(server->serverPort()).arg(path);
        // Besides hiding the warning, ignoreMessage() makes the test fail if no such message
        // appears, so this also checks that the limit is named in the log.
        if (!ok)
            QTest::ignoreMessage(
                QtWarningMsg, QRegularExpression("download stopped: larger than " + QString::number(limit)));
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(Webfile::download(url, target, limit), ok);
        QVERIFY(clock.elapsed() < 5000);
        QFile got(target);
        QVERIFY(got.open(QIODevice::ReadOnly));
        // Section 2 of "/bytes/1000" split at slashes is "1000", because the part before the first
        // slash counts as section 0.
        if (ok)
            QCOMPARE(got.size(), path.section('/', 2).toLongLong());
        else
            QCOMPARE(got.readAll(), QByteArray("old"));
        // Nothing but the one file is left in the folder.
        QCOMPARE(QDir(dir.filePath("pictures")).entryList(QDir::Files | QDir::Hidden), QStringList{"p.jpg"});
    }

    // The stand-in's storage routes with injected statuses and faults.
    void standInOutcomes_data()
    {
        QTest::addColumn<bool>("isPost");
        QTest::addColumn<int>("status"); // injected; 0: none, -1: connection reset
        QTest::addColumn<bool>("auth");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("httpStatus");
        // Builds ten rows for each method, twenty in all. Row names must differ, so each starts
        // with GET or POST.
        for (bool isPost : {false, true}) {
            const char *m = isPost ? "POST" : "GET";
            QTest::newRow(qPrintable(QString("%1 plain").arg(m))) << isPost << 0 << true << true << 0 << 200;
            QTest::newRow(qPrintable(QString("%1 no token").arg(m)))
                << isPost << 0 << false << false << int(QNetworkReply::AuthenticationRequiredError) << 401;
            // Being in the 2xx range is not enough: 206 counts as success, while 201 and 204 fail
            // with error 99 although the server reported no fault.
            const struct
            {
                int status;
                bool ok;
                int error;
            } rows[] = {
                {206, true, 0},
                {201, false, 99},
                {204, false, 99},
                {401, false, QNetworkReply::AuthenticationRequiredError},
                {403, false, QNetworkReply::ContentAccessDenied},
                {404, false, QNetworkReply::ContentNotFoundError},
                {500, false, QNetworkReply::InternalServerError},
            };
            for (const auto &r : rows)
                QTest::newRow(qPrintable(QString("%1 %2").arg(m).arg(r.status)))
                    << isPost << r.status << true << r.ok << r.error << r.status;
            QTest::newRow(qPrintable(QString("%1 reset, no reply").arg(m)))
                << isPost << -1 << true << false << int(QNetworkReply::RemoteHostClosedError) << 0;
        }
    }
    void standInOutcomes()
    {
        QFETCH(bool, isPost);
        QFETCH(int, status);
        QFETCH(bool, auth);
        QFETCH(bool, ok);
        QFETCH(int, error);
        QFETCH(int, httpStatus);
        const QString route = isPost ? "upload" : "download";
        // Faults are bound to a route, so the route name must fit the method under test. With
        // status 0 no fault is added, and the simulator answers by its own rules, including 401
        // when the token is absent.
        if (status > 0)
            sim->addFault(cloudsim::Fault::withStatus(route, status));
        else if (status < 0)
            sim->addFault(cloudsim::Fault::resets(route));
        QHash<QByteArray, QByteArray> h{{"Content-Type", "application/octet-stream"}};
        if (auth)
            h.insert("Authorization", bearer);
        Webfile w(isPost ? uploadUrl("up/obj") : mediaUrl("folder%2Fobj"), h);
        // A POST sends these bytes. A GET writes over them from position 0, and since the object's
        // 200000 bytes are more than these 70000, no 'u' may be left in the result.
        QByteArray data(70000, 'u');
        QBuffer dev(&data);
        dev.open(isPost ? QIODevice::ReadOnly : QIODevice::WriteOnly);
        QCOMPARE(isPost ? w.post(&dev) : w.get(&dev), ok);
        QCOMPARE(w.lastError(), error);
        QCOMPARE(w.httpStatus(), httpStatus);
        // Content is compared only in rows without an injected status, because an injected 206
        // also counts as success but says nothing about what was stored or sent.
        if (ok && isPost && status == 0)
            QCOMPARE(sim->object("up/obj"), QByteArray(70000, 'u'));
        if (ok && !isPost && status == 0)
            QCOMPARE(dev.data(), QByteArray(200000, 'z'));
        // No retries of our own (the network layer itself resends once when
        // the connection is reset before any reply).
        QCOMPARE(sim->requests(route).size(), status < 0 ? 2 : 1);
    }

    // A body that differs from the digest its reply carries, wherever the
    // byte is, fails the request (the storage client then replaces no file).
    void corruptedBodyIsNeverSwappedIn_data()
    {
        // The offset of the damaged byte in a body of 200000 bytes, so 199999 is the last one. The
        // ends are tested because a digest that missed the first or the last piece would still
        // catch the middle.
        QTest::addColumn<int>("at");
        QTest::newRow("first byte") << 0;
        QTest::newRow("middle") << 100000;
        QTest::newRow("last byte") << 199999;
    }
    void corruptedBodyIsNeverSwappedIn()
    {
        QFETCH(int, at);
        QByteArray body(200000, Qt::Uninitialized);
        for (int i = 0; i < body.size(); ++i)
            body[i] = char((i * 31 + i / 977) & 0xff);
        sim->putObject("folder/obj", body);
        cloudsim::Fault f = cloudsim::Fault::corrupts("download");
        f.bytes = at;
        sim->addFault(f);
        {
            // The status is 200 and yet get() fails, so a caller must go by the return value and
            // lastError(), not by httpStatus() alone. The damaged bytes have already been written
            // to the device by then, which is why the caller has to discard them.
            Webfile w(mediaUrl("folder%2Fobj"), {{"Authorization", bearer}});
            QBuffer out;
            out.open(QIODevice::WriteOnly);
            QVERIFY(!w.get(&out));
            QCOMPARE(w.lastError(), int(QNetworkReply::UnknownContentError));
            QCOMPARE(w.httpStatus(), 200);
            QVERIFY(!w.reply());
        }
        // With the fault gone the same object downloads intact, which shows that the stored data
        // was good and that the failure came from the transfer.
        sim->clearFaults();
        Webfile w(mediaUrl("folder%2Fobj"), {{"Authorization", bearer}});
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QVERIFY(w.get(&out));
        QCOMPARE(out.data(), body);
    }

    // An upload session goes up chunk by chunk; a chunk cut off, refused for
    // a while or reset is continued from what the stand-in reports it kept
    // (the Range of its 308), never from what was sent.
    void resumableSession_data()
    {
        // The param column is a byte count for a cut and a status code for an injected status. The
        // ranges column lists every PUT expected, status queries included, in order.
        QTest::addColumn<int>("fault"); // -1: none
        QTest::addColumn<int>("param");
        QTest::addColumn<int>("times");
        QTest::addColumn<QList<QByteArray>>("ranges");
        const qint64 total = 5243003;
        // Content-Range ends are inclusive, hence the - 1, and the last chunk is cut to the total.
        // With first equal to one MiB, chunks(0, mib) would start with "bytes 0-1048575/5243003"
        // and end with "bytes 5242880-5243002/5243003", which is 123 bytes.
        const qint64 mib = 1 << 20;
        // Content-Range of the chunks from `at`: `first` bytes, then a MiB each.
        const auto chunks = [&](qint64 at, qint64 first) {
            QList<QByteArray> out;
            for (qint64 n = first; at < total; at += n, n = mib)
                out << "bytes " + QByteArray::number(at) + '-' + QByteArray::number(qMin(at + n, total) - 1) + '/'
                           + QByteArray::number(total);
            return out;
        };
        // A PUT with this range has no body and asks how much of the session has been kept.
        // Webfile is expected to send it after a cut or a 503, before any further data.
        const QByteArray query = "bytes */" + QByteArray::number(total);
        const QList<QByteArray> whole = chunks(0, Webfile::kFirstChunkBytes);
        QTest::newRow("no fault") << -1 << 0 << 1 << whole;
        // The third chunk breaks off after 600 KiB, twice (the network layer
        // sends it once more by itself): 512 KiB of it are kept.
        const qint64 third = whole[2].mid(6).split('-')[0].toLongLong();
        // mid(6) drops "bytes " and the split takes the start offset, so "bytes
        // 2097152-3145727/5243003" gives 2097152. The fault has to hit twice, because a single cut
        // would be healed by the network layer's own resend and no query would follow.
        QTest::newRow("cut mid-chunk") << int(cloudsim::Fault::Cut) << 600 * 1024 << 2
                                       << (whole.mid(0, 3) << whole[2] << query << chunks(third + 512 * 1024, mib));
        // Only 1000 bytes arrive, too few for any to be kept, so after the query the third chunk
        // is sent again from its own start.
        QTest::newRow("cut before a whole quantum") << int(cloudsim::Fault::Cut) << 1000 << 2
                                                    << (whole.mid(0, 3) << whole[2] << query << whole.mid(2));
        // A 503 is an answer, so the network layer does not resend by itself: one query goes out
        // and then the third chunk is repeated from its start.
        QTest::newRow("503") << int(cloudsim::Fault::Status) << 503 << 1 << (whole.mid(0, 3) << query << whole.mid(2));
        // The second 503 hits the query, which is also a PUT on this route. Webfile has to ask
        // again instead of giving up or assuming an offset.
        QTest::newRow("503 twice") << int(cloudsim::Fault::Status) << 503 << 2
                                   << (whole.mid(0, 3) << query << query << whole.mid(2));
        // A reset before any answer: the network layer sends the chunk again by itself.
        QTest::newRow("reset") << int(cloudsim::Fault::Reset) << 0 << 1 << (whole.mid(0, 3) << whole.mid(2));
    }
    void resumableSession()
    {
        QFETCH(int, fault);
        QFETCH(int, param);
        QFETCH(int, times);
        QFETCH(QList<QByteArray>, ranges);
        // Must be set before upload(). The first chunk has kFirstChunkBytes and the later ones one
        // MiB, which is what the expected ranges are built on.
        Webfile::setMaxChunkForTesting(1 << 20);
        QByteArray content;
        QFile file(makeFile("session.bin", 5243003, &content));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString session = openSession("up%2Fsession", file.size());
        QVERIFY(session.contains("upload_id="));
        if (fault >= 0) {
            // The fault is added after the session was opened, so skip = 2 counts chunks only: two
            // pass and the third is hit. The row's param goes into both bytes and status, so one
            // block serves cuts and statuses alike.
            cloudsim::Fault f;
            f.kind = cloudsim::Fault::Kind(fault);
            f.route = "upload";
            f.method = "PUT";
            f.bytes = param;
            f.status = param;
            f.skip = 2;
            f.times = times;
            sim->addFault(f);
        }
        Webfile w(session, {{"Content-Type", "application/octet-stream"}});
        QSignalSpy progress(&w, &Webfile::signalProgress);
        QVERIFY2(w.upload(&file), qPrintable(QString::number(w.lastError())));
        QCOMPARE(w.lastError(), 0);
        QCOMPARE(w.httpStatus(), 200);
        Webfile::setMaxChunkForTesting(0);
        QCOMPARE(sim->object("up/session"), content);
        QCOMPARE(chunkRanges(), ranges);
        // No token travels with the session's requests.
        for (const cloudsim::RequestRecord &r : sim->requests("upload"))
            if (r.method == "PUT")
                QVERIFY(r.header("Authorization").isEmpty());
        // Progress: what the stand-in confirmed, never backwards, to the end.
        QVERIFY(progress.size() >= 5);
        // The confirmed count may repeat but must not fall, even when a chunk is sent again, and
        // every report names the full file size as its total.
        qint64 last = 0;
        for (const QList<QVariant> &p : progress) {
            QVERIFY(p.at(0).toLongLong() >= last);
            last = p.at(0).toLongLong();
            QCOMPARE(p.at(1).toLongLong(), qlonglong(content.size()));
        }
        QCOMPARE(last, qint64(content.size()));
    }

    // A session the stand-in no longer holds (a week old, or never opened)
    // fails with its status, so the caller can start another.
    void endedSessionFails_data()
    {
        QTest::addColumn<bool>("expired");
        QTest::addColumn<int>("status");
        QTest::newRow("expired") << true << 410;
        QTest::newRow("unknown") << false << 404;
    }
    void endedSessionFails()
    {
        QFETCH(bool, expired);
        QFETCH(int, status);
        QFile file(makeFile("ended.bin", 300000));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QString session = openSession("up%2Fended", file.size());
        // Either the clock moves eight days ahead once the session is open, past the week it is
        // held, or the id is altered: upload_id=abc would become upload_id=xabc, which nobody
        // opened.
        if (expired)
            sim->setClockOffset(8 * 24 * 3600);
        else
            session.replace("upload_id=", "upload_id=x");
        Webfile w(session, {{"Content-Type", "application/octet-stream"}});
        QVERIFY(!w.upload(&file));
        // The clock goes back before the remaining checks, since a failing one would leave the
        // test with the shared simulator still shifted.
        sim->setClockOffset(0);
        QCOMPARE(w.httpStatus(), status);
        QVERIFY(!sim->hasObject("up/ended"));
        // A single PUT shows that 404 and 410 are final: no status query and no repeat, unlike
        // after a 503.
        QCOMPARE(chunkRanges().size(), 1);
    }

    // A chunk that gets no answer ends the session by the inactivity rule;
    // the object can be destroyed at once although the chunk is still out.
    void stalledChunkEndsByInactivity()
    {
        const int period = 150;
        Webfile::setTimingForTesting(period, 0);
        Webfile::setMaxChunkForTesting(1 << 20);
        // Three MiB with a limit of one MiB per chunk needs more than one chunk, so there is a
        // second one for the fault to hold back.
        QFile file(makeFile("stalledchunk.bin", 3 << 20));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString session = openSession("up%2Fstalled", file.size());
        cloudsim::Fault f = cloudsim::Fault::hangs("upload");
        f.method = "PUT";
        // Lets the first chunk through, so exactly one progress report of kFirstChunkBytes is
        // expected before the silence.
        f.skip = 1;
        sim->addFault(f);
        auto w = std::make_unique<Webfile>(session, QHash<QByteArray, QByteArray>{{"Content-Type", "application/octet-stream"}});
        QSignalSpy timedOut(w.get(), &Webfile::signalTimeout);
        QSignalSpy progress(w.get(), &Webfile::signalProgress);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!w->upload(&file));
        // The rule needs two silent periods, 2 * 150 = 300 ms. Coarse timers may fire 5% early, so
        // the lower bound is 285 ms.
        QVERIFY2(clock.elapsed() >= 2 * period * 95 / 100 && clock.elapsed() < 5000,
                 qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(w->lastError(), int(QNetworkReply::TimeoutError));
        QCOMPARE(timedOut.size(), 1);
        QCOMPARE(progress.size(), 1);
        QCOMPARE(progress.last().at(0).toLongLong(), qlonglong(Webfile::kFirstChunkBytes));
        // Timed separately, because a destructor that waited for the unanswered chunk would block
        // here.
        clock.restart();
        w.reset();
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        Webfile::setMaxChunkForTesting(0);
        QVERIFY(!sim->hasObject("up/stalled"));
    }

    // The fault column is a keyword that the test turns into a simulator fault. minMs shows that a
    // transfer was not given up too soon, and maxMs that it did not run on.
    void standInTimeouts_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("period");
        QTest::addColumn<int>("deadline");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("minMs");
        QTest::addColumn<int>("maxMs");
        QTest::newRow("hang: two periods")
            << "hang" << 150 << 0 << false << 270 << 2000; // two ticks, coarse timers may be 5% early
        // The answer comes after 400 ms, between the first tick at 300 and the second at 600, so
        // one silent period alone must not end the request.
        QTest::newRow("answer after one silent tick") << "delay" << 300 << 0 << true << 400 << 2000;
        // 2000 bytes in pieces of 64 are 32 pieces 40 ms apart, well over a second in all. That is
        // longer than several periods, but no gap comes near 300 ms.
        QTest::newRow("trickle faster than the period") << "trickle-fast" << 300 << 0 << true << 0 << 5000;
        // Data keeps coming every 20 ms, so the inactivity rule stays quiet and only the 700 ms
        // given as deadline can end the transfer.
        QTest::newRow("trickle below the minimum pace")
            << "trickle-endless" << 300 << 700 << false << 650 << 3000;
    }
    void standInTimeouts()
    {
        QFETCH(QString, fault);
        QFETCH(int, period);
        QFETCH(int, deadline);
        QFETCH(bool, ok);
        QFETCH(int, minMs);
        QFETCH(int, maxMs);
        Webfile::setTimingForTesting(period, deadline);
        if (fault == "hang") {
            sim->addFault(cloudsim::Fault::hangs("download"));
            // The two messages are debug output and appear only with the category switched on. As
            // they are announced through ignoreMessage(), their absence would fail the row.
            QLoggingCategory::setFilterRules("velmo.gcloud.debug=true");
            QTest::ignoreMessage(QtDebugMsg, "Upload Time Out!!");
            QTest::ignoreMessage(QtDebugMsg, "timeout");
        } else if (fault == "delay") {
            sim->putObject("folder/obj", QByteArray(2000, 'z'));
            sim->addFault(cloudsim::Fault::withDelay("download", 400));
        } else if (fault == "trickle-fast")
            sim->putObject("folder/obj", QByteArray(2000, 'z')),
                sim->addFault(cloudsim::Fault::trickles("download", 64, 40));
        else
            sim->addFault(cloudsim::Fault::trickles("download", 64, 20)); // 200000 bytes: a minute
        Webfile w(mediaUrl("folder%2Fobj"), {{"Authorization", bearer}});
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(w.get(&out), ok);
        QVERIFY2(clock.elapsed() >= minMs && clock.elapsed() < maxMs,
                 qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(w.lastError(), ok ? 0 : int(QNetworkReply::TimeoutError));
        if (ok)
            QCOMPARE(out.data(), QByteArray(2000, 'z'));
        else if (fault != "hang")
            QVERIFY(out.size() > 0); // what arrived stays in the device
    }

    void statusToResult_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("isPost");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("status");
        // The same table serves GET and POST, since the verdict does not depend on the method. A
        // 302 is reported as it is, a failure with status 302, and a connection closed without an
        // answer leaves the status at 0.
        const struct
        {
            const char *path;
            bool ok;
            int error;
            int status;
        } rows[] = {
            {"/status/200", true, 0, 200},
            {"/status/206", true, 0, 206},
            {"/status/201", false, 99, 201},
            {"/status/204", false, 99, 204},
            {"/status/302", false, 99, 302},
            {"/status/401", false, QNetworkReply::AuthenticationRequiredError, 401},
            {"/status/403", false, QNetworkReply::ContentAccessDenied, 403},
            {"/status/404", false, QNetworkReply::ContentNotFoundError, 404},
            {"/status/500", false, QNetworkReply::InternalServerError, 500},
            {"/close", false, QNetworkReply::RemoteHostClosedError, 0},
        };
        for (bool isPost : {false, true})
            for (const auto &r : rows)
                QTest::newRow(qPrintable(QString("%1 %2").arg(isPost ? "POST" : "GET", r.path)))
                    << QString(r.path) << isPost << r.ok << r.error << r.status;
    }
    void statusToResult()
    {
        QFETCH(QString, path);
        QFETCH(bool, isPost);
        QFETCH(bool, ok);
        QFETCH(int, error);
        QFETCH(int, status);
        Webfile w(server->url(path), {{"Content-Type", "text/plain"}});
        QByteArray data("payload");
        QBuffer dev(&data);
        // Opened both ways, so one device can be the source of a POST and the target of a GET.
        dev.open(QIODevice::ReadWrite);
        QCOMPARE(isPost ? w.post(&dev) : w.get(&dev), ok);
        QCOMPARE(w.lastError(), error);
        QCOMPARE(w.httpStatus(), status);
        // A failed request leaves nothing behind that could still use the device.
        QCOMPARE(w.reply() != nullptr, ok);
    }

    // Error texts of the network layer carry the URL: secrets in it are masked.
    void secretsNeverLogged()
    {
        // Static because the handler must convert to a plain function pointer, so its lambda
        // cannot capture anything. It keeps its content between calls and is therefore cleared
        // first.
        static QStringList messages;
        messages.clear();
        // Without debug output nothing might be logged, and a list without messages would prove
        // nothing. The later check that messages is not empty guards against that.
        QLoggingCategory::setFilterRules("velmo.gcloud.debug=true");
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &m) { messages << m; });
        {
            Webfile w(server->url("/status/500?auth=DBSECRET&Signature=SIGSECRET&x=1"),
                      {{"Authorization", "Bearer TOKENSECRET"}});
            QBuffer out;
            out.open(QIODevice::WriteOnly);
            const bool ok = w.get(&out);
            // The old handler goes back before the first check, so that the output of a failing
            // check reaches the test log instead of this list.
            qInstallMessageHandler(previous);
            QLoggingCategory::setFilterRules(QString());
            QVERIFY(!ok);
            QCOMPARE(w.lastError(), int(QNetworkReply::InternalServerError));
        }
        QVERIFY(!messages.isEmpty());
        for (const QString &m : messages)
            for (const char *secret : {"DBSECRET", "SIGSECRET", "TOKENSECRET"})
                QVERIFY2(!m.contains(secret), qPrintable(m));
    }

    void noReplyAtAll()
    {
        // A scheme without HTTP status: data may arrive, the result is a failure.
        const QString path = QString::fromLocal8Bit(qgetenv("VELMO_TEST_TMP")) + "/local.txt";
        // The folder comes from the VELMO_TEST_TMP variable and must be writable. If the variable
        // is not set, the path becomes /local.txt in the root folder.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("local");
        f.close();
        Webfile w(QUrl::fromLocalFile(path).toString());
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QVERIFY(!w.get(&out));
        // A local file yields no HTTP status, so a readable file still ends in error 99, the same
        // code as an unexpected status such as 204.
        QCOMPARE(w.lastError(), 99);
    }

    void getStreamsBodyAndSendsHeaders_data()
    {
        QTest::addColumn<QByteArray>("agent");
        QTest::addColumn<QByteArray>("expected");
        // An empty agent means that the test sets no User-Agent header, so the default has to show
        // up at the server.
        QTest::newRow("default agent") << QByteArray() << QByteArray("Qt NetworkAccess 1.3");
        QTest::newRow("agent replaced") << QByteArray("probe/2") << QByteArray("probe/2");
    }
    void getStreamsBodyAndSendsHeaders()
    {
        QFETCH(QByteArray, agent);
        QFETCH(QByteArray, expected);
        QHash<QByteArray, QByteArray> h{{"X-Extra", "1"}};
        if (!agent.isEmpty())
            h.insert("User-Agent", agent);
        Webfile w(server->url("/bytes/300000"), h);
        QSignalSpy progress(&w, &Webfile::signalProgress);
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QVERIFY(w.get(&out));
        QCOMPARE(out.data(), QByteArray(300000, 'a'));
        QVERIFY(progress.size() >= 1);
        QCOMPARE(progress.last().at(0).toLongLong(), 300000);
        const auto log = server->requests();
        QCOMPARE(log.size(), 1);
        // The server's log holds header names in lower case, so User-Agent is looked up as
        // user-agent.
        QCOMPARE(log[0].headers.value("user-agent"), expected);
        QCOMPARE(log[0].headers.value("x-extra"), QByteArray("1"));
    }

    // Unlike get(), post() does not write the answer to the given device, which is the source of
    // the body. The caller reads it from reply(), which stays valid until abortReply().
    void postBodyStaysInReply()
    {
        Webfile w(server->url("/echo"), {{"Content-Type", "application/x-www-form-urlencoded"}});
        QByteArray body("a=1&b=2");
        QBuffer in(&body);
        in.open(QIODevice::ReadOnly);
        QVERIFY(w.post(&in));
        QVERIFY(w.reply());
        QCOMPARE(w.reply()->readAll(), body);
        QCOMPARE(server->requests().value(0).body, body);
        w.abortReply();
        QVERIFY(!w.reply());
        w.abortReply(); // nothing held: does nothing
        QVERIFY(!w.reply());
        // The object serves a further request after release.
        in.seek(0);
        // The buffer was rewound first, because the earlier post had read it to the end and a
        // second one would otherwise send an empty body.
        QVERIFY(w.post(&in));
    }

    // A file body, as the storage client sends it: progress in order up to the
    // whole size, the object stored whole, the service's reply kept for the caller.
    void postFileReportsProgressAndKeepsReply_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::newRow("empty") << qint64(0);
        QTest::newRow("one byte") << qint64(1);
        QTest::newRow("many pieces") << qint64(3 * 1024 * 1024 + 123);
    }
    void postFileReportsProgressAndKeepsReply()
    {
        QFETCH(qint64, size);
        QByteArray content;
        QFile file(makeFile("body.bin", size, &content));
        QVERIFY(file.open(QIODevice::ReadOnly));
        Webfile w(uploadUrl("up/file"),
                  {{"Authorization", bearer}, {"Content-Type", "application/octet-stream"}});
        QSignalSpy progress(&w, &Webfile::signalProgress);
        QVERIFY2(w.post(&file), qPrintable(QString::number(w.lastError())));
        QCOMPARE(w.lastError(), 0);
        QCOMPARE(w.httpStatus(), 200);
        // The network layer ends every upload with a (0, 0) report, passed on as it comes.
        QVERIFY(!progress.isEmpty());
        // This closing report is removed before the loop below, as its zeros would break the rule
        // that progress never goes backwards.
        QCOMPARE(progress.last(), QList<QVariant>({qlonglong(0), qlonglong(0)}));
        progress.removeLast();
        // For the empty file there may be no report left; last then stays 0, which equals the
        // size, so the check after the loop still holds.
        qint64 last = 0;
        for (const QList<QVariant> &p : progress) {
            QVERIFY(p.at(0).toLongLong() >= last);
            last = p.at(0).toLongLong();
            QCOMPARE(p.at(1).toLongLong(), size);
        }
        QCOMPARE(last, size);
        QVERIFY(w.reply());
        // The reply must be read before abortReply() releases it. The service gives the size as a
        // JSON string, not a number, hence the comparison as text.
        const QJsonObject meta = QJsonDocument::fromJson(w.reply()->readAll()).object();
        QCOMPARE(meta.value("name").toString(), QString("up/file"));
        QCOMPARE(meta.value("size").toString(), QString::number(size));
        w.abortReply();
        QCOMPARE(sim->object("up/file"), content);
    }

    // An upload that stops moving ends by the inactivity rule, whether the
    // server stops taking the body or takes it all and never answers.
    void stalledUploadEndsByInactivity_data()
    {
        QTest::addColumn<bool>("midBody");
        QTest::addColumn<qint64>("size");
        // Larger than what the socket buffers on both sides take in.
        QTest::newRow("server stops reading the body") << true << qint64(96) * 1024 * 1024;
        QTest::newRow("whole body, no answer") << false << qint64(1024 * 1024);
    }
    void stalledUploadEndsByInactivity()
    {
        QFETCH(bool, midBody);
        QFETCH(qint64, size);
        const int period = 150;
        Webfile::setTimingForTesting(period, 0);
        if (!midBody)
            sim->addFault(cloudsim::Fault::hangs("upload"));
        QFile file(makeFile("stall.bin", size));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The two cases use different servers: MiniHttp's /stall path stops taking the body, while
        // the simulator takes all of it and holds back the answer.
        Webfile w(midBody ? server->url("/stall") : uploadUrl("up/stalled"),
                  {{"Authorization", bearer}, {"Content-Type", "application/octet-stream"}});
        QSignalSpy timedOut(&w, &Webfile::signalTimeout);
        QSignalSpy progress(&w, &Webfile::signalProgress);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!w.post(&file));
        QVERIFY2(clock.elapsed() >= 2 * period * 95 / 100 && clock.elapsed() < 10000,
                 qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(w.lastError(), int(QNetworkReply::TimeoutError));
        QCOMPARE(timedOut.size(), 1);
        QVERIFY(!w.reply());
        // Reads the last report as the amount sent. This works because an upload that times out
        // must not end with the (0, 0) report of a finished one.
        const qint64 sent = progress.isEmpty() ? 0 : progress.last().at(0).toLongLong();
        if (midBody)
            QVERIFY2(sent < size, qPrintable(QString::number(sent)));
        else
            QCOMPARE(sent, size);
    }

    // A handler run by the nested loop destroys the object while a file is
    // still going up: the call returns, and the file is never read again.
    void destroyedDuringUpload()
    {
        // Held by pointer so that the file can be freed while the test goes on. Its 96 MiB keep
        // the upload going when the timer fires.
        auto file = std::make_unique<QFile>(makeFile("abort.bin", qint64(96) * 1024 * 1024));
        QVERIFY(file->open(QIODevice::ReadOnly));
        auto *w = new Webfile(server->url("/stall"), {{"Content-Type", "application/octet-stream"}});
        // Fires inside the event loop that post() runs. Setting w to null lets the test see that
        // the object was deleted during the call and not after it.
        QTimer::singleShot(300, [&w] {
            delete w;
            w = nullptr;
        });
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!w->post(file.get()));
        QVERIFY(!w);
        QVERIFY(clock.elapsed() < 3000);
        // The position must lie before the end, or the upload would have been over already, and it
        // must not move while the event loop runs for another 100 ms.
        const qint64 at = file->pos();
        QVERIFY(at < file->size());
        QTest::qWait(100);
        QCOMPARE(file->pos(), at);
        file.reset(); // a late read would touch freed memory
        QTest::qWait(50);
    }

    void inactivityRule_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("period");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("maxMs");
        QTest::newRow("hang fails after two periods") << "/hang" << 150 << false << 2000;
        // Twelve pieces 40 ms apart take about 480 ms, more than two periods of 200 ms, so the row
        // passes only if arriving data restarts the count.
        QTest::newRow("trickle faster than the period") << "/trickle/12/40" << 200 << true << 3000;
        // The gap of 700 ms is longer than two periods of 150 ms, so the transfer ends during a
        // pause even though more data would follow.
        QTest::newRow("trickle slower than two periods") << "/trickle/5/700" << 150 << false << 2000;
    }
    void inactivityRule()
    {
        QFETCH(QString, path);
        QFETCH(int, period);
        QFETCH(bool, ok);
        QFETCH(int, maxMs);
        Webfile::setTimingForTesting(period, 0);
        Webfile w(server->url(path));
        QSignalSpy timedOut(&w, &Webfile::signalTimeout);
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(w.get(&out), ok);
        QVERIFY2(clock.elapsed() < maxMs, qPrintable(QString::number(clock.elapsed())));
        if (!ok) {
            QCOMPARE(w.lastError(), int(QNetworkReply::TimeoutError));
            QVERIFY(clock.elapsed() >= period); // never before the first whole period
            QCOMPARE(timedOut.size(), 1);
        }
    }

    // Big or slow is no reason to stop a transfer that keeps its pace: this
    // one runs for many windows and arrives whole.
    void steadySlowTransferArrives()
    {
        // 300 bytes, one every 5 ms, take about 1500 ms, which is six windows of 250 ms. The check
        // for more than 1000 ms makes sure that several windows really passed.
        Webfile::setTimingForTesting(200, 250, 20);
        Webfile w(server->url("/trickle/300/5"));
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QElapsedTimer clock;
        clock.start();
        QVERIFY2(w.get(&out), qPrintable(QString::number(w.lastError())));
        QVERIFY(clock.elapsed() > 4 * 250);
        QCOMPARE(out.size(), qint64(300));
    }

    void tooLittleProgressEndsTheTransfer()
    {
        // The gaps of 20 ms never reach the period of 200 ms, so only the second value, 600 ms,
        // can end this transfer. At this pace it would need over half an hour.
        Webfile::setTimingForTesting(200, 600);
        Webfile w(server->url("/trickle/100000/20"));
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!w.get(&out));
        QCOMPARE(w.lastError(), int(QNetworkReply::TimeoutError));
        QVERIFY(clock.elapsed() >= 550 && clock.elapsed() < 3000);
        QVERIFY(out.size() > 0); // what arrived so far stays
    }

    // get() blocks its caller but runs an event loop meanwhile. In roughly 500 ms a 20 ms timer
    // could fire about 25 times; asking for 5 leaves room for a busy machine.
    void guiTimersRunDuringTransfer()
    {
        int ticks = 0;
        QTimer t;
        connect(&t, &QTimer::timeout, [&] { ++ticks; });
        t.start(20);
        Webfile w(server->url("/trickle/10/50"));
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QVERIFY(w.get(&out));
        QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
    }

    void plainThreadCaller()
    {
        Webfile::setTimingForTesting(150, 0);
        // Each flag starts with the value that would fail its check, so a thread that never got
        // that far cannot pass by accident.
        bool okBytes = false, okHang = true;
        int hangError = 0;
        qint64 got = 0;
        // The function given to QThread::create() runs without an event loop of its own, so get()
        // has to bring what it needs. The main thread is blocked in wait() meanwhile, which means
        // that the server must answer without the main thread's loop.
        std::unique_ptr<QThread> t(QThread::create([&] {
            QBuffer out;
            out.open(QIODevice::WriteOnly);
            Webfile a(server->url("/bytes/5000"));
            okBytes = a.get(&out);
            got = out.size();
            Webfile b(server->url("/hang"));
            okHang = b.get(&out);
            hangError = b.lastError();
        }));
        t->start();
        QVERIFY(t->wait(5000));
        QVERIFY(okBytes);
        QCOMPARE(got, 5000);
        QVERIFY(!okHang);
        QCOMPARE(hangError, int(QNetworkReply::TimeoutError));
    }

    // Destruction must be quick both with a finished reply still held and for an object that never
    // sent a request. The time limit covers all six objects together.
    void destroyRightAfterRequest()
    {
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < 5; ++i) {
            auto w = std::make_unique<Webfile>(server->url("/bytes/100"));
            QBuffer out;
            out.open(QIODevice::WriteOnly);
            QVERIFY(w->get(&out));
            w.reset(); // reply still held: released by the destructor
        }
        {
            Webfile idle(server->url("/hang"));
        } // never used
        QVERIFY(clock.elapsed() < 3000);
    }

    // A handler run by the nested loop destroys the object in the middle of
    // its own transfer: the call returns false and nothing touches freed memory.
    void destroyedDuringItsOwnTransfer()
    {
        // The whole body would take about ten seconds, so the deletion after 100 ms surely falls
        // into the transfer. The buffer belongs to the test and outlives the object, so its size
        // shows any late write.
        auto *w = new Webfile(server->url("/trickle/1000/10"));
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QTimer::singleShot(100, [&w] {
            delete w;
            w = nullptr;
        });
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!w->get(&out));
        QVERIFY(!w);
        QVERIFY(clock.elapsed() < 3000);
        const qint64 size = out.size();
        QTest::qWait(100);
        QCOMPARE(out.size(), size);
    }

    // The nested loop ended from outside (an application quit during a
    // transfer): the call must not return while the worker still writes
    // into the caller's device.
    void quitDuringTransferDoesNotLeakTheDevice()
    {
        bool result = true;
        int error = 0;
        // Started through a timer so that the transfer runs inside exec() below; quit() acts on
        // running loops and would end both the nested one and the outer one.
        QTimer::singleShot(0, [&] {
            // 200 pieces 10 ms apart take about two seconds, so the quit after 150 ms comes in the
            // middle.
            Webfile w(server->url("/trickle/200/10"));
            auto out = std::make_unique<QBuffer>();
            out->open(QIODevice::WriteOnly);
            QTimer::singleShot(150, QCoreApplication::instance(), &QCoreApplication::quit);
            result = w.get(out.get());
            error = w.lastError();
            out.reset(); // freed at once: a late write would be caught by ASan
            // Holds this thread still after the buffer is gone, giving a worker that had not
            // stopped the time to write into it.
            QThread::msleep(100);
        });
        QTimer::singleShot(5000, QCoreApplication::instance(), &QCoreApplication::quit); // safety
        QCoreApplication::exec();
        QVERIFY(!result);
        QCOMPARE(error, int(QNetworkReply::OperationCanceledError));
    }
};

// Creates a QCoreApplication without a GUI, which the timers and nested loops need. The moc file
// is included after it because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TstWebfile)
#include "tst_webfile.moc"
