/*
 * Runs a cloudsim server on its own thread, points the program's configuration at it and gives
 * tests blocking calls to fill, inspect and disturb it. Each CloudEnv call that touches the server
 * is queued to an anchor object on that thread and waits for the result, so the server is used
 * from one thread only. start() has to succeed before those calls, since the server does not exist
 * earlier. They must not be made from the server thread, which would wait for itself. The free
 * functions write and read whole folder trees for comparison.
 */
#pragma once
// The cloud stand-in for the storage tests, run on a thread of its own so
// that code blocking the test's main thread (the share methods wait for a
// pass that talks to the server) cannot starve it. Also small file helpers.

#include "api/config.h"
#include "api/platform.h"
#include "simserver.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMetaType>
#include <QThread>
#include <QUrlQuery>
#include <functional>

namespace cloudtest {

using Files = QMap<QString, QByteArray>;

enum class Fault { Status, Cut, Reset, Hang, Delay };

// Keys are names relative to dir and may contain folders, so the parent of each file is created
// first. Existing files are overwritten; files not in the map stay.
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
        // Compares the first path segment only: with "cache" in skip, "cache/x/y" is left out but
        // "a/cache/y" is kept.
        if (skip.contains(rel.section('/', 0, 0)))
            continue;
        out.insert(rel, readFile(path));
    }
    return out;
}

// A machine with one usable network adapter, whatever this one has.
inline void pretendNetwork(bool up)
{
    // Replaces the provider for the whole process until it is set again. With up false it reports
    // no interface at all, not one that is down.
    Platform::setInterfaceProvider([up] {
        QList<Platform::InterfaceState> l;
        if (up)
            l.append({QStringLiteral("eth0"), true, true, false, 2});
        return l;
    });
}

class CloudEnv
{
public:
    // The server is deleted on its own thread, because its sockets and timers may be used only
    // there. The thread must have stopped before its QThread object goes, hence quit() followed by
    // wait().
    ~CloudEnv()
    {
        if (server) {
            call([this] { delete server; });
            server = nullptr;
        }
        thread.quit();
        thread.wait();
    }

    bool start()
    {
        thread.start();
        bool ok = false;
        QString cfg;
        callBlocking([&] {
            server = new cloudsim::SimServer();
            ok = server->listen();
            cfg = server->configText();
        });
        if (!ok)
            return false;
        const QString path = qEnvironmentVariable("VELMO_TEST_TMP", QDir::tempPath()) + "/velmo.conf";
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        f.write(cfg.toUtf8());
        f.close();
        // The variable must name the new file before reload() runs, since the reload is what
        // brings the server's addresses into the running program.
        qputenv("VELMO_CONFIG", QFile::encodeName(path));
        VelmoConfig::global().reload();
        configText = cfg;
        return true;
    }

    QString config() const { return configText; }

    void reset()
    {
        callBlocking([this] {
            server->reset();
            server->setListPageSize(1000);
        });
    }
    void clearLog()
    {
        callBlocking([this] { server->clearLog(); });
    }
    void clearFaults()
    {
        callBlocking([this] { server->clearFaults(); });
    }
    void setPageSize(int n)
    {
        // Zero or a negative number brings back the page size of 1000 that reset() sets.
        callBlocking([this, n] { server->setListPageSize(n > 0 ? n : 1000); });
    }
    void putObject(const QString &name, const QByteArray &data)
    {
        callBlocking([&] { server->putObject(name, data); });
    }
    void removeObject(const QString &name)
    {
        callBlocking([&] { server->removeObject(name); });
    }
    bool hasObject(const QString &name)
    {
        bool has = false;
        callBlocking([&] { has = server->object(name); });
        return has;
    }
    // A missing object gives empty data, the same as an empty object; hasObject tells them apart.
    QByteArray object(const QString &name, QByteArray *contentType = nullptr)
    {
        QByteArray data;
        callBlocking([&] { server->object(name, &data, contentType); });
        return data;
    }
    QStringList objectNames()
    {
        QStringList names;
        callBlocking([&] { names = server->objectNames(); });
        return names;
    }
    QVector<cloudsim::RequestRecord> requests()
    {
        QVector<cloudsim::RequestRecord> l;
        callBlocking([&] { l = server->requestLog(); });
        return l;
    }

    // The target (path and query, as sent) of the last request of `method`
    // that is not a token request.
    QByteArray lastTarget(const QByteArray &method)
    {
        // Works on a copy of the log. Token requests are passed over because the client may fetch
        // a token between the storage calls a test asks about.
        const auto log = requests();
        for (int i = log.size() - 1; i >= 0; --i)
            if (log[i].method == method && log[i].route != QLatin1String("token"))
                return log[i].path + (log[i].query.isEmpty() ? QByteArray() : '?' + log[i].query);
        return QByteArray();
    }

    // Object names of the media downloads / uploads in the log, in order.
    QStringList downloadedObjects() { return objectsOf("download"); }
    QStringList uploadedObjects() { return objectsOf("upload"); }

    // param is the status code for Status, the byte count for Cut and milliseconds for Delay;
    // Reset and Hang ignore it.
    void fault(const QByteArray &method, const QByteArray &pathContains, Fault kind, int param = 0)
    {
        cloudsim::Fault f;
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
        }
        callBlocking([&] { server->addFault(f); });
    }

private:
    QStringList objectsOf(const char *route)
    {
        QStringList out;
        for (const auto &r : requests()) {
            if (r.route != QLatin1String(route))
                continue;
            if (r.route == QLatin1String("upload")) {
                // An upload's name is taken from its query, so one named only in multipart
                // metadata shows up as an empty string.
                const QUrlQuery q(QString::fromLatin1(r.query));
                out << q.queryItemValue("name", QUrl::FullyDecoded);
            } else {
                // For a download the name is what follows "/o/": ".../o/a%2Fb" gives "a/b".
                const int at = r.path.indexOf("/o/");
                if (at < 0)
                    continue;
                out << QUrl::fromPercentEncoding(r.path.mid(at + 3));
            }
        }
        return out;
    }

    // Runs f on the anchor's thread and returns when it is done, which is why callers can capture
    // locals by reference.
    template<typename F> void callBlocking(F f)
    {
        QMetaObject::invokeMethod(&anchor, f, Qt::BlockingQueuedConnection);
    }
    template<typename F> void call(F f) { callBlocking(f); }

    // Declared before anchor so that it is constructed first and destroyed last; the constructor
    // moves the anchor to it.
    QThread thread;
    // Lives on the server thread so queued calls run there.
    struct Anchor : QObject
    {
    } anchor;
    cloudsim::SimServer *server = nullptr;
    QString configText;

public:
    CloudEnv() { anchor.moveToThread(&thread); }
};

} // namespace cloudtest

Q_DECLARE_METATYPE(cloudtest::Files)
