/*
 * Packs a project folder into a zip and unpacks such a zip into a work folder, checking entry
 * names on the way. compressFolder hands an open zip to Writer, whose walk fills a temporary file
 * that then replaces the target. In the other direction checkedProjectName judges the listed
 * entries, installProject extracts them to a temporary folder under the same rules, and
 * moveIntoPlace merges the result under a process-wide lock. ArchiveExtractions counts running
 * installs: started and ended must come in pairs on its own thread.
 */
#include "api/archive.h"

#include "base/logging.h"
#include "base/pathguard.h"
#include "base/safefile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QMutex>
#include <QMutexLocker>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>

#include <JlCompress.h>
#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>
#include <quazipnewinfo.h>

#include <algorithm>

namespace Archive {

namespace {

using SafeFile::Copied;
using SafeFile::copyData;
using SafeFile::kCopyChunk;

// Decides whether an entry name needs the UTF-8 flag. "Demo/a.qml" gives true, "Größe/" stops at
// 0xf6 with false, and an empty name gives true.
bool isAscii(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() > 0x7f)
            return false;
    return true;
}

// Keeps a reference to the caller's open zip, so it must not outlive it; one buffer serves the
// files it copies.
class Writer
{
public:
    Writer(QuaZip &zip, const QString &prefix, const QString &skipA, const QString &skipB)
        : zip(zip), prefix(prefix), skipA(skipA), skipB(skipB), buffer(kCopyChunk, Qt::Uninitialized)
    {
    }

    // Adds the folder before its contents, so the top folder becomes the first entry, as
    // checkedProjectName demands. Demo with a.qml and sub/b.qml yields Demo/, Demo/sub/,
    // Demo/sub/b.qml, Demo/a.qml. The first failure ends the whole walk.
    bool walk(const QString &dirPath, bool recursive)
    {
        if (!addFolder(dirPath))
            return false;
        const QDir dir(dirPath);
        const QDir::SortFlags order = QDir::Name | QDir::IgnoreCase;
        if (recursive) {
            const QFileInfoList subs =
                dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, order);
            for (const QFileInfo &sub : subs)
                if (!walk(sub.absoluteFilePath(), true))
                    return false;
        }
        const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::NoSymLinks, order);
        for (const QFileInfo &file : files) {
            const QString path = file.absoluteFilePath();
            // The archive may lie inside the folder being packed and must not become its own
            // entry. The comparison is textual, so both skip paths have to be absolute.
            if (path == skipA || path == skipB)
                continue;
            if (!addFile(path))
                return false;
        }
        return true;
    }

private:
    // With prefix "/w/" the path "/w/Demo/a.qml" becomes "Demo/a.qml"; without the slash at its
    // end the names would start with one.
    QString entryName(const QString &path) const { return path.mid(prefix.size()); }

    bool addFolder(const QString &path)
    {
        const QString name = entryName(path) + '/';
        // The flag belongs to the zip and not to the entry, so it is set anew before each open,
        // which writes the name.
        zip.setUtf8Enabled(!isAscii(name));
        QuaZipFile entry(&zip);
        if (!entry.open(QIODevice::WriteOnly, QuaZipNewInfo(name, path), nullptr, 0, 0, 0)) {
            qCWarning(lcApi).noquote() << "could not add folder" << name << "to the archive";
            return false;
        }
        entry.close();
        return entry.getZipError() == ZIP_OK;
    }

    bool addFile(const QString &path)
    {
        const QString name = entryName(path);
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly)) {
            qCWarning(lcApi).noquote() << "could not read" << path << in.errorString();
            return false;
        }
        zip.setUtf8Enabled(!isAscii(name));
        QuaZipFile entry(&zip);
        if (!entry.open(QIODevice::WriteOnly, QuaZipNewInfo(name, path), nullptr, 0, Z_DEFLATED,
                        Z_DEFAULT_COMPRESSION)) {
            qCWarning(lcApi).noquote() << "could not add" << name << "to the archive";
            return false;
        }
        const Copied copied = copyData(in, entry, buffer);
        if (copied == Copied::ReadFailed)
            qCWarning(lcApi).noquote() << "could not read" << path << in.errorString();
        else if (copied == Copied::WriteFailed)
            qCWarning(lcApi).noquote() << "could not write" << name << "to the archive";
        // Closed before the result is judged: closing finishes the compressed data and the entry's
        // record, so an error can first show up in the zip error read below.
        entry.close();
        if (copied != Copied::All)
            return false;
        return entry.getZipError() == ZIP_OK;
    }

    QuaZip &zip;
    const QString prefix;
    const QString skipA;
    const QString skipB;
    QByteArray buffer;
};

