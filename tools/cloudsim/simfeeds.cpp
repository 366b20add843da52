/*
 * Answers the simulated feed requests from in-memory state: reset() fills it with defaults,
 * control() edits it, and the route handlers only read it. A request is first named by routeOf(),
 * then handle() checks its method and passes it to the handler of that name, which checks keys and
 * parameters and builds the response. Time comes in as an argument, so forecast days and item
 * dates follow the caller's clock. Photo, post and news items link back to /photos/ on the same
 * host, where picture() draws the image with generatedPng(), and that relies on pngChunk() and
 * crc32() below.
 */
#include "simfeeds.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QLocale>
#include <QUrl>
#include <QtEndian>
#include <cmath>

namespace cloudsim {

static const char jsonType[] = "application/json; charset=UTF-8";

// QJsonDocument holds only an array or an object at its top level, hence the two branches. A plain
// string or number passed as v would turn into an empty object and go out as "{}".
static HttpResponse json(int status, const QJsonValue &v)
{
    HttpResponse r;
    r.status = status;
    r.setHeader("Content-Type", jsonType);
    r.body = v.isArray() ? QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact)
                         : QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
    return r;
}

// Serves element text and double-quoted attribute values alike, because toHtmlEscaped() replaces
// the double quote as well as <, > and &. It escapes the whole string, so it must be applied once,
// to raw text.
static QByteArray xmlText(const QString &s)
{
    return s.toHtmlEscaped().toUtf8();
}

SimFeeds::SimFeeds(QObject *parent) : QObject(parent)
{
    reset();
}

// The handlers compare against these functions and configText() writes out the same values, so a
// key changed here stays matched on both sides.
const char *SimFeeds::forecastKey() { return "0f1e2d3c4b5a69788796a5b4c3d2e1f0"; }
const char *SimFeeds::headerKey() { return "a1b2c3d4e5f60718293a4b5c6d7e8f90"; }
const char *SimFeeds::geocodingKey() { return "cloudsim-test-only-geocoding-key-000000"; }
const char *SimFeeds::microblogToken()
{
    // 101 characters, like the service's application tokens.
    return "AAAAAAAAAAAAAAAAAAAAAcloudsimTestOnlyMicroblogBearerTokenxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx";
}

// The names returned here are the ones handle() dispatches on and isFeedRoute() lists; a new route
// has to be added in all three. A path that belongs to no feed gives a null string.
QString SimFeeds::routeOf(const HttpRequest &r)
{
    const QByteArray &p = r.path;
    if (p.startsWith("/forecast/"))
        return "forecast";
    if (p == "/maps/api/geocode/json")
        return "geocode";
    if (p == "/services/feeds/photos_public.gne")
        return "photos";
    if (p.startsWith("/photos/"))
        return "picture";
    if (p == "/1.1/search/tweets.json")
        return "microblog";
    if (p.startsWith("/rss/"))
        return "rss";
    return QString();
}

bool SimFeeds::isFeedRoute(const QString &route)
{
    static const QStringList names{"forecast", "geocode", "photos", "picture", "microblog", "rss"};
    return names.contains(route);
}

// The news entry is a complete feed address while the other url entries hold just the base. The
// name "top.xml" has no influence on the answer: routeOf() looks only at the "/rss/" prefix and
// rss() never sees the path.
QString SimFeeds::configText(const QString &b)
{
    QString t;
    t += "\n[weather]\n";
    t += "forecastUrl=" + b + "\n";
    t += QStringLiteral("forecastKey=") + forecastKey() + "\n";
    t += QStringLiteral("headerKey=") + headerKey() + "\n";
    t += "\n[geocoding]\n";
    t += "url=" + b + "\n";
    t += QStringLiteral("key=") + geocodingKey() + "\n";
    t += "\n[photos]\n";
    t += "url=" + b + "\n";
    t += "\n[microblog]\n";
    t += "url=" + b + "\n";
    t += QStringLiteral("demoToken=") + microblogToken() + "\n";
    t += "\n[news]\n";
    t += "feedUrl=" + b + "/rss/top.xml\n";
    return t;
}

