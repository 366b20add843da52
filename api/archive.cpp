/*
 * Packs a project folder into a zip and installs such a zip below a work folder. Packing walks the
 * folder into a temporary zip beside the target and moves it there once it is complete. Installing
 * judges the list of entries first, extracts into a temporary folder while judging each entry
 * again, and then moves the result into place. Extraction inflates the data itself so that it can
 * count the bytes. ArchiveExtractions wraps the install with a count of running jobs, changed on
 * its own thread, and signals when that count leaves or reaches zero.
 */
#include "api/archive.h"

#include "base/freespace.h"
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

#include <zlib.h>

#include <algorithm>
#include <atomic>

namespace Archive {

namespace {

// Atomic because installs on pool threads read it while another thread may set it. Zero or less
// means the built-in limit applies.
std::atomic<qint64> testMaxEntries{0};

qint64 maxEntries()
{
    const qint64 n = testMaxEntries;
    return n > 0 ? n : kMaxEntries;
}

using SafeFile::Copied;
using SafeFile::copyData;
using SafeFile::kCopyChunk;

// Decides whether an entry name needs the UTF-8 flag. The test is on UTF-16 code units, so 'é'
// (0xE9) and both halves of a surrogate pair count as not ASCII.
bool isAscii(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() > 0x7f)
            return false;
    return true;
}

// Adds a folder tree to an open zip. The zip takes one entry at a time, so each add method closes
// its entry before the next one opens. The zip is only referenced: the caller opens it, keeps it
// alive and closes it after the walk. The first failure ends the whole walk and leaves a partial
// zip for the caller to discard.
class Writer
{
public:
    Writer(QuaZip &zip, const QString &prefix, const QString &skipA, const QString &skipB)
        : zip(zip), prefix(prefix), skipA(skipA), skipB(skipB), buffer(kCopyChunk, Qt::Uninitialized)
    {
    }

    bool walk(const QString &dirPath, bool recursive)
    {
        // The folder's own entry precedes everything below it. In the outermost call this makes it
        // the first entry of the zip, from which checkedProjectName() takes the project name.
        if (!addFolder(dirPath))
            return false;
        const QDir dir(dirPath);
        const QDir::SortFlags order = QDir::Name | QDir::IgnoreCase;
        if (recursive) {
            // Leaving out links keeps the recursion from wandering out of the tree or running in a
            // circle.
            const QFileInfoList subs =
                dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, order);
            for (const QFileInfo &sub : subs)
                if (!walk(sub.absoluteFilePath(), true))
                    return false;
        }
        const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::NoSymLinks, order);
        for (const QFileInfo &file : files) {
            const QString path = file.absoluteFilePath();
            // The archive may be saved inside the folder being packed. Neither an earlier archive
            // there nor the temporary zip now growing may become an entry. Both are passed as
            // absolute paths, the form the listing gives, so comparing strings is enough.
            if (path == skipA || path == skipB)
                continue;
            if (!addFile(path))
                return false;
        }
        return true;
    }

