#pragma once

#include <QLoggingCategory>

// One category per area, named "velmo.<area>". Per-frame or per-chunk
// messages go to debug, which is off unless QT_LOGGING_RULES turns it on.
Q_DECLARE_LOGGING_CATEGORY(lcBase)
Q_DECLARE_LOGGING_CATEGORY(lcApi)
Q_DECLARE_LOGGING_CATEGORY(lcApp)
Q_DECLARE_LOGGING_CATEGORY(lcSource)
Q_DECLARE_LOGGING_CATEGORY(lcHighlight)
Q_DECLARE_LOGGING_CATEGORY(lcCloud)
Q_DECLARE_LOGGING_CATEGORY(lcLan)
Q_DECLARE_LOGGING_CATEGORY(lcVideo)
Q_DECLARE_LOGGING_CATEGORY(lcTables)

// Every message from now on, Qt's own included, is written with the secrets
// of the URLs it quotes masked (see maskSecrets). Safe to call twice.
void installSecretMasking();
