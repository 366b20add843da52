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

#include "base/config.h"

namespace {
QtMessageHandler unmaskedHandler = nullptr;

// Qt's own messages quote the URLs they fail on (an image that does not
// load names its signed URL): every message leaves with its secrets masked.
void maskingHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QString masked = maskSecrets(message);
    if (unmaskedHandler)
        unmaskedHandler(type, context, masked);
}
} // namespace

void installSecretMasking()
{
    if (unmaskedHandler)
        return;
    // Returns Qt's default handler when none was installed.
    unmaskedHandler = qInstallMessageHandler(maskingHandler);
}
