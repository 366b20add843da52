// Throughput of a player link on loopback against a raw TCP copy of the same
// bytes, measured in the same run: one large file and many small ones.
//   bench_lan [--size-mb 1024] [--files 1000] [--file-kb 4]
#include "lan/lantemp.h"
#include "lan/localserver.h"
#include "lan/threadconnection.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <cstdio>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// CPU time of the whole process (both ends run in it), user and system, ms.
struct Cpu
{
    double user = 0, sys = 0;
    static Cpu now()
    {
        rusage u{};
        ::getrusage(RUSAGE_SELF, &u);
        // The kernel reports seconds and microseconds apart; both are brought to milliseconds, so
        // 1 s and 500000 us become 1500. One reading means little by itself: main() subtracts the
        // reading taken before a copy from the one taken after it.
        return {u.ru_utime.tv_sec * 1e3 + u.ru_utime.tv_usec / 1e3,
                u.ru_stime.tv_sec * 1e3 + u.ru_stime.tv_usec / 1e3};
    }
    Cpu operator-(const Cpu &o) const { return {user - o.user, sys - o.sys}; }
};

// Creates the parent folders, then fills the file by writing one pseudo-random 1 MiB block over
// and over. Returns false when the file can't be opened or a write reports an error.
bool makeFile(const QString &path, qint64 size, quint32 seed)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1 << 20, '\0');
    // The shift-and-xor steps below would keep a zero state at zero for ever, so the lowest bit is
    // forced on. The first small file passes seed 0 and starts from 1; seeds 2 and 3 both start
    // from 3 and give equal bytes.
    quint32 x = seed | 1;
    for (int i = 0; i < block.size(); ++i) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        block[i] = char(x);
    }
    // left may drop below zero, which also ends the loop: a 4096-byte file takes one write, capped
    // at 4096 bytes by qMin(), and left becomes -1044480.
    for (qint64 left = size; left > 0; left -= block.size())
        if (f.write(block.constData(), qMin<qint64>(left, block.size())) < 0)
            return false;
    return true;
}

