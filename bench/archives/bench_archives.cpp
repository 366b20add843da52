// Times project archive compression and extraction against Info-ZIP's
// `zip -r` and `unzip` on the same generated tree, in the same run, and
// prints each as a ratio (ours / theirs; below 1 is faster).
#include "api/archive.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

// Text-like content compresses, random content (pictures, video) does not.
QByteArray content(QRandomGenerator &rng, int size, bool text)
{
    QByteArray b(size, Qt::Uninitialized);
    if (text) {
        static const char *words[] = {"Item ",
                                      "{ ",
                                      "} ",
                                      "width: ",
                                      "height: ",
                                      "anchors.fill: parent\n",
                                      "color: \"#20a0ff\"\n",
                                      "text: qsTr(\"Menu\")\n",
                                      "Image ",
                                      "source: ",
                                      "\"images/a.png\"\n",
                                      "0 ",
                                      "42 ",
                                      "id: root\n",
                                      "Rectangle "};
        int at = 0;
        while (at < size) {
            const char *w = words[rng.bounded(int(sizeof words / sizeof *words))];
            // The last word is cut off where needed, so the result has exactly `size` bytes.
            for (const char *p = w; *p && at < size; ++p)
                b[at++] = *p;
        }
    } else {
        // Fills whole 32-bit words first, then the rest byte by byte: a size of 1003 takes 250
        // words (1000 bytes) and 3 single bytes.
        quint32 *words = reinterpret_cast<quint32 *>(b.data());
        rng.fillRange(words, size / 4);
        for (int i = size / 4 * 4; i < size; ++i)
            b[i] = char(rng.generate());
    }
    return b;
}

// About `files` files over nested folders; sizes mixed so the mean is ~100 KB.
qint64 makeTree(const QString &root, int files)
{
    // The fixed seed gives the same tree on every run, so ratios from different runs compare like
    // with like.
    QRandomGenerator rng(20261218);
    qint64 total = 0;
    for (int i = 0; i < files; ++i) {
        // 7 and 23 share no factor, so the pairs repeat only after 161 files; a tree of 200 files
        // already fills all 161 folders.
        const QString dir = root + QStringLiteral("/part%1/group%2").arg(i % 7).arg(i % 23);
        QDir().mkpath(dir);
        int size;
        bool text;
        // Of every 20 files, 8 are small text, 4 small random, 7 medium random and 1 large. The
        // average sizes of about 16, 150 and 1000 KB, weighted 12:7:1, give a mean of about 112
        // KB.
        const int kind = i % 20;
        if (kind < 12) { // sources and small pictures
            size = 1000 + int(rng.bounded(30000));
            text = kind < 8;
        } else if (kind < 19) { // pictures
            size = 50000 + int(rng.bounded(200000));
            text = false;
        } else { // videos and large pictures
            size = 400000 + int(rng.bounded(1200000));
            // Every third large file is text, starting with file 19; files 39 and 59 are random
            // and 79 is text again.
            text = (i / 20) % 3 == 0;
        }
        QFile f(dir + QStringLiteral("/file%1.%2").arg(i).arg(text ? "qml" : "png"));
        // One file that can't be written voids the whole tree, as the sizes reported later would
        // no longer match it.
        if (!f.open(QIODevice::WriteOnly) || f.write(content(rng, size, text)) != size)
            return -1;
        total += size;
    }
    return total;
}

// Measures wall time, because the baseline tools work in child processes whose CPU time this
// process's own would not show. A failed run gives -1, which no real time can be.
double seconds(const std::function<bool()> &run)
{
    QElapsedTimer t;
    t.start();
    if (!run())
        return -1;
    return t.nsecsElapsed() / 1e9;
}

// Waits without a time limit, since the full tree may take longer than the default 30 seconds. A
// program that can't start, crashes or exits with a non-zero code counts as failed.
bool tool(const QString &program, const QStringList &args, const QString &workDir)
{
    QProcess p;
    p.setWorkingDirectory(workDir);
    p.start(program, args);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bool full =
        qEnvironmentVariableIntValue("VELMO_BENCH_FULL") == 1 || app.arguments().contains("--full");
    const int files = full ? 2000 : 200;
    // Tested before the tree is built, so a machine without the tools stops at once, with an exit
    // code of its own.
    if (QStandardPaths::findExecutable("zip").isEmpty() ||
        QStandardPaths::findExecutable("unzip").isEmpty()) {
        std::fprintf(stderr, "zip and unzip are needed for the baseline\n");
        return 2;
    }

    // Holds the tree, both archives and both extracted copies, and removes them all when main
    // returns.
    QTemporaryDir tmp;
    const QString src = tmp.path() + "/src";
    const QString project = src + "/Bench";
    const qint64 bytes = makeTree(project, files);
    if (bytes < 0)
        return 1;
    std::printf("tree: %d files, %.1f MB%s\n", files, bytes / 1e6,
                full ? "" : " (VELMO_BENCH_FULL=1 for the full tree)");

    const QString oursZip = tmp.path() + "/ours.zip";
    const QString theirZip = tmp.path() + "/theirs.zip";
    // Run from the parent folder with a relative name, so entries are stored as "Bench/..." and
    // not under the temporary path.
    const double zipT = seconds([&] { return tool("zip", {"-r", "-q", theirZip, "Bench"}, src); });
    const double oursC = seconds([&] { return Archive::compressFolder(oursZip, project, true); });

    QDir().mkpath(tmp.path() + "/outTheirs");
    QDir().mkpath(tmp.path() + "/outOurs");
    // Each side unpacks the archive it made itself, so the extraction ratio also reflects how the
    // two archives differ.
    const double unzipT = seconds([&] {
        return tool("unzip", {"-q", theirZip, "-d", tmp.path() + "/outTheirs"}, src);
    });
    // An empty result from installProject counts as a failed run.
    const double oursX =
        seconds([&] { return !Archive::installProject(oursZip, tmp.path() + "/outOurs").isEmpty(); });
    // Checked before any division, so a -1 never ends up in a printed ratio.
    if (zipT < 0 || oursC < 0 || unzipT < 0 || oursX < 0) {
        std::fprintf(stderr, "a run failed\n");
        return 1;
    }
    // Ours at 1.2 s against 1.6 s prints a ratio of 0.75. The sizes stand beside it because a
    // faster run may simply have compressed less.
    std::printf("compress: ours %.3f s, zip -r %.3f s, ratio %.2f; sizes ours %.1f MB, zip %.1f MB\n", oursC,
                zipT, oursC / zipT, QFileInfo(oursZip).size() / 1e6, QFileInfo(theirZip).size() / 1e6);
    std::printf("extract:  ours %.3f s, unzip %.3f s, ratio %.2f\n", oursX, unzipT, oursX / unzipT);
    return 0;
}
