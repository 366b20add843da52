/*
 * Decides whether a path may be used below a given folder. isSafeRelative judges the text alone;
 * resolveInside starts with it, then compares the cleaned path with the root and walks the disk
 * for links. isPlainName is a separate, stricter rule for a single name.
 */
#include "base/pathguard.h"

#include "base/logging.h"

#include <QDir>
#include <QFileInfo>

namespace PathGuard {

// Line breaks count too: in a line-based file such as dirmap, one inside a name would start
// another entry.
static bool hasControl(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    return false;
}

bool isSafeRelative(const QString &relative)
{
    if (relative.isEmpty() || hasControl(relative) || relative.contains('\\'))
        return false;
    if (relative.startsWith('/') || relative.startsWith(':'))
        return false;
    if (relative.size() >= 2 && relative[1] == ':')
        return false; // drive letter
    const QStringList parts = relative.split('/');
    // Only a whole ".." segment is refused, so "a/b..c" passes.
    for (const QString &p : parts)
        if (p == "..")
            return false;
    return true;
}

bool isPlainName(const QString &name)
{
    if (name.isEmpty() || name == "." || name == "..")
        return false;
    if (name.contains('/') || name.contains('\\') || hasControl(name))
        return false;
    if (name.size() >= 2 && name[1] == ':')
        return false;
    return true;
}

QString resolveInside(const QString &root, const QString &relative, const char *what)
{
    if (!isSafeRelative(relative)) {
        qCWarning(lcBase).noquote() << "refused unsafe" << what << relative;
        return QString();
    }
    const QString rootAbs = QDir::cleanPath(QFileInfo(root).absoluteFilePath());
    const QString target = QDir::cleanPath(rootAbs + '/' + relative);
    // The added slash matters: with root /p, the path /p2/x starts with "/p" but not with "/p/". A
    // relative path of "." resolves to the root itself and is allowed.
    if (target != rootAbs && !target.startsWith(rootAbs + '/')) {
        qCWarning(lcBase).noquote() << "refused" << what << "outside its folder:" << relative;
        return QString();
    }
    // No existing component below root may be a link that leads out of it.
    const QString rootCanon = QFileInfo(rootAbs).canonicalFilePath();
    // A root that doesn't exist has no canonical path, and nothing below it to walk.
    if (!rootCanon.isEmpty()) {
        QString walk = rootAbs;
        const QStringList parts = target.mid(rootAbs.size()).split('/', Qt::SkipEmptyParts);
        for (const QString &p : parts) {
            walk += '/' + p;
            QFileInfo fi(walk);
            // A dangling link doesn't "exist" either, so both tests are needed to tell it from a
            // missing component. Below a missing component there is nothing left to check.
            if (!fi.isSymLink() && !fi.exists())
                break;
            if (fi.isSymLink()) {
                const QString canon = fi.canonicalFilePath();
                // A link whose destination can't be resolved is refused like one that leads
                // outside.
                if (canon.isEmpty() || (canon != rootCanon && !canon.startsWith(rootCanon + '/'))) {
                    qCWarning(lcBase).noquote()
                        << "refused" << what << "through a link out of its folder:" << relative;
                    return QString();
                }
            }
        }
    }
    return target;
}

}
