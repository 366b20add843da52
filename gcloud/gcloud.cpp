#include "gcloud/gcloud.h"

GCloud::GCloud(QByteArray bucketName, QObject *parent) : QObject(parent), bucket(bucketName) {}

GCloud::~GCloud() = default;
