/*
 * Drives FirebaseSubscriber against two local servers and checks what it emits, which state it
 * ends in and how many requests it sends. The cloud simulator holds database nodes and injects
 * faults such as refusals, redirects and silence; the small HTTP server sends back exactly the
 * bytes spelled out in the request path. A test makes its own subscriber, attaches a Collector,
 * subscribes and then polls, since data arrives only while the event loop runs. Both servers are
 * shared by the tests, so init() restores the nodes and clears the logs that the request counts
 * depend on.
 */
#include "api/vapi.h"
#include "gcloud/firebasesubscriber.h"
#include "minihttp.h"
#include "tests/harness/cloudsim.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QQmlEngine>
#include <QTest>
#include <memory>

namespace {
// Everything a subscriber hands to the script, in order.
struct Collector
{
    // The lambda keeps this pointer, so a Collector must not be copied or moved once it is made.
    explicit Collector(FirebaseSubscriber *s)
    {
        QObject::connect(s, &FirebaseSubscriber::dataReceived, [this](const QString &t) { pieces << t; });
    }
    // Joined without a separator, so a check on the text does not depend on where the network cut
    // the stream. Tests that care about the cuts look at pieces instead.
    QString text() const { return pieces.join(QString()); }
    QStringList pieces;
};

// Short reopening delays and silence limit for the subscribers a test makes.
struct QuickRecovery
{
    // The timing is static and so holds for the whole process. Declare this object before the
    // subscriber: the subscriber is then destroyed first and lives entirely under the short
    // delays.
    explicit QuickRecovery(int firstMs = 100, int maxMs = 400, int silenceMs = 600)
    {
        FirebaseSubscriber::setTimingForTesting({firstMs, maxMs, silenceMs});
    }
    // Runs even when a failed check returns early from the test, so the short delays do not leak
    // into later tests.
    ~QuickRecovery() { FirebaseSubscriber::setTimingForTesting(FirebaseSubscriber::Timing()); }
};

// Turns each piece into one path segment in hex, so that newlines, NUL bytes and slashes survive
// in a URL and the borders between pieces stay visible: {"a", "b\n"} gives "/61/620a".
QString hexPath(const QList<QByteArray> &pieces)
{
    QString p;
    for (const QByteArray &b : pieces)
        p += '/' + QString::fromLatin1(b.toHex());
    return p;
}
} // namespace

class TstSubscriber : public QObject
{
    Q_OBJECT
    std::unique_ptr<CloudSimFixture> sim;
    std::unique_ptr<MiniHttp> mini;

    // The node is passed without a leading slash and none is added here, so databaseUrl() has to
    // end with one.
    QString nodeUrl(const QString &node) const
    {
        return sim->databaseUrl() + node + ".json?auth=" + sim->databaseSecret();
    }
    // Counts from the last sim->reset(). The request that follows a redirect counts too, so one
    // subscribe() can add several.
    int streamRequests() { return sim->requests("stream").size(); }

private slots:
    void initTestCase()
    {
        sim = std::make_unique<CloudSimFixture>();
        // A failure in initTestCase makes Qt Test skip the test functions, so none of them runs
        // against a simulator that did not start.
        QVERIFY2(sim->start(), qPrintable(sim->errorString()));
        mini = std::make_unique<MiniHttp>();
    }
    void init()
    {
        // Runs before each test and each data row. The two nodes hold different values, "start"
        // and "other", so the received text shows which node a stream serves.
        sim->reset();
        sim->setDbValue("players/p1", QJsonObject{{"cmd", "start"}});
        sim->setDbValue("players/p2", QJsonObject{{"cmd", "other"}});
        mini->clearLog();
    }
    void cleanupTestCase()
    {
        sim.reset();
        mini.reset();
    }

