#pragma once

// File and setup helpers shared by the local network tests.

#include "lan/localserver.h"
#include "lan/threadconnection.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QString>
#include <QThread>

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A server on 127.0.0.1 only, with ephemeral ports and no system address list.
inline LanSetup loopbackSetup(const QString &work, quint16 announcePort = 0)
{
    LanSetup s;
    s.listenAddress = QHostAddress(QHostAddress::LocalHost);
    s.discoveryPort = 0;
    s.announcePort = announcePort;
    s.systemAddresses = false;
    s.workFolder = work;
    return s;
}

// The link runs on its own thread; poll until it reports up or time runs out.
inline bool waitUntilUp(const ThreadConnection &link, int timeoutMs = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!link.isUp() && t.elapsed() < timeoutMs)
        QThread::msleep(5);
    return link.isUp();
}
