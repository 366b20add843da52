// Cloud storage and shared projects.
#include "api/vapi.h"

#include "gcloud/dirmap.h"

QVariantList VAPI::getDemosList(QString) { return {}; }
void VAPI::downloadDemoProject(QString, QString) {}
void VAPI::doOneShareUp(QString) {}
void VAPI::doOneShareDown(QString, QString) {}
QVariantList VAPI::getCloudProjectList(QString) { return {}; }
void VAPI::downloadProject(QString) {}
void VAPI::setListOfProjectsToUpdate(QString) {}
void VAPI::setProjectsRev(QString, QString) {}
QVariantList VAPI::getListOfProjectsToUpdate() { return {}; }
QVariantMap VAPI::dirmap() { return Dirmap::readMap(baseDir.absolutePath()); }

bool VAPI::updateDirmapFile(QString listf) { return Dirmap::updateFromList(baseDir.absolutePath(), listf); }

bool VAPI::updateDirmapFile(QVariantMap map) { return Dirmap::updateFromMap(baseDir.absolutePath(), map); }

QObject *VAPI::newFirebaseSubscriber() { return nullptr; }
bool VAPI::getFile(QString, QString, QString) { return false; }
void VAPI::uploadScreenshot(int) {}
void VAPI::uploadFile(QString, QString) {}
QString VAPI::getDownloadUrl(QString) { return QString(); }