    void stateByCall_data()
    {
        // Four states by three calls. newStreams is the number of requests the call itself causes;
        // eventsAfter tells whether a later change of the node still arrives. Only a failed stream
        // is reopened by checkUp. An ended one is not, and its rows also expect no automatic
        // reopening within the test's short waits, which run under the default timing.
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("newStreams");
        QTest::addColumn<bool>("eventsAfter");
        const struct
        {
            const char *state, *call;
            int streams;
            bool events;
        } rows[] = {
            {"idle", "checkUp", 0, false},       {"idle", "subscribe", 1, true},
            {"idle", "unsubscribe", 0, false},   {"streaming", "checkUp", 0, true},
            {"streaming", "subscribe", 1, true}, {"streaming", "unsubscribe", 0, false},
            {"failed", "checkUp", 1, true},      {"failed", "subscribe", 1, true},
            {"failed", "unsubscribe", 0, false}, {"ended", "checkUp", 0, false},
            {"ended", "subscribe", 1, true},     {"ended", "unsubscribe", 0, false},
        };
        for (const auto &r : rows)
            QTest::newRow(qPrintable(QString("%1 x %2").arg(r.state, r.call)))
                << QString(r.state) << QString(r.call) << r.streams << r.events;
    }
    void stateByCall()
    {
        QFETCH(QString, state);
        QFETCH(QString, call);
        QFETCH(int, newStreams);
        QFETCH(bool, eventsAfter);
        FirebaseSubscriber s;
        Collector got(&s);
        // A failed stream is one the server refused; a cut in the middle of a
        // stream is not used here because the network layer reports some cuts
        // as a clean end.
        if (state == "failed") {
            // The fault is used up by one request, so a stream opened later by checkUp or
            // subscribe gets through.
            sim->addFault(cloudsim::Fault::withStatus("stream", 503, 1));
            s.subscribe(nodeUrl("players/p1"));
            QTRY_COMPARE(s.state(), FirebaseSubscriber::State::Failed);
        } else if (state != "idle") {
            s.subscribe(nodeUrl("players/p1"));
            QTRY_VERIFY(got.text().contains("event: put"));
            if (state == "ended") {
                sim->endStreams(false);
                QTRY_COMPARE(s.state(), FirebaseSubscriber::State::Ended);
            } else {
                QCOMPARE(s.state(), FirebaseSubscriber::State::Streaming);
            }
        } else {
            QCOMPARE(s.state(), FirebaseSubscriber::State::Idle);
        }
        // Taken after the set-up, so only the call's own requests count. For "failed x checkUp"
        // the refused stream makes this 1, and the reopened one brings the total to 2.
        const int before = streamRequests();
        got.pieces.clear();

        // "subscribe" moves to the second node; the first one's events must stop.
        const QString node = call == "subscribe" ? "players/p2" : "players/p1";
        if (call == "checkUp")
            s.checkUp();
        else if (call == "subscribe")
            s.subscribe(nodeUrl(node));
        else
            s.unsubscribe();
        // A fixed wait, because a polled comparison with 0 would pass at once, before an unwanted
        // stream had time to appear.
        QTest::qWait(150);
        QCOMPARE(streamRequests() - before, newStreams);
        if (newStreams)
            QCOMPARE(sim->requests("stream").last().header("Accept"), QByteArray("text/event-stream"));

        // Drops the first value a new stream sends, so that what follows can only come from the
        // changes below. Both nodes are changed to show that the old one is no longer heard.
        got.pieces.clear();
        sim->setDbValue("players/p1/cmd", "changed-p1");
        sim->setDbValue("players/p2/cmd", "changed-p2");
        if (eventsAfter) {
            const QString mine = node == "players/p1" ? "changed-p1" : "changed-p2";
            QTRY_VERIFY(got.text().contains(mine));
            // Time for a second copy to arrive, as it would if two streams were open on the same
            // node.
            QTest::qWait(50);
            QCOMPARE(got.text().count(mine), 1);
            if (call == "subscribe")
                QVERIFY(!got.text().contains("changed-p1"));
        } else {
            QTest::qWait(200);
            QCOMPARE(got.pieces, QStringList());
        }
        // After unsubscribe, checkUp does nothing either.
        if (call == "unsubscribe") {
            s.checkUp();
            QTest::qWait(100);
            QCOMPARE(streamRequests() - before, 0);
        }
    }

