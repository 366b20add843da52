#pragma once

#include "api/vapi.h"

// Everything tests reach inside VAPI, in one place.
struct VAPI::TestSeam
{
    static void setQuickView(VAPI &api, QQuickView *view) { api.view = view; }
    static QString installProjectArchive(VAPI &api, const QString &zipFile)
    {
        return api.installProjectArchive(zipFile);
    }
    static QStringList &projectList(VAPI &api) { return api.projectList; }
    static QMap<QString, QString> &projectsToUpdate(VAPI &api) { return api.projectsToUpdate; }
    static SharedFolderThread *sharedFolder(VAPI &api) { return api.sharedFolderThread; }
    // What isDevice() and haveTouch() answer; -1 for the machine's own answer.
    static void setFormFactor(VAPI &api, int device, int touch)
    {
        api.deviceForTesting = device;
        api.touchForTesting = touch;
    }
};
