/*
 * Builds scripted failures, picks one for a request and turns it into an effect on the answer.
 * Faults come from JSON or from the helper functions and wait in a FaultList, where take() returns
 * at most one per request and counts it down. faultBefore() then decides whether the service runs
 * at all and may fill in an answer or a delivery plan, while faultAfter() alters a finished
 * response. Split, join and silent faults have no effect in either; SimDatabase::startStream()
 * applies them to event streams.
 */
#include "simfaults.h"
#include "simreply.h"

#include <QJsonObject>
#include <QMap>

#include <algorithm>

namespace cloudsim {

// *out is written only on success and *error only on failure. A value that is not an object has no
// kind and is refused.
bool Fault::fromJson(const QJsonValue &v, Fault *out, QString *error)
{
    const QJsonObject o = v.toObject();
    static const QMap<QString, Kind> kinds{{"delay", Delay},   {"hang", Hang},      {"trickle", Trickle},
                                           {"cut", Cut},       {"reset", Reset},    {"redirect", Redirect},
                                           {"status", Status}, {"split", Split},    {"join", Join},
                                           {"silent", Silent}, {"corrupt", Corrupt}};
    const QString kind = o.value("kind").toString();
    if (!kinds.contains(kind)) {
        *error = "unknown fault kind: " + kind;
        return false;
    }
    Fault f;
    f.kind = kinds.value(kind);
    // Without a route the fault applies to every route.
    f.route = o.value("route").toString("*");
    f.method = o.value("method").toString().toLatin1();
    f.pathContains = o.value("pathContains").toString().toLatin1();
    f.delayMs = o.value("delayMs").toInt();
    f.bytes = o.value("bytes").toInt();
    f.intervalMs = o.value("intervalMs").toInt();
    f.status = o.value("status").toInt();
    f.body = o.value("body").toString().toUtf8();
    f.location = o.value("location").toString().toUtf8();
    f.skip = o.value("skip").toInt();
    // Missing or non-numeric means -1, no limit on uses; 0 makes a fault that take() passes over.
    f.times = o.value("times").toInt(-1);
    f.lapseMs = qMax(0, o.value("lapseMs").toInt());
    *out = f;
    return true;
}

const char *Fault::kindName(Kind kind)
{
    // Indexed by the enum value, so the order must stay that of Fault::Kind.
    static const char *names[] = {"delay",  "hang",  "trickle", "cut",    "reset",  "redirect",
                                  "status", "split", "join",    "silent", "corrupt"};
    return names[kind];
}

static Fault makeFault(const QString &route, Fault::Kind kind, int times)
{
    Fault f;
    f.route = route;
    f.kind = kind;
    f.times = times;
    return f;
}

Fault Fault::withStatus(const QString &route, int status, int times)
{
    Fault f = makeFault(route, Status, times);
    f.status = status;
    return f;
}

Fault Fault::withDelay(const QString &route, int ms, int times)
{
    Fault f = makeFault(route, Delay, times);
    f.delayMs = ms;
    return f;
}

Fault Fault::hangs(const QString &route, int times)
{
    return makeFault(route, Hang, times);
}

Fault Fault::trickles(const QString &route, int bytes, int intervalMs, int times)
{
    Fault f = makeFault(route, Trickle, times);
    f.bytes = bytes;
    f.intervalMs = intervalMs;
    return f;
}

Fault Fault::cutsAfter(const QString &route, int bytes, int times)
{
    Fault f = makeFault(route, Cut, times);
    f.bytes = bytes;
    return f;
}

Fault Fault::resets(const QString &route, int times)
{
    return makeFault(route, Reset, times);
}

Fault Fault::redirects(const QString &route, const QByteArray &location, int status, int times)
{
    Fault f = makeFault(route, Redirect, times);
    f.location = location;
    f.status = status;
    return f;
}

Fault Fault::splitsStream(int bytes, int intervalMs, int times)
{
    // The route is fixed because only event streams understand this kind.
    Fault f = makeFault("stream", Split, times);
    f.bytes = bytes;
    f.intervalMs = intervalMs;
    return f;
}

Fault Fault::joinsStream(int windowMs, int bytes, int times)
{
    Fault f = makeFault("stream", Join, times);
    // intervalMs holds the time events are collected for a join, but the pause between pieces for
    // a split.
    f.intervalMs = windowMs;
    f.bytes = bytes;
    return f;
}

Fault Fault::silentStream(int times)
{
    return makeFault("stream", Silent, times);
}

Fault Fault::corrupts(const QString &route, int times)
{
    return makeFault(route, Corrupt, times);
}

void FaultList::add(const Fault &fault)
{
    // The time limit runs from this moment, not from the first match; without lapseMs the fault
    // does not expire.
    faults.append(Queued{fault, fault.lapseMs > 0 ? QDeadlineTimer(fault.lapseMs) : QDeadlineTimer::Forever});
}

// The result points into the list, so it must be used before the next add() or take(). The first
// entry that matches and has nothing left to skip wins.
const Fault *FaultList::take(const QString &route, const HttpRequest &r)
{
    faults.erase(
        std::remove_if(faults.begin(), faults.end(), [](const Queued &q) { return q.lapse.hasExpired(); }),
        faults.end());
    for (Queued &q : faults) {
        Fault &f = q.fault;
        // Used-up faults stay in the list and are merely passed over.
        if (f.times == 0)
            continue;
        if (f.route != "*" && f.route != route)
            continue;
        if (!f.method.isEmpty() && f.method != r.method)
            continue;
        if (!f.pathContains.isEmpty() && !r.path.contains(f.pathContains))
            continue;
        // Only matching requests count. With skip 2 and times 1, the third match gets the fault
        // and later ones do not; the two skipped requests can still meet a fault further down the
        // list.
        if (f.skip > 0) {
            --f.skip;
            continue;
        }
        // A negative count is left alone, which makes the fault permanent.
        if (f.times > 0)
            --f.times;
        return &f;
    }
    return nullptr;
}

// A status fault's answer in the shape the route's service uses for errors.
static HttpResponse statusAnswer(const Fault &fault, const QString &route)
{
    // A body given with the fault replaces the service's own error shape and is labelled as JSON.
    if (!fault.body.isEmpty()) {
        HttpResponse resp;
        resp.status = fault.status;
        resp.body = fault.body;
        resp.setHeader("Content-Type", jsonType);
        return resp;
    }
    const QByteArray reason = reasonPhrase(fault.status);
    if (route == "db" || route == "stream")
        return dbError(fault.status, QString::fromLatin1(reason));
    if (route == "signed")
        return xmlError(fault.status, "InternalError", reason);
    return apiError(fault.status, QString::fromLatin1(reason), "backendError");
}

FaultStep faultBefore(const Fault *fault, const QString &route, HttpResponse *answer, DeliveryPlan *plan)
{
    if (!fault)
        return FaultStep::Run;
    switch (fault->kind) {
    case Fault::Hang:
        plan->hang = true;
        return FaultStep::Hang;
    case Fault::Reset:
        return FaultStep::Reset;
    case Fault::Redirect:
        // A redirect without a status becomes 307.
        answer->status = fault->status ? fault->status : 307;
        answer->setHeader("Location", fault->location);
        answer->setHeader("Content-Type", "text/html; charset=UTF-8");
        return FaultStep::Answer;
    case Fault::Status:
        // A success status without a body lets the service do its work, and faultAfter() then
        // swaps the status: 201 still stores the data. With 503 the service does not see the
        // request.
        if (!fault->body.isEmpty() || fault->status < 200 || fault->status > 299) {
            *answer = statusAnswer(*fault, route);
            return FaultStep::Answer;
        }
        return FaultStep::Run;
    case Fault::Trickle:
        // At least one byte per step, or the delivery would make no progress.
        plan->trickleBytes = qMax(1, fault->bytes);
        plan->trickleIntervalMs = fault->intervalMs;
        return FaultStep::Run;
    case Fault::Cut:
        plan->cutAfter = qMax(0, fault->bytes);
        return FaultStep::Run;
    case Fault::Delay:
    case Fault::Split:
    case Fault::Join:
    case Fault::Silent:
    case Fault::Corrupt:
        break;
    }
    return FaultStep::Run;
}

void faultAfter(const Fault *fault, HttpResponse *response)
{
    if (fault && fault->kind == Fault::Status)
        response->status = fault->status;
    if (fault && fault->kind == Fault::Corrupt && !response->body.isEmpty()) {
        // Keeps the position inside the body: bytes 100 on a 10-byte body hits index 9.
        const int at = qBound(0, fault->bytes, response->body.size() - 1);
        // Flipping one bit changes the byte whatever it was and keeps the length, for example 'a'
        // (0x61) becomes 'A' (0x41).
        response->body[at] = char(response->body.at(at) ^ 0x20);
    }
}

} // namespace cloudsim
