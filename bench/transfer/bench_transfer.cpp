// Throughput of Webfile GET and upload of one large object against the cloud
// stand-in, against curl moving the same object through the same server in
// the same run, with the process's peak memory. The upload goes as the
// storage client sends a large file (a resumable session); a single streamed
// POST is shown beside it. The check of a download's digest is timed alone.
//   bench_transfer [--size-mb N] [--rounds R]     (default 256 MB, 3 rounds)
#include "bench/benchutil.h"
#include "gcloud/contenthash.h"
#include "gcloud/webfile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>

namespace {

using Bench::peakRssKb;

// The fixed seed gives the same bytes in every run. A short write counts as failure, so a full
// disk cannot leave a smaller object to be measured.
bool makeFile(const QString &path, qint64 bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // May stay uninitialized because fillRange() overwrites the whole block before each write.
    QByteArray block(1 << 20, Qt::Uninitialized);
    QRandomGenerator rng(7);
    for (qint64 done = 0; done < bytes;) {
        // fillRange() counts 32-bit words, hence the division: 1048576 bytes are 262144 words. The
        // generator carries on from block to block, so the object does not repeat one block.
        rng.fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
        const qint64 n = std::min<qint64>(block.size(), bytes - done);
        if (f.write(block.constData(), n) != n)
            return false;
        done += n;
    }
    return true;
}

using Bench::median;

struct Server
{
    QProcess process;
    QString base;
    QString bucket;
    QByteArray token;

