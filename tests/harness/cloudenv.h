#pragma once
// The cloud stand-in for the storage tests, and small file helpers.

#include "base/config.h"
#include "api/platform.h"
#include "tests/harness/cloudsim.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMetaType>
#include <QUrlQuery>
#include <functional>

namespace cloudtest {

using Files = QMap<QString, QByteArray>;

enum class Fault { Status, Cut, Reset, Hang, Delay, Corrupt };

inline void writeFiles(const QString &dir, const Files &files)
{
    QDir().mkpath(dir);
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString path = dir + '/' + it.key();
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(it.value());
    }
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

// Every file below `dir` (relative name -> content), top-level entries in
// `skip` left out.
inline Files readTree(const QString &dir, const QStringList &skip)
{
    Files out;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = QDir(dir).relativeFilePath(path);
        if (skip.contains(rel.section('/', 0, 0)))
            continue;
        out.insert(rel, readFile(path));
    }
    return out;
}

// A machine with one usable network adapter, whatever this one has.
inline void pretendNetwork(bool up)
{
    Platform::setInterfaceProvider([up] {
        QList<Platform::InterfaceState> l;
        if (up)
            l.append({QStringLiteral("eth0"), true, true, false, 2});
        return l;
    });
}

// The stand-in (on a thread of its own, so code that blocks the test's
// thread still gets answers) with the few views of its log these tests use.
class CloudEnv
{
public:
    bool start()
    {
        if (!sim.start())
            return false;
        pretendNetwork(true);
        return true;
    }
    CloudSimFixture &fixture() { return sim; }

    void reset()
    {
        sim.reset();
        sim.setListPageSize(1000);
    }
    void clearLog() { sim.clearLog(); }
    void clearFaults() { sim.clearFaults(); }
    // Pages of n entries that also look at no more than n names, as the
    // service may: a page can then be empty and still go on.
    void setPageSize(int n)
    {
        sim.setListPageSize(n > 0 ? n : 1000);
        sim.onServer([n](cloudsim::SimServer &s) { s.settings().listScanLimit = n > 0 ? n : 0; });
    }
    void putObject(const QString &name, const QByteArray &data) { sim.putObject(name, data); }
    void removeObject(const QString &name) { sim.removeObject(name); }
    bool hasObject(const QString &name) { return sim.hasObject(name); }
    QByteArray object(const QString &name) { return sim.object(name); }
    QByteArray contentType(const QString &name)
    {
        return sim.onServer([&](cloudsim::SimServer &s) {
            QByteArray type;
            s.object(name, nullptr, &type);
            return type;
        });
    }
    QVector<cloudsim::RequestRecord> requests(const QString &route = QString()) { return sim.requests(route); }

    // Path and query, as sent, of the last request of `method` that is not
    // a token request.
    QByteArray lastTarget(const QByteArray &method)
    {
        const auto log = sim.requests();
        for (int i = log.size() - 1; i >= 0; --i)
            if (log[i].method == method && log[i].route != QLatin1String("token"))
                return log[i].path + (log[i].query.isEmpty() ? QByteArray() : '?' + log[i].query);
        return QByteArray();
    }

    // Object names of the media downloads / uploads in the log, in order.
    QStringList downloadedObjects() { return objectsOf("download"); }
    QStringList uploadedObjects() { return objectsOf("upload"); }

    void fault(const QByteArray &method, const QByteArray &pathContains, Fault kind, int param = 0,
               const QString &route = QStringLiteral("*"), int skip = 0, int times = -1)
    {
        cloudsim::Fault f;
        f.route = route;
        f.skip = skip;
        f.times = times;
        f.method = method;
        f.pathContains = pathContains;
        switch (kind) {
        case Fault::Status:
            f.kind = cloudsim::Fault::Status;
            f.status = param;
            break;
        case Fault::Cut:
            f.kind = cloudsim::Fault::Cut;
            f.bytes = param;
            break;
        case Fault::Reset:
            f.kind = cloudsim::Fault::Reset;
            break;
        case Fault::Hang:
            f.kind = cloudsim::Fault::Hang;
            break;
        case Fault::Delay:
            f.kind = cloudsim::Fault::Delay;
            f.delayMs = param;
            break;
        case Fault::Corrupt: // the body differs from its x-goog-hash at byte param
            f.kind = cloudsim::Fault::Corrupt;
            f.bytes = param;
            break;
        }
        sim.addFault(f);
    }

    // Only the request number `skip` (from 0) of `route` meets the fault.
    void faultNth(const QString &route, int skip, Fault kind, int param = 0)
    {
        fault(QByteArray(), QByteArray(), kind, param, route, skip, 1);
    }

private:
    QStringList objectsOf(const char *route)
    {
        QStringList out;
        for (const auto &r : sim.requests(QLatin1String(route))) {
            if (r.route == QLatin1String("upload")) {
                const QUrlQuery q(QString::fromLatin1(r.query));
                out << q.queryItemValue("name", QUrl::FullyDecoded);
            } else {
                const int at = r.path.indexOf("/o/");
                if (at >= 0)
                    out << QUrl::fromPercentEncoding(r.path.mid(at + 3));
            }
        }
        return out;
    }

    CloudSimFixture sim;
};

} // namespace cloudtest

Q_DECLARE_METATYPE(cloudtest::Files)
