#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The project file map "dirmap": one line per file, "<relative path> <revision>\n",
// UTF-8 on every player (a byte-order mark selects its encoding on reading).

namespace Dirmap {
// Largest file map read from anywhere: far beyond any real project's (tens
// of thousands of files), while reading one whole takes several times its
// size in memory.
constexpr qint64 kMaxBytes = 4 * 1024 * 1024;
} // namespace Dirmap

// Names of the dirmap file at `path` in file order, with `revisions` (cleared
// first) in parallel. A file that cannot be read, or is larger than
// Dirmap::kMaxBytes, yields two empty lists.
QStringList readDirmapFile(QString path, QList<int> &revisions);
// The same reader rule on bytes already in memory (a fetched copy).
QStringList readDirmapData(const QByteArray &data, QList<int> &revisions);
// The text of a dirmap with these entries (lists of equal length).
QByteArray dirmapText(const QStringList &names, const QList<int> &revisions);

namespace Dirmap {
// The file name inside a project folder.
inline QString fileName()
{
    return QStringLiteral("dirmap");
}

// Rewrites `projectDir`/dirmap from names separated by "\n": names already
// listed get their revision raised by 1, new names get 0, and files no
// longer listed are deleted (only inside `projectDir`, and only after the
// new map is on disk). Returns whether the new map was written.
bool updateFromList(const QString &projectDir, const QString &listf);
// Rewrites `projectDir`/dirmap from name -> revision, in key order.
bool updateFromMap(const QString &projectDir, const QVariantMap &map);
// name -> revision of `projectDir`/dirmap; a name listed twice takes its last line.
QVariantMap readMap(const QString &projectDir);
} // namespace Dirmap

// The project's "revision" file: one line, the cloud revision last installed.
namespace RevisionFile {
// First line without its end of line; empty when there is no readable file.
QString read(const QString &path);
// Writes "<revision>\n" atomically; returns the real result.
bool write(const QString &path, const QString &revision);
// A revision is a non-negative integer (at most 2^63 - 1): its plain decimal
// text, or a null string for anything else.
QString canonical(const QString &text);
// `text` cut short enough for a log line.
QString shownInLog(const QString &text);
} // namespace RevisionFile