// One entry of a project archive whose first entry is `top` ("Name/").
bool entryAllowed(const QuaZipFileInfo64 &info, const QString &top, bool first, QString *why)
{
    // `why` is written without a null test. Links are refused ahead of the first-entry shortcut,
    // so the top folder cannot be one either.
    if (info.isSymbolicLink()) {
        *why = QStringLiteral("symbolic link entry ") + info.name;
        return false;
    }
    if (first)
        return true;
    // The slash at the end of `top` matters: with "Demo/" the entry "Demo2/a.qml" is refused,
    // while "Demo/sub/a.qml" goes on with "sub/a.qml".
    if (!info.name.startsWith(top)) {
        *why = QStringLiteral("entry outside the project folder: ") + info.name;
        return false;
    }
    const QString rest = info.name.mid(top.size());
    if (rest.isEmpty())
        return true; // the folder entry repeated
    if (!PathGuard::isSafeRelative(rest)) {
        *why = QStringLiteral("unsafe entry name ") + info.name;
        return false;
    }
    return true;
}

QString projectNameOf(const QString &firstEntry, QString *why)
{
    if (!firstEntry.endsWith('/')) {
        *why = QStringLiteral("first entry is not the project folder: ") + firstEntry;
        return QString();
    }
    const QString name = firstEntry.chopped(1);
    if (!PathGuard::isPlainName(name)) {
        *why = QStringLiteral("project folder name is not a plain name: ") + firstEntry;
        return QString();
    }
    return name;
}

// Extracts the zip's current entry; the folder of `target` must exist. Flush and close are checked
// too, because a full disk may only be noticed when buffered data is written. A failure can leave
// a partial file, which goes with the caller's temporary folder.
bool extractEntry(QuaZip &zip, const QString &target, QByteArray &buffer)
{
    QuaZipFile in(&zip);
    if (!in.open(QIODevice::ReadOnly)) {
        qCWarning(lcApi).noquote() << "could not read entry" << zip.getCurrentFileName();
        return false;
    }
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        qCWarning(lcApi).noquote() << "could not create" << target << out.errorString();
        in.close();
        return false;
    }
    const Copied copied = copyData(in, out, buffer);
    if (copied == Copied::WriteFailed)
        qCWarning(lcApi).noquote() << "could not write" << target << out.errorString();
    bool ok = copied == Copied::All;
    in.close();
    // A damaged entry shows up as a CRC error on closing.
    if (in.getZipError() != UNZ_OK) {
        qCWarning(lcApi).noquote() << "damaged entry" << zip.getCurrentFileName();
        ok = false;
    }
    if (!out.flush())
        ok = false;
    out.close();
    if (out.error() != QFileDevice::NoError)
        ok = false;
    return ok;
}

// Moves the extracted folder `from` into place at `to` (inside `root`). An
// existing project keeps the files that the archive does not replace.
bool moveIntoPlace(const QString &fromPath, const QString &root, const QString &name)
{
    const QString from = QDir::cleanPath(fromPath);
    const QString to = PathGuard::resolveInside(root, name, "project folder");
    if (to.isEmpty())
        return false;
    const QFileInfo dest(to);
    // exists() follows links, so a dangling link looks absent and needs its own test. A free place
    // takes the whole folder in one move; otherwise the entries are merged one by one.
    if (!dest.exists() && !dest.isSymLink())
        return SafeFile::replaceWith(from, to);
    if (dest.isSymLink() || !dest.isDir()) {
        qCWarning(lcApi).noquote() << "can't install over" << to << "(not a folder)";
        return false;
    }
    // Listed first: the moves empty the folders being walked.
    QFileInfoList entries;
    // Hidden and System are needed: an entry not listed would not be moved and would be deleted
    // with the temporary folder.
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        entries << it.fileInfo();
    }
    // Parents before their contents.
    std::stable_sort(entries.begin(), entries.end(), [](const QFileInfo &a, const QFileInfo &b) {
        // The paths share the start `from`, so the slash count gives the depth: "/t/Demo/sub" has
        // 3 and "/t/Demo/sub/a.qml" has 4, hence the folder is made before its file arrives.
        return a.absoluteFilePath().count('/') < b.absoluteFilePath().count('/');
    });
    bool ok = true;
    for (const QFileInfo &info : qAsConst(entries)) {
        const QString src = info.absoluteFilePath();
        // With `from` "/t/Demo" the source "/t/Demo/sub/a.qml" gives "Demo/sub/a.qml"; the 1 skips
        // the slash. This needs `from` to be absolute, like the source path.
        const QString rel = name + '/' + src.mid(from.size() + 1);
        const QString target = PathGuard::resolveInside(root, rel, "archive entry");
        if (target.isEmpty())
            return false;
        if (info.isDir()) {
            const QFileInfo t(target);
            // Folders are created and not moved, so files already there stay. A file or link in
            // the folder's place is not replaced.
            if (t.isSymLink() || (t.exists() && !t.isDir()) || !QDir().mkpath(target)) {
                qCWarning(lcApi).noquote() << "can't install folder" << target;
                ok = false;
            }
        } else if (!SafeFile::replaceWith(src, target)) {
            ok = false;
        }
    }
    return ok;
}

} // namespace

