// Projects of the work folder and their archives.
#include "api/vapi.h"

#include "api/archive.h"
#include "gcloud/sharedfolderthread.h"
#include "base/logging.h"
#include "base/pathguard.h"

#include <QFileInfo>

namespace {

bool plainProjectName(const QString &name, const char *caller)
{
    if (PathGuard::isPlainName(name))
        return true;
    qCWarning(lcApi).noquote() << caller << "refused project name" << name;
    return false;
}

} // namespace

void VAPI::setBaseFolder(QString folder)
{
    if (!plainProjectName(folder, "setBaseFolder"))
        return;
    // Only to a project that is here or on its way: an assignment of a name
    // no project has must not leave the player on an empty folder.
    if (!QFileInfo(workDirectory + '/' + folder).isDir() && !sharedFolderThread->shareDownPending(folder)) {
        qCWarning(lcApi).noquote() << "setBaseFolder: no project" << folder;
        return;
    }
    projectsToUpdate.remove(currentProject);
    currentProject = folder;
    projectsToUpdate.insert(folder, QString());
    baseDir.setPath(workDirectory + '/' + folder);
}

QString VAPI::baseFolder()
{
    return baseDir.path();
}
QString VAPI::getBaseFolder()
{
    return QDir::cleanPath(baseDir.absolutePath());
}
// The current project's name: the base folder's last component once a project
// is chosen; before that the stored last project, not the program's folder.
QString VAPI::getBaseProjectName()
{
    return currentProject;
}
QString VAPI::getWorkDirectory()
{
    return workDirectory;
}

QStringList VAPI::getProjectList()
{
    projectList = QDir(workDirectory).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    return projectList;
}

bool VAPI::createProject(QString name)
{
    if (!plainProjectName(name, "createProject"))
        return false;
    const QFileInfo target(workDirectory + '/' + name);
    if (target.exists() || target.isSymLink())
        return false;
    return QDir(workDirectory).mkdir(name);
}

bool VAPI::renameDir(QString oldName, QString newName)
{
    if (!plainProjectName(oldName, "renameDir") || !plainProjectName(newName, "renameDir"))
        return false;
    const QFileInfo from(workDirectory + '/' + oldName);
    const QFileInfo to(workDirectory + '/' + newName);
    // rename(2) would silently replace an empty folder of the new name.
    if ((!from.exists() && !from.isSymLink()) || to.exists() || to.isSymLink())
        return false;
    return QDir(workDirectory).rename(oldName, newName);
}

bool VAPI::removeProject(QString pName)
{
    if (!plainProjectName(pName, "removeProject"))
        return false;
    projectList.removeOne(pName);
    return Archive::removeFolder(workDirectory + '/' + pName);
}

// Runs in the calling thread. A failed compression leaves no file at the
// archive path (not even an older archive of that name), so the caller can
// tell success from failure with fileExist; the flag only says that no
// compression is running.
void VAPI::generateZipFile(QString zipFile, QString folder)
{
    const QString archive = resolvePath(zipFile);
    const QString source = workDirectory + '/' + folder;
    if (generateZipFinished) {
        generateZipFinished = false;
        emit onGenerateZipFinished(false);
    }
    if (!Archive::compressFolder(archive, source, true))
        qCWarning(lcApi).noquote() << "could not write the archive of" << folder;
    generateZipFinished = true;
    emit onGenerateZipFinished(true);
}

// The archive is checked entry by entry before the extraction starts; a
// refused or unreadable archive gives an empty name and starts nothing. A
// failure while extracting leaves no project behind and keeps the name out of
// projectList. The flag turns true only when no extraction runs any more.
QString VAPI::extractToWorkDirectory(QString zipFile)
{
    const QString archive = resolvePath(zipFile);
    const QString name = Archive::checkedProjectName(archive, nullptr, workDirectory);
    if (name.isEmpty())
        return QString();

    extractions.startInstall(archive, workDirectory);
    return name;
}

QString VAPI::installProjectArchive(const QString &zipFile)
{
    return extractions.install(resolvePath(zipFile), workDirectory);
}
