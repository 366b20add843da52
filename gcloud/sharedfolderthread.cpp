#include "gcloud/sharedfolderthread.h"

SharedFolderThread::SharedFolderThread(QObject *parent) : QThread(parent) {}

SharedFolderThread::~SharedFolderThread() = default;

void SharedFolderThread::setFolders(QString shareFolder, QString workFolder)
{
    shareDir.setPath(shareFolder);
    projectsDir.setPath(workFolder);
}

void SharedFolderThread::startShareDown(QString f, QString rev)
{
    folder = f;
    cloudRevision = rev;
}

void SharedFolderThread::shareUpFolder(QString f) { folder = f; }

void SharedFolderThread::run() {}
