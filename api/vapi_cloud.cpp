// Cloud storage and shared projects.
#include "api/vapi.h"

QVariantList VAPI::getDemosList(QString) { return {}; }
void VAPI::downloadDemoProject(QString, QString) {}
void VAPI::doOneShareUp(QString) {}
void VAPI::doOneShareDown(QString, QString) {}
QVariantList VAPI::getCloudProjectList(QString) { return {}; }
void VAPI::downloadProject(QString) {}
void VAPI::setListOfProjectsToUpdate(QString) {}
void VAPI::setProjectsRev(QString, QString) {}
QVariantList VAPI::getListOfProjectsToUpdate() { return {}; }
QVariantMap VAPI::dirmap() { return {}; }
bool VAPI::updateDirmapFile(QString) { return false; }
bool VAPI::updateDirmapFile(QVariantMap) { return false; }
QObject *VAPI::newFirebaseSubscriber() { return nullptr; }
bool VAPI::getFile(QString, QString, QString) { return false; }
void VAPI::uploadScreenshot(int) {}
void VAPI::uploadFile(QString, QString) {}
QString VAPI::getDownloadUrl(QString) { return QString(); }