private:
    // With the prefix "/data/", the path "/data/Demo/a.txt" becomes "Demo/a.txt". The cut is by
    // length alone, so the path must lie below the prefix.
    QString entryName(const QString &path) const { return path.mid(prefix.size()); }

    bool addFolder(const QString &path)
    {
        // The trailing slash is what marks a folder: projectNameOf() and installProject() tell
        // folders from files by it.
        const QString name = entryName(path) + '/';
        // Set for each entry, because the setting stays on the zip and would carry over from the
        // previous name.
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
        // Closing writes out what the compressor still holds, so the zip error is worth reading
        // only afterwards. The entry is closed after a failed copy too.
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
    // Tested before the shortcut for the first entry, so that the project folder itself can't be a
    // link either.
    if (info.isSymbolicLink()) {
        *why = QStringLiteral("symbolic link entry ") + info.name;
        return false;
    }
    // `top` comes from the first entry, so comparing the two here would prove nothing. The callers
    // check that name themselves, through projectNameOf() or against the name already checked.
    if (first)
        return true;
    // The slash belongs to `top`: with "Demo/", the entry "Demo/a.txt" passes and leaves "a.txt",
    // while "Demo2/a.txt" is refused.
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

// Turns "Demo/" into "Demo". An empty result means refusal, with the reason in `why`; "Demo/a.txt"
// is refused for want of a final slash.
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

// Inflates the raw bytes of the current entry into `out` itself, so that
// an entry is never written past the size it declares, whatever its
// compressed stream holds.
bool inflateEntry(QuaZipFile &in, QFile &out, const QuaZipFileInfo64 &info, int method, QByteArray &buffer,
                  QString *why)
{
    // A claim beyond the range of qint64 turns negative here, and then neither put() nor the final
    // comparison accepts the entry.
    const qint64 declared = qint64(info.uncompressedSize);
    qint64 produced = 0;
    uLong crc = crc32(0L, Z_NULL, 0);
    // Both methods write through here. The size is tested before the write: with 100 bytes
    // declared and 80 written, a chunk of 30 would make 110 and is refused whole. The checksum
    // runs over the unpacked bytes, as the one in the zip does.
    const auto put = [&](const char *data, qint64 n) {
        if (produced + n > declared) {
            *why = QStringLiteral("entry inflates beyond its declared size");
            return false;
        }
        if (out.write(data, n) != n) {
            *why = QStringLiteral("could not write ") + out.fileName() + ": " + out.errorString();
            return false;
        }
        crc = crc32(crc, reinterpret_cast<const Bytef *>(data), uInt(n));
        produced += n;
        return true;
    };

    // Method 0 is stored data: the raw bytes are the contents. It has no end marker, so the end of
    // input is a normal end, and a short entry is caught by the comparison at the bottom.
    if (method == 0) {
        for (;;) {
            const qint64 n = in.read(buffer.data(), buffer.size());
            if (n < 0) {
                *why = QStringLiteral("entry cannot be read");
                return false;
            }
            if (n == 0)
                break;
            if (!put(buffer.constData(), n))
                return false;
        }
    } else if (method == Z_DEFLATED) {
        z_stream zs{};
        // Negative window bits tell zlib to expect bare deflate data without zlib header and
        // trailer, which is how a zip holds it.
        if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) {
            *why = QStringLiteral("no memory to inflate");
            return false;
        }
        QByteArray outBuffer(int(kCopyChunk), Qt::Uninitialized);
        bool ended = false;
        bool ok = true;
        while (ok && !ended) {
            const qint64 n = in.read(buffer.data(), buffer.size());
            // A deflate stream marks its own end, so running out of input before Z_STREAM_END is
            // an error, unlike with stored data.
            if (n <= 0) {
                *why = QStringLiteral("entry is cut short");
                ok = false;
                break;
            }
            zs.next_in = reinterpret_cast<Bytef *>(buffer.data());
            zs.avail_in = uInt(n);
            // One chunk of input can yield many chunks of output. It is used up before `buffer` is
            // filled again, since next_in points into that buffer. A full output buffer means zlib
            // may hold more even when no input is left.
            do {
                zs.next_out = reinterpret_cast<Bytef *>(outBuffer.data());
                zs.avail_out = uInt(outBuffer.size());
                const int r = inflate(&zs, Z_NO_FLUSH);
                // Z_BUF_ERROR only says that this call could make no progress, for example when
                // the previous one filled the output exactly and nothing remained. It is not
                // fatal: more input is read.
                if (r != Z_OK && r != Z_STREAM_END && r != Z_BUF_ERROR) {
                    *why = QStringLiteral("entry is damaged");
                    ok = false;
                    break;
                }
                // The bytes made by this call are the buffer size less the room left. They are
                // written before the end is looked for, because the call that returns Z_STREAM_END
                // can deliver the last bytes too.
                if (!put(outBuffer.constData(), outBuffer.size() - qint64(zs.avail_out))) {
                    ok = false;
                    break;
                }
                if (r == Z_STREAM_END) {
                    ended = true;
                    break;
                }
                if (r == Z_BUF_ERROR && zs.avail_in == 0)
                    break;
            } while (zs.avail_out == 0 || zs.avail_in > 0);
        }
        // Reached after success and failure alike: the loops above leave by break, as a return
        // would leak zlib's memory.
        inflateEnd(&zs);
        if (!ok)
            return false;
    } else {
        *why = QStringLiteral("entry uses an unknown compression method ") + QString::number(method);
        return false;
    }
    // put() stops only entries that are too long. Those that are too short, or have the right
    // length but the wrong contents, are found here.
    if (produced != declared || crc != uLong(info.crc)) {
        *why = QStringLiteral("entry is damaged");
        return false;
    }
    return true;
}

