// The file-map reader over arbitrary bytes: every name it yields is empty or
// passes the containment check, and what it yields reads back the same once written.

#include "fuzzcommon.h"
#include "base/dirmap.h"
#include "base/pathguard.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::quietEnvironment();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    QList<int> revisions;
    const QStringList names = readDirmapData(bytes, revisions);
    Fuzz::check(names.size() == revisions.size(), "names and revisions differ in length");
    for (const QString &name : names)
        Fuzz::check(name.isEmpty() || PathGuard::isSafeRelative(name), "an unsafe name came out of the reader");

    // A byte-order mark at the head of the written text would be read as the
    // encoding's mark, not as part of the first name.
    if (!names.isEmpty() && names.first().startsWith(QChar(0xfeff)))
        return 0;
    // Names decoded from UTF-16 may hold lone surrogates, which no UTF-8 map
    // can carry.
    for (const QString &name : names)
        if (QString::fromUtf8(name.toUtf8()) != name)
            return 0;
    QList<int> again;
    const QStringList reread = readDirmapData(dirmapText(names, revisions), again);
    Fuzz::check(reread == names && again == revisions, "a written map reads back differently");
    return 0;
}
