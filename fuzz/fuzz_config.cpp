// The configuration reader over an arbitrary file, and the masking of
// secrets in log text: a masked line never carries the secret it masked.

#include "fuzzcommon.h"
#include "base/config.h"

#include <QFile>
#include <QRegularExpression>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::startCoreApplication();
    qputenv("VELMO_CONFIG", (Fuzz::scratch() + QStringLiteral("/velmo.conf")).toUtf8());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    {
        QFile f(Fuzz::scratch() + QStringLiteral("/velmo.conf"));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(bytes);
    }
    VelmoConfig &config = VelmoConfig::global();
    config.reload();
    static const QStringList keys = {QStringLiteral("storage/bucket"), QStringLiteral("oauth/tokenUrl"),
                                     QStringLiteral("database/secret"), QStringLiteral("identity/apiKey")};
    for (const QString &key : keys) {
        const QString v = config.value(key);
        Fuzz::check(config.has(key) || v.isEmpty(), "a key without a value has a value");
    }
    config.serviceConfigured(QStringLiteral("fuzz"), keys);

    // The same bytes as a log line with secrets in it.
    const QString text = QString::fromUtf8(bytes);
    const QString masked = maskSecrets(text);
    // Every secret query item of the masked text is the mask itself.
    static const QRegularExpression secretItem(
        QStringLiteral("[?&](?:auth|key|access_token|token|Signature)=([^&#\\s]*)"),
        QRegularExpression::CaseInsensitiveOption);
    auto it = secretItem.globalMatch(masked);
    while (it.hasNext()) {
        const QString value = it.next().captured(1);
        Fuzz::check(value.isEmpty() || value.startsWith(QLatin1String("***")), "a secret survived masking");
    }
    return 0;
}
