/*
 * Replaces files so that the old content stays in place until the new content is complete.
 * writeAtomically and copyFile fill a QSaveFile and finish it through commit(), while renameOver
 * and replaceWith move a source file that must already be complete. copyData is the transfer loop
 * under copyFile, and readText is the reading counterpart.
 */
#include "base/safefile.h"

#include "base/logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextCodec>
#include <cstdio>

namespace SafeFile {

bool writeAtomically(const QString &path, const QByteArray &data)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        qCWarning(lcBase).noquote() << "can't open output file" << path << f.errorString();
        return false;
    }
    if (f.write(data) != data.size()) {
        qCWarning(lcBase).noquote() << "write failed" << path << f.errorString();
        f.cancelWriting();
        return false;
    }
    if (!commit(f)) {
        qCWarning(lcBase).noquote() << "write failed" << path << f.errorString();
        return false;
    }
    return true;
}

bool commit(QSaveFile &file)
{
    // Flushing first makes a late write error visible while the rename can still be called off. A
    // cancelled QSaveFile drops its temporary file and never touches the target.
    if (!file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// Fails when the two paths are on different file systems, and then leaves both files alone.
bool renameOver(const QString &source, const QString &target)
{
    // rename(2) replaces the target atomically on the same file system.
    return std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0;
}

bool replaceWith(const QString &source, const QString &target)
{
    if (renameOver(source, target))
        return true;
    qCWarning(lcBase).noquote() << "could not move" << source << "over" << target;
    return false;
}

// Accepts a null `out`, which makes it a plain test of whether the file opens. An empty file is a
// success with empty text.
bool readText(const QString &path, QString *out)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (out)
            out->clear();
        return false;
    }
    const QByteArray bytes = f.readAll();
    QTextCodec *codec = QTextCodec::codecForUtfText(bytes, QTextCodec::codecForName("UTF-8"));
    if (out)
        *out = codec->toUnicode(bytes);
    return true;
}

// The buffer's size sets the chunk and must not be zero, since a read of 0 bytes counts as the
// end. With 256 KiB, a 600 KiB file takes reads of 256, 256 and 88 KiB, then the 0 that ends the
// loop.
Copied copyData(QIODevice &in, QIODevice &out, QByteArray &buffer)
{
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0)
            return Copied::ReadFailed;
        if (n == 0)
            return Copied::All;
        if (out.write(buffer.constData(), n) != n)
            return Copied::WriteFailed;
    }
}

bool copyFile(const QString &source, const QString &target, Mode mode)
{
    QFile in(source);
    // Checked before the target is opened, so a bad source creates nothing beside it. Folders and
    // devices fail isFile().
    if (source.isEmpty() || !QFileInfo(source).isFile() || !in.open(QIODevice::ReadOnly)) {
        qCWarning(lcBase).noquote() << "can't read" << source;
        return false;
    }
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        qCWarning(lcBase).noquote() << "can't write" << target << out.errorString();
        return false;
    }
    QByteArray buffer(kCopyChunk, Qt::Uninitialized);
    if (copyData(in, out, buffer) != Copied::All) {
        qCWarning(lcBase).noquote() << "copy of" << source << "to" << target << "failed";
        out.cancelWriting();
        return false;
    }
    if (!commit(out)) {
        qCWarning(lcBase).noquote() << "copy of" << source << "to" << target << "failed" << out.errorString();
        return false;
    }
    // Done after the commit, when `target` names the new file; any earlier it would change the old
    // one.
    if (mode == Mode::KeepMode)
        QFile::setPermissions(target, in.permissions());
    return true;
}

}
