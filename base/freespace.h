#pragma once

#include <QString>
#include <QtGlobal>

// Room left for data from outside (archives, files from peers) on a file
// system, keeping a safety margin free for the rest of the machine.
namespace FreeSpace {

constexpr qint64 kSafetyMargin = qint64(256) << 20;

// Bytes available to this user on the file system that holds `path` (or
// its nearest existing parent); 0 when it cannot be read.
qint64 available(const QString &path);
// available() less the safety margin, never below 0.
qint64 usable(const QString &path);

// Tests pretend the file system has this many bytes available; -1 restores
// the real figure.
void setAvailableForTesting(qint64 bytes);

} // namespace FreeSpace
