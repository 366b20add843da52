#pragma once

#include <QDir>
#include <QString>
#include <QThread>

#include "gcloud/gcloud.h"

// Downloads a shared project whose cloud revision changed, one pass per start.
class SharedFolderThread : public QThread
{
public:
    explicit SharedFolderThread(QObject *parent = nullptr);
    ~SharedFolderThread() override;

    void setFolders(QString shareFolder, QString workFolder);
    void startShareDown(QString folder, QString cloudRevision);
    void shareUpFolder(QString folder);

protected:
    void run() override;

private:
    QDir shareDir;
    QDir projectsDir;
    QString localRevision;
    QString cloudRevision;
    QString folder;
    GCloud cloud;
};
