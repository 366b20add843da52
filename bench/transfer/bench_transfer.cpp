// Throughput of Webfile GET and POST of one large object against the cloud
// stand-in, against curl moving the same object through the same server in
// the same run, with the process's peak memory.
//   bench_transfer [--size-mb N] [--rounds R]     (default 256 MB, 3 rounds)
#include "bench/benchutil.h"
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

// Writes the data in 1 MiB blocks, so making the file costs one block of memory whatever its size.
// The fixed seed gives the same bytes on each run. A short write returns false.
bool makeFile(const QString &path, qint64 bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1 << 20, Qt::Uninitialized);
    QRandomGenerator rng(7);
    for (qint64 done = 0; done < bytes;) {
        // fillRange counts 32-bit words, not bytes, hence the division by 4.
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

    // Each step feeds the next: the port file gives the base address, the info request the bucket,
    // the token request the bearer token. The URLs and the authorization header are valid only
    // after this has returned true.
    bool start(const QString &dir)
    {
        const QString portFile = dir + "/port";
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(CLOUDSIM_EXE, {"--port", "0", "--port-file", portFile, "--token-lifetime", "3600"});
        if (!process.waitForStarted(5000))
            return false;
        QElapsedTimer t;
        t.start();
        // Polls for up to 5 seconds. If the file never appears, the open below fails and reports
        // it.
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
        Webfile tok(base + "/__control/tokens", {{"Content-Type", "application/json"}});
        if (!tok.post(&in))
            return false;
        token = QJsonDocument::fromJson(tok.reply()->readAll())
                    .object()
                    .value("access_token")
                    .toString()
                    .toLatin1();
        // Malformed JSON or a missing field gives an empty string in Qt, so this test also catches
        // unusable replies.
        return !token.isEmpty() && !bucket.isEmpty();
    }
    // Asks the process to end and kills it if it is still running after 3 seconds, so that no
    // server outlives the benchmark.
    ~Server()
    {
        process.terminate();
        if (!process.waitForFinished(3000))
            process.kill();
    }
    // The name goes into the URL unescaped, so it must hold only URL-plain characters, as
    // bench256.bin does.
    QString uploadUrl(const QString &name) const
    {
        return base + "/upload/storage/v1/b/" + bucket + "/o?uploadType=media&name=" + name;
    }
    QString mediaUrl(const QString &name) const
    {
        return base + "/storage/v1/b/" + bucket + "/o/" + name + "?alt=media";
    }
};

double seconds(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e9;
}

