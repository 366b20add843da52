/*
 * Gives each category declared in the header its definition and the name that filter rules match;
 * info and above are on by default.
 */
#include "base/logging.h"

Q_LOGGING_CATEGORY(lcBase, "velmo.base", QtInfoMsg)
Q_LOGGING_CATEGORY(lcApi, "velmo.api", QtInfoMsg)
Q_LOGGING_CATEGORY(lcApp, "velmo.app", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSource, "velmo.sourcemodel", QtInfoMsg)
Q_LOGGING_CATEGORY(lcHighlight, "velmo.highlight", QtInfoMsg)
Q_LOGGING_CATEGORY(lcCloud, "velmo.gcloud", QtInfoMsg)
Q_LOGGING_CATEGORY(lcLan, "velmo.lan", QtInfoMsg)
Q_LOGGING_CATEGORY(lcVideo, "velmo.video", QtInfoMsg)
Q_LOGGING_CATEGORY(lcTables, "velmo.tables", QtInfoMsg)
