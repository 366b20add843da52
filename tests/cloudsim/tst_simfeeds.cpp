// The stand-in's outside-service routes through Qt's own HTTP client: what
// each accepts and refuses, the shapes it answers with, and its pictures.
#include "tests/harness/cloudsim.h"

#include "simfeeds.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QtTest>

namespace {

// Sends real HTTP requests to a simulator and checks the statuses, JSON shapes and pictures that
// come back. A helper turns each request into a blocking call: it runs a local event loop until
// the reply is finished, then copies status, body and content type into a plain value. The
// simulator is started once for the class and reset before each test and each data row. That reset
// is what allows a test to expect exactly one logged request.
struct Result
{
    int status = 0;
    QByteArray body;
    QByteArray contentType;
};

// Blocks for at most five seconds. If no response head has arrived by then, the status attribute
// is unset and converts to 0, which matches no expected status, so a silent server fails the test
// instead of hanging it.
Result get(const QString &url, const QList<QPair<QByteArray, QByteArray>> &headers = {}, const QByteArray &method = "GET")
{
    QNetworkAccessManager nam;
    // Strict parsing makes a badly escaped test URL invalid instead of quietly repairing it, so
    // the escapes in the rows below are sent as written.
    QNetworkRequest req{QUrl(url, QUrl::StrictMode)};
    for (const auto &h : headers)
        req.setRawHeader(h.first, h.second);
    // A custom verb would make Qt wait for a body after HEAD.
    QNetworkReply *reply = method == "HEAD" ? nam.head(req) : nam.sendCustomRequest(req, method);
    QEventLoop loop;
    // Connecting after the send is early enough, because the reply is finished from an event loop
    // and none runs before exec().
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    Result r;
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.body = reply->readAll();
    r.contentType = reply->rawHeader("Content-Type");
    // The manager is the reply's parent and lives only for this call, so the reply is deleted
    // first and everything needed is copied out before that.
    delete reply;
    return r;
}

} // namespace

using cloudsim::SimFeeds;

class TstSimFeeds : public QObject
{
    Q_OBJECT
    CloudSimFixture sim;

private slots:
    // If this check fails, Qt Test skips the remaining tests of the class.
    void initTestCase() { QVERIFY(sim.start()); }
    void init() { sim.reset(); }

