// File services of the current project.
#include "api/vapi.h"

bool VAPI::copyFile(QString, QString) { return false; }
QString VAPI::copyFileToDir(QString, QString) { return QString(); }
bool VAPI::writeToFile(QString, QString) { return false; }
bool VAPI::appendToFile(QString, QString) { return false; }
bool VAPI::renameFile(QString, QString) { return false; }
bool VAPI::removeFile(QString) { return false; }
bool VAPI::fileExist(QString) { return false; }
QString VAPI::readTextFile(QString) { return QString(); }
QString VAPI::resolveUrl(QString) { return QString(); }
QStringList VAPI::getQMLFileList() { return {}; }
QStringList VAPI::getFonts(bool) { return {}; }