    void droppedStreamReopenedWithSubscribedUrl()
    {
        // The first stream is redirected and the target fails; the reopening
        // starts again at the subscribed address.
        cloudsim::Fault redirect = cloudsim::Fault::redirects(
            "stream", ("/players/p2.json?auth=" + sim->databaseSecret()).toUtf8(), 307, 1);
        // The path filters tie each fault to one node. Request 1 to p1 is redirected, request 2 to
        // p2 gets 503, and request 3, made by checkUp, finds both faults used up. Had the
        // subscriber kept the redirect target, request 3 would go to p2 and bring "other" instead
        // of "start".
        redirect.pathContains = "p1";
        sim->addFault(redirect);
        cloudsim::Fault refuse = cloudsim::Fault::withStatus("stream", 503, 1);
        refuse.pathContains = "p2";
        sim->addFault(refuse);
        FirebaseSubscriber s;
        Collector got(&s);
        s.subscribe(nodeUrl("players/p1"));
        QTRY_COMPARE(s.state(), FirebaseSubscriber::State::Failed);
        auto log = sim->requests("stream");
        QCOMPARE(log.size(), 2);
        QVERIFY(log[1].path.contains("p2"));
        got.pieces.clear();
        s.checkUp();
        QTRY_VERIFY(got.text().contains("start")); // p1's value
        log = sim->requests("stream");
        QCOMPARE(log.size(), 3);
        QVERIFY(log[2].path.contains("p1"));
    }

    void redirectLoopIsBounded()
    {
        // No count is given, so the fault keeps applying, and p1 redirects to itself without end.
        sim->addFault(
            cloudsim::Fault::redirects("stream", "/players/p1.json?auth=" + sim->databaseSecret().toUtf8()));
        FirebaseSubscriber s;
        Collector got(&s);
        s.subscribe(nodeUrl("players/p1"));
        QTRY_COMPARE(streamRequests(), 1 + FirebaseSubscriber::kMaxRedirects);
        // The count passes through the expected value on its way up, so a second look is needed to
        // show that it stops there.
        QTest::qWait(200);
        QCOMPARE(streamRequests(), 1 + FirebaseSubscriber::kMaxRedirects);
        QCOMPARE(got.pieces, QStringList());
        QCOMPARE(s.state(), FirebaseSubscriber::State::Failed);
        // Counted as failed: the next check-up starts over.
        s.checkUp();
        // The redirect allowance starts afresh with each opening: one request plus kMaxRedirects,
        // twice over.
        QTRY_COMPARE(streamRequests(), 2 * (1 + FirebaseSubscriber::kMaxRedirects));
    }

    void redirectTargets_data()
    {
        QTest::addColumn<QString>("location"); // %1: the stream path on the small server
        QTest::addColumn<bool>("followed");
        QTest::newRow("relative path") << "%1" << true;
        QTest::newRow("absolute http") << "http://127.0.0.1:%2%1" << true;
        QTest::newRow("other scheme") << "ftp://127.0.0.1:%2%1" << false;
        QTest::newRow("file url") << "file:///etc/passwd" << false;
    }
    void redirectTargets()
    {
        QFETCH(QString, location);
        QFETCH(bool, followed);
        const QByteArray payload = "event: put\ndata: {\"path\":\"/\",\"data\":1}\n\n";
        const QString streamPath = "/stream" + hexPath({payload});
        const QString target =
            QString(location).replace("%1", streamPath).replace("%2", QString::number(mini->serverPort()));
        FirebaseSubscriber s;
        Collector got(&s);
        // Percent-encoding keeps the target's slashes and colons inside a single segment after
        // /redirect/.
        s.subscribe(mini->url("/redirect/" + QString::fromLatin1(QUrl::toPercentEncoding(target))));
        if (followed) {
            QTRY_COMPARE(got.text(), QString::fromLatin1(payload));
            const auto log = mini->requests();
            QCOMPARE(log.size(), 2);
            QCOMPARE(QString::fromLatin1(log[1].path), streamPath);
            QCOMPARE(log[1].headers.value("accept"), QByteArray("text/event-stream"));
        } else {
            // A refused target must cause neither a second request nor any output. Nothing marks
            // that moment, hence the fixed wait.
            QTest::qWait(200);
            QCOMPARE(mini->requests().size(), 1);
            QCOMPARE(got.pieces, QStringList());
            s.checkUp(); // a refused redirect counts as a failure
            QTRY_COMPARE(mini->requests().size(), 2);
            QVERIFY(mini->requests().last().path.startsWith("/redirect/"));
        }
    }