    bool start(const QString &dir)
    {
        const QString portFile = dir + "/port";
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Port 0 lets the system choose a free port; the process reports its choice through the
        // port file.
        process.start(CLOUDSIM_EXE, {"--port", "0", "--port-file", portFile, "--token-lifetime", "3600"});
        if (!process.waitForStarted(5000))
            return false;
        QElapsedTimer t;
        t.start();
        // Polls for up to 5 s. If the file never appears, the open below fails and start() returns
        // false.
        while (!QFile::exists(portFile) && t.elapsed() < 5000)
            QThread::msleep(10);
        QFile f(portFile);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        base = "http://127.0.0.1:" + QString::fromLatin1(f.readAll().trimmed());
        QByteArray out;
        QBuffer sink(&out);
        sink.open(QIODevice::WriteOnly);
        Webfile info(base + "/__control/info");
        if (!info.get(&sink))
            return false;
        bucket = QJsonDocument::fromJson(out).object().value("bucket").toString();
        QByteArray body("{\"lifetime\":3600}");
        QBuffer in(&body);
        in.open(QIODevice::ReadOnly);
        // A token is made over the control interface, so the benchmark needs no service account.
        Webfile tok(base + "/__control/tokens", {{"Content-Type", "application/json"}});
        if (!tok.post(&in))
            return false;
        token = QJsonDocument::fromJson(tok.reply()->readAll())
                    .object()
                    .value("access_token")
                    .toString()
                    .toLatin1();
        // A reply that is not JSON or lacks the field yields an empty string above, so this one
        // test catches those cases too.
        return !token.isEmpty() && !bucket.isEmpty();
    }
    ~Server()
    {
        process.terminate();
        if (!process.waitForFinished(3000))
            process.kill();
    }
    // The name goes into the URL unencoded. That suits names such as bench256.bin; one with a
    // slash or a space would need encoding first.
    QString uploadUrl(const QString &name) const
    {
        return base + "/upload/storage/v1/b/" + bucket + "/o?uploadType=media&name=" + name;
    }
    QString sessionStart(const QString &name) const
    {
        return base + "/upload/storage/v1/b/" + bucket + "/o?uploadType=resumable&name=" + name;
    }
    QString mediaUrl(const QString &name) const
    {
        return base + "/storage/v1/b/" + bucket + "/o/" + name + "?alt=media";
    }
};

// Targets, as ratios against curl.
constexpr double kGetTarget = 1.0;
// Only printed beside the measured ratios: missing a target does not change the exit code.
constexpr double kUploadTarget = 0.9;

// Opens a resumable session as the storage client does; its URI, or empty.
QString openSession(const Server &server, const QByteArray &auth, const QString &name, qint64 size)
{
    // This request carries just the metadata; the object's bytes go to the returned URI in a
    // second request.
    QByteArray meta("{\"contentType\":\"application/octet-stream\"}");
    QBuffer in(&meta);
    in.open(QIODevice::ReadOnly);
    Webfile w(server.sessionStart(name), {{"Authorization", auth},
                                          {"Content-Type", "application/json; charset=UTF-8"},
                                          {"X-Upload-Content-Length", QByteArray::number(size)}});
    if (!w.post(&in) || !w.reply())
        return QString();
    // Read before abortReply() gives up the reply. A missing header yields an empty string, which
    // the caller takes as failure.
    const QString location = QString::fromUtf8(w.reply()->rawHeader("Location"));
    w.abortReply();
    return location;
}

double seconds(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e9;
}

// Discards the body, and -f makes HTTP errors fail. The empty "Expect:" removes the header with
// which curl may wait for a 100 Continue before it sends a large body, a pause that would count in
// its time.
bool curl(const QStringList &args)
{
    QProcess p;
    p.start("curl", QStringList{"-sS", "-f", "-o", "/dev/null", "-H", "Expect:"} + args);
    // Allows ten minutes. The exit code means something only after a normal exit, so a crash is
    // tested separately.
    return p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    qint64 sizeMb = 256;
    int rounds = 3;
    // Index 0 is the program's own name and -1 means absent, so only a value above 0 is an option.
    if (args.indexOf("--size-mb") > 0)
        sizeMb = args.value(args.indexOf("--size-mb") + 1).toLongLong();
    // At least one round, since the medians and the lowest and highest ratios need a value. Text
    // that is not a number reads as 0 and becomes 1.
    if (args.indexOf("--rounds") > 0)
        rounds = std::max(1, args.value(args.indexOf("--rounds") + 1).toInt());
    if (QStandardPaths::findExecutable("curl").isEmpty()) {
        std::printf("curl not found: no baseline\n");
        return 1;
    }

    QTemporaryDir dir;
    Server server;
    if (!server.start(dir.path())) {
        std::printf("could not start the stand-in\n");
        return 1;
    }
    const QByteArray auth = "Bearer " + server.token;
    // Taken once the server has answered and before any object moves; the ratio at the end
    // subtracts it from both peaks.
    const qint64 rssStart = peakRssKb();

    // A small object first: the peak memory after it is the reference the
    // large object must not exceed by much.
    struct Figures
    {
        // Rates in MB/s, from the median times. measure() fills the struct by position, so a
        // change in the order of the fields must be made in its brace list too.
        double webGet, curlGet, webPost, curlPost, webSession;
        qint64 peakKb;
        // Webfile against curl within each round: the spread of the ratio.
        double getLow, getHigh, postLow, postHigh, sessionLow, sessionHigh;
    };
    // Each round moves one object five ways: session upload, single POST, curl upload, Webfile
    // GET, curl GET. The uploads come first because the GETs read the object stored under the same
    // name. The first failure ends the measurement.
    auto measure = [&](qint64 mb, int n, Figures *fig) -> bool {
        const QString file = dir.filePath(QString("obj%1").arg(mb));
        if (!makeFile(file, mb << 20))
            return false;
        const QString name = QString("bench%1.bin").arg(mb);
        QVector<double> wg, cg, wp, cp, ws;
        for (int i = 0; i < n; ++i) {
            QElapsedTimer t;
            {
                QFile in(file);
                in.open(QIODevice::ReadOnly);
                // Started before openSession(), so the extra request that opens the session counts
                // in the upload time.
                t.start();
                const QString session = openSession(server, auth, name, in.size());
                // No Authorization header here: the session was opened with it, and its URI stands
                // for that permission.
                Webfile w(session, {{"Content-Type", "application/octet-stream"}});
                // The empty session is tested first, so upload() does not run without a URL.
                if (session.isEmpty() || !w.upload(&in)) {
                    std::printf("Webfile upload session failed: %d\n", w.lastError());
                    return false;
                }
                ws << seconds(t);
                // Comes after the time is taken, so ending the reply is not measured.
                w.abortReply();
            }
            {
                QFile in(file);
                in.open(QIODevice::ReadOnly);
                Webfile w(server.uploadUrl(name),
                          {{"Authorization", auth}, {"Content-Type", "application/octet-stream"}});
                t.start();
                if (!w.post(&in)) {
                    std::printf("Webfile POST failed: %d\n", w.lastError());
                    return false;
                }
                wp << seconds(t);
                w.abortReply();
            }
            // Curl's time includes starting its process, which weighs more the smaller the object
            // is.
            t.start();
            // -T streams the file as the body but would send a PUT; -X makes it the POST this URL
            // expects.
            if (!curl({"-X", "POST", "-T", file, "-H", "Authorization: " + auth, "-H",
                       "Content-Type: application/octet-stream", server.uploadUrl(name)}))
                return false;
            cp << seconds(t);
            {
                // Both downloads write to /dev/null, which keeps disk speed out of the comparison.
                QFile out("/dev/null");
                out.open(QIODevice::WriteOnly);
                Webfile w(server.mediaUrl(name), {{"Authorization", auth}});
                t.start();
                if (!w.get(&out)) {
                    std::printf("Webfile GET failed: %d\n", w.lastError());
                    return false;
                }
                wg << seconds(t);
                w.abortReply();
            }
            t.start();
            if (!curl({"-H", "Authorization: " + auth, server.mediaUrl(name)}))
                return false;
            cg << seconds(t);
        }
        QFile::remove(file);
        QVector<double> rg, rp, rs;
        for (int i = 0; i < n; ++i) {
            // Curl's time over Webfile's in the same round: 2.0 s against 1.6 s gives 1.25, and
            // above 1 Webfile is faster. The session upload is also set against curl's single
            // POST.
            rg << cg[i] / wg[i];
            rp << cp[i] / wp[i];
            rs << cp[i] / ws[i];
        }
        // These are iterators into the vectors, dereferenced below while the vectors still exist;
        // n >= 1 keeps them off the end.
        const auto [getLow, getHigh] = std::minmax_element(rg.cbegin(), rg.cend());
        const auto [postLow, postHigh] = std::minmax_element(rp.cbegin(), rp.cend());
        const auto [sessionLow, sessionHigh] = std::minmax_element(rs.cbegin(), rs.cend());
        const double m = double(mb);
        *fig = {m / median(wg), m / median(cg), m / median(wp), m / median(cp), m / median(ws), peakRssKb(),
                *getLow,        *getHigh,       *postLow,       *postHigh,      *sessionLow,    *sessionHigh};
        return true;
    };

    // 256 MB gives 32 MB. Below 8 MB the division gives 0, which is raised to 1.
    const qint64 smallMb = std::max<qint64>(1, sizeMb / 8);
    Figures small{}, large{};
    // The order matters: a peak only rises, so after the large object the small one could no
    // longer show its own.
    if (!measure(smallMb, 1, &small) || !measure(sizeMb, rounds, &large)) {
        std::printf("transfer failed\n");
        return 1;
    }
    std::printf("object %lld MB, median of %d rounds, MB/s\n", sizeMb, rounds);
    // The ratio compares the medians, while the range comes from the ratios of single rounds.
    std::printf("GET     Webfile %8.1f  curl %8.1f  ratio %.2f  (rounds %.2f-%.2f)  target >= %.1f\n",
                large.webGet, large.curlGet, large.webGet / large.curlGet, large.getLow, large.getHigh, kGetTarget);
    std::printf("upload  Webfile %8.1f  curl %8.1f  ratio %.2f  (rounds %.2f-%.2f)  target >= %.1f"
                "  (resumable session)\n",
                large.webSession, large.curlPost, large.webSession / large.curlPost, large.sessionLow,
                large.sessionHigh, kUploadTarget);
    std::printf("POST    Webfile %8.1f  curl %8.1f  ratio %.2f  (rounds %.2f-%.2f)  (one streamed body, "
                "for comparison)\n",
                large.webPost, large.curlPost, large.webPost / large.curlPost, large.postLow, large.postHigh);
    {
        // The download check alone, in memory: how much of a GET it can take.
        QByteArray block(64 << 20, Qt::Uninitialized);
        QRandomGenerator(3).fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
        QElapsedTimer t;
        t.start();
        quint32 c = ContentHash::crc32c(0, block.constData(), size_t(block.size()));
        // Decimal megabytes, unlike the 1 << 20 byte units of the transfer rates.
        const double hw = block.size() / 1e6 / seconds(t);
        t.start();
        // Both results end up in the printed line through c, so neither call can be dropped as
        // unused. Equal checksums make c 0.
        c ^= ContentHash::crc32cPortable(0, block.constData(), size_t(block.size()));
        const double sw = block.size() / 1e6 / seconds(t);
        // The factor 1.048576e3 converts the object's size to decimal megabytes and seconds to
        // milliseconds: at 10000 MB/s a 256 MB object takes about 27 ms.
        std::printf("CRC32C check: %.0f MB/s (%s), %.0f MB/s by tables; %.0f ms of a %lld MB GET%s\n", hw,
                    ContentHash::hasCrcInstruction() ? "instruction" : "tables", sw, sizeMb * 1.048576e3 / hw,
                    sizeMb, c ? "" : " ");
    }
    // Compares the growth since the start, not the totals. With a start of 30000 KB and peaks of
    // 34000 and 35000 KB it gives 5001 / 4001 = 1.25. The + 1 avoids a division by zero when the
    // small object did not raise the peak.
    std::printf("peak memory: start %lld KB, after %lld MB object %lld KB, after %lld MB object %lld KB "
                "(ratio %.2f)\n",
                rssStart, smallMb, small.peakKb, sizeMb, large.peakKb,
                double(large.peakKb - rssStart + 1) / double(small.peakKb - rssStart + 1));
    return 0;
}