// The constructor and a DELETE on the control route both come through here, so this is where the
// defaults live. State that control() can change must also be set here, or it would survive a
// DELETE and leak into the next test.
void SimFeeds::reset()
{
    pictureSizes = QJsonObject();
    forecastOverride = QJsonObject();
    temperature = 71.6;
    summary = "Partly Cloudy";
    icon = "partly-cloudy-day";
    offsetHours = -5;
    // The keys are the bare postal codes that geocode() looks up after stripping its prefix.
    places = QJsonObject{
        {"33101", QJsonObject{{"address", "Miami, FL 33101, USA"}, {"lat", 25.7791}, {"lng", -80.1978}}},
        {"10001", QJsonObject{{"address", "New York, NY 10001, USA"}, {"lat", 40.7506}, {"lng", -73.9972}}}};
    photoItems = QJsonArray{
        QJsonObject{{"id", "p1"}, {"title", "Kitchen window"}, {"author", "Ann"}, {"tags", "home kitchen"}},
        QJsonObject{{"id", "p2"}, {"title", "Garden bench"}, {"author", "Ben"}, {"tags", "home garden"}},
        QJsonObject{{"id", "p3"}, {"title", "Harbour at dusk"}, {"author", "Cleo"}, {"tags", "sea"}}};
    posts = QJsonArray{
        QJsonObject{{"text", "New running shoes #nike are in the shop"}, {"name", "Shop Floor"},
                    {"screen_name", "shopfloor"}},
        QJsonObject{{"text", "Morning run done, #nike laces held up"}, {"name", "Dana Runner"},
                    {"screen_name", "danaruns"}},
        QJsonObject{{"text", "Lunch specials today: soup and bread"}, {"name", "Corner Cafe"},
                    {"screen_name", "cornercafe"}}};
    // The items cover the cases rss() has to render: markup with two links, inline markup, an age
    // of 30 * 60 = 1800 minutes that puts the date 30 hours back, and an item without an image,
    // which gets no media:content element.
    news = QJsonArray{
        QJsonObject{{"title", "Harbour festival opens"},
                    {"description", "<p>Boats and music all weekend. <a href=\"http://news.test/a\">Read more</a> "
                                    "about the <a href=\"http://news.test/b\">programme</a>.</p>"},
                    {"link", "http://news.test/1"},
                    {"image", "n1_m"},
                    {"ageMinutes", 30}},
        QJsonObject{{"title", "New tram line"},
                    {"description", "The line opens in <b>spring</b>."},
                    {"link", "http://news.test/2"},
                    {"image", "n2_m"},
                    {"ageMinutes", 90}},
        QJsonObject{{"title", "Market hall restored"},
                    {"description", "Work on the roof is finished."},
                    {"link", "http://news.test/3"},
                    {"image", "n3_m"},
                    {"ageMinutes", 30 * 60}},
        QJsonObject{{"title", "An item without a picture"},
                    {"description", "Not listed by the screens."},
                    {"link", "http://news.test/4"},
                    {"ageMinutes", 10}}};
}