bool compressFolder(const QString &archive, const QString &folder, bool recursive)
{
    const QString archivePath = QDir::cleanPath(QFileInfo(archive).absoluteFilePath());
    // cleanPath drops a trailing slash. For "/w/Demo/" the parent computed below would otherwise
    // be "/w/Demo", and the entries would lose their "Demo/" start.
    const QString folderPath = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QFileInfo archiveInfo(archivePath);
    QDir().mkpath(archiveInfo.absolutePath());

    const auto fail = [&archivePath]() {
        // A stale archive of that name would look like a successful export.
        QFile::remove(archivePath);
        return false;
    };

    if (!QFileInfo(folderPath).isDir() || QFileInfo(folderPath).isSymLink()) {
        qCWarning(lcApi).noquote() << "no folder to compress:" << folderPath;
        return fail();
    }

    // Written beside the target under a hidden name, so a walk of the same
    // folder never picks it up.
    QTemporaryFile temp(archiveInfo.absolutePath() + "/." + archiveInfo.fileName() + ".XXXXXX");
    if (!temp.open()) {
        qCWarning(lcApi).noquote() << "can't create archive" << archivePath << temp.errorString();
        return fail();
    }
    const QString tempPath = temp.fileName();
    temp.close();

    QString prefix = QFileInfo(folderPath).absolutePath();
    if (!prefix.endsWith('/'))
        prefix += '/';

    QuaZip zip(tempPath);
    if (!zip.open(QuaZip::mdCreate)) {
        qCWarning(lcApi).noquote() << "can't create archive" << archivePath;
        return fail();
    }
    Writer writer(zip, prefix, archivePath, QFileInfo(tempPath).absoluteFilePath());
    const bool walked = writer.walk(folderPath, recursive);
    // Closing writes the zip's central directory, so it comes before the error test and before the
    // rename.
    zip.close();
    if (!walked || zip.getZipError() != ZIP_OK) {
        qCWarning(lcApi).noquote() << "compression of" << folderPath << "failed";
        return fail();
    }
    if (!SafeFile::replaceWith(tempPath, archivePath))
        return fail();
    temp.setAutoRemove(false);
    return true;
}

QStringList entryNames(const QString &archive)
{
    return JlCompress::getFileList(archive);
}

QString checkedProjectName(const QString &archive, QString *why)
{
    QString reason;
    QString name;
    QuaZip zip(archive);
    if (!zip.open(QuaZip::mdUnzip)) {
        reason = QStringLiteral("archive cannot be opened");
    } else {
        const QList<QuaZipFileInfo64> entries = zip.getFileInfoList64();
        // Tested before emptiness, so a failed listing isn't reported as an archive without
        // entries.
        if (zip.getZipError() != UNZ_OK)
            reason = QStringLiteral("archive cannot be read");
        else if (entries.isEmpty())
            reason = QStringLiteral("archive has no entries");
        else
            name = projectNameOf(entries.first().name, &reason);
        if (!name.isEmpty()) {
            const QString top = name + '/';
            for (int i = 0; i < entries.size(); ++i) {
                if (!entryAllowed(entries.at(i), top, i == 0, &reason)) {
                    name.clear();
                    break;
                }
            }
        }
        zip.close();
    }
    if (name.isEmpty())
        qCWarning(lcApi).noquote() << "refused archive" << archive << "-" << reason;
    if (why)
        *why = reason;
    return name;
}

