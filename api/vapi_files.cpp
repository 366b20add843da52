// File services of the current project.
#include "api/vapi.h"

#include "base/logging.h"
#include "base/safefile.h"
#include "tables/tables.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

namespace {

// Makes everything before the last slash: "/w/p/a/b.txt" makes "/w/p/a". A path without a slash,
// or with only a leading one, needs no folder. The result of mkpath is not checked here; a missing
// folder shows when the caller writes.
void makeParentFolder(const QString &path)
{
    const int slash = path.lastIndexOf('/');
    if (slash > 0)
        QDir().mkpath(path.left(slash));
}

// Same file, however the two paths are spelled (".", links, URLs).
bool sameFile(const QString &a, const QString &b)
{
    // The canonical path of a file that does not exist is empty, and two missing files must not
    // count as the same one.
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

} // namespace

QString VAPI::readTextFile(QString filePath)
{
    QString text;
    SafeFile::readText(resolvePath(filePath), &text);
    return text;
}

bool VAPI::writeToFile(QString txt, QString fileName)
{
    const QString path = resolvePath(fileName);
    makeParentFolder(path);
    return SafeFile::writeAtomically(path, txt.toUtf8());
}

// Adds the text and a line end in UTF-8. The file is created if needed and grows only by whole
// entries, because a failed write is cut back to the old size.
bool VAPI::appendToFile(QString txt, QString fileName)
{
    const QString path = resolvePath(fileName);
    makeParentFolder(path);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    // Must be taken before the write, as it is the length to return to.
    const qint64 oldSize = f.size();
    const QByteArray bytes = txt.toUtf8() + '\n';
    // The flush brings out a write error, such as a full disk, while the file is still open and
    // can be shortened.
    const bool written = f.write(bytes) == bytes.size() && f.flush();
    if (!written) {
        // Leave no half line behind.
        qCWarning(lcApi).noquote() << "append to" << path << "failed" << f.errorString();
        f.resize(oldSize);
    }
    f.close();
    // Asked after close, so that an error while closing also counts.
    return written && f.error() == QFileDevice::NoError;
}

// Copying a file onto itself is a success without any work; the test comes before the copy so that
// the source is never its own target.
bool VAPI::copyFile(QString src, QString dest)
{
    const QString from = resolvePath(src);
    const QString to = resolvePath(dest);
    if (from == to || sameFile(from, to))
        return true;
    makeParentFolder(to);
    return SafeFile::copyFile(from, to);
}

// Returns the name as built from destDir, not the resolved path: "/x/a.png" with destDir "img"
// gives "img/a.png". An empty string means that the copy failed.
QString VAPI::copyFileToDir(QString src, QString destDir)
{
    const QString from = resolvePath(src);
    // The source's own file name; a name without a suffix gets no trailing
    // "." (that would be another file than the one picked).
    const QString newName = destDir + '/' + QFileInfo(from).fileName();
    const QString to = resolvePath(newName);
    QDir().mkpath(baseDir.absolutePath() + '/' + destDir);
    if (from == to || sameFile(from, to))
        return newName;
    return SafeFile::copyFile(from, to) ? newName : QString();
}

// QFile::rename does not overwrite, so an existing file of the new name makes this return false.
bool VAPI::renameFile(QString filePath, QString newName)
{
    return QFile::rename(resolvePath(filePath), resolvePath(newName));
}

bool VAPI::removeFile(QString filePath)
{
    return QFile::remove(resolvePath(filePath));
}

bool VAPI::fileExist(QString filePath)
{
    return QFileInfo::exists(resolvePath(filePath));
}

// Looks in the project first and then in the built-in components, so a project file hides a
// component of the same name. A path found in neither place, such as a web address, comes back
// unchanged.
QString VAPI::resolveUrl(QString path)
{
    const QString inProject = QDir::isAbsolutePath(path) ? path : baseDir.absolutePath() + '/' + path;
    if (QFileInfo::exists(inProject))
        return QUrl::fromLocalFile(inProject).toString();
    const QString inLibrary = QStringLiteral(":/Velmo/Components/") + path;
    if (QFileInfo::exists(inLibrary))
        return QStringLiteral("file:") + inLibrary;
    return path;
}

QStringList VAPI::getQMLFileList()
{
    return QDir(baseDir.absolutePath())
        .entryList({QStringLiteral("*.qml"), QStringLiteral("*.txt"), QStringLiteral("*.js")}, QDir::Files,
                   QDir::NoSort);
}

QStringList VAPI::getFonts(bool load)
{
    return Tables::fontFamilies(baseDir.absolutePath() + QStringLiteral("/fonts"), load);
}