// Applies only the keys present in the body, so successive POSTs add up until a DELETE. Parsing is
// checked before the first assignment, so malformed JSON gives 400 and leaves the state as it was.
HttpResponse SimFeeds::control(const HttpRequest &r)
{
    if (r.method == "DELETE") {
        reset();
        return json(200, QJsonObject{{"ok", true}});
    }
    if (r.method != "POST")
        return json(405, QJsonObject{{"error", "method"}});
    QJsonParseError err;
    // A valid document that is not an object, such as an array, yields an empty object here: the
    // answer is then 200 and nothing changes.
    const QJsonObject o = QJsonDocument::fromJson(r.body, &err).object();
    if (err.error != QJsonParseError::NoError)
        return json(400, QJsonObject{{"error", err.errorString()}});
    // Sending an empty object switches the override off again, since forecast() uses it only when
    // it is not empty.
    if (o.contains("forecast"))
        forecastOverride = o.value("forecast").toObject();
    if (o.contains("temperature"))
        temperature = o.value("temperature").toDouble();
    if (o.contains("summary"))
        summary = o.value("summary").toString();
    if (o.contains("icon"))
        icon = o.value("icon").toString();
    // Whole hours only: toInt() gives 0 for a fractional number such as 5.5.
    if (o.contains("offset"))
        offsetHours = o.value("offset").toInt();
    // Places are merged by code, so the default ones stay available unless a POST names the same
    // code. The lists and pictureSizes are replaced as a whole.
    const QJsonObject morePlaces = o.value("places").toObject();
    for (auto it = morePlaces.begin(); it != morePlaces.end(); ++it)
        places.insert(it.key(), it.value());
    if (o.contains("photos"))
        photoItems = o.value("photos").toArray();
    if (o.contains("posts"))
        posts = o.value("posts").toArray();
    if (o.contains("news"))
        news = o.value("news").toArray();
    if (o.contains("pictureSizes"))
        pictureSizes = o.value("pictureSizes").toObject();
    return json(200, QJsonObject{{"ok", true}});
}

// The method check applies to all feeds, and HEAD runs the same handler as GET; picture() alone
// tells the two apart.
HttpResponse SimFeeds::handle(const QString &route, const HttpRequest &r, qint64 now)
{
    if (r.method != "GET" && r.method != "HEAD")
        return json(405, QJsonObject{{"error", "Method Not Allowed"}});
    // Links are built on the host name the client itself used, so they lead back to this server
    // whatever address or port it was reached by.
    const QByteArray base = "http://" + r.header("Host");
    if (route == "forecast")
        return forecast(r, now);
    if (route == "geocode")
        return geocode(r);
    if (route == "photos")
        return photos(r, base);
    if (route == "picture")
        return picture(r);
    if (route == "microblog")
        return microblog(r, base, now);
    // Reached by any name not matched above, not just "rss", so callers should pass a name for
    // which isFeedRoute() is true.
    return rss(base, now);
}

// The checks run in a fixed order: header key, path shape and path key, then location. The
// override comes after them, so even a canned forecast needs valid keys and coordinates.
HttpResponse SimFeeds::forecast(const HttpRequest &r, qint64 now)
{
    if (r.header("x-api-key") != headerKey())
        return json(403, QJsonObject{{"error", "Forbidden: missing or wrong x-api-key"}});
    const QList<QByteArray> segs = r.path.split('/'); // "", "forecast", key, "lat,lon"
    if (segs.size() != 4 || segs[2] != forecastKey())
        return json(403, QJsonObject{{"code", 403}, {"error", "permission denied"}});
    const QList<QByteArray> ll = percentDecode(segs[3]).split(',');
    bool okLat = false, okLon = false;
    const double lat = ll.value(0).toDouble(&okLat);
    const double lon = ll.value(1).toDouble(&okLon);
    if (ll.size() != 2 || !okLat || !okLon || std::fabs(lat) > 90 || std::fabs(lon) > 180)
        return json(400, QJsonObject{{"code", 400}, {"error", "The given location is invalid."}});
    if (!forecastOverride.isEmpty())
        return json(200, forecastOverride);

    static const char *icons[] = {"clear-day", "rain", "cloudy", "snow", "partly-cloudy-day", "fog", "wind",
                                  "thunderstorm"};
    const qint64 off = qint64(offsetHours) * 3600;
    // Shift to local time, cut to a whole day, shift back to UTC. With now = 1000000 and offset
    // -5, off is -18000: 982000 / 86400 = 11 days, 11 * 86400 = 950400, and adding 18000 gives
    // 968400, the UTC second at which the local day began.
    const qint64 localMidnight = ((now + off) / 86400) * 86400 - off;
    QJsonArray days;
    for (int d = 0; d < 8; ++d) {
        days.append(QJsonObject{{"time", double(localMidnight + d * 86400)},
                                {"icon", icons[d % 8]},
                                {"summary", QString("Day %1").arg(d)},
                                {"temperatureMin", 60.4 + d},
                                {"temperatureMax", 75.5 + d}});
    }
    // Etc/GMT zone names carry the opposite sign of the offset: -5 hours is "Etc/GMT+5" and +2
    // hours is "Etc/GMT-2". Zero gives "Etc/GMT+0".
    QJsonObject o{{"latitude", lat},
                  {"longitude", lon},
                  {"timezone", QString("Etc/GMT%1%2").arg(offsetHours > 0 ? "-" : "+").arg(std::abs(offsetHours))},
                  {"offset", offsetHours},
                  {"currently", QJsonObject{{"time", double(now)},
                                            {"summary", summary},
                                            {"icon", icon},
                                            {"temperature", temperature}}},
                  {"daily", QJsonObject{{"data", days}}}};
    return json(200, o);
}

