#include "gcloud/gcloud.h"
#include <QMediaPlayer>
