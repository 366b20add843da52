// The player left alone against the stand-in: a driver publishes a new
// revision of the played project every 20 s while random faults hit every
// route (resets, 500/503, hangs, cut bodies, stream ends and resets, silent
// streams, revoked tokens). Each queued fault lapses after a moment, used or
// not, so faults never pile up on a route the player seldom uses.
//
// A revision counts as shown when the player's scene creates its "revN"
// object (the page says so on the player's log), not when its files are on
// disk. Prints, per revision, the time from publication to the scene showing
// it; the revisions neither shown nor superseded by a newer one shown; the
// longest stall (the scene on an old revision after a newer one was
// published) and how much of it the player's routes were answering; files
// lost or half-written; the resident memory at start and end. Fails when a
// stall lasts longer than kStallBoundMs while the routes answer.
//
// Default: 10 minutes.  --seconds N for another length (60 for a quick look).
#include "bench/benchutil.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QUrl>

namespace {

QTextStream out(stdout);

constexpr int kPublishEveryMs = 20000;
constexpr int kFaultEveryMinMs = 1500;
constexpr int kFaultEveryMaxMs = 4000;
// A queued fault that no request matched within this long is dropped.
constexpr int kFaultLapseMs = 2000;
// How long after a fault the player is excused for not getting anywhere:
// the lapse plus what the fault takes by design to get over (a hung
// transfer is given up after two silent 8 s periods, a silent event stream
// after the subscriber's 90 s silence limit; other faults are answered at
// once and retried).
constexpr int kExcuseMs = kFaultLapseMs + 5000;
constexpr int kHangExcuseMs = kFaultLapseMs + 20000;
constexpr int kSilentStreamExcuseMs = kFaultLapseMs + 95000;
// The longest the scene may stay on an old revision while the routes answer.
constexpr int kStallBoundMs = 60000;
constexpr int kPollMs = 200;
// After the last publication the player gets this long to show it.
constexpr int kSettleMs = 180000;
constexpr int kDataBytes = 256 * 1024;
const QString kProject = QStringLiteral("Soak");
const QString kEmail = QStringLiteral("soak@example.org");
const QString kEmailKey = QStringLiteral("soak@exampleorg"); // the database key drops the dots
const QString kPlayer = QStringLiteral("soak_player");

using Bench::rssKb;

// The flag tells a missing file from an empty one, as both give empty bytes. It reports whether
// the file could be opened, so one that can't be read counts as missing.
QByteArray readAll(const QString &path, bool *exists)
{
    QFile f(path);
    *exists = f.open(QIODevice::ReadOnly);
    return *exists ? f.readAll() : QByteArray();
}

const QByteArray kShownMark = "soak: the scene shows rev";

// The page tells the log when its object is in the scene.
QByteArray mainQml(int rev)
{
    return "import QtQuick 2.15\nRectangle { objectName: \"rev" + QByteArray::number(rev) + "\"; color: \"#" +
           QByteArray::number(0x102030 + rev * 7919 % 0xefefef, 16).rightJustified(6, '0') +
           "\"; width: 1920; height: 1080\n    Component.onCompleted: console.warn(\"" + kShownMark +
           "\" + objectName.slice(3))\n}\n";
}

// What the player's log says the scene shows, read as the log grows.
class SceneWatch
{
public:
    explicit SceneWatch(const QString &log) : file(log) {}
    // The revision the scene shows now (0 before any), and when each first appeared.
    int current() const { return shown; }
    void poll(qint64 now, QHash<int, qint64> *firstShown)
    {
        if (!file.isOpen() && !file.open(QIODevice::ReadOnly))
            return;
        pending += file.readAll();
        int eol;
        while ((eol = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(eol);
            pending.remove(0, eol + 1);
            const int at = line.indexOf(kShownMark);
            if (at < 0)
                continue;
            bool ok = false;
            const int rev = line.mid(at + kShownMark.size()).trimmed().toInt(&ok);
            if (!ok)
                continue;
            shown = rev;
            if (!firstShown->contains(rev))
                firstShown->insert(rev, now);
        }
    }

private:
    QFile file;
    QByteArray pending;
    int shown = 0;
};

// Stalls: the scene on an old revision from the publication of a newer one
// until it moves on. The clock of "answered" time stops while a fault
// excuses the player.
class StallWatch
{
public:
    void excuse(qint64 until) { excusedUntil = qMax(excusedUntil, until); }
    // staleSince: when the first revision newer than the scene's was published; -1: none.
    void poll(qint64 now, qint64 staleSince)
    {
        if (staleSince < 0) {
            current = -1;
            return;
        }
        if (current != staleSince) {
            current = staleSince;
            answered = 0;
            last = staleSince;
        }
        const qint64 from = qMax(last, excusedUntil);
        if (now > from)
            answered += now - from;
        last = now;
        longest = qMax(longest, now - staleSince);
        longestAnswered = qMax(longestAnswered, answered);
    }
    qint64 longest = 0;         // wall time
    qint64 longestAnswered = 0; // of which the routes answered

private:
    qint64 excusedUntil = 0;
    qint64 current = -1;
    qint64 answered = 0;
    qint64 last = 0;
};

// Fills 262144 bytes with a pattern that moves with the revision: byte 0 is 17 for revision 1 and
// 34 for revision 2. As 17 is odd, two revisions fewer than 256 apart differ in every byte, so a
// mix of two such versions matches neither.
QByteArray dataBin(int rev)
{
    QByteArray d(kDataBytes, '\0');
    for (int i = 0; i < d.size(); ++i)
        d[i] = char((i * 131 + rev * 17) & 0xff);
    return d;
}

// The stand-in as a process of its own, driven through its control API.
class Sim : public Bench::SimProcess
{
public:

    bool control(const QByteArray &method, const QString &path, const QByteArray &body = QByteArray())
    {
        QNetworkRequest req(QUrl(base + "/__control" + path));
        req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        req.setTransferTimeout(10000);
        QNetworkReply *r = nam.sendCustomRequest(req, method, body);
        QEventLoop loop;
        QObject::connect(r, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const bool ok = r->error() == QNetworkReply::NoError;
        r->deleteLater();
        return ok;
    }
    bool putObject(const QString &name, const QByteArray &data)
    {
        return control("PUT", "/objects/" + QString::fromLatin1(QUrl::toPercentEncoding(name)), data);
    }
    bool putDb(const QString &path, const QByteArray &json) { return control("PUT", "/db/" + path, json); }
    // The requests logged since the last call.
    QJsonArray takeLog()
    {
        QNetworkRequest req(QUrl(base + "/__control/log"));
        req.setTransferTimeout(10000);
        QNetworkReply *r = nam.get(req);
        QEventLoop loop;
        QObject::connect(r, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const QJsonArray records = QJsonDocument::fromJson(r->readAll()).array();
        r->deleteLater();
        control("DELETE", "/log");
        return records;
    }
    bool fault(const QJsonObject &f) { return control("POST", "/faults", QJsonDocument(f).toJson()); }

private:
    QNetworkAccessManager nam;
};

struct Figures
{
    int published = 0;
    QHash<int, qint64> publishedAt; // revision -> ms since start
    QHash<int, qint64> shownAt;     // by the scene
    // Counts disappearances: a file missing for three polls in a row adds one.
    int lost = 0;
    // Counts polls, not events: a file with unknown content adds one at each poll until it is
    // whole again.
    int halfWritten = 0;
    QHash<QString, int> faults;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser cli;
    cli.addHelpOption();
    QCommandLineOption secondsOpt("seconds", "Length of the run.", "s", "600");
    QCommandLineOption keepOpt("keep", "Keep the temporary folder (player log, work folder).");
    cli.addOptions({secondsOpt, keepOpt});
    cli.process(app);
    const qint64 runMs = qMax(30, cli.value(secondsOpt).toInt()) * 1000LL;

    QTemporaryDir tmp;
    tmp.setAutoRemove(!cli.isSet(keepOpt));
    Sim sim;
    if (!tmp.isValid() || !sim.start(tmp.path())) {
        out << "could not start the stand-in\n";
        return 1;
    }
    const QString home = tmp.path() + "/home";
    const QString work = home + "/data/Velmo/Velmo/Brontelle/Work";
    const QString projectDir = work + '/' + kProject;
    QDir().mkpath(projectDir);
    QDir().mkpath(home + "/config/Velmo");
    {
        QFile conf(tmp.path() + "/velmo.conf");
        conf.open(QIODevice::WriteOnly);
        conf.write(sim.config.toUtf8());
        QFile settings(home + "/config/Velmo/Velmo.conf");
        settings.open(QIODevice::WriteOnly);
        settings.write("[General]\nfirstTime=false\nlastProject=" + kProject.toUtf8() + "\ndoOnStart=play\nuserEmail="
                       + kEmail.toUtf8() + "\nplayerUID=" + kPlayer.toUtf8() + "\nshareFolder=true\nversion=118\n");
        QFile m(projectDir + "/main.qml");
        m.open(QIODevice::WriteOnly);
        m.write(mainQml(1));
        QFile d(projectDir + "/data.bin");
        d.open(QIODevice::WriteOnly);
        d.write(dataBin(1));
        QFile map(projectDir + "/dirmap");
        map.open(QIODevice::WriteOnly);
        map.write("main.qml 1\ndata.bin 1\n");
        QFile rev(projectDir + "/revision");
        rev.open(QIODevice::WriteOnly);
        rev.write("1\n");
    }
    const QString cloud = "VELMO/users/" + kEmail + "/ShareFolder/" + kProject + '/';
    const QString revisionPath = "Users/" + kEmailKey + "/Projects/" + kProject + "/revision";
    sim.putObject(cloud + "main.qml", mainQml(1));
    sim.putObject(cloud + "data.bin", dataBin(1));
    sim.putObject(cloud + "dirmap", "main.qml 1\ndata.bin 1\n");
    sim.putDb(revisionPath, "1");

    QProcess player;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/config");
    env.insert("XDG_DATA_HOME", home + "/data");
    env.insert("XDG_CACHE_HOME", home + "/cache");
    env.insert("VELMO_CONFIG", tmp.path() + "/velmo.conf");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QT_QUICK_BACKEND", "software");
    player.setProcessEnvironment(env);
    player.setProgram(QStringLiteral(VELMO_EXE));
    player.setStandardOutputFile(tmp.path() + "/player.log");
    player.setStandardErrorFile(tmp.path() + "/player.log", QIODevice::Append);
    player.start();
    if (!player.waitForStarted(10000)) {
        out << "could not start the player\n";
        return 1;
    }

    Figures fig;
    QHash<QByteArray, int> mainVersions, dataVersions; // content -> revision
    mainVersions.insert(mainQml(1), 1);
    dataVersions.insert(dataBin(1), 1);
    fig.publishedAt.insert(1, 0);
    SceneWatch scene(tmp.path() + "/player.log");
    StallWatch stalls;
    bool mainMissing = false, dataMissing = false;
    int revision = 1;
    int onDisk = 1;

    QElapsedTimer clock;
    clock.start();
    QThread::msleep(5000); // start-up: streams opened, first page shown
    const qint64 rssStart = rssKb(player.processId());
    qint64 nextPublish = clock.elapsed() + kPublishEveryMs;
    qint64 nextFault = clock.elapsed() + kFaultEveryMinMs;
    qint64 nextLogPoll = 0;
    qint64 stopAt = -1;
    auto *rng = QRandomGenerator::global();

    const auto injectFault = [&] {
        static const char *const routes[] = {"download", "list", "db", "stream", "token"};
        const int pick = rng->bounded(12);
        const QString route = QLatin1String(routes[rng->bounded(5)]);
        QJsonObject f{{"route", route}, {"times", 1}, {"lapseMs", kFaultLapseMs}};
        QString name;
        switch (pick) {
        case 0: case 1:
            f.insert("kind", "reset");
            name = "reset";
            break;
        case 2: case 3:
            f.insert("kind", "status");
            f.insert("status", pick == 2 ? 500 : 503);
            name = pick == 2 ? "500" : "503";
            break;
        case 4:
            f.insert("kind", "hang");
            name = "hang";
            break;
        case 5:
            f.insert("kind", "cut");
            f.insert("bytes", 100);
            f["route"] = "download";
            name = "cut body";
            break;
        case 6: case 7:
            sim.control("POST", "/streams/end", pick == 6 ? "{\"reset\":false}" : "{\"reset\":true}");
            fig.faults[pick == 6 ? "stream end" : "stream reset"]++;
            stalls.excuse(clock.elapsed() + kExcuseMs);
            return;
        case 8:
            // Accepted and then silent: no event, no keep-alive.
            f.insert("kind", "hang");
            f["route"] = "stream";
            name = "silent stream";
            break;
        default:
            sim.control("POST", "/tokens/expire");
            fig.faults["token 401"]++;
            stalls.excuse(clock.elapsed() + kExcuseMs);
            return;
        }
        sim.fault(f);
        fig.faults[name]++;
    };

    while (player.state() == QProcess::Running) {
        const qint64 now = clock.elapsed();
        if (stopAt < 0 && now >= runMs) {
            stopAt = now;
            sim.control("DELETE", "/faults");
        }
        if (stopAt < 0 && now >= nextPublish) {
            ++revision;
            const QByteArray m = mainQml(revision);
            const QByteArray d = dataBin(revision);
            mainVersions.insert(m, revision);
            dataVersions.insert(d, revision);
            const QByteArray map = "main.qml " + QByteArray::number(revision) + "\ndata.bin "
                                   + QByteArray::number(revision) + "\n";
            // Files first, then the map, then the notice: as the editor publishes.
            if (sim.putObject(cloud + "data.bin", d) && sim.putObject(cloud + "main.qml", m)
                && sim.putObject(cloud + "dirmap", map) && sim.putDb(revisionPath, QByteArray::number(revision))) {
                fig.published++;
                fig.publishedAt.insert(revision, now);
            }
            nextPublish += kPublishEveryMs;
        }
        if (stopAt < 0 && now >= nextFault) {
            injectFault();
            nextFault = now + kFaultEveryMinMs + rng->bounded(kFaultEveryMaxMs - kFaultEveryMinMs);
        }

        // A fault excuses the player only once it hit one of its requests.
        if (now >= nextLogPoll) {
            for (const QJsonValue &v : sim.takeLog()) {
                const QJsonObject rec = v.toObject();
                const QString kind = rec.value("fault").toString();
                if (kind.isEmpty())
                    continue;
                const bool hang = kind == QLatin1String("hang");
                const bool stream = rec.value("route").toString() == QLatin1String("stream");
                stalls.excuse(now + (hang && stream ? kSilentStreamExcuseMs
                                     : hang         ? kHangExcuseMs
                                                    : kExcuseMs));
            }
            nextLogPoll = now + 1000;
        }
        scene.poll(now, &fig.shownAt);
        const int waiting = qMax(1, scene.current() + 1); // the first revision the scene lacks
        stalls.poll(now, waiting <= revision ? fig.publishedAt.value(waiting, now) : -1);

        bool mExists = false, dExists = false, rExists = false;
        const QByteArray m = readAll(projectDir + "/main.qml", &mExists);
        const QByteArray d = readAll(projectDir + "/data.bin", &dExists);
        const QByteArray recorded = readAll(projectDir + "/revision", &rExists).trimmed();
        if (rExists)
            onDisk = recorded.toInt();
        if (!mExists && !mainMissing)
            fig.lost++;
        if (!dExists && !dataMissing)
            fig.lost++;
        mainMissing = !mExists;
        dataMissing = !dExists;
        if (mExists && !mainVersions.contains(m))
            fig.halfWritten++;
        if (dExists && !dataVersions.contains(d))
            fig.halfWritten++;
        if (stopAt >= 0 && (scene.current() == revision || now - stopAt > kSettleMs))
            break;
        QThread::msleep(kPollMs);
    }
    const bool crashed = player.state() != QProcess::Running;
    const qint64 rssEnd = crashed ? -1 : rssKb(player.processId());
    player.terminate();
    if (!player.waitForFinished(10000))
        player.kill();

    const qint64 lastLatency =
        fig.shownAt.contains(revision) ? fig.shownAt.value(revision) - fig.publishedAt.value(revision) : -1;
    qint64 worst = 0;
    double sum = 0;
    int shownCount = 0;
    int neverReached = 0; // neither shown nor superseded by a newer one shown
    int newestShown = 0;
    for (auto it = fig.shownAt.cbegin(); it != fig.shownAt.cend(); ++it)
        newestShown = qMax(newestShown, it.key());
    QString latencies;
    for (int rev = 2; rev <= revision; ++rev) {
        if (!fig.publishedAt.contains(rev))
            continue;
        if (!fig.shownAt.contains(rev)) {
            if (rev > newestShown)
                ++neverReached;
            latencies += QStringLiteral(" %1:-").arg(rev);
            continue;
        }
        const qint64 l = fig.shownAt.value(rev) - fig.publishedAt.value(rev);
        latencies += QStringLiteral(" %1:%2").arg(rev).arg(l / 1000.0, 0, 'f', 1);
        worst = qMax(worst, l);
        sum += l;
        ++shownCount;
    }
    const double growth = rssStart > 0 && rssEnd > 0 ? 100.0 * (rssEnd - rssStart) / rssStart : -1;
    const bool stalled = stalls.longestAnswered > kStallBoundMs;

    out << "soak: " << runMs / 1000 << " s of faults, a revision every " << kPublishEveryMs / 1000
        << " s, faults lapse after " << kFaultLapseMs / 1000.0 << " s\n";
    out << "  faults injected:";
    for (auto it = fig.faults.cbegin(); it != fig.faults.cend(); ++it)
        out << ' ' << it.key() << '=' << it.value();
    out << "\n";
    if (crashed)
        out << "  player ENDED during the run (" << (player.exitStatus() == QProcess::CrashExit ? "crash" : "exit")
            << ", code " << player.exitCode() << ", after " << clock.elapsed() / 1000 << " s)\n";
    else
        out << "  player ran throughout\n";
    out << "  revisions published:       " << fig.published << "\n";
    out << "  revisions the scene showed: " << shownCount
        << "   (one superseded before it arrived is skipped)\n";
    out << "  publication to scene (s): " << latencies << "\n";
    if (shownCount > 0)
        out << "  publication to scene:      mean " << QString::number(sum / shownCount / 1000.0, 'f', 1)
            << " s, worst " << QString::number(worst / 1000.0, 'f', 1) << " s\n";
    out << "  never reached:             " << neverReached
        << "   (neither shown nor superseded)   target: 0\n";
    out << "  last revision shown after: "
        << (lastLatency < 0 ? QStringLiteral("never (within %1 s)").arg(kSettleMs / 1000)
                            : QString::number(lastLatency / 1000.0, 'f', 1) + " s")
        << "   target: shown\n";
    out << "  longest stall:             " << QString::number(stalls.longest / 1000.0, 'f', 1) << " s, "
        << QString::number(stalls.longestAnswered / 1000.0, 'f', 1) << " s of it while the routes answered"
        << "   target: under " << kStallBoundMs / 1000 << " s\n";
    out << "  revision on disk at the end: " << onDisk << " of " << revision << "\n";
    out << "  files lost:                " << fig.lost << "   target: 0\n";
    out << "  files half-written:        " << fig.halfWritten << "   target: 0\n";
    out << "  resident memory:           " << rssStart << " KB at start, " << rssEnd << " KB at end, growth "
        << QString::number(growth, 'f', 1) << " %   target: under 10 %\n";
    out << "  player log: " << tmp.path() << "/player.log" << (cli.isSet(keepOpt) ? "\n" : " (removed on exit; --keep keeps it)\n");
    return crashed || lastLatency < 0 || neverReached || stalled || fig.lost || fig.halfWritten ? 2 : 0;
}