// A refused key and an unknown code are both reported with HTTP 200 and a status word in the body,
// so a client has to read "status" to notice them. Only a blank address gives 400.
HttpResponse SimFeeds::geocode(const HttpRequest &r)
{
    if (r.queryItem("key") != geocodingKey())
        return json(200, QJsonObject{{"status", "REQUEST_DENIED"},
                                     {"error_message", "The provided API key is invalid."},
                                     {"results", QJsonArray()}});
    QString address = QString::fromUtf8(r.queryItem("address"));
    if (address.trimmed().isEmpty())
        return json(400, QJsonObject{{"status", "INVALID_REQUEST"}, {"results", QJsonArray()}});
    // The prefix is 8 characters long: "Zip Code 33101" leaves " 33101", and the trim below makes
    // it "33101". The bare prefix passes the blank check above and ends as an empty code, which
    // the default places answer with ZERO_RESULTS.
    if (address.startsWith("Zip Code"))
        address = address.mid(8);
    const QString code = address.trimmed();
    if (!places.contains(code))
        return json(200, QJsonObject{{"status", "ZERO_RESULTS"}, {"results", QJsonArray()}});
    const QJsonObject p = places.value(code).toObject();
    QJsonObject result{{"formatted_address", p.value("address")},
                       {"geometry", QJsonObject{{"location", QJsonObject{{"lat", p.value("lat")},
                                                                          {"lng", p.value("lng")}}}}}};
    return json(200, QJsonObject{{"status", "OK"}, {"results", QJsonArray{result}}});
}

// Filters the items first and picks the output format afterwards, so JSON and Atom list the same
// photos.
HttpResponse SimFeeds::photos(const HttpRequest &r, const QByteArray &base)
{
    QStringList wanted;
    for (const QString &t : QString::fromUtf8(r.queryItem("tags")).split(',', Qt::SkipEmptyParts))
        wanted << t.trimmed().toLower();
    QJsonArray items;
    for (const QJsonValue &v : photoItems) {
        const QJsonObject p = v.toObject();
        const QStringList tags = p.value("tags").toString().toLower().split(' ', Qt::SkipEmptyParts);
        // An item must carry every wanted tag as a whole word, compared in lower case. With the
        // defaults "home" matches p1 and p2, "home,garden" only p2. Without tags the loop does not
        // run and all items are listed.
        bool all = true;
        for (const QString &t : wanted)
            all = all && tags.contains(t);
        if (!all)
            continue;
        // An item's own "media" address wins; otherwise the address ends in "_m.png", which
        // picture() answers with the 240x180 size.
        const QString id = p.value("id").toString();
        const QString media =
            p.contains("media") ? p.value("media").toString() : QString::fromUtf8(base) + "/photos/" + id + "_m.png";
        items.append(QJsonObject{{"title", p.value("title")},
                                 {"link", QString::fromUtf8(base) + "/photos/" + id},
                                 {"media", QJsonObject{{"m", media}}},
                                 {"author", "nobody@photo.test (\"" + p.value("author").toString() + "\")"},
                                 {"tags", p.value("tags")}});
    }
    HttpResponse resp;
    if (r.queryItem("format") != "json") {
        resp.setHeader("Content-Type", "application/atom+xml; charset=utf-8");
        QByteArray x = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<feed xmlns=\"http://www.w3.org/2005/Atom\">"
                       "<title>Uploads</title>";
        for (const QJsonValue &v : items)
            x += "<entry><title>" + xmlText(v.toObject().value("title").toString()) + "</title></entry>";
        resp.body = x + "</feed>\n";
        return resp;
    }
    QJsonObject feed{{"title", "Uploads"}, {"link", QString::fromUtf8(base) + "/photos/"}, {"items", items}};
    resp.setHeader("Content-Type", "application/javascript; charset=utf-8");
    // The body is a function call around the object, not plain JSON, so a client has to strip the
    // wrapper before parsing.
    resp.body = "jsonFlickrFeed(" + QJsonDocument(feed).toJson(QJsonDocument::Indented) + ")";
    return resp;
}

