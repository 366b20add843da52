// Projects of the work folder and their archives.
#include "api/vapi.h"

void VAPI::setBaseFolder(QString) {}
QString VAPI::baseFolder() { return baseDir.absolutePath(); }
QString VAPI::getBaseFolder() { return baseDir.absolutePath(); }
QString VAPI::getBaseProjectName() { return currentProject; }
QString VAPI::getWorkDirectory() { return workDirectory; }
bool VAPI::createProject(QString) { return false; }
bool VAPI::removeProject(QString) { return false; }
bool VAPI::renameDir(QString, QString) { return false; }
QString VAPI::extractToWorkDirectory(QString) { return QString(); }
void VAPI::generateZipFile(QString, QString) {}
QStringList VAPI::getProjectList() { return {}; }