QString installProject(const QString &archive, const QString &workFolder)
{
    const QString name = checkedProjectName(archive);
    if (name.isEmpty())
        return QString();

    // Placed in the work folder so that the final moves can be renames within one file system. The
    // destructor deletes it with whatever is left inside on every return.
    QTemporaryDir temp(workFolder + "/.install-XXXXXX");
    if (!temp.isValid()) {
        qCWarning(lcApi).noquote() << "can't create a temporary folder in" << workFolder;
        return QString();
    }
    const QString top = name + '/';
    QuaZip zip(archive);
    if (!zip.open(QuaZip::mdUnzip))
        return QString();
    QByteArray buffer(kCopyChunk, Qt::Uninitialized);
    bool ok = true;
    bool first = true;
    for (bool more = zip.goToFirstFile(); more && ok; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        QString why;
        // Checked again: the file may have changed since the listing.
        if (!zip.getCurrentFileInfo(&info) || (first && info.name != top) ||
            !entryAllowed(info, top, first, &why)) {
            qCWarning(lcApi).noquote() << "refused archive" << archive << "-" << why;
            ok = false;
            break;
        }
        first = false;
        const QString target = PathGuard::resolveInside(temp.path(), info.name, "archive entry");
        if (target.isEmpty()) {
            ok = false;
        } else if (info.name.endsWith('/')) {
            ok = QDir().mkpath(target);
        } else {
            // An archive need not list its sub-folders, so the parent is created here; mkpath also
            // succeeds when it exists already.
            ok = QDir().mkpath(QFileInfo(target).absolutePath()) && extractEntry(zip, target, buffer);
        }
    }
    // goToNextFile returns false at the end of the list as well as on an error; only the zip error
    // tells a complete pass from a broken one.
    if (ok && zip.getZipError() != UNZ_OK)
        ok = false;
    zip.close();
    if (!ok) {
        qCWarning(lcApi).noquote() << "extraction of" << archive << "failed";
        return QString();
    }

    // Two installs of the same project must not interleave their moves.
    static QMutex placing;
    // Held for the move only: each install extracts into its own temporary folder, so that part
    // can run in parallel.
    QMutexLocker lock(&placing);
    if (!moveIntoPlace(temp.path() + '/' + name, workFolder, name)) {
        qCWarning(lcApi).noquote() << "could not install" << name << "into" << workFolder;
        return QString();
    }
    return name;
}

bool removeFolder(const QString &path)
{
    const QFileInfo info(path);
    // Tested before the missing case, because a dangling link reports that it doesn't exist and
    // would be left behind as already removed.
    if (info.isSymLink() || (info.exists() && !info.isDir()))
        return QFile::remove(path);
    if (!info.exists())
        return true;
    return QDir(path).removeRecursively();
}

} // namespace Archive

void ArchiveExtractions::started()
{
    // Two overlapping installs take the count through 1, 2, 1, 0, and the flag signals once each
    // way: false at the first 1, true at 0.
    ++running;
    if (allFinished) {
        allFinished = false;
        emit finishedChanged(false);
    }
}

void ArchiveExtractions::ended(const QString &name)
{
    if (!name.isEmpty())
        emit projectInstalled(name);
    if (running > 0)
        --running;
    if (running == 0 && !allFinished) {
        allFinished = true;
        emit finishedChanged(true);
    }
}

void ArchiveExtractions::startInstall(const QString &archive, const QString &workFolder)
{
    // Runs before the work is queued, so the flag is already false when this method returns. It
    // must be called on this object's thread.
    started();
    auto *watcher = new QFutureWatcher<QString>(this);
    // Connected before setFuture so that a quick finish isn't missed. The watcher is deleted later
    // because it is still emitting.
    connect(watcher, &QFutureWatcher<QString>::finished, this, [this, watcher]() {
        ended(watcher->result());
        watcher->deleteLater();
    });
    const QString work = workFolder;
    watcher->setFuture(QtConcurrent::run(
        QThreadPool::globalInstance(), [archive, work]() { return Archive::installProject(archive, work); }));
}

QString ArchiveExtractions::install(const QString &archive, const QString &workFolder)
{
    if (Archive::checkedProjectName(archive).isEmpty())
        return QString();
    // From another thread both calls are queued and delivered in the order posted, so the start is
    // counted before the end. The caller may then have the name before projectInstalled is
    // emitted.
    const bool onGuiThread = QThread::currentThread() == thread();
    if (onGuiThread)
        started();
    else
        QMetaObject::invokeMethod(
            this, [this]() { started(); }, Qt::QueuedConnection);
    const QString name = Archive::installProject(archive, workFolder);
    if (onGuiThread)
        ended(name);
    else
        QMetaObject::invokeMethod(
            this, [this, name]() { ended(name); }, Qt::QueuedConnection);
    return name;
}
