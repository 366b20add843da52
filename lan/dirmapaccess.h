#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The project file map as the local network sharing reads and writes it.
namespace LanDirmap {
QStringList read(const QString &path, QList<int> &revisions);
bool write(const QString &path, const QStringList &names, const QList<int> &revisions);
} // namespace LanDirmap
