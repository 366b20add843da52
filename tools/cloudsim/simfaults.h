#pragma once

#include "simhttp.h"

#include <QDeadlineTimer>
#include <QJsonValue>
#include <QString>
#include <QVector>

namespace cloudsim {

struct Fault
{
    // Split, Join and Silent act on event streams: Split sends the stream in
    // pieces of `bytes` bytes (intervalMs apart), cut anywhere, also inside a
    // line or a multi-byte character; Join holds events for intervalMs and
    // sends them as one piece (split as well when `bytes` > 0); Silent stops
    // keep-alives and leaves the stream open. Corrupt flips a byte of the
    // body and keeps the headers.
    enum Kind { Delay, Hang, Trickle, Cut, Reset, Redirect, Status, Split, Join, Silent, Corrupt };
    QString route = "*";     // a route name above, or "*"
    QByteArray method;       // empty: any
    QByteArray pathContains; // raw path substring; empty: any
    Kind kind = Delay;
    int delayMs = 0;    // waited before handling, for every kind
    int bytes = 0;      // Trickle: bytes per piece; Cut: body bytes sent before closing
    int intervalMs = 0; // Trickle: pause between pieces
    int status =
        0; // Status: the status (2xx keeps the route's own body); Redirect: 301/302/307/308 (default 307)
    QByteArray body;     // Status: body to send instead of the service's error body
    QByteArray location; // Redirect: Location header as given (may be relative)
    int skip = 0;        // matching requests let through first
    int times = -1;      // matching requests affected after that; -1: all
    int lapseMs = 0;     // > 0: the fault lapses this long after it was queued, used up or not

    static bool fromJson(const QJsonValue &v, Fault *out, QString *error);
    static const char *kindName(Kind kind);

    static Fault withStatus(const QString &route, int status, int times = -1);
    static Fault withDelay(const QString &route, int ms, int times = -1);
    static Fault hangs(const QString &route, int times = -1);
    static Fault trickles(const QString &route, int bytes, int intervalMs, int times = -1);
    static Fault cutsAfter(const QString &route, int bytes, int times = -1);
    static Fault resets(const QString &route, int times = -1);
    static Fault redirects(const QString &route, const QByteArray &location, int status = 307,
                           int times = -1);
    static Fault splitsStream(int bytes, int intervalMs = 0, int times = -1);
    static Fault joinsStream(int windowMs, int bytes = 0, int times = -1);
    static Fault silentStream(int times = -1);
    static Fault corrupts(const QString &route, int times = -1);
};

// The faults a test queued, in order.
class FaultList
{
public:
    void add(const Fault &fault);
    void clear() { faults.clear(); }
    // The first fault aimed at this request, its counters advanced; null
    // when none. Faults that lapsed are dropped first.
    const Fault *take(const QString &route, const HttpRequest &r);

private:
    struct Queued
    {
        Fault fault;
        QDeadlineTimer lapse;
    };
    QVector<Queued> faults;
};

// What a fault does before the route runs.
enum class FaultStep {
    Run,    // the route answers (with plan as the delivery)
    Answer, // the fault's own response goes out instead
    Hang,   // nothing is sent, the connection stays open
    Reset,  // the connection is dropped with a reset
};
FaultStep faultBefore(const Fault *fault, const QString &route, HttpResponse *answer, DeliveryPlan *plan);
// What a fault does to the route's response.
void faultAfter(const Fault *fault, HttpResponse *response);

} // namespace cloudsim
