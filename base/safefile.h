#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;
class QSaveFile;

// Atomic replacement of user files: write to a temporary file in the same
// folder, then rename it over the old one. A failure leaves the old file.
namespace SafeFile {
bool writeAtomically(const QString &path, const QByteArray &data);
// Replaces `target` by the complete file `source` (same folder preferred).
bool replaceWith(const QString &source, const QString &target);
// rename(2) of `source` over `target`, without a log line (callers that
// fall back to a copy say what happened themselves).
bool renameOver(const QString &source, const QString &target);
// Commits a save file: false, with the temporary file removed and the old
// file left, when any buffered byte could not be written (QSaveFile alone
// would rename a short file into place when the last flush fails).
bool commit(QSaveFile &file);
// Reads a text file: UTF-8 unless a byte-order mark names another encoding.
bool readText(const QString &path, QString *out);

// Size of the buffer copies go through.
constexpr qint64 kCopyChunk = 256 * 1024;
enum class Copied { All, ReadFailed, WriteFailed };
// Copies the rest of `in` to `out` through `buffer`.
Copied copyData(QIODevice &in, QIODevice &out, QByteArray &buffer);
enum class Mode { KeepMode, NewFileMode };
// Replaces `target` by a complete copy of the regular file `source` (a
// failed copy leaves the old target); KeepMode gives it the source's mode.
bool copyFile(const QString &source, const QString &target, Mode mode = Mode::KeepMode);
}
