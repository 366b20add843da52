#include "api/logging.h"

Q_LOGGING_CATEGORY(lcShell, "velmo.shell", QtInfoMsg)
Q_LOGGING_CATEGORY(lcApi, "velmo.api", QtInfoMsg)
Q_LOGGING_CATEGORY(lcFiles, "velmo.files", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSource, "velmo.sourcemodel", QtInfoMsg)
Q_LOGGING_CATEGORY(lcHighlight, "velmo.highlight", QtInfoMsg)
Q_LOGGING_CATEGORY(lcCloud, "velmo.cloud", QtInfoMsg)
Q_LOGGING_CATEGORY(lcLan, "velmo.lan", QtInfoMsg)
Q_LOGGING_CATEGORY(lcVideo, "velmo.video", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPages, "velmo.pages", QtInfoMsg)