    // A character split between two network pieces arrives whole.
    void piecesSplitAtEveryByte()
    {
        // Holds characters of two, three and four UTF-8 bytes, so cuts fall at each position
        // inside them. The literal is broken after \x9f because the "e" that follows would
        // otherwise be read as another hex digit.
        const QByteArray payload =
            QString::fromUtf8("event: put\ndata: {\"path\":\"/cmd\",\"data\":\"gr\xc3\xbc\xc3\x9f"
                              "e \xe2\x82\xac \xf0\x9d\x84\x9e\"}\n\n")
                .toUtf8();
        // One subscriber serves all the rounds, so half a character left over from one stream
        // would show up in the next.
        FirebaseSubscriber s;
        Collector got(&s);
        int split = 0; // cuts that really arrived as two pieces
        // Runs from 1 to size - 1, so neither piece is ever empty.
        for (int cut = 1; cut < payload.size(); ++cut) {
            got.pieces.clear();
            s.subscribe(mini->url("/stream-end" + hexPath({payload.left(cut), payload.mid(cut)})));
            // Accepts text one unit short, so that a lost character is reported by the exact
            // comparison below, with both texts, and not as a timeout.
            QTRY_VERIFY2_WITH_TIMEOUT(got.text().size() >= QString::fromUtf8(payload).size() - 1 &&
                                          got.text().endsWith("\n\n"),
                                      qPrintable(QString("cut at %1: %2").arg(cut).arg(got.text())), 3000);
            QCOMPARE(got.text(), QString::fromUtf8(payload));
            QVERIFY(!got.text().contains(QChar::ReplacementCharacter));
            split += got.pieces.size() >= 2;
        }
        // The network may join the two pieces, and such a round proves nothing about split
        // characters. More than half the rounds must have arrived in two pieces for the test to
        // count.
        QVERIFY2(split > payload.size() / 2, qPrintable(QString::number(split)));
    }

    void pieceContents_data()
    {
        QTest::addColumn<QByteArray>("piece");
        QTest::addColumn<QString>("expected");
        QTest::newRow("keep-alive and put in one piece")
            << QByteArray(
                   "event: keep-alive\ndata: null\n\nevent: put\ndata: {\"path\":\"/\",\"data\":2}\n\n")
            << QString("event: keep-alive\ndata: null\n\nevent: put\ndata: {\"path\":\"/\",\"data\":2}\n\n");
        // The explicit length, 10 characters, the NUL and 4 more, keeps the tail in the array.
        // Without it the array would end at the NUL and the row would test nothing.
        QTest::newRow("ends at a NUL byte") << QByteArray("event: put\0tail", 15) << QString("event: put");
    }
    void pieceContents()
    {
        QFETCH(QByteArray, piece);
        QFETCH(QString, expected);
        FirebaseSubscriber s;
        Collector got(&s);
        s.subscribe(mini->url("/stream" + hexPath({piece})));
        // Compares the list, not the joined text: two events that arrive in one piece must be
        // handed on in one signal.
        QTRY_COMPARE(got.pieces, QStringList{expected});
    }

