#pragma once

#include <QByteArray>
#include <QObject>

// Cloud storage client. Filled in with the storage issue.
class GCloud : public QObject
{
    Q_OBJECT
public:
    explicit GCloud(QByteArray bucket = QByteArray(), QObject *parent = nullptr);
    ~GCloud() override;

private:
    QByteArray bucket;
};
