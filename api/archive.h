#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// Project archives: a zip whose first entry is the project folder itself
// ("Name/"), every other entry below it.
namespace Archive {

// Writes the archive of `folder` to `archive`: the folder entry first, then
// depth first its sub-folders and then its files, each level in name order
// ignoring case. Hidden files and symbolic links are left out. The archive is
// written to a temporary file and renamed into place; on failure no file is
// left at `archive`.
bool compressFolder(const QString &archive, const QString &folder, bool recursive = true);

// Entry names of a zip in archive order; empty when it cannot be opened.
QStringList entryNames(const QString &archive);

// Entries a project archive may hold; real projects have far fewer.
constexpr qint64 kMaxEntries = 100000;
// Tests lower the entry limit; 0 restores it.
void setMaxEntriesForTesting(qint64 entries);

// Checks every entry of a project archive before anything is written and
// returns the project name, or an empty string (with the reason in `why`)
// when the archive cannot be opened, is empty, holds more than kMaxEntries
// entries, or an entry that is not a safe path below its first folder, or a
// symbolic link. With a work folder, the sizes the entries declare must
// also fit the free space there, less the safety margin.
QString checkedProjectName(const QString &archive, QString *why = nullptr,
                           const QString &workFolder = QString());

// Installs a project archive into `workFolder`: extracts it into a hidden
// temporary folder there, checking every entry again, and moves the project
// into place only when every entry was written completely. Files of an
// existing project of the same name that the archive does not hold stay.
// An entry that inflates beyond the size it declares stops the extraction.
// Returns the project name, or an empty string on any failure (then
// nothing of the archive is left behind).
QString installProject(const QString &archive, const QString &workFolder);

// Removes `path` with everything below it, going on past failures; true when
// nothing is left (also when there was nothing). A symbolic link is removed
// itself, never what it points to.
bool removeFolder(const QString &path);

} // namespace Archive

// Project archives being installed, and the flag scripts watch: it turns
// false when the first extraction starts and true only when none runs any
// more. Its state is touched on this object's thread only; installs on
// other threads hand their start and end over to it.
class ArchiveExtractions : public QObject
{
    Q_OBJECT
public:
    explicit ArchiveExtractions(QObject *parent = nullptr) : QObject(parent) {}

    bool finished() const { return allFinished; }
    // Installs a checked archive on the thread pool.
    void startInstall(const QString &archive, const QString &workFolder);
    // Installs an archive in the calling thread; the project's name, or an
    // empty string when the archive was refused or failed.
    QString install(const QString &archive, const QString &workFolder);

signals:
    // A project is in place (before the flag may turn).
    void projectInstalled(QString name);
    void finishedChanged(bool finished);

private:
    void started();
    void ended(const QString &name);

    int running = 0;
    bool allFinished = true;
};
