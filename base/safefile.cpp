#include "api/safefile.h"

#include "api/logging.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextCodec>
#include <cstdio>

namespace SafeFile {

bool writeAtomically(const QString &path, const QByteArray &data)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        qCWarning(lcFiles).noquote() << "can't open output file" << path << f.errorString();
        return false;
    }
    if (f.write(data) != data.size()) {
        qCWarning(lcFiles).noquote() << "write failed" << path << f.errorString();
        f.cancelWriting();
        return false;
    }
    if (!f.commit()) {
        qCWarning(lcFiles).noquote() << "write failed" << path << f.errorString();
        return false;
    }
    return true;
}

bool replaceWith(const QString &source, const QString &target)
{
    // rename(2) replaces the target atomically on the same file system.
    if (std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0)
        return true;
    qCWarning(lcFiles).noquote() << "could not move" << source << "over" << target;
    return false;
}

bool readText(const QString &path, QString *out)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (out)
            out->clear();
        return false;
    }
    const QByteArray bytes = f.readAll();
    QTextCodec *codec = QTextCodec::codecForUtfText(bytes, QTextCodec::codecForName("UTF-8"));
    if (out)
        *out = codec->toUnicode(bytes);
    return true;
}

}
