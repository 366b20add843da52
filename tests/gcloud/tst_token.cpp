/*
 * Checks how ServiceToken signs, builds a JWT assertion, exchanges it for an access token and
 * decides when that token can be reused. Several tests load a key from the data directory, point
 * the token at a local MiniHttp server with a prepared reply, then compare the token's state with
 * the server's request log. Where an exact expiry matters, the time comes from a local variable
 * through setClockForTesting, so nothing has to wait for it to pass. Other tests take the
 * credentials from VelmoConfig or run against CloudSimFixture. The request log is emptied before
 * each test and data row, so request counts concern one run.
 */
#include "base/config.h"
#include "gcloud/serviceaccount.h"
#include "minihttp.h"
#include "tests/harness/cloudsim.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>
#include <atomic>
#include <memory>
#include <vector>

// Gives the whole content of a file in the source tree's test data, or an empty array when it
// can't be opened. It relies on VELMO_SOURCE_DIR being set in the environment.
static QByteArray dataFile(const char *name)
{
    QFile f(qEnvironmentVariable("VELMO_SOURCE_DIR") + "/tests/gcloud/data/" + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

static const char kEmail[] = "tester@velmo-test.example";
static const char kScope[] = "http://127.0.0.1/auth/devstorage.read_write";

class TstToken : public QObject
{
    Q_OBJECT
    std::unique_ptr<MiniHttp> server;

    // The key is taken as it comes, without a check, so a test can pass bytes that are no key at
    // all. keyLength has to follow key whenever the key is replaced, as standIn() does by hand.
    ServiceAccountCredentials testCredentials(const QByteArray &key) const
    {
        ServiceAccountCredentials c;
        c.clientEmail = kEmail;
        c.key = key;
        c.keyLength = key.size();
        return c;
    }
    // The token keeps the pointer, not the time: a test moves time by changing its variable, and
    // that variable has to outlive the token.
    std::unique_ptr<ServiceToken> makeToken(const QByteArray &key, qint64 *clock) const
    {
        auto t = std::make_unique<ServiceToken>(testCredentials(key), server->url("/token"), kScope);
        t->setClockForTesting([clock] { return *clock; });
        return t;
    }

private slots:
    void initTestCase()
    {
        server = std::make_unique<MiniHttp>();
        // An unreadable data directory stops the run here; otherwise each later test would fail
        // with a less obvious message about signatures.
        QVERIFY(!dataFile("test-key.der").isEmpty());
    }
    // Runs before each data row too. Only the log is cleared here, so a test that asks this server
    // for a token sets the reply it needs itself.
    void init() { server->clearLog(); }

    void knownAnswerSignature()
    {
        // RS256 uses PKCS #1 v1.5 padding, which has no random part, so the same key and message
        // give the same signature each time and a stored one can be compared byte for byte. No
        // request is sent, so the URL is only a placeholder.
        ServiceToken t(testCredentials(dataFile("test-key.der")), "http://127.0.0.1/token", kScope);
        // trimmed() drops the line end a text file may carry after the base64 data.
        QCOMPARE(t.signData(dataFile("known-answer.msg")), dataFile("known-answer.sig.b64").trimmed());
    }

    void assertionShape()
    {
        qint64 clock = 1700000000;
        auto t = makeToken(dataFile("test-key.der"), &clock);
        const QByteArray jwt = t->makeAssertion();
        const QList<QByteArray> seg = jwt.split('.');
        QCOMPARE(seg.size(), 3);
        // Compared as encoded text first: the signature covers these exact bytes, so other spacing
        // or another key order in the header would change the assertion even if the JSON meant the
        // same.
        QCOMPARE(seg[0], QByteArray("eyJhbGciOiJSUzI1NiIsInR5cCI6IkpXVCJ9"));
        QCOMPARE(QByteArray::fromBase64(seg[0], QByteArray::Base64UrlEncoding),
                 QByteArray("{\"alg\":\"RS256\",\"typ\":\"JWT\"}"));
        // 342 characters of unpadded base64 hold 256 bytes, a 2048-bit RSA signature: 85 groups of
        // three bytes give 340 characters, and the one byte left over gives 2 more.
        QCOMPARE(seg[2].size(), 342);
        // These three belong to ordinary base64. The URL variant uses '-' and '_' and leaves the
        // padding out, and a single wrong character in any segment is caught here.
        for (char bad : {'=', '+', '/'})
            QVERIFY(!jwt.contains(bad));

        const QByteArray claimsText = QByteArray::fromBase64(seg[1], QByteArray::Base64UrlEncoding);
        const QJsonObject claims = QJsonDocument::fromJson(claimsText).object();
        // QJsonObject returns its keys sorted, so this list is alphabetical whatever order the
        // claims were written in. It also fails on an extra claim, not just on an absent one.
        QCOMPARE(claims.keys(), (QStringList{"aud", "exp", "iat", "iss", "scope"}));
        QVERIFY(claims.value("iat").isDouble() && claims.value("exp").isDouble());
        QCOMPARE(qint64(claims.value("iat").toDouble()), clock);
        QCOMPARE(qint64(claims.value("exp").toDouble()) - qint64(claims.value("iat").toDouble()), 3600);
        QCOMPARE(claims.value("iss").toString(), QString(kEmail));
        QCOMPARE(claims.value("aud").toString(), server->url("/token"));
        QCOMPARE(claims.value("scope").toString(), QString(kScope));
        // 1700003600 is the clock's 1700000000 plus 3600. Looking at the raw text shows what the
        // parsed value can't: that the number was not written in exponent form such as 1.7e+09.
        QVERIFY(claimsText.contains("\n    \"exp\": 1700003600,\n")); // indented, a plain number

        // A verifier nobody here wrote checks the signature against the public half.
        const QString openssl = QStandardPaths::findExecutable("openssl");
        // Everything above has been checked by now, so without the tool only the outside
        // verification is left out.
        if (openssl.isEmpty())
            QSKIP("openssl not installed");
        QTemporaryDir dir;
        QFile in(dir.filePath("input")), sig(dir.filePath("sig"));
        QVERIFY(in.open(QIODevice::WriteOnly) && sig.open(QIODevice::WriteOnly));
        // The signed input is the first two segments as they were encoded, joined by the dot, not
        // the decoded JSON.
        in.write(seg[0] + '.' + seg[1]);
        sig.write(QByteArray::fromBase64(seg[2], QByteArray::Base64UrlEncoding));
        // Closing writes out the buffered data; openssl opens both files by name and would
        // otherwise find them empty or cut short.
        in.close();
        sig.close();
        QProcess p;
        p.start(openssl, {"dgst", "-sha256", "-verify",
                          qEnvironmentVariable("VELMO_SOURCE_DIR") + "/tests/gcloud/data/test-key.pub.pem",
                          "-signature", sig.fileName(), in.fileName()});
        QVERIFY(p.waitForFinished(10000));
        // openssl exits with 0 only when the signature matches.
        QCOMPARE(p.exitCode(), 0);
    }

    void tokenRequestShape()
    {
        // Real time here, held still in a variable, so the expiry can be compared exactly rather
        // than within a range.
        qint64 clock = QDateTime::currentSecsSinceEpoch();
        auto t = makeToken(dataFile("test-key.der"), &clock);
        server->setTokenReply(200, R"({"access_token":"ya29.test","expires_in":3600,"token_type":"Bearer"})");
        QVERIFY(t->getToken());
        QCOMPARE(t->accessToken(), QByteArray("ya29.test"));
        QCOMPARE(t->tokenExpiry(), quint32(clock + 3600));
        const auto log = server->requests();
        QCOMPARE(log.size(), 1);
        QCOMPARE(log[0].method, QByteArray("POST"));
        QCOMPARE(log[0].headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
        QVERIFY(log[0].body.startsWith("assertion="));
        QVERIFY(log[0].body.endsWith("&grant_type=urn%3Aietf%3Aparams%3Aoauth%3Agrant-type%3Ajwt-bearer"));
        // "assertion=" is 10 characters long, so the value starts at index 10 and runs up to the
        // '&' before grant_type. It is percent-decoded before the segments are counted.
        const QByteArray assertion =
            QByteArray::fromPercentEncoding(log[0].body.mid(10, log[0].body.indexOf('&') - 10));
        QCOMPARE(assertion.split('.').size(), 3);
    }

    void tokenReplies_data()
    {
        // Each row is the second reply a token gets, after a good first one. A failed exchange
        // must leave both the old token and its expiry as they were; a good one replaces both.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QByteArray>("token");
        QTest::addColumn<qint64>("expiresIn"); // relative to the clock; -1: the previous expiry stays
        QTest::newRow("good") << 200 << QByteArray(R"({"access_token":"new","expires_in":1800})") << true
                              << QByteArray("new") << qint64(1800);
        QTest::newRow("no expires_in")
            << 200 << QByteArray(R"({"access_token":"new"})") << false << QByteArray("old") << qint64(-1);
        QTest::newRow("no access_token")
            << 200 << QByteArray(R"({"expires_in":3600})") << false << QByteArray("old") << qint64(-1);
        // A number sent as text counts as 0 seconds, not as a failure: the new token is stored,
        // but its expiry equals the current time.
        QTest::newRow("expires_in as text")
            << 200 << QByteArray(R"({"access_token":"new","expires_in":"3600"})") << true << QByteArray("new")
            << qint64(0);
        QTest::newRow("not json") << 200 << QByteArray("<html>") << false << QByteArray("old") << qint64(-1);
        QTest::newRow("refused") << 400 << QByteArray(R"({"error":"invalid_grant"})") << false
                                 << QByteArray("old") << qint64(-1);
    }
    void tokenReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        QFETCH(QByteArray, token);
        QFETCH(qint64, expiresIn);
        qint64 clock = 1800000000;
        auto t = makeToken(dataFile("test-key.der"), &clock);
        server->setTokenReply(200, R"({"access_token":"old","expires_in":100})");
        QVERIFY(t->getToken());
        // The old token still has 50 of its 100 seconds left. getToken() asks anew regardless;
        // only ensureToken() looks at the remaining time.
        clock += 50;
        server->setTokenReply(status, body);
        QCOMPARE(t->getToken(), ok);
        QCOMPARE(t->accessToken(), token);
        // The clock reads 1800000050 by now. The "good" row therefore expects 1800000050 + 1800 =
        // 1800001850, while a failed row expects the first expiry, 1800000000 + 100.
        QCOMPARE(t->tokenExpiry(), quint32(expiresIn < 0 ? 1800000100 : clock + expiresIn));
    }

    void reuseBoundary_data()
    {
        // A token lives 3600 s here and is renewed once fewer than 600 s are left. After 3000 s
        // exactly 600 remain and it is reused; after 3001 s only 599 remain and a second request
        // follows.
        QTest::addColumn<qint64>("later");
        QTest::addColumn<int>("requests");
        QTest::newRow("600 s left: reused") << qint64(3000) << 1;
        QTest::newRow("599 s left: renewed") << qint64(3001) << 2;
        QTest::newRow("expired: renewed") << qint64(4000) << 2;
    }
    void reuseBoundary()
    {
        QFETCH(qint64, later);
        QFETCH(int, requests);
        qint64 clock = 1800000000;
        auto t = makeToken(dataFile("test-key.der"), &clock);
        server->setTokenReply(200, R"({"access_token":"tok","expires_in":3600})");
        QVERIFY(t->ensureToken()); // no token yet: one request
        QVERIFY(t->ensureToken()); // fresh: none
        clock += later;
        QVERIFY(t->ensureToken());
        // The first call accounts for one request, so 1 means the last call reused the token and 2
        // means it fetched another.
        QCOMPARE(server->requests().size(), requests);
    }

    void keyThatDoesNotImport()
    {
        // The messages expected below are debug output of this category, and ignoreMessage() fails
        // the test when an announced message never comes, so the category must be on first.
        QLoggingCategory::setFilterRules("velmo.gcloud.debug=true");
        qint64 clock = 1800000000;
        auto t = makeToken(QByteArray("not a DER key at all"), &clock);
        QTest::ignoreMessage(QtDebugMsg, "Error in rsa_import");
        QVERIFY(t->signData("abc").isEmpty());
        // The request still goes out, with an empty signature, and fails when refused.
        server->setTokenReply(400, R"({"error":"invalid_grant"})");
        // Matches whatever text comes first from getToken(), since only the outcome matters here.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(".*"));
        QVERIFY(!t->getToken());
        QLoggingCategory::setFilterRules(QString());
        const auto log = server->requests();
        QCOMPARE(log.size(), 1);
        const QByteArray assertion =
            QByteArray::fromPercentEncoding(log[0].body.mid(10, log[0].body.indexOf('&') - 10));
        // An empty third segment leaves the dot as the last character.
        QVERIFY(assertion.endsWith('.'));
        QVERIFY(t->accessToken().isNull());
    }

    void notConfiguredSendsNothing()
    {
        // Earlier tests may have left other values loaded; ServiceToken's default constructor
        // takes its settings from this shared object.
        VelmoConfig::global().reload(); // the test's empty configuration
        ServiceToken t;
        QVERIFY(!t.configured());
        QVERIFY(!t.ensureToken());
        QVERIFY(server->requests().isEmpty());
    }

    void configuredFromFile()
    {
        QTemporaryDir dir;
        QFile::copy(qEnvironmentVariable("VELMO_SOURCE_DIR") + "/tests/gcloud/data/test-key.der",
                    dir.filePath("sa.der"));
        QFile conf(dir.filePath("velmo.conf"));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        // The key is named without a directory, next to the configuration file that refers to it.
        conf.write("[oauth]\nprivateKeyFile=sa.der\nserviceAccountEmail=" + QByteArray(kEmail) +
                   "\ntokenUrl=" + server->url("/token").toUtf8() + "\nscope=" + kScope + "\n");
        conf.close();
        qputenv("VELMO_CONFIG", conf.fileName().toLocal8Bit());
        VelmoConfig::global().reload();
        ServiceToken t;
        // The variable is removed and the configuration reloaded before the first check that could
        // return early, so later tests don't inherit it. It also shows that the token keeps its
        // own values: everything below works after the configuration it came from is gone.
        qunsetenv("VELMO_CONFIG");
        VelmoConfig::global().reload();
        QVERIFY(t.configured());
        QCOMPARE(t.credentials().keyLength, dataFile("test-key.der").size());
        QCOMPARE(t.signData(dataFile("known-answer.msg")), dataFile("known-answer.sig.b64").trimmed());
        server->setTokenReply(200, R"({"access_token":"cfg","expires_in":3600})");
        QVERIFY(t.ensureToken());
        QCOMPARE(t.accessToken(), QByteArray("cfg"));
    }

    // Both storage clients sign at the same time on two threads.
    void signsOnTwoThreads()
    {
        ServiceToken a(testCredentials(dataFile("test-key.der")), "http://127.0.0.1/token", kScope);
        ServiceToken b(testCredentials(dataFile("test-key.der")), "http://127.0.0.1/token", kScope);
        const QByteArray msg = dataFile("known-answer.msg");
        const QByteArray expected = dataFile("known-answer.sig.b64").trimmed();
        // Each flag is written by one thread only and read after both wait() calls, so neither
        // needs to be atomic.
        bool okA = true, okB = true;
        std::unique_ptr<QThread> ta(QThread::create([&] {
            for (int i = 0; i < 20; ++i)
                okA &= a.signData(msg) == expected;
        }));
        std::unique_ptr<QThread> tb(QThread::create([&] {
            // Twenty rounds make it likely that the two threads sign at the same moment. Each has
            // its own ServiceToken, so what is tested is state shared below the objects.
            for (int i = 0; i < 20; ++i)
                okB &= b.signData(msg) == expected;
        }));
        ta->start();
        tb->start();
        QVERIFY(ta->wait(30000) && tb->wait(30000));
        QVERIFY(okA && okB);
    }

    // Against the stand-in, which checks the header bytes, the claims and the
    // signature against the public half of its test key.
    void standIn_data()
    {
        QTest::addColumn<bool>("ownKey");
        QTest::addColumn<bool>("ok");
        QTest::newRow("the account's key") << false << true;
        QTest::newRow("another key") << true << false;
    }
    void standIn()
    {
        QFETCH(bool, ownKey);
        QFETCH(bool, ok);
        CloudSimFixture sim;
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        sim.setTokenLifetime(1800);
        // Created after start(), because the settings are read on construction. It serves only as
        // a source of address, scope and credentials; the token under test is built from them
        // below.
        ServiceToken fromConfig;
        QVERIFY(fromConfig.configured());
        ServiceAccountCredentials c = fromConfig.credentials();
        // The email stays the account's own and only the key changes, so a refusal comes from the
        // signature.
        if (ownKey) {
            c.key = dataFile("test-key.der");
            c.keyLength = c.key.size();
        }
        ServiceToken t(c, fromConfig.tokenUrl(), fromConfig.scope());
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        const bool result = t.ensureToken();
        const auto log = sim.requests("token");
        QVERIFY2(result == ok,
                 qPrintable(log.isEmpty() ? QString("no request")
                                          : QString("status %1 %2")
                                                .arg(log[0].status)
                                                .arg(QString::fromUtf8(log[0].body.left(300)))));
        QCOMPARE(log.size(), 1);
        if (ok) {
            QCOMPARE(log[0].status, 200);
            QVERIFY(!t.accessToken().isEmpty());
            // The real clock runs on between taking "before" and storing the reply, so up to two
            // seconds more are accepted.
            QVERIFY(t.tokenExpiry() >= quint32(before + 1800) && t.tokenExpiry() <= quint32(before + 1802));
            QVERIFY(t.ensureToken()); // reused
            QCOMPARE(sim.requests("token").size(), 1);
        } else {
            QVERIFY(log[0].status >= 400);
            QVERIFY(t.accessToken().isNull());
        }
    }

    // Every token request the stand-in answers yields the token, also when
    // the machine is busy and the caller's thread may wake before the worker
    // has stored the result (a caller that looked too early cancelled the
    // finished request and found no reply).
    void everyAnsweredRequestGivesAToken_data()
    {
        QTest::addColumn<bool>("plainThread");
        QTest::newRow("GUI thread") << false;
        QTest::newRow("plain thread") << true;
    }
    void everyAnsweredRequestGivesAToken()
    {
        QFETCH(bool, plainThread);
        CloudSimFixture sim;
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        ServiceToken t;
        QVERIFY(t.configured());

        // Other clients ask for tokens at the same time on their own threads:
        // a busy machine, where threads wake and get preempted at odd points.
        std::atomic<bool> stop{false};
        std::atomic<int> otherFailures{0};
        std::vector<std::unique_ptr<QThread>> others;
        // Also on an early return: the threads use the stand-in.
        const auto stopOthers = qScopeGuard([&] {
            stop = true;
            for (auto &o : others)
                o->wait();
        });
        for (int i = 0; i < qMax(4, QThread::idealThreadCount()); ++i) {
            others.emplace_back(QThread::create([&] {
                ServiceToken other;
                while (!stop)
                    if (!other.getToken())
                        ++otherFailures;
            }));
            others.back()->start();
        }

        // Whichever limit is reached first ends the loop. getToken() never reuses a token, so each
        // round is a real request.
        constexpr int kRounds = 1500;
        constexpr int kBudgetMs = 10000;
        int failures = 0;
        int rounds = 0;
        QElapsedTimer clock;
        clock.start();
        const auto loop = [&] {
            for (; rounds < kRounds && clock.elapsed() < kBudgetMs; ++rounds) {
                if (!t.getToken() || t.accessToken().isEmpty())
                    ++failures;
            }
        };
        if (plainThread) {
            std::unique_ptr<QThread> caller(QThread::create(loop));
            caller->start();
            // A round begun just before the time limit may still be waiting for its reply, hence
            // the extra 30 seconds. The join also makes the plain counters readable from this
            // thread.
            QVERIFY(caller->wait(kBudgetMs + 30000));
        } else {
            loop();
        }
        // The other threads must have finished before the log and their failure count are read, or
        // requests could still be under way.
        stop = true;
        for (auto &o : others)
            o->wait();

        // Enough requests to say anything (a sanitizer build on a loaded
        // machine manages far fewer than the plain build).
        QVERIFY2(rounds >= 10, qPrintable(QString("only %1 requests").arg(rounds)));
        for (const auto &r : sim.requests("token"))
            QCOMPARE(r.status, 200);
        QCOMPARE(otherFailures.load(), 0);
        QVERIFY2(failures == 0,
                 qPrintable(QString("%1 of %2 answered requests gave no token").arg(failures).arg(rounds)));
    }
};

// Provides a main() with a QCoreApplication and no GUI. The generated moc file has to be included
// below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TstToken)
#include "tst_token.moc"
