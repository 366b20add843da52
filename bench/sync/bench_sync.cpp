// Folder upload and download through the storage client against the local
// stand-in, as a ratio against curl moving the same files against the same
// server in the same run (one curl process per file, as a shell loop would).
//
// Default: 1,000 files of 4 KB and one file of 256 MB.
// --quick: 100 files and 16 MB.  --files N --size-kb K --large-mb M override.
#include "base/config.h"
#include "bench/benchutil.h"
#include "base/dirmap.h"
#include "gcloud/gcloud.h"
#include "gcloud/serviceaccount.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QUrl>
#include <cstdio>

namespace {

QTextStream out(stdout);

using Bench::peakRssKb;

// Called right before each of the two timed transfers, so that the peak read afterwards belongs to
// that transfer alone. Without it the download could report the upload's higher peak.
void resetPeakRss()
{
    // Linux: writing 5 to clear_refs resets the peak resident set size.
    QFile f("/proc/self/clear_refs");
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// Writes the files and a dirmap that lists each of them at revision 1. The relative names also go
// to the caller through `names`, and curlRun() walks that list, so both sides move the same set.
bool makeFolder(const QString &dir, int files, qint64 bytesEach, QStringList *names)
{
    QDir().mkpath(dir + "/data");
    QList<int> revs;
    // One 1 MiB chunk supplies the data of every file: a 4 KB file takes its first 4096 bytes, a
    // 256 MB file takes it whole 256 times.
    QByteArray chunk(1 << 20, '\0');
    // Gives 7, 138, 13, ... for i = 0, 1, 2. As 131 is odd, the pattern runs through all 256 byte
    // values before it repeats.
    for (int i = 0; i < chunk.size(); ++i)
        chunk[i] = char((i * 131 + 7) & 0xff);
    for (int i = 0; i < files; ++i) {
        // The count decides the name, so --files 1 makes the small case use large.bin too.
        // Otherwise the names run f0000.bin, f0001.bin, and so on; numbers above 9999 just get
        // longer.
        const QString name = files == 1 ? QStringLiteral("data/large.bin") : QString("data/f%1.bin").arg(i, 4, 10, QChar('0'));
        QFile f(dir + '/' + name);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        qint64 left = bytesEach;
        while (left > 0) {
            const qint64 n = qMin<qint64>(left, chunk.size());
            f.write(chunk.constData(), n);
            left -= n;
        }
        names->append(name);
        revs.append(1);
    }
    // Written last, when names and revs have one entry per file and match by index.
    QFile map(dir + "/dirmap");
    return map.open(QIODevice::WriteOnly) && map.write(dirmapText(*names, revs)) > 0;
}

using Sim = Bench::SimProcess;

// curl, one process per file, sequentially.
double curlRun(const QStringList &names, const QString &dir, const QString &root, const QString &base,
               const QString &bucket, const QByteArray &token, bool upload, const QString &into)
{
    // The time takes in the start of every curl process and, for downloads, the making of target
    // folders. A failure returns -1, which no real time can be.
    QElapsedTimer t;
    t.start();
    for (const QString &name : names) {
        // The slashes are encoded as well (VELMO%2Fbench%2F...), which keeps the whole object name
        // a single path segment in the download URL.
        const QString object = QString::fromLatin1(QUrl::toPercentEncoding(root + '/' + name));
        // -f turns an HTTP error into a non-zero exit code; otherwise an error reply would count
        // as a moved file.
        QStringList args{"-s", "-f", "-H", "Authorization: Bearer " + QString::fromLatin1(token)};
        if (upload) {
            args << "-H" << "Content-Type: application/octet-stream" << "--data-binary" << "@" + dir + '/' + name
                 << "-o" << "/dev/null"
                 << base + "/upload/storage/v1/b/" + bucket + "/o?uploadType=media&name=" + object;
        } else {
            const QString target = into + '/' + name;
            // curl's -o does not create missing folders, and the names contain data/.
            QDir().mkpath(QFileInfo(target).absolutePath());
            args << "-o" << target << base + "/storage/v1/b/" + bucket + "/o/" + object + "?alt=media";
        }
        // execute() waits for the process to end, which keeps the transfers sequential. It returns
        // a negative value if curl cannot start or crashes, so this test covers that too.
        if (QProcess::execute("curl", args) != 0) {
            out << "curl failed for " << name << "\n";
            return -1;
        }
    }
    return t.elapsed() / 1000.0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser cli;
    cli.addHelpOption();
    QCommandLineOption quick("quick", "Small sizes for a smoke run.");
    QCommandLineOption filesOpt("files", "Number of small files.", "n", "1000");
    QCommandLineOption sizeOpt("size-kb", "Size of each small file, KB.", "k", "4");
    QCommandLineOption largeOpt("large-mb", "Size of the large file, MB.", "m", "256");
    cli.addOptions({quick, filesOpt, sizeOpt, largeOpt});
    cli.process(app);
    int files = cli.value(filesOpt).toInt();
    const qint64 sizeKb = cli.value(sizeOpt).toLongLong();
    qint64 largeMb = cli.value(largeOpt).toLongLong();
    // Applied after the options are read, so --quick decides the file count and the large size,
    // while --size-kb still counts.
    if (cli.isSet(quick)) {
        files = 100;
        largeMb = 16;
    }

    QTemporaryDir tmp;
    // Declared after tmp and therefore destroyed before the folder it works in is removed.
    Sim sim;
    if (!tmp.isValid() || !sim.start(tmp.path())) {
        out << "could not start the stand-in\n";
        return 1;
    }
    // The stand-in's configuration, with the test-only service account.
    const QString conf = tmp.path() + "/velmo.conf";
    {
        QFile f(conf);
        f.open(QIODevice::WriteOnly);
        f.write(sim.config.toUtf8());
        f.close();
    }
    // Has to precede reload(), and both precede the bucket lookup, the token and the GCloud
    // clients below.
    qputenv("VELMO_CONFIG", QFile::encodeName(conf));
    VelmoConfig::global().reload();
    const QString bucket = VelmoConfig::global().value("storage/bucket");
    ServiceToken token;
    // Fetched once, outside the timed parts, and used for all curl runs.
    if (!token.getToken()) {
        out << "no token from the stand-in\n";
        return 1;
    }

    struct Case
    {
        const char *label;
        int files;
        qint64 bytesEach;
    };
    const Case cases[] = {{"small files", files, sizeKb * 1024}, {"large file", 1, largeMb * 1024 * 1024}};
    out << "sync benchmark against the stand-in at " << sim.base << "\n";
    int caseNo = 0;
    for (const Case &c : cases) {
        const QString src = tmp.path() + QString("/src%1").arg(caseNo);
        QStringList names;
        if (!makeFolder(src, c.files, c.bytesEach, &names)) {
            out << "could not write the files\n";
            return 1;
        }
        // 1000 files of 4096 bytes give 3.90625, printed as 3.9.
        const double mb = double(c.files) * c.bytesEach / (1024.0 * 1024.0);
        // Each side has its own root per case, so neither overwrites or fetches the other's
        // objects.
        const QString ourRoot = QString("VELMO/bench/ours%1").arg(caseNo);
        const QString curlRoot = QString("VELMO/bench/curl%1").arg(caseNo);

        resetPeakRss();
        // A new client for each case, built before the clock starts.
        GCloud cloud;
        QElapsedTimer t;
        t.start();
        const bool upOk = cloud.uploadFolder(src, ourRoot);
        const double oursUp = t.elapsed() / 1000.0;
        const qint64 peakUp = peakRssKb();

        const QString dst = tmp.path() + QString("/dst%1").arg(caseNo);
        resetPeakRss();
        t.restart();
        const bool downOk = cloud.downloadFolder(dst, ourRoot);
        const double oursDown = t.elapsed() / 1000.0;
        const qint64 peakDown = peakRssKb();
        if (!upOk || !downOk) {
            out << c.label << ": transfer failed (up " << upOk << ", down " << downOk << ")\n";
            return 1;
        }

        // The upload must come first: the download fetches the objects it has just stored under
        // curlRoot.
        const double curlUp = curlRun(names, src, curlRoot, sim.base, bucket, token.accessToken(), true, QString());
        const double curlDown = curlRun(names, src, curlRoot, sim.base, bucket, token.accessToken(), false,
                                        tmp.path() + QString("/curl%1").arg(caseNo));
        if (curlUp < 0 || curlDown < 0)
            return 1;

        out << QString("%1: %2 x %3 KB (%4 MB)\n").arg(c.label).arg(c.files).arg(c.bytesEach / 1024).arg(mb, 0, 'f', 1);
        const QString upTarget = c.files == 1 ? QStringLiteral("  (target >= 0.9x)") : QString();
        const QString downTarget = c.files == 1 ? QStringLiteral("  (target >= 1.0x)") : QString();
        // arg() fills the lowest-numbered marker left, so the calls follow the numbers and not the
        // positions: the target is passed last, as %5, though it stands before %4. The ratio is
        // curl's time over ours: 3 s against 2 s gives 1.50x, and above 1 ours is faster.
        out << QString("  upload:   ours %1 s, curl %2 s  ->  %3x curl's rate%5, peak RSS %4 MB\n")
                   .arg(oursUp, 0, 'f', 2).arg(curlUp, 0, 'f', 2).arg(curlUp / oursUp, 0, 'f', 2)
                   .arg(peakUp / 1024.0, 0, 'f', 1).arg(upTarget);
        out << QString("  download: ours %1 s, curl %2 s  ->  %3x curl's rate%5, peak RSS %4 MB\n")
                   .arg(oursDown, 0, 'f', 2).arg(curlDown, 0, 'f', 2).arg(curlDown / oursDown, 0, 'f', 2)
                   .arg(peakDown / 1024.0, 0, 'f', 1).arg(downTarget);
        out.flush();
        // Up to three copies of the case's data lie on disk by now; they go before the next case
        // writes its own.
        QDir(src).removeRecursively();
        QDir(dst).removeRecursively();
        QDir(tmp.path() + QString("/curl%1").arg(caseNo)).removeRecursively();
        ++caseNo;
    }
    return 0;
}