// A name listed in pictureSizes is answered from that table, with the byte count it asks for;
// other names get a complete PNG whose dimensions depend on the suffix.
HttpResponse SimFeeds::picture(const HttpRequest &r)
{
    // 8 is the length of "/photos/". The size test refuses a bare ".png", so at least one
    // character precedes the extension.
    const QByteArray name = r.path.mid(8);
    if (!name.endsWith(".png") || name.size() < 5)
        return json(404, QJsonObject{{"error", "Not Found"}});
    // The key is the name as it stands in the path, extension included. An entry that is an empty
    // object counts as not listed.
    const QJsonObject sized = pictureSizes.value(QString::fromUtf8(name)).toObject();
    if (!sized.isEmpty()) {
        // -2 stands for "no head given" and is kept apart from -1, which asks for a 405. With -2 a
        // HEAD request falls through to the GET branch below.
        const qint64 head = sized.contains("head") ? qint64(sized.value("head").toDouble()) : -2;
        HttpResponse resp;
        resp.setHeader("Content-Type", "image/png");
        if (r.method == "HEAD") {
            if (head == -1)
                return json(405, QJsonObject{{"error", "Method Not Allowed"}});
            if (head >= 0) {
                // The length is set by hand and the body stays empty, so the announced size may
                // differ from what GET delivers.
                resp.setHeader("Content-Length", QByteArray::number(head));
                return resp;
            }
        }
        const qint64 bytes = qMax<qint64>(0, qint64(sized.value("get").toDouble()));
        // At most the first 64 bytes are real PNG data, enough for the signature and the IHDR
        // chunk; zeros fill the rest. A "get" of 1000 gives 64 bytes of PNG and 936 zeros, a "get"
        // of 10 only the first 10 bytes of the signature. A missing or negative "get" gives an
        // empty body.
        QByteArray body = generatedPng(8, 8, 1).left(int(qMin<qint64>(bytes, 64)));
        body.append(QByteArray(int(bytes - body.size()), '\0'));
        resp.body = body;
        return resp;
    }
    int w = 320, h = 240;
    if (name.endsWith("_b.png"))
        w = 640, h = 480;
    else if (name.endsWith("_m.png"))
        w = 240, h = 180;
    else if (name.endsWith("_s.png"))
        w = 72, h = 72;
    // The sizes differ but the picture does not: one seed per photo.
    const QByteArray stem = name.left(name.lastIndexOf('_') > 0 ? name.lastIndexOf('_') : name.size() - 4);
    HttpResponse resp;
    resp.setHeader("Content-Type", "image/png");
    // The stem drops the size suffix, or just the extension when there is no underscore:
    // "p1_m.png", "p1_b.png" and "p1.png" all give "p1", hence the same seed and colours.
    resp.body = generatedPng(w, h, qHash(stem));
    return resp;
}

