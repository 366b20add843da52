// The player left alone against the stand-in: a driver publishes a new
// revision of the played project every 20 s while random faults hit every
// route (resets, 500/503, hangs, cut bodies, stream ends and resets, silent
// streams, revoked tokens). Prints what was published and shown, how long the
// last publication took to arrive, files lost or half-written, and the
// player's resident memory at start and end, with the targets beside them.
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
// The pause between two faults is the minimum plus a random 0 to 2499 ms, so it lies between 1500
// and 3999 ms.
constexpr int kFaultEveryMinMs = 1500;
constexpr int kFaultEveryMaxMs = 4000;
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

// Builds a page whose text differs for each revision through its objectName, so the content alone
// tells which revision a file holds. The colour follows the number too: revision 1 gives 0x102030
// + 7919, written as #103f1f.
QByteArray mainQml(int rev)
{
    return "import QtQuick 2.15\nRectangle { objectName: \"rev" + QByteArray::number(rev)
           + "\"; color: \"#" + QByteArray::number(0x102030 + rev * 7919 % 0xefefef, 16).rightJustified(6, '0')
           + "\"; width: 1920; height: 1080 }\n";
}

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

    // Sends one request and waits for its end in a local event loop, so callers can rely on the
    // order of their calls. Polling of the player's files stands still meanwhile. A network error,
    // an HTTP error status or a timeout gives false.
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
        // Percent-encoding also covers the slashes, so "VELMO/users" travels as "VELMO%2Fusers"
        // and the whole object name is a single path segment. putDb() leaves its slashes alone, as
        // its path is a real hierarchy.
        return control("PUT", "/objects/" + QString::fromLatin1(QUrl::toPercentEncoding(name)), data);
    }
    bool putDb(const QString &path, const QByteArray &json) { return control("PUT", "/db/" + path, json); }
    bool fault(const QJsonObject &f) { return control("POST", "/faults", QJsonDocument(f).toJson()); }

private:
    QNetworkAccessManager nam;
};

struct Figures
{
    int published = 0;
    QHash<int, qint64> publishedAt; // revision -> ms since start
    QHash<int, qint64> shownAt;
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
    // Anything under 30, including text that is not a number, becomes 30 s. The first publication
    // comes about 25 s in, so even the shortest run has time for one.
    const qint64 runMs = qMax(30, cli.value(secondsOpt).toInt()) * 1000LL;