// Runs curl to its end, ten minutes at most. With -f an HTTP error gives a non-zero exit code and
// so counts as a failure. The empty Expect header stops curl from waiting for a 100-continue
// before it sends a body.
bool curl(const QStringList &args)
{
    QProcess p;
    p.start("curl", QStringList{"-sS", "-f", "-o", "/dev/null", "-H", "Expect:"} + args);
    return p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    qint64 sizeMb = 256;
    int rounds = 3;
    if (args.indexOf("--size-mb") > 0)
        sizeMb = args.value(args.indexOf("--size-mb") + 1).toLongLong();
    // A missing or unreadable number converts to 0 and is raised to 1, since the medians and
    // minmax_element below need at least one round.
    if (args.indexOf("--rounds") > 0)
        rounds = std::max(1, args.value(args.indexOf("--rounds") + 1).toInt());
    if (QStandardPaths::findExecutable("curl").isEmpty()) {
        std::printf("curl not found: no baseline\n");
        return 1;
    }

    // Declared before the server so that it is destroyed after it: the process has stopped before
    // its folder is removed.
    QTemporaryDir dir;
    Server server;
    if (!server.start(dir.path())) {
        std::printf("could not start the stand-in\n");
        return 1;
    }
    const QByteArray auth = "Bearer " + server.token;
    // Taken after the server's start, so the memory of the set-up requests is already in this
    // figure.
    const qint64 rssStart = peakRssKb();

    // A small object first: the peak memory after it is the reference the
    // large object must not exceed by much.
    struct Figures
    {
        // All four are in MB per second.
        double webGet, curlGet, webPost, curlPost;
        qint64 peakKb;
        // Webfile against curl within each round: the spread of the ratio.
        double getLow, getHigh, postLow, postHigh;
    };
    // Uploads come before downloads in each round because the GETs fetch the object just posted
    // under the same name. Needs n of at least 1. The result is filled in only when every transfer
    // succeeded.
    auto measure = [&](qint64 mb, int n, Figures *fig) -> bool {
        const QString file = dir.filePath(QString("obj%1").arg(mb));
        if (!makeFile(file, mb << 20))
            return false;
        const QString name = QString("bench%1.bin").arg(mb);
        QVector<double> wg, cg, wp, cp;
        for (int i = 0; i < n; ++i) {
            QElapsedTimer t;
            {
                QFile in(file);
                in.open(QIODevice::ReadOnly);
                Webfile w(server.uploadUrl(name),
                          {{"Authorization", auth}, {"Content-Type", "application/octet-stream"}});
                // Started once the file is open and the request built, so only the transfer is
                // timed. The curl figures also include launching its process.
                t.start();
                if (!w.post(&in)) {
                    std::printf("Webfile POST failed: %d\n", w.lastError());
                    return false;
                }
                wp << seconds(t);
                w.abortReply();
            }
            t.start();
            // With -T alone curl would send a PUT, so -X sets the method.
            if (!curl({"-X", "POST", "-T", file, "-H", "Authorization: " + auth, "-H",
                       "Content-Type: application/octet-stream", server.uploadUrl(name)}))
                return false;
            cp << seconds(t);
            {
                // Discards the data, as curl's own -o /dev/null does, so disk speed stays out of
                // both figures.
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
        QVector<double> rg, rp;
        for (int i = 0; i < n; ++i) {
            // Both moved the same bytes, so curl's time over Webfile's is the ratio of their
            // speeds: 2.0 s against 1.6 s gives 1.25, and above 1 Webfile is faster.
            rg << cg[i] / wg[i];
            rp << cp[i] / wp[i];
        }
        const auto [getLow, getHigh] = std::minmax_element(rg.cbegin(), rg.cend());
        const auto [postLow, postHigh] = std::minmax_element(rp.cbegin(), rp.cend());
        const double m = double(mb);
        *fig = {m / median(wg), m / median(cg), m / median(wp), m / median(cp), peakRssKb(),
                *getLow,        *getHigh,       *postLow,       *postHigh};
        return true;
    };

    // 256 MB gives a small object of 32 MB; sizes below 8 would divide to 0 and are raised to 1.
    const qint64 smallMb = std::max<qint64>(1, sizeMb / 8);
    Figures small{}, large{};
    if (!measure(smallMb, 1, &small) || !measure(sizeMb, rounds, &large)) {
        std::printf("transfer failed\n");
        return 1;
    }
    std::printf("object %lld MB, median of %d rounds, MB/s\n", sizeMb, rounds);
    std::printf("GET   Webfile %8.1f  curl %8.1f  ratio %.2f  (rounds %.2f-%.2f)\n", large.webGet,
                large.curlGet, large.webGet / large.curlGet, large.getLow, large.getHigh);
    std::printf("POST  Webfile %8.1f  curl %8.1f  ratio %.2f  (rounds %.2f-%.2f)\n", large.webPost,
                large.curlPost, large.webPost / large.curlPost, large.postLow, large.postHigh);
    // The ratio compares growth over the starting figure, and the added 1 keeps the divisor above
    // zero when the small object raised nothing. Start 20000, then 24000 and 26000 KB gives 6001 /
    // 4001, or 1.50.
    std::printf("peak memory: start %lld KB, after %lld MB object %lld KB, after %lld MB object %lld KB "
                "(ratio %.2f)\n",
                rssStart, smallMb, small.peakKb, sizeMb, large.peakKb,
                double(large.peakKb - rssStart + 1) / double(small.peakKb - rssStart + 1));
    return 0;
}
