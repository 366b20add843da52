// The archive checker and installer over arbitrary zip bytes: nothing is
// ever written outside the work folder, an archive the checker refuses
// installs nothing, an installed project is exactly one plain folder, and
// it never takes more than the free space the work folder has.

#include "fuzzcommon.h"
#include "api/archive.h"
#include "base/freespace.h"
#include "base/pathguard.h"

#include <QDirIterator>
#include <QFile>

// Room the work folder's file system pretends to have, the same every run.
static constexpr qint64 kRoom = 1 << 20;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::startCoreApplication();
    FreeSpace::setAvailableForTesting(FreeSpace::kSafetyMargin + kRoom);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString sandbox = Fuzz::scratch() + QStringLiteral("/sandbox");
    Archive::removeFolder(sandbox);
    const QString work = sandbox + QStringLiteral("/work/Work");
    QDir().mkpath(work);
    QDir().mkpath(sandbox + QStringLiteral("/outside"));
    const QString archive = sandbox + QStringLiteral("/in.zip");
    {
        QFile f(archive);
        if (!f.open(QIODevice::WriteOnly))
            return 0;
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    const QStringList before = Fuzz::listing(sandbox);

    const QString checked = Archive::checkedProjectName(archive, nullptr, work);
    const QString installed = Archive::installProject(archive, work);

    QStringList after = Fuzz::listing(sandbox);
    for (const QString &p : after) {
        if (before.contains(p))
            continue;
        Fuzz::check(p.startsWith(work + QLatin1Char('/')), "the installer wrote outside the work folder");
    }
    const QStringList inWork = QDir(work).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                    QDir::NoDotAndDotDot);
    if (installed.isEmpty()) {
        Fuzz::check(inWork.isEmpty(), "a failed install left something behind");
    } else {
        Fuzz::check(!checked.isEmpty(), "an archive the checker refused was installed");
        Fuzz::check(installed == checked, "the installer and the checker disagree on the name");
        Fuzz::check(PathGuard::isPlainName(installed), "the project name is not a plain name");
        Fuzz::check(inWork == QStringList{installed}, "the install made more than its project folder");
        qint64 bytes = 0;
        QDirIterator it(work, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            bytes += it.fileInfo().size();
        }
        Fuzz::check(bytes <= kRoom, "the install took more than the free space");
    }
    return 0;
}