    QTemporaryDir tmp;
    tmp.setAutoRemove(!cli.isSet(keepOpt));
    Sim sim;
    if (!tmp.isValid() || !sim.start(tmp.path())) {
        out << "could not start the stand-in\n";
        return 1;
    }
    const QString home = tmp.path() + "/home";
    // Must agree with XDG_DATA_HOME and XDG_CONFIG_HOME set further down; otherwise the player
    // would look for its project and settings elsewhere.
    const QString work = home + "/data/Velmo/Velmo/Brontelle/Work";
    const QString projectDir = work + '/' + kProject;
    QDir().mkpath(projectDir);
    QDir().mkpath(home + "/config/Velmo");
    {
        // The enclosing block closes these files, and so flushes them, before the player starts
        // and reads them.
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
    // Home, settings, data and cache all point into the temporary folder, so a run neither reads
    // nor changes the user's own. The offscreen platform and software backend let it run without a
    // display or GPU.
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
    // Every whole version ever published, looked up by content. Bytes not found here count as
    // half-written, and value() then gives 0, which never equals a revision being waited for.
    QHash<QByteArray, int> mainVersions, dataVersions; // content -> revision
    mainVersions.insert(mainQml(1), 1);
    dataVersions.insert(dataBin(1), 1);
    // Revision 1 was in place from the start, so it is entered at 0 and later left out of the
    // latency figures.
    fig.publishedAt.insert(1, 0);
    fig.shownAt.insert(1, 0);
    int lastShown = 1;
    bool mainMissing = false, dataMissing = false;
    int revision = 1;

    QElapsedTimer clock;
    clock.start();
    // The clock is already running, so these five seconds are part of the run. Memory is read
    // after them, which keeps start-up growth out of the comparison.
    QThread::msleep(5000); // start-up: streams opened, first page shown
    const qint64 rssStart = rssKb(player.processId());
    qint64 nextPublish = clock.elapsed() + kPublishEveryMs;
    qint64 nextFault = clock.elapsed() + kFaultEveryMinMs;
    // Stays -1 while faults and publications go on, then holds the time they stopped. The steps in
    // the loop test its sign.
    qint64 stopAt = -1;
    auto *rng = QRandomGenerator::global();

    const auto injectFault = [&] {
        static const char *const routes[] = {"download", "list", "db", "stream", "token"};
        // Twelve equal chances: two each for a reset and an error status, one each for a hang, a
        // cut body, a stream end, a stream reset and a silent stream, and the remaining three (9
        // to 11) for expired tokens.
        const int pick = rng->bounded(12);
        // The bound must equal the number of entries in routes.
        const QString route = QLatin1String(routes[rng->bounded(5)]);
        QJsonObject f{{"route", route}, {"times", 1}};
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
            // Replaces the random route, as this fault is meant for downloads; the silent stream
            // below pins its route in the same way.
            f["route"] = "download";
            name = "cut body";
            break;
        case 6: case 7:
            // Ending streams and expiring tokens have control paths of their own, so these cases
            // return before the shared fault request at the end.
            sim.control("POST", "/streams/end", pick == 6 ? "{\"reset\":false}" : "{\"reset\":true}");
            fig.faults[pick == 6 ? "stream end" : "stream reset"]++;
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
            return;
        }
        sim.fault(f);
        fig.faults[name]++;
    };

    while (player.state() == QProcess::Running) {
        const qint64 now = clock.elapsed();
        // From here on nothing new is published or injected, and the faults still waiting are
        // cleared, so the last revision can arrive undisturbed.
        if (stopAt < 0 && now >= runMs) {
            stopAt = now;
            sim.control("DELETE", "/faults");
        }
        if (stopAt < 0 && now >= nextPublish) {
            ++revision;
            const QByteArray m = mainQml(revision);
            const QByteArray d = dataBin(revision);
            // Entered before the uploads, whatever their outcome: the player may fetch a file
            // before the whole set is up, and its content must not then count as half-written.
            mainVersions.insert(m, revision);
            dataVersions.insert(d, revision);
            const QByteArray map = "main.qml " + QByteArray::number(revision) + "\ndata.bin "
                                   + QByteArray::number(revision) + "\n";
            // Files first, then the map, then the notice: as the editor publishes.
            if (sim.putObject(cloud + "data.bin", d) && sim.putObject(cloud + "main.qml", m)
                && sim.putObject(cloud + "dirmap", map) && sim.putDb(revisionPath, QByteArray::number(revision))) {
                fig.published++;
                // now was taken before the uploads, so their duration is part of the measured
                // latency.
                fig.publishedAt.insert(revision, now);
            }
            // Advances from the planned time, not from now, so a slow upload does not push later
            // publications back. In a 600 s run they fall near 25, 45 and so on up to 585 s, which
            // makes 29.
            nextPublish += kPublishEveryMs;
        }
        if (stopAt < 0 && now >= nextFault) {
            injectFault();
            nextFault = now + kFaultEveryMinMs + rng->bounded(kFaultEveryMaxMs - kFaultEveryMinMs);
        }

        bool mExists = false, dExists = false, rExists = false;
        const QByteArray m = readAll(projectDir + "/main.qml", &mExists);
        const QByteArray d = readAll(projectDir + "/data.bin", &dExists);
        // Read after the two files. If the player switches revision between the reads, they don't
        // match and the next poll settles it. A missing or empty file gives 0, which is never
        // above lastShown.
        const int shownRev = readAll(projectDir + "/revision", &rExists).trimmed().toInt();
        if (!mExists && !mainMissing)
            fig.lost++;
        if (!dExists && !dataMissing)
            fig.lost++;
        // Remembered for the next poll, so that a file which stays away is counted as lost only
        // once.
        mainMissing = !mExists;
        dataMissing = !dExists;
        if (mExists && !mainVersions.contains(m))
            fig.halfWritten++;
        if (dExists && !dataVersions.contains(d))
            fig.halfWritten++;
        // Shown: the revision recorded and both files of that revision in place.
        if (rExists && shownRev > lastShown && mainVersions.value(m) == shownRev && dataVersions.value(d) == shownRev) {
            // Only moves forward, and may skip: going from 3 straight to 5 leaves 4 without an
            // entry in shownAt.
            lastShown = shownRev;
            if (!fig.shownAt.contains(shownRev))
                fig.shownAt.insert(shownRev, now);
        }
        // Ends as soon as the newest revision has arrived, or 180 s after publishing stopped.
        if (stopAt >= 0 && (lastShown == revision || now - stopAt > kSettleMs))
            break;
        QThread::msleep(kPollMs);
    }
    // True for any end before the loop was left, a clean exit included; the report tells the two
    // apart by exitStatus().
    const bool crashed = player.state() != QProcess::Running;
    // Must be read before terminate(), as the figure goes with the process.
    const qint64 rssEnd = crashed ? -1 : rssKb(player.processId());
    player.terminate();
    if (!player.waitForFinished(10000))
        player.kill();