    void routes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("route");
        // The keys are asked of the simulator, so the rows hold no copies that could drift from
        // what it accepts.
        const QByteArray hk = SimFeeds::headerKey();
        const QString fk = SimFeeds::forecastKey();
        const QString gk = SimFeeds::geocodingKey();
        const QByteArray bearer = QByteArray("Bearer ") + SimFeeds::microblogToken();
        QTest::newRow("forecast") << "/forecast/" + fk + "/25.77,-80.2" << QByteArray("x-api-key") << hk << 200 << "forecast";
        // The key in the path is right here and the header is absent; the next row reverses this,
        // so each 403 can come from one key only.
        QTest::newRow("forecast without header key") << "/forecast/" + fk + "/25.77,-80.2" << QByteArray() << QByteArray() << 403 << "forecast";
        QTest::newRow("forecast wrong key") << "/forecast/00000000000000000000000000000000/1,2" << QByteArray("x-api-key") << hk << 403 << "forecast";
        // Both keys are right, so the 400 comes from the coordinates alone.
        QTest::newRow("forecast bad place") << "/forecast/" + fk + "/north,south" << QByteArray("x-api-key") << hk << 400 << "forecast";
        QTest::newRow("geocode") << "/maps/api/geocode/json?address=Zip%20Code%2033101&key=" + gk << QByteArray() << QByteArray() << 200 << "geocode";
        QTest::newRow("photos") << "/services/feeds/photos_public.gne?tags=home&format=json" << QByteArray() << QByteArray() << 200 << "photos";
        // The hash sign is written as %23, since a bare one would start a fragment and never reach
        // the server.
        QTest::newRow("microblog") << "/1.1/search/tweets.json?from=&count=2&include_entities=false&q=%23nike" << QByteArray("Authorization") << bearer << 200 << "microblog";
        QTest::newRow("microblog without token") << "/1.1/search/tweets.json?q=x" << QByteArray() << QByteArray() << 401 << "microblog";
        QTest::newRow("microblog empty phrase") << "/1.1/search/tweets.json?q=" << QByteArray("Authorization") << bearer << 400 << "microblog";
        QTest::newRow("rss") << "/rss/top.xml" << QByteArray() << QByteArray() << 200 << "rss";
        QTest::newRow("picture") << "/photos/p1_b.png" << QByteArray() << QByteArray() << 200 << "picture";
        QTest::newRow("picture not png") << "/photos/p1_b.gif" << QByteArray() << QByteArray() << 404 << "picture";
    }
    void routes()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, header);
        QFETCH(QByteArray, value);
        QFETCH(int, status);
        QFETCH(QString, route);
        QList<QPair<QByteArray, QByteArray>> headers;
        // An empty header name in a row means that the request is sent without an extra header.
        if (!header.isEmpty())
            headers << qMakePair(header, value);
        const Result r = get(sim.baseUrl() + path, headers);
        QCOMPARE(r.status, status);
        const auto seen = sim.requests(route);
        // Refused requests are logged under their route too, so the count is 1 for the 400, 401,
        // 403 and 404 rows as well.
        QCOMPARE(seen.size(), 1);
    }

    void forecastShape()
    {
        const Result r = get(sim.baseUrl() + "/forecast/" + SimFeeds::forecastKey() + "/10,20",
                             {{"x-api-key", SimFeeds::headerKey()}});
        const QJsonObject o = QJsonDocument::fromJson(r.body).object();
        QCOMPARE(o.value("currently").toObject().value("temperature").toDouble(), 71.6);
        const QJsonArray days = o.value("daily").toObject().value("data").toArray();
        QCOMPARE(days.size(), 8);
        // Each day starts at the place's midnight.
        const qint64 off = qint64(o.value("offset").toInt()) * 3600;
        for (const QJsonValue &d : days)
            QCOMPARE((qint64(d.toObject().value("time").toDouble()) + off) % 86400, qint64(0));
    }

    void photoFeedIsWrapped()
    {
        const Result r = get(sim.baseUrl() + "/services/feeds/photos_public.gne?tags=home&format=json");
        QVERIFY(r.body.startsWith("jsonFlickrFeed("));
        QVERIFY(r.body.endsWith(")"));
        // The wrapper's opening is 15 characters long and the closing bracket is one more, hence
        // 16 off the size.
        const QJsonObject o = QJsonDocument::fromJson(r.body.mid(15, r.body.size() - 16)).object();
        const QJsonArray items = o.value("items").toArray();
        QCOMPARE(items.size(), 2);
        const QString author = items[0].toObject().value("author").toString();
        // The name sits behind 20 characters and before 2, so a 25-character author leaves the 3
        // of Ann.
        QCOMPARE(author.mid(20, author.size() - 22), QString("Ann"));
        // Without format=json the service answers in XML.
        const Result x = get(sim.baseUrl() + "/services/feeds/photos_public.gne?tags=home");
        QVERIFY(x.body.startsWith("<?xml"));
    }

    void picturesDecode_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::newRow("big") << "a_b.png" << QSize(640, 480);
        QTest::newRow("medium") << "a_m.png" << QSize(240, 180);
        QTest::newRow("small") << "a_s.png" << QSize(72, 72);
        QTest::newRow("other") << "a.png" << QSize(320, 240);
    }
    void picturesDecode()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        const Result r = get(sim.baseUrl() + "/photos/" + name);
        QCOMPARE(r.contentType, QByteArray("image/png"));
        const QImage img = QImage::fromData(r.body, "PNG");
        // Data that does not decode gives a null image of size 0 by 0, so this comparison also
        // catches a broken picture.
        QCOMPARE(img.size(), size);
        // HEAD gives the length without the body.
        const Result h = get(sim.baseUrl() + "/photos/" + name, {}, "HEAD");
        QCOMPARE(h.status, 200);
        QVERIFY(h.body.isEmpty());
    }
};

// Decoding a QImage needs no window system, so the test runs without a display.
QTEST_GUILESS_MAIN(TstSimFeeds)
#include "tst_simfeeds.moc"
