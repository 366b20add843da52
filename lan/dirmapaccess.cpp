/*
 * Keeps the map's format out of the sharing code: readDirmapFile parses it, and dirmapText's
 * output is written through SafeFile.
 */
#include "lan/dirmapaccess.h"

#include "api/safefile.h"
#include "gcloud/dirmap.h"

namespace LanDirmap {

QStringList read(const QString &path, QList<int> &revisions)
{
    return readDirmapFile(path, revisions);
}

bool write(const QString &path, const QStringList &names, const QList<int> &revisions)
{
    return SafeFile::writeAtomically(path, dirmapText(names, revisions));
}

} // namespace LanDirmap