    // The newest revision decides: published at 585000 ms and seen at 587400 ms gives 2400 ms. -1
    // means it never arrived.
    const qint64 lastLatency =
        fig.shownAt.contains(revision) ? fig.shownAt.value(revision) - fig.publishedAt.value(revision) : -1;
    qint64 worst = 0;
    double sum = 0;
    int shownCount = 0;
    // The hash has no fixed order, which does no harm, as only a maximum, a sum and a count are
    // taken.
    for (auto it = fig.shownAt.cbegin(); it != fig.shownAt.cend(); ++it) {
        if (it.key() == 1)
            continue;
        const qint64 l = it.value() - fig.publishedAt.value(it.key());
        worst = qMax(worst, l);
        sum += l;
        ++shownCount;
    }
    // Worked out only when both readings succeeded: 120000 KB growing to 126000 KB gives 5.0 %. -1
    // stands for no result.
    const double growth = rssStart > 0 && rssEnd > 0 ? 100.0 * (rssEnd - rssStart) / rssStart : -1;

    out << "soak: " << runMs / 1000 << " s of faults, a revision every " << kPublishEveryMs / 1000 << " s\n";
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
    out << "  revisions shown:           " << shownCount << "   (a revision superseded before it arrived is never shown)\n";
    out << "  last revision shown after: "
        << (lastLatency < 0 ? QStringLiteral("never (within %1 s)").arg(kSettleMs / 1000)
                            : QString::number(lastLatency / 1000.0, 'f', 1) + " s")
        << "   target: shown\n";
    // Skipped when nothing new was shown, which also avoids dividing by zero.
    if (shownCount > 0)
        out << "  publication to shown:      mean " << QString::number(sum / shownCount / 1000.0, 'f', 1)
            << " s, worst " << QString::number(worst / 1000.0, 'f', 1) << " s\n";
    out << "  files lost:                " << fig.lost << "   target: 0\n";
    out << "  files half-written:        " << fig.halfWritten << "   target: 0\n";
    out << "  resident memory:           " << rssStart << " KB at start, " << rssEnd << " KB at end, growth "
        << QString::number(growth, 'f', 1) << " %   target: under 10 %\n";
    out << "  player log: " << tmp.path() << "/player.log" << (cli.isSet(keepOpt) ? "\n" : " (removed on exit; --keep keeps it)\n");
    // Exit code 2 for an ended player, a last revision never shown, or a lost or half-written
    // file; 1 is kept for a failed set-up. Memory growth is only printed and does not change the
    // code.
    return crashed || lastLatency < 0 || fig.lost || fig.halfWritten ? 2 : 0;
}
