#pragma once

#include "simhttp.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>

// The outside web services that screen components read: a weather forecast,
// postal-code geocoding, a public photo feed, a microblog search and RSS news
// feeds, with generated pictures. Served on the stand-in's port beside the
// cloud routes; faults aim at them by route name like any other route.
//
// Routes and what each checks:
//   forecast   GET /forecast/<forecast key>/<lat>,<lon>; header "x-api-key" =
//              the header key (else 403 {"error"}); wrong forecast key 403;
//              lat/lon not numbers 400. JSON: latitude, longitude, timezone,
//              offset (hours), currently{time,summary,icon,temperature},
//              daily{data:[8 x {time (the place's local midnight), icon,
//              summary, temperatureMin, temperatureMax}]}.
//   geocode    GET /maps/api/geocode/json?address=..&key=..; a wrong key gives
//              200 {"status":"REQUEST_DENIED","results":[]}; the postal code is
//              what follows "Zip Code" (blanks trimmed); unknown: ZERO_RESULTS.
//   photos     GET /services/feeds/photos_public.gne?tags=a,b&format=json;
//              without format=json the service answers Atom XML. JSON is
//              wrapped as "jsonFlickrFeed(" + object + ")"; items carry title,
//              link, media.m (".../photos/<id>_m.png"), author
//              ("nobody@photo.test (\"<name>\")"), tags; all tags must match.
//   picture    GET /photos/<name>.png: a generated PNG, 640x480 for "_b",
//              240x180 for "_m", 72x72 for "_s", else 320x240. A name listed
//              in "pictureSizes" answers GET with that many bytes (a PNG head
//              and padding) and HEAD with the "head" length when one is
//              given (a server that lies), or 405 when "head" is -1.
//   microblog  GET /1.1/search/tweets.json?q=..&count=..; "Authorization:
//              Bearer <token>" with the configured token (else 401 with
//              {"errors":[{"code":89,...}]}); empty q 400 (code 25); statuses
//              whose text contains q (case-insensitive), at most count.
//   rss        GET /rss/<name>: RSS 2.0 with the Media RSS namespace; items
//              with media:content, pubDate in the RFC 822 form with "GMT".
//
// Control (JSON, on the stand-in's control API):
//   POST /__control/feeds   any of {"forecast": object served as is,
//       "temperature", "summary", "icon", "offset" (hours),
//       "places": {code: {"address","lat","lng"}},
//       "photos": [{"id","title","author","tags","media"}],
//       "posts": [{"text","name","screen_name","image","url","created_at"}],
//       "news": [{"title","description","link","image","pubDate" | "ageMinutes"}],
//       "pictureSizes": {"<name>.png": {"get": bytes, "head": bytes}}}
//   DELETE /__control/feeds  back to the defaults
namespace cloudsim {

class SimFeeds : public QObject
{
    Q_OBJECT
public:
    explicit SimFeeds(QObject *parent = nullptr);

    // Test-only keys; they stand for no real credentials.
    static const char *forecastKey();
    static const char *headerKey();
    static const char *geocodingKey();
    static const char *microblogToken();

    // The route name of a feed request, or empty.
    static QString routeOf(const HttpRequest &r);
    static bool isFeedRoute(const QString &route);
    // INI sections that point the program at these routes.
    static QString configText(const QString &baseUrl);

    HttpResponse handle(const QString &route, const HttpRequest &r, qint64 nowSecs);
    HttpResponse control(const HttpRequest &r);
    void reset();

private:
    HttpResponse forecast(const HttpRequest &r, qint64 now);
    HttpResponse geocode(const HttpRequest &r);
    HttpResponse photos(const HttpRequest &r, const QByteArray &base);
    HttpResponse picture(const HttpRequest &r);
    HttpResponse microblog(const HttpRequest &r, const QByteArray &base, qint64 now);
    HttpResponse rss(const QByteArray &base, qint64 now);

    QJsonObject forecastOverride;
    double temperature = 71.6;
    QString summary;
    QString icon;
    int offsetHours = -5;
    QJsonObject places;
    QJsonArray photoItems;
    QJsonArray posts;
    QJsonArray news;
    QJsonObject pictureSizes;
    bool customPhotos = false, customPosts = false, customNews = false;
};

// A PNG of the given size: a colour band pattern derived from seed.
QByteArray generatedPng(int width, int height, uint seed);

} // namespace cloudsim