// The token is checked before the query, so a request lacking both gets 401. Matches keep the
// order of the stored posts.
HttpResponse SimFeeds::microblog(const HttpRequest &r, const QByteArray &base, qint64 now)
{
    if (r.header("Authorization") != QByteArray("Bearer ") + microblogToken())
        return json(401, QJsonObject{{"errors", QJsonArray{QJsonObject{{"code", 89},
                                                                       {"message", "Invalid or expired token."}}}}});
    const QString q = QString::fromUtf8(r.queryItem("q"));
    if (q.isEmpty())
        return json(400, QJsonObject{{"errors", QJsonArray{QJsonObject{
                                                    {"code", 25}, {"message", "Query parameters are missing."}}}}});
    bool okCount = false;
    // A count that is missing, not a number or not positive becomes 15, and search_metadata
    // reports the count actually used.
    int count = r.queryItem("count").toInt(&okCount);
    if (!okCount || count <= 0)
        count = 15;
    QJsonArray statuses;
    // Counts only the matches that have no created_at of their own. Each is dated 10 minutes
    // before the previous one: the first at now - 600, the second at now - 1200, so the list runs
    // from newest to oldest.
    int n = 0;
    for (const QJsonValue &v : posts) {
        const QJsonObject p = v.toObject();
        if (!p.value("text").toString().contains(q, Qt::CaseInsensitive))
            continue;
        if (statuses.size() >= count)
            break;
        const QString screen = p.value("screen_name").toString();
        // The C locale keeps day and month names English whatever the system language. The literal
        // +0000 is correct because the time is formatted in UTC.
        const QString created =
            p.contains("created_at")
                ? p.value("created_at").toString()
                : QLocale::c().toString(QDateTime::fromSecsSinceEpoch(now - 600 * ++n, Qt::UTC),
                                        "ddd MMM dd hh:mm:ss +0000 yyyy");
        statuses.append(QJsonObject{
            {"created_at", created},
            {"text", p.value("text")},
            {"user", QJsonObject{{"name", p.value("name")},
                                 {"screen_name", screen},
                                 {"profile_image_url", p.contains("image") ? p.value("image").toString()
                                                                           : QString::fromUtf8(base) + "/photos/"
                                                                                 + screen + "_s.png"},
                                 {"url", p.value("url").toString()}}}});
    }
    return json(200, QJsonObject{{"statuses", statuses},
                                 {"search_metadata", QJsonObject{{"count", count}, {"query", q}}}});
}

// Every stored item is listed, in stored order and not sorted by date.
HttpResponse SimFeeds::rss(const QByteArray &base, qint64 now)
{
    QByteArray x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<rss version=\"2.0\" xmlns:media=\"http://search.yahoo.com/mrss/\">\n<channel>\n"
                   "<title>Stand-in news</title><link>http://news.test/</link>"
                   "<description>Generated news</description>\n";
    for (const QJsonValue &v : news) {
        const QJsonObject n = v.toObject();
        // A pubDate that is present is used as given, even when empty; ageMinutes counts only
        // without one, and if both are missing the item is dated now. " GMT" is added after
        // formatting because an M inside the format string would be read as the month.
        QString date = n.value("pubDate").toString();
        if (!n.contains("pubDate"))
            date = QLocale::c().toString(
                       QDateTime::fromSecsSinceEpoch(now - qint64(n.value("ageMinutes").toInt()) * 60, Qt::UTC),
                       "ddd, dd MMM yyyy hh:mm:ss")
                   + " GMT";
        x += "<item><title>" + xmlText(n.value("title").toString()) + "</title>";
        x += "<link>" + xmlText(n.value("link").toString()) + "</link>";
        // The description may hold HTML. Escaping sends it as text, so "<b>" travels as
        // "&lt;b&gt;" and the reader gets the markup back after XML parsing.
        x += "<description>" + xmlText(n.value("description").toString()) + "</description>";
        x += "<pubDate>" + xmlText(date) + "</pubDate>";
        const QString image = n.value("image").toString();
        if (!image.isEmpty()) {
            // A colon marks a full address, which is used unchanged. A plain name such as "n1_m"
            // becomes <base>/photos/n1_m.png.
            const QString url = image.contains(':') ? image : QString::fromUtf8(base) + "/photos/" + image + ".png";
            x += "<media:content url=\"" + xmlText(url) + "\" medium=\"image\"/>";
        }
        x += "</item>\n";
    }
    x += "</channel>\n</rss>\n";
    HttpResponse resp;
    resp.setHeader("Content-Type", "application/rss+xml; charset=UTF-8");
    resp.body = x;
    return resp;
}

