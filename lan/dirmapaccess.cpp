#include "lan/dirmapaccess.h"

#include "api/safefile.h"

#include <QFile>
#include <QTextStream>

namespace LanDirmap {

QStringList read(const QString &path, QList<int> &revisions)
{
    revisions.clear();
    QStringList names;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return names;
    QTextStream in(&file);
    while (!in.atEnd()) {
        QString line = in.readLine();
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.size() < 2)
            continue;
        names.append(line.section(' ', 0, -2));
        revisions.append(line.section(' ', -1).toInt());
    }
    return names;
}

bool write(const QString &path, const QStringList &names, const QList<int> &revisions)
{
    QString text;
    for (int i = 0; i < names.size(); ++i)
        text += names.at(i) + ' ' + QString::number(revisions.value(i)) + '\n';
    return SafeFile::writeAtomically(path, text.toLocal8Bit());
}

}
