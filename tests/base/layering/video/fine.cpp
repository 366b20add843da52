#include "base/logging.h"
#include <QMediaPlayer>