// Writes the zip's current entry to `target`. `info` must describe that same entry, since the data
// is measured against its size and checksum. A failure can leave a partial file, which goes away
// with the caller's temporary folder.
bool extractEntry(QuaZip &zip, const QuaZipFileInfo64 &info, const QString &target, QByteArray &buffer)
{
    // Bit 0 marks an encrypted entry. The raw read below would pass its ciphertext on as if it
    // were plain or deflated data.
    if (info.flags & 1) {
        qCWarning(lcApi).noquote() << "refused encrypted entry" << info.name;
        return false;
    }
    QuaZipFile in(&zip);
    int method = 0;
    int level = 0;
    // The last argument asks for raw bytes, so QuaZip does not inflate them; the method it reports
    // tells inflateEntry() how to.
    if (!in.open(QIODevice::ReadOnly, &method, &level, true)) {
        qCWarning(lcApi).noquote() << "could not read entry" << zip.getCurrentFileName();
        return false;
    }
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        qCWarning(lcApi).noquote() << "could not create" << target << out.errorString();
        in.close();
        return false;
    }
    QString why;
    bool ok = inflateEntry(in, out, info, method, buffer, &why);
    in.close();
    if (!ok)
        qCWarning(lcApi).noquote() << "stopped at entry" << info.name << "-" << why;
    // Bytes can wait in QFile's buffer after write() has succeeded, so a full disk may show only
    // now. close() returns nothing, hence the look at error() after it.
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
    // exists() follows links and is false for a dangling one, so isSymLink() is asked as well.
    // With nothing at the destination, the folder moves as a whole.
    if (!dest.exists() && !dest.isSymLink())
        return SafeFile::replaceWith(from, to);
    if (dest.isSymLink() || !dest.isDir()) {
        qCWarning(lcApi).noquote() << "can't install over" << to << "(not a folder)";
        return false;
    }
    // Listed first: the moves empty the folders being walked.
    QFileInfoList entries;
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        entries << it.fileInfo();
    }
    // Parents before their contents.
    std::stable_sort(entries.begin(), entries.end(), [](const QFileInfo &a, const QFileInfo &b) {
        return a.absoluteFilePath().count('/') < b.absoluteFilePath().count('/');
    });
    bool ok = true;
    for (const QFileInfo &info : qAsConst(entries)) {
        const QString src = info.absoluteFilePath();
        // With `from` as "/w/.install-x/Demo", the source "/w/.install-x/Demo/sub/a.txt" gives
        // "Demo/sub/a.txt"; the + 1 skips the slash after `from`.
        const QString rel = name + '/' + src.mid(from.size() + 1);
        const QString target = PathGuard::resolveInside(root, rel, "archive entry");
        if (target.isEmpty())
            return false;
        if (info.isDir()) {
            const QFileInfo t(target);
            // Folders are created, not moved, so that files already at the destination stay.
            // mkpath() also succeeds when the folder exists.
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
    // Absolute and cleaned, because Writer compares paths as strings and cuts them by length.
    const QString archivePath = QDir::cleanPath(QFileInfo(archive).absoluteFilePath());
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
    // QTemporaryFile supplies a unique name and the removal on failure; QuaZip opens the file by
    // that name itself.
    const QString tempPath = temp.fileName();
    temp.close();

    // The parent of the folder, so that entry names begin with the folder's own name. A parent of
    // "/" already ends in a slash and must not get a second.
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
    // Closing writes the central directory, without which the zip can't be read. The error is
    // therefore checked after it and before the file is moved.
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

void setMaxEntriesForTesting(qint64 entries)
{
    testMaxEntries = entries;
}

// An empty `name` means refusal throughout: a failed check clears it or leaves it empty, and sets
// `reason`. `why` is written on success too, then with an empty text.
QString checkedProjectName(const QString &archive, QString *why, const QString &workFolder)
{
    QString reason;
    QString name;
    QuaZip zip(archive);
    if (!zip.open(QuaZip::mdUnzip)) {
        reason = QStringLiteral("archive cannot be opened");
    } else {
        // The count is the archive's own claim: checked before any list of
        // entries is built from it.
        const qint64 count = zip.getEntriesCount();
        const bool tooMany = count < 0 || count > maxEntries();
        const QList<QuaZipFileInfo64> entries = tooMany ? QList<QuaZipFileInfo64>() : zip.getFileInfoList64();
        if (tooMany)
            reason = QStringLiteral("archive holds %1 entries, more than %2").arg(count).arg(maxEntries());
        else if (zip.getZipError() != UNZ_OK)
            reason = QStringLiteral("archive cannot be read");
        else if (entries.isEmpty())
            reason = QStringLiteral("archive has no entries");
        else
            name = projectNameOf(entries.first().name, &reason);
        if (!name.isEmpty()) {
            const QString top = name + '/';
            // The sum can't overflow under the default limit: 100000 entries capped at 2^46 bytes
            // make about 7.0e18, below the qint64 maximum of about 9.2e18.
            qint64 declared = 0;
            for (int i = 0; i < entries.size(); ++i) {
                if (!entryAllowed(entries.at(i), top, i == 0, &reason)) {
                    name.clear();
                    break;
                }
                // Each size is capped far below overflow before it is added.
                declared += qint64(qMin<quint64>(entries.at(i).uncompressedSize, quint64(1) << 46));
            }
            if (!name.isEmpty() && !workFolder.isEmpty()) {
                const qint64 room = FreeSpace::usable(workFolder);
                if (declared > room) {
                    reason = QStringLiteral("archive unpacks to %1 bytes, more than the %2 free in %3 "
                                            "(less a margin)")
                                 .arg(declared)
                                 .arg(room)
                                 .arg(workFolder);
                    name.clear();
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
    const QString name = checkedProjectName(archive, nullptr, workFolder);
    if (name.isEmpty())
        return QString();

    // Lies inside the work folder, close to where the project will go. Its destructor removes it
    // with all it still holds on every return below, after success too.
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
    // Ties this pass to the check before it: the first entry must still be the folder whose name
    // was accepted.
    bool first = true;
    // goToNextFile() returns false at the end of the list and on an error alike; the zip error
    // read after the loop tells them apart.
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
            // A zip need not list a folder before its files, so the parent is created for each
            // file.
            ok = QDir().mkpath(QFileInfo(target).absolutePath()) && extractEntry(zip, info, target, buffer);
        }
    }
    if (ok && zip.getZipError() != UNZ_OK)
        ok = false;
    zip.close();
    if (!ok) {
        qCWarning(lcApi).noquote() << "extraction of" << archive << "failed";
        return QString();
    }

    // Two installs of the same project must not interleave their moves.
    static QMutex placing;
    // Taken only now, because extractions write to separate temporary folders and may run side by
    // side.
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
    // Links are asked for first, because exists() and isDir() follow them: a link to a folder
    // would pass for a folder, and a dangling one for nothing at all.
    if (info.isSymLink() || (info.exists() && !info.isDir()))
        return QFile::remove(path);
    if (!info.exists())
        return true;
    return QDir(path).removeRecursively();
}

} // namespace Archive

// Only the step from idle to busy emits. When two installs overlap, the first start gives
// finishedChanged(false) and the last end finishedChanged(true).
void ArchiveExtractions::started()
{
    ++running;
    if (allFinished) {
        allFinished = false;
        emit finishedChanged(false);
    }
}

void ArchiveExtractions::ended(const QString &name)
{
    // Emitted before the count drops. A slot that starts another install right away raises it from
    // 1 to 2, it falls back to 1, and the flag stays false without a flicker.
    if (!name.isEmpty())
        emit projectInstalled(name);
    if (running > 0)
        --running;
    if (running == 0 && !allFinished) {
        allFinished = true;
        emit finishedChanged(true);
    }
}

// Must be called on this object's thread, since started() runs directly. The watcher brings the
// result back to that thread.
void ArchiveExtractions::startInstall(const QString &archive, const QString &workFolder)
{
    started();
    auto *watcher = new QFutureWatcher<QString>(this);
    // Connected before setFuture(), so that a job that ends at once is not missed.
    connect(watcher, &QFutureWatcher<QString>::finished, this, [this, watcher]() {
        ended(watcher->result());
        watcher->deleteLater();
    });
    const QString work = workFolder;
    // The job holds its own strings and no pointer to this object, so it may outlive both the
    // caller and the object.
    watcher->setFuture(QtConcurrent::run(
        QThreadPool::globalInstance(), [archive, work]() { return Archive::installProject(archive, work); }));
}

QString ArchiveExtractions::install(const QString &archive, const QString &workFolder)
{
    // A refused archive returns here without touching the count or the flag.
    if (Archive::checkedProjectName(archive, nullptr, workFolder).isEmpty())
        return QString();
    // Tells whether the caller is on the thread this object lives on. If not, start and end are
    // queued; calls posted from one thread to one object run in order, so the start is counted
    // first. The name may then be returned before projectInstalled is emitted.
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
