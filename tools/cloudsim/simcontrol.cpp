/*
 * Maps a request below /__control onto calls on SimServer or SimFeeds and wraps the outcome as an
 * HTTP response. controlResponse() cuts off the prefix, parses the body as JSON unless it is an
 * object upload, and runs the first entry of the route table whose path and method both match. The
 * handlers keep no state of their own; what they need reaches them in a Call that refers to the
 * server, the feeds and the request. A call with nothing to report answers {"ok":true}, and a
 * refused one answers a JSON object with an "error" key.
 */
#include "simcontrol.h"
#include "simdb.h"
#include "simfeeds.h"
#include "simreply.h"
#include "simserver.h"

#include <QJsonArray>
#include <functional>

namespace cloudsim {

namespace {

// Holds references and lives on the stack of controlResponse(), so a handler must not keep it past
// its own return.
struct Call
{
    SimServer &server;
    SimFeeds &feeds;
    const HttpRequest &r;
    QByteArray path; // below /__control
    // Stays null when the request has no body and for paths below /objects/.
    QJsonValue body;
    // A body that is not an object gives an empty one here, so a handler then sees its arguments
    // as absent.
    QJsonObject args() const { return body.toObject(); }
};

HttpResponse ok()
{
    return jsonResponse(200, QJsonObject{{"ok", true}});
}

HttpResponse info(const Call &c)
{
    const SimServer &s = c.server;
    const Options &o = s.options();
    return jsonResponse(200, QJsonObject{{"baseUrl", s.baseUrl()},
                                         {"port", s.port()},
                                         {"downloadUrl", s.downloadUrl()},
                                         {"downloadPort", s.downloadPort()},
                                         {"bucket", o.bucket},
                                         {"serviceAccountEmail", o.accountEmail},
                                         {"privateKeyFile", o.privateKeyFile},
                                         {"databaseSecret", o.databaseSecret},
                                         {"apiKey", o.apiKey},
                                         {"tokenLifetime", o.tokenLifetime},
                                         {"streams", s.streamCount()}});
}

HttpResponse config(const Call &c)
{
    HttpResponse resp;
    resp.setHeader("Content-Type", "text/plain; charset=UTF-8");
    resp.body = c.server.configText().toUtf8();
    return resp;
}

HttpResponse logList(const Call &c)
{
    QJsonArray a;
    for (const RequestRecord &rec : c.server.requestLog())
        a.append(rec.toJson());
    return jsonResponse(200, a);
}

HttpResponse addFaults(const Call &c)
{
    // A single fault may be posted without an array around it. A missing body becomes a list
    // holding one null, which fromJson() refuses for its empty kind.
    const QJsonArray list = c.body.isArray() ? c.body.toArray() : QJsonArray{c.body};
    for (const QJsonValue &v : list) {
        Fault f;
        QString error;
        if (!Fault::fromJson(v, &f, &error))
            return jsonResponse(400, QJsonObject{{"error", error}});
        // Faults are queued one by one, so those ahead of a refused entry stay queued although the
        // answer is 400.
        c.server.addFault(f);
    }
    return ok();
}

// Only the keys present in the body change anything; the other settings keep their values.
HttpResponse settings(const Call &c)
{
    const QJsonObject args = c.args();
    SimServer &s = c.server;
    Options &o = s.settings();
    if (args.contains("tokenLifetime"))
        s.setTokenLifetime(args.value("tokenLifetime").toInt());
    if (args.contains("keepAliveMs"))
        s.setKeepAliveInterval(args.value("keepAliveMs").toInt());
    if (args.contains("listPageSize"))
        s.setListPageSize(args.value("listPageSize").toInt());
    // Read as a double because toInt() falls back to 0 for a number outside the int range, such as
    // 3000000000.
    if (args.contains("clockOffset"))
        s.setClockOffset(qint64(args.value("clockOffset").toDouble()));
    // A negative limit becomes 0, which means no limit.
    if (args.contains("listScanLimit"))
        o.listScanLimit = qMax(0, args.value("listScanLimit").toInt());
    if (args.contains("streamLifetimeMs"))
        o.streamLifetimeMs = qMax(0, args.value("streamLifetimeMs").toInt());
    if (args.contains("strictPaths"))
        o.strictPaths = args.value("strictPaths").toBool();
    if (args.contains("enumerationProtection"))
        o.enumerationProtection = args.value("enumerationProtection").toBool();
    return ok();
}

HttpResponse issueToken(const Call &c)
{
    const QJsonObject args = c.args();
    // A missing or non-numeric lifetime falls back to the configured tokenLifetime; zero and
    // negative numbers are passed on as they are.
    const QByteArray token = c.server.issueToken(
        args.value("lifetime").toInt(c.server.options().tokenLifetime), args.value("scope").toString());
    return jsonResponse(200, QJsonObject{{"access_token", QString::fromLatin1(token)}});
}

HttpResponse users(const Call &c)
{
    const QJsonObject args = c.args();
    const QString email = args.value("email").toString();
    // Without a password, a known account is only enabled or disabled. A missing "disabled" reads
    // as false here, so sending the e-mail alone enables the account.
    if (!args.contains("password") && c.server.hasUser(email))
        c.server.setUserDisabled(email, args.value("disabled").toBool());
    else
        c.server.addUser(email, args.value("password").toString());
    // Lets one call create an account that is disabled from the start.
    if (args.contains("disabled"))
        c.server.setUserDisabled(email, args.value("disabled").toBool());
    return ok();
}

HttpResponse objectList(const Call &c)
{
    QJsonArray a;
    for (const QString &n : c.server.objectNames())
        a.append(n);
    return jsonResponse(200, a);
}

HttpResponse oneObject(const Call &c)
{
    // The whole rest of the path is the name, slashes included, so /objects/a/b and /objects/a%2Fb
    // mean the same object.
    const QString name = QString::fromUtf8(percentDecode(c.path.mid(int(strlen("/objects/")))));
    if (c.r.method == "PUT") {
        c.server.putObject(name, c.r.body, c.r.header("Content-Type"));
        return ok();
    }
    if (c.r.method == "DELETE") {
        c.server.removeObject(name);
        return ok();
    }
    QByteArray data, type;
    if (!c.server.object(name, &data, &type))
        return jsonResponse(404, QJsonObject{{"error", "no such object"}});
    HttpResponse resp;
    resp.setHeader("Content-Type", type);
    resp.body = data;
    return resp;
}

HttpResponse dbNode(const Call &c)
{
    // Only "/db" is cut off, so "/db/a/b" gives "/a/b". "/db" and "/db/" both give the root,
    // because empty segments collapse.
    const QString path = QString::fromUtf8(percentDecode(c.path.mid(int(strlen("/db")))));
    if (c.r.method == "PUT") {
        QJsonValue v;
        // Parses the body again because the result matters here: a valid JSON null deletes the
        // node, while text that is not JSON must be refused.
        if (!parseJsonValue(c.r.body, &v) || !c.server.setDbValue(path, v))
            return jsonResponse(400, QJsonObject{{"error", "invalid data or path"}});
        return ok();
    }
    return jsonResponse(200, c.server.dbValue(path));
}

// Runs a server call that has no answer of its own.
std::function<HttpResponse(const Call &)> doing(std::function<void(SimServer &)> act)
{
    // The action is captured by value because the returned function sits in the static route table
    // long after doing() has returned.
    return [act](const Call &c) {
        act(c.server);
        return ok();
    };
}

struct Route
{
    const char *path;
    const char *method; // empty: any
    bool prefix;        // path is a prefix ("/x/" matches "/x/..."), not the whole path
    std::function<HttpResponse(const Call &)> run;
};

// First match wins, so a call with any method follows the ones with a method.
const QVector<Route> &routes()
{
    // Entries that are not prefixes compare the whole path, so "/tokens" does not catch
    // "/tokens/expire".
    static const QVector<Route> table{
        {"/feeds", "", false, [](const Call &c) { return c.feeds.control(c.r); }},
        {"/info", "GET", false, info},
        {"/config", "GET", false, config},
        {"/reset", "POST", false, doing([](SimServer &s) { s.reset(); })},
        {"/log", "DELETE", false, doing([](SimServer &s) { s.clearLog(); })},
        {"/log", "", false, logList},
        {"/faults", "DELETE", false, doing([](SimServer &s) { s.clearFaults(); })},
        {"/faults", "POST", false, addFaults},
        {"/settings", "POST", false, settings},
        {"/tokens", "POST", false, issueToken},
        {"/tokens/expire", "POST", false, doing([](SimServer &s) { s.expireTokens(); })},
        {"/users", "POST", false, users},
        {"/streams/cancel", "POST", false, doing([](SimServer &s) { s.revokeStreams("cancel"); })},
        {"/streams/auth_revoked", "POST", false,
         doing([](SimServer &s) { s.revokeStreams("auth_revoked"); })},
        {"/streams", "GET", false,
         [](const Call &c) {
             return jsonResponse(200, QJsonObject{{"count", c.server.streamCount()}});
         }},
        {"/streams/end", "POST", false,
         [](const Call &c) {
             c.server.endStreams(c.args().value("reset").toBool());
             return ok();
         }},
        {"/objects", "GET", false, objectList},
        {"/objects/", "", true, oneObject},
        {"/db", "", false, dbNode},
        {"/db/", "", true, dbNode},
    };
    return table;
}

} // namespace

// The path must begin with /__control, since that many characters are dropped without a check.
HttpResponse controlResponse(SimServer &server, SimFeeds &feeds, const HttpRequest &r)
{
    Call call{server, feeds, r, r.path.mid(int(strlen("/__control"))), QJsonValue()};
    // An uploaded object may hold arbitrary bytes, so oneObject() takes it straight from the
    // request.
    if (!r.body.isEmpty() && !call.path.startsWith("/objects/"))
        parseJsonValue(r.body, &call.body);
    for (const Route &route : routes()) {
        const bool pathMatches = route.prefix ? call.path.startsWith(route.path) : call.path == route.path;
        // A known path with the wrong method matches no entry and ends in the 404 below, as GET
        // /reset does.
        if (pathMatches && (!*route.method || r.method == route.method))
            return route.run(call);
    }
    return jsonResponse(404, QJsonObject{{"error", "unknown control call"}});
}

} // namespace cloudsim
