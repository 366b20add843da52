/*
 * Tells how many bytes can still be written at a path that need not exist yet, by asking the file
 * system of its nearest existing ancestor. A figure set for tests replaces that answer, and the
 * safety margin is still taken off it.
 */
#include "base/freespace.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <atomic>

#ifdef Q_OS_UNIX
#include <sys/statvfs.h>
#endif

namespace FreeSpace {

namespace {
std::atomic<qint64> testAvailable{-1};

QString existingAncestor(const QString &path)
{
    QString p = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    while (!QFileInfo::exists(p)) {
        const QString up = QFileInfo(p).absolutePath();
        // The root is its own parent; without this the loop would not end.
        if (up == p)
            break;
        p = up;
    }
    return p;
}
} // namespace

qint64 available(const QString &path)
{
    const qint64 pretend = testAvailable.load();
    if (pretend >= 0)
        return pretend;
    const QString at = existingAncestor(path);
#ifdef Q_OS_UNIX
    // statvfs: one call, where QStorageInfo reads the whole mount table.
    struct statvfs s;
    if (::statvfs(QFile::encodeName(at).constData(), &s) != 0)
        return 0;
    return qint64(s.f_bavail) * qint64(s.f_frsize);
#else
    return QStorageInfo(at).bytesAvailable();
#endif
}

qint64 usable(const QString &path)
{
    // With 300 MiB available this gives 44 MiB; with 100 MiB it gives 0.
    return qMax<qint64>(0, available(path) - kSafetyMargin);
}

void setAvailableForTesting(qint64 bytes)
{
    testAvailable = bytes;
}

} // namespace FreeSpace