    // A stream the server closes cleanly, as after "cancel" or "auth_revoked",
    // is opened again by itself and starts with the node's current value.
    void endedStreamIsOpenedAgainByItself_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::newRow("clean close") << "close";
        QTest::newRow("cancel, then close") << "cancel";
        QTest::newRow("auth_revoked, then close") << "auth_revoked";
        QTest::newRow("keep-alives stop") << "silent";
    }
    void endedStreamIsOpenedAgainByItself()
    {
        QFETCH(QString, ending);
        QuickRecovery quick(100, 400, 800);
        // Set before subscribing, because the fault has to strike the first stream. The second one
        // behaves normally.
        if (ending == "silent")
            sim->addFault(cloudsim::Fault::silentStream(1));
        FirebaseSubscriber s;
        Collector got(&s);
        int opened = 0;
        connect(&s, &FirebaseSubscriber::streamOpened, [&] { ++opened; });
        s.subscribe(nodeUrl("players/p1"));
        QTRY_VERIFY(got.text().contains("start"));
        QCOMPARE(opened, 1);
        if (ending == "close")
            sim->endStreams(false);
        else if (ending != "silent")
            sim->revokeStreams(ending.toUtf8());
        // The first reopening comes 100 ms after the end, which leaves time to see the Ended state
        // and change the node before the new stream asks for it.
        if (ending != "silent") {
            QTRY_COMPARE(s.state(), FirebaseSubscriber::State::Ended);
            // Changed while no stream was open: the new stream's first value has it.
            sim->setDbValue("players/p1/cmd", "while-down");
        }
        got.pieces.clear();
        QTRY_COMPARE_WITH_TIMEOUT(opened, 2, 3000);
        // A silent stream stays open until the limit runs out, so there is no closed period to
        // change the node in. The change is made on the second stream instead.
        if (ending == "silent")
            sim->setDbValue("players/p1/cmd", "while-down");
        QTRY_VERIFY_WITH_TIMEOUT(got.text().contains("while-down"), 3000);
        QCOMPARE(opened, 2);
        QCOMPARE(s.state(), FirebaseSubscriber::State::Streaming);
        QCOMPARE(sim->requests("stream").last().header("Accept"), QByteArray("text/event-stream"));
    }

    void reopeningBacksOffWhileStreamsKeepEnding()
    {
        // The silence limit is far above the longest delay, so only the refusals set the pace.
        QuickRecovery quick(100, 800, 5000);
        sim->addFault(cloudsim::Fault::withStatus("stream", 503));
        FirebaseSubscriber s;
        QElapsedTimer t;
        t.start();
        QList<qint64> at;
        // streamOpened is emitted for refused attempts too, so it can serve as a time stamp for
        // each try.
        connect(&s, &FirebaseSubscriber::streamOpened, [&] { at << t.elapsed(); });
        s.subscribe(nodeUrl("players/p1"));
        // Five stamps give four gaps. The check must run now: a fifth gap would stay at the 800 ms
        // maximum and fail the growth test below.
        QTRY_VERIFY_WITH_TIMEOUT(at.size() >= 5, 5000);
        // 100, 200, 400, 800 ms apart: each gap at least the one before it.
        for (int i = 2; i < at.size(); ++i)
            QVERIFY2(at[i] - at[i - 1] >= (at[i - 1] - at[i - 2]) * 3 / 2, qPrintable(QString::number(i)));
        QVERIFY(at[4] - at[3] >= 700);
        sim->clearFaults();
        // The next stream comes up and stays up.
        QTRY_COMPARE_WITH_TIMEOUT(s.state(), FirebaseSubscriber::State::Streaming, 3000);
    }

    void silentStreamCountsAsDead()
    {
        QuickRecovery quick(100, 400, 600);
        // The first stream is accepted and then never sends a byte.
        sim->addFault(cloudsim::Fault::hangs("stream", 1));
        FirebaseSubscriber s;
        Collector got(&s);
        s.subscribe(nodeUrl("players/p1"));
        // Half the silence limit, so the first stream must still be waiting. The second is due
        // after about 600 + 100 ms.
        QTest::qWait(300);
        QCOMPARE(sim->requests("stream").size(), 1);
        QVERIFY(got.pieces.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(got.text().contains("start"), 3000);
        QCOMPARE(sim->requests("stream").size(), 2);
    }

    void unsubscribeStopsReopening()
    {
        QuickRecovery quick;
        FirebaseSubscriber s;
        Collector got(&s);
        s.subscribe(nodeUrl("players/p1"));
        QTRY_VERIFY(got.text().contains("start"));
        sim->endStreams(false);
        QTRY_COMPARE(s.state(), FirebaseSubscriber::State::Ended);
        s.unsubscribe();
        const int before = streamRequests();
        // Longer than the maximum delay of 400 ms, so a reopening that was still pending would
        // have fired by now.
        QTest::qWait(500);
        QCOMPARE(streamRequests(), before);
    }

    void destroyWhileStreaming()
    {
        auto s = std::make_unique<FirebaseSubscriber>();
        Collector got(s.get());
        s->subscribe(nodeUrl("players/p1"));
        QTRY_VERIFY(got.text().contains("event: put"));
        // Destroys the subscriber in mid-stream while the Collector still exists. The simulator
        // must then see the connection close, without unsubscribe() having been called.
        s.reset();
        QTRY_COMPARE(sim->streamCount(), 0);
    }

    void vapiHandsOutScriptOwnedSubscribers()
    {
        VAPI api(nullptr);
        QObject *a = api.newFirebaseSubscriber();
        QObject *b = api.newFirebaseSubscriber();
        QVERIFY(a && b && a != b);
        QVERIFY(qobject_cast<FirebaseSubscriber *>(a));
        // The QML engine does not collect an object that has a parent, so script ownership takes
        // effect only without one.
        QVERIFY(!a->parent());
        QCOMPARE(QQmlEngine::objectOwnership(a), QQmlEngine::JavaScriptOwnership);
        // No engine runs here to collect them, so the test frees both itself.
        delete a;
        delete b;
    }
};

// Supplies main() with an application object, whose event loop the polling checks need. The moc
// output is included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TstSubscriber)
#include "tst_subscriber.moc"