// The CRC-32 that PNG requires, in its bit-reversed form, handling one byte per table lookup. The
// table is built on the first call and reused later.
static quint32 crc32(const QByteArray &data)
{
    static quint32 table[256];
    static bool ready = false;
    if (!ready) {
        for (quint32 n = 0; n < 256; ++n) {
            // Entry n is the result of pushing the byte n through eight single-bit steps; entry 1
            // comes out as 0x77073096.
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        ready = true;
    }
    // The register starts with all bits set and is inverted at the end, as PNG prescribes. Without
    // either step, readers would reject the chunks.
    quint32 c = 0xFFFFFFFFu;
    for (char ch : data)
        c = table[(c ^ quint8(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Lays out one chunk as length, type, data and checksum, with both numbers big-endian. The length
// counts the data alone while the checksum covers type and data, so an empty IEND chunk has length
// 0 but still a non-zero checksum.
static QByteArray pngChunk(const char *type, const QByteArray &data)
{
    QByteArray out(4, 0);
    qToBigEndian<quint32>(quint32(data.size()), out.data());
    const QByteArray body = QByteArray(type) + data;
    out += body;
    QByteArray crc(4, 0);
    qToBigEndian<quint32>(crc32(body), crc.data());
    return out + crc;
}

// Builds the whole file in memory: signature, IHDR, one IDAT with all rows, IEND. Equal arguments
// give the same pixels. Width and height must be positive, since PNG does not allow zero.
QByteArray generatedPng(int width, int height, uint seed)
{
    // Each channel lies in 60..219 and its inverse in 36..195. The divisions let the channels vary
    // separately: seed 1000 gives 100, 202 and 80, with 155, 53 and 175 as the other band's
    // colour.
    const int r0 = 60 + seed % 160, g0 = 60 + (seed / 7) % 160, b0 = 60 + (seed / 49) % 160;
    QByteArray raw;
    raw.reserve((width * 3 + 1) * height);
    for (int y = 0; y < height; ++y) {
        // Each PNG row starts with a filter type byte, 0 for unfiltered. This is the + 1 in the
        // reserve above: a 240x180 picture takes (240 * 3 + 1) * 180 = 129780 bytes before
        // compression.
        raw.append(char(0));
        for (int x = 0; x < width; ++x) {
            // The bands run diagonally and are 24 pixels wide: x + y from 0 to 23 takes the
            // inverse colour, 24 to 47 the seed colour, then it repeats. An 8x8 picture reaches
            // only 14 and is a single colour.
            const bool band = ((x + y) / 24) % 2;
            raw.append(char(band ? r0 : 255 - r0));
            raw.append(char(band ? g0 : 255 - g0));
            raw.append(char(band ? b0 : 255 - b0));
        }
    }
    // The array starts zeroed, and the last three bytes stay that way: deflate compression,
    // standard filtering, no interlacing.
    QByteArray ihdr(13, 0);
    qToBigEndian<quint32>(quint32(width), ihdr.data());
    qToBigEndian<quint32>(quint32(height), ihdr.data() + 4);
    ihdr[8] = 8; // bit depth
    ihdr[9] = 2; // RGB
    // qCompress() puts a 4-byte length of its own before the zlib stream. IDAT must begin with the
    // zlib stream itself, so those bytes are cut off.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr) + pngChunk("IDAT", qCompress(raw).mid(4))
           + pngChunk("IEND", QByteArray());
}

} // namespace cloudsim
