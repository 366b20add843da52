#pragma once

// What several benchmarks need: a process's resident memory, and the cloud
// stand-in as a child process of its own (timings then measure the client
// alone; it needs CLOUDSIM_EXE and TEST_KEY_DER defined), a median.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QThread>
#include <QVector>
#include <algorithm>

namespace Bench {

// A "Name:   123 kB" field of a /proc status file in KB, -1 when unreadable.
inline qint64 statusFieldKb(const QString &statusFile, const QByteArray &field)
{
    QFile f(statusFile);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Resident memory of process `pid` now, and this process's peak.
inline qint64 rssKb(qint64 pid)
{
    return statusFieldKb(QStringLiteral("/proc/%1/status").arg(pid), "VmRSS:");
}
inline qint64 peakRssKb()
{
    return statusFieldKb(QStringLiteral("/proc/self/status"), "VmHWM:");
}

inline double median(QVector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

#if defined(CLOUDSIM_EXE) && defined(TEST_KEY_DER)
// The stand-in on an ephemeral port; `config` is the configuration it printed.
struct SimProcess
{
    QProcess proc;
    QString base;
    QString config;

    bool start(const QString &tmp)
    {
        const QString portFile = tmp + "/port";
        proc.setProgram(QStringLiteral(CLOUDSIM_EXE));
        proc.setArguments({"--port-file", portFile, "--print-config", "--private-key", QStringLiteral(TEST_KEY_DER)});
        proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        proc.start();
        if (!proc.waitForStarted(5000))
            return false;
        for (int i = 0; i < 200 && !QFile::exists(portFile); ++i)
            QThread::msleep(25);
        QFile pf(portFile);
        if (!pf.open(QIODevice::ReadOnly))
            return false;
        base = "http://127.0.0.1:" + QString::fromLatin1(pf.readAll().trimmed());
        proc.waitForReadyRead(2000);
        QThread::msleep(100);
        config = QString::fromUtf8(proc.readAllStandardOutput());
        return !config.isEmpty();
    }
    ~SimProcess()
    {
        proc.terminate();
        proc.waitForFinished(3000);
    }
};
#endif

} // namespace Bench
