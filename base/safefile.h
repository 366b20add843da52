#pragma once

#include <QByteArray>
#include <QString>

// Atomic replacement of user files: write to a temporary file in the same
// folder, then rename it over the old one. A failure leaves the old file.
namespace SafeFile {
bool writeAtomically(const QString &path, const QByteArray &data);
// Replaces `target` by the complete file `source` (same folder preferred).
bool replaceWith(const QString &source, const QString &target);
// Reads a text file: UTF-8 unless a byte-order mark names another encoding.
bool readText(const QString &path, QString *out);
}
