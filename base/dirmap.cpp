/*
 * Reads and rewrites a project's map of file names and revisions, and reads, writes and checks the
 * single revision text. File and in-memory maps pass the same size limit and the same parser,
 * which drops names that reach outside the project. Names and revisions travel as two lists
 * matched by index, so both must grow together. Updates write the whole map anew and atomically.
 */
#include "base/dirmap.h"

#include "base/logging.h"
#include "base/pathguard.h"
#include "base/safefile.h"

#include <QFile>
#include <QSet>
#include <QTextCodec>

static QStringList parseDirmapText(const QString &text, QList<int> &revisions)
{
    QStringList names;
    revisions.clear();
    const QStringList lines = text.split('\n');
    for (QString line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        // Too short to hold a blank and a revision. The line " 0" passes and gives an empty name.
        if (line.size() < 2)
            continue;
        // Names may hold blanks: the revision is whatever follows the last one.
        const QString name = line.section(' ', 0, -2);
        // Maps come from peers and the cloud: no caller may see a name that
        // would reach outside the project. An empty name (a blank line of a
        // written list) names nothing and stays.
        if (!name.isEmpty() && !PathGuard::isSafeRelative(name)) {
            qCWarning(lcBase) << "dirmap entry refused:" << name;
            continue;
        }
        names << name;
        // "my page.qml 3" gives "my page.qml" and 3; a revision that is no number, or does not fit
        // an int, becomes 0.
        revisions << line.section(' ', -1).toInt();
    }
    return names;
}

QStringList readDirmapData(const QByteArray &data, QList<int> &revisions)
{
    if (data.size() > Dirmap::kMaxBytes) {
        qCWarning(lcBase) << "file map of" << data.size() << "bytes refused; the limit is"
                          << Dirmap::kMaxBytes;
        revisions.clear();
        return {};
    }
    QTextCodec *codec = QTextCodec::codecForUtfText(data, QTextCodec::codecForName("UTF-8"));
    return parseDirmapText(codec->toUnicode(data), revisions);
}

QStringList readDirmapFile(QString path, QList<int> &revisions)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        revisions.clear();
        return {};
    }
    // One byte past the limit tells a map that is too large, whatever it claims.
    return readDirmapData(f.read(Dirmap::kMaxBytes + 1), revisions);
}

QByteArray dirmapText(const QStringList &names, const QList<int> &revisions)
{
    QByteArray out;
    for (int i = 0; i < names.size(); ++i) {
        out += names[i].toUtf8();
        out += ' ';
        // A name without a matching revision is written with 0.
        out += QByteArray::number(i < revisions.size() ? revisions[i] : 0);
        out += '\n';
    }
    return out;
}

namespace Dirmap {

static QString mapPath(const QString &projectDir)
{
    return projectDir + '/' + fileName();
}

// With "a.qml 3" and "b.qml 1" on disk, the list "a.qml\nc.qml" writes "a.qml 4" and "c.qml 0",
// then deletes b.qml. An empty list still holds one empty name, so the map becomes the line " 0"
// and the files it named before are removed.
bool updateFromList(const QString &projectDir, const QString &listf)
{
    const QStringList names = listf.split('\n'); // empty parts stay
    QList<int> revs;
    revs.reserve(names.size());
    for (int i = 0; i < names.size(); ++i)
        revs << 0;

    QList<int> oldRevs;
    const QStringList oldNames = readDirmapFile(mapPath(projectDir), oldRevs);
    QStringList gone;
    for (int i = 0; i < oldNames.size(); ++i) {
        // Finds the first match, so a repeat within the new list keeps 0. When the old map repeats
        // a name, its later line sets the revision, as in readMap().
        const int at = names.indexOf(oldNames[i]);
        if (at >= 0)
            revs[at] = int(unsigned(oldRevs[i]) + 1u); // wraps instead of overflowing
        else
            gone << oldNames[i];
    }

    // On failure the old map stays and no file is deleted, so the two still agree.
    if (!SafeFile::writeAtomically(mapPath(projectDir), dirmapText(names, revs)))
        return false;

    // Only now that the map no longer claims them are the files removed.
    QSet<QString> seen;
    for (const QString &name : gone) {
        if (name.isEmpty() || seen.contains(name))
            continue;
        seen.insert(name);
        const QString target = PathGuard::resolveInside(projectDir, name, "dirmap entry");
        // Empty means the name was refused. The second test spares the map just written when the
        // old one listed "dirmap" itself.
        if (target.isEmpty() || target == mapPath(projectDir))
            continue;
        if (QFile::exists(target) && !QFile::remove(target))
            qCWarning(lcBase).noquote() << "could not delete" << name << "from the project";
    }
    // A file that could not be deleted is only logged; the new map no longer names it, so the next
    // update does not try again.
    return true;
}

// Takes the revisions as given, without raising them, and deletes no files.
bool updateFromMap(const QString &projectDir, const QVariantMap &map)
{
    QStringList names;
    QList<int> revs;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        names << it.key();
        revs << it.value().toInt();
    }
    return SafeFile::writeAtomically(mapPath(projectDir), dirmapText(names, revs));
}

QVariantMap readMap(const QString &projectDir)
{
    QList<int> revs;
    const QStringList names = readDirmapFile(mapPath(projectDir), revs);
    QVariantMap map;
    for (int i = 0; i < names.size(); ++i)
        map.insert(names[i], revs[i]);
    return map;
}

} // namespace Dirmap

namespace RevisionFile {

// An empty result does not tell an unreadable file from one whose first line is blank.
QString read(const QString &path)
{
    QString text;
    if (!SafeFile::readText(path, &text))
        return QString();
    const int eol = text.indexOf('\n');
    QString first = eol >= 0 ? text.left(eol) : text;
    if (first.endsWith('\r'))
        first.chop(1);
    return first;
}

bool write(const QString &path, const QString &revision)
{
    return SafeFile::writeAtomically(path, revision.toUtf8() + '\n');
}

QString canonical(const QString &text)
{
    if (text.isEmpty())
        return QString();
    // toLongLong() alone would also accept a sign or surrounding blanks. Digits only means "-1"
    // and " 5" are refused, while "007" passes and comes out as "7".
    for (const QChar c : text)
        if (c < '0' || c > '9')
            return QString();
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? QString::number(value) : QString();
}

QString shownInLog(const QString &text)
{
    // A text of 41 characters shows its first 40 in quotes, followed by "(41 characters)".
    constexpr int kShown = 40;
    if (text.size() <= kShown)
        return '"' + text + '"';
    return '"' + text.left(kShown) + QStringLiteral("\" (%1 characters)").arg(text.size());
}

} // namespace RevisionFile