bool sendAll(int fd, const char *p, size_t n)
{
    while (n > 0) {
        // send() may take fewer bytes than offered, hence the loop. MSG_NOSIGNAL turns a closed
        // peer into an error return; without it SIGPIPE would end the whole benchmark.
        const ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
        if (w <= 0)
            return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

// TCP keeps no message borders, so even an 8-byte length can arrive in pieces; this gathers
// exactly n bytes. A recv() result of 0 means the sender has closed and gives false, as an error
// does.
bool recvAll(int fd, char *p, size_t n)
{
    while (n > 0) {
        const ssize_t r = ::recv(fd, p, n, 0);
        if (r <= 0)
            return false;
        p += r;
        n -= size_t(r);
    }
    return true;
}

// Raw copy: each file as an 8-byte length and its bytes over one loopback
// TCP connection; the receiver writes each to its own file. Returns ms.
double rawCopy(const QStringList &sources, const QString &destFolder)
{
    QDir().mkpath(destFolder);
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zero-initialising leaves the port at 0, so the kernel picks a free one at bind().
    // getsockname() writes that port back into the same struct, where connect() finds it.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr *>(&a), sizeof a);
    ::listen(listener, 1);
    socklen_t len = sizeof a;
    ::getsockname(listener, reinterpret_cast<sockaddr *>(&a), &len);

    // The socket is already listening here, so connect() further down can succeed before the
    // receiver thread reaches accept(). Opening the listener is left out of the time; starting the
    // thread and connecting are in it.
    QElapsedTimer t;
    t.start();
    std::thread receiver([&] {
        const int fd = ::accept(listener, nullptr, nullptr);
        std::vector<char> buf(64 * 1024);
        for (int i = 0; i < sources.size(); ++i) {
            // The length travels in the host's own byte order, which works because both ends run
            // in this process.
            qint64 size = 0;
            if (!recvAll(fd, reinterpret_cast<char *>(&size), 8))
                break;
            const QByteArray out = QFile::encodeName(destFolder + "/" + QString::number(i));
            const int file = ::open(out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            while (size > 0) {
                // Asking for at most size bytes stops the read at the end of this file; a full
                // 65536-byte read could swallow the length and data of the next one.
                const ssize_t r = ::recv(fd, buf.data(), size_t(qMin<qint64>(size, qint64(buf.size()))), 0);
                if (r <= 0)
                    break;
                if (::write(file, buf.data(), size_t(r)) != r)
                    break;
                size -= r;
            }
            ::close(file);
        }
        ::close(fd);
    });
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    std::vector<char> buf(64 * 1024);
    for (const QString &source : sources) {
        const int file = ::open(QFile::encodeName(source).constData(), O_RDONLY);
        const qint64 size = QFileInfo(source).size();
        sendAll(fd, reinterpret_cast<const char *>(&size), 8);
        for (;;) {
            const ssize_t r = ::read(file, buf.data(), buf.size());
            if (r <= 0)
                break;
            sendAll(fd, buf.data(), size_t(r));
        }
        ::close(file);
    }
    ::shutdown(fd, SHUT_WR);
    // Joining before the clock is read puts the receiver's last write and close into the figure.
    // The sender alone is done as soon as the kernel has taken its bytes.
    receiver.join();
    const double ms = t.nsecsElapsed() / 1e6;
    ::close(fd);
    ::close(listener);
    return ms;
}

// The same files pushed over a player link; done when the last has been
// stored by the receiving player. Returns ms, or -1 on failure.
double linkCopy(ThreadConnection *link, const QStringList &sources, const QString &peerWork,
                const QString &folder)
{
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < sources.size(); ++i)
        if (!link->sendFileAndWait(sources.at(i), folder + "/" + QString::number(i)))
            return -1;
    // Only the last destination is polled, and it must not exist beforehand: a leftover of the
    // right size from an earlier round would end the wait at once. main() calls settle() before
    // each copy, which removes it.
    const QString last = peerWork + "/" + folder + "/" + QString::number(sources.size() - 1);
    const qint64 lastSize = QFileInfo(sources.last()).size();
    while (!(QFileInfo::exists(last) && QFileInfo(last).size() == lastSize)) {
        // The ten-minute limit counts from before the first send, not from the start of this wait.
        if (t.elapsed() > 600000)
            return -1;
        QThread::usleep(200);
    }
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"size-mb", "large file size", "MB", "1024"},
                       {"files", "number of small files", "n", "1000"},
                       {"file-kb", "small file size", "KB", "4"}});
    parser.process(app);
    // The shifts turn MB and KB into bytes: 1024 becomes 1073741824 here, and 4 becomes 4096 for
    // the small files.
    const qint64 bigSize = parser.value("size-mb").toLongLong() << 20;
    const int fileCount = parser.value("files").toInt();
    const qint64 smallSize = parser.value("file-kb").toLongLong() << 10;

    QTemporaryDir tmp;
    LanTemp::setBase(tmp.path() + "/incoming");
    const QString src = tmp.path() + "/src";
    QStringList big{src + "/big.bin"};
    if (!makeFile(big.first(), bigSize, 7))
        return 1;
    QStringList small;
    for (int i = 0; i < fileCount; ++i) {
        small << src + "/small/" + QString::number(i);
        if (!makeFile(small.last(), smallSize, quint32(i)))
            return 1;
    }

    LanSetup setup;
    setup.listenAddress = QHostAddress(QHostAddress::LocalHost);
    setup.discoveryPort = 0;
    setup.announcePort = 0;
    setup.systemAddresses = false;
    setup.workFolder = tmp.path() + "/peer";
    QDir().mkpath(setup.workFolder);
    LocalServer server("Player_B", nullptr, setup);
    ThreadConnection link("Player_A", QHostAddress(QHostAddress::LocalHost), server.serverPort());
    link.setWorkFolder(tmp.path() + "/own");
    link.start();
    QElapsedTimer wait;
    wait.start();
    // app.exec() is never called, so this thread's events are handled by hand while the link comes
    // up. An empty peer name means it is not up yet; the wait ends after ten seconds.
    while (link.peerName().isEmpty() && wait.elapsed() < 10000) {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    if (link.peerName().isEmpty()) {
        std::fprintf(stderr, "link did not come up\n");
        return 1;
    }

    // Each copy starts with no dirty pages of the one before it, and the two
    // kinds alternate so neither gets the warmer cache.
    const auto settle = [&] {
        QDir(tmp.path() + "/raw").removeRecursively();
        QDir(setup.workFolder + "/big").removeRecursively();
        QDir(setup.workFolder + "/small").removeRecursively();
        ::sync();
    };
    // The huge start values let the first qMin() take whatever time it is given.
    double rawBig = 1e300, linkBig = 1e300, rawSmall = 1e300, linkSmall = 1e300;
    Cpu rawCpu, linkCpu;
    for (int round = 0; round < 2; ++round) {
        settle();
        Cpu c0 = Cpu::now();
        rawBig = qMin(rawBig, rawCopy(big, tmp.path() + "/raw"));
        // Overwritten in each round, while the times keep the better of the two.
        rawCpu = Cpu::now() - c0;
        settle();
        c0 = Cpu::now();
        const double l = linkCopy(&link, big, setup.workFolder, "big");
        linkCpu = Cpu::now() - c0;
        // A failure sticks: once linkBig is -1, qMin() keeps it through a later good round, and
        // the check before the report finds it.
        linkBig = l < 0 ? -1 : qMin(linkBig, l);
    }
    settle();
    rawSmall = rawCopy(small, tmp.path() + "/raw");
    settle();
    linkSmall = linkCopy(&link, small, setup.workFolder, "small");
    // Fetching is a round trip per file (what a share-down does).
    QElapsedTimer fetchTimer;
    fetchTimer.start();
    // Fetches the files that the small-file copy has just left in the peer's folder, so no
    // settle() may come between the two. The answer is used as a local path, and removing that
    // file falls inside the timed span.
    for (int i = 0; i < fileCount; ++i) {
        const QString answer = link.getFileAndWait("small/" + QString::number(i));
        if (QFileInfo(answer).size() != smallSize) {
            std::fprintf(stderr, "a fetch failed\n");
            return 1;
        }
        QFile::remove(answer);
    }
    const double linkFetch = fetchTimer.nsecsElapsed() / 1e6;
    if (linkBig < 0 || linkSmall < 0) {
        std::fprintf(stderr, "a transfer failed\n");
        return 1;
    }
    const double mb = double(bigSize) / (1 << 20);
    // Dividing raw time by link time gives the link's speed relative to raw: 1000 ms raw and 2000
    // ms over the link print 0.50x.
    std::printf("large file (%.0f MB): raw TCP %.0f MB/s, link %.0f MB/s, ratio %.2fx raw\n", mb,
                mb / (rawBig / 1000), mb / (linkBig / 1000), rawBig / linkBig);
    std::printf("  CPU of the last round, user+sys ms: raw %.0f+%.0f, link %.0f+%.0f\n", rawCpu.user,
                rawCpu.sys, linkCpu.user, linkCpu.sys);
    std::printf("%d files of %lld KB: raw TCP %.1f us/file, link %.1f us/file, ratio %.2fx raw\n", fileCount,
                smallSize >> 10, rawSmall * 1000 / fileCount, linkSmall * 1000 / fileCount,
                rawSmall / linkSmall);
    // The fetches are set against the raw copy of the same small files, sent in one stream without
    // a round trip per file.
    std::printf("%d fetches of %lld KB: link %.1f us/file, ratio %.2fx raw\n", fileCount, smallSize >> 10,
                linkFetch * 1000 / fileCount, rawSmall / linkFetch);
    // Both ends stop before the temporary base is released, and wait() holds main() until the
    // link's thread has ended.
    server.shutdown();
    link.quit();
    link.wait();
    LanTemp::release();
    return 0;
}
