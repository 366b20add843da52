/*
 * Guards two process-wide strings with one mutex, so threads can share them; getters copy the
 * value before the lock is released.
 */
#include "lan/lancontext.h"

#include <QMutex>

namespace {
QMutex mutex;
QString workFolderValue;
QString incomingBaseValue;
}

LanContext *LanContext::instance()
{
    // Built on first use; the language makes this initialisation safe when several threads arrive
    // at once.
    static LanContext context;
    return &context;
}

void LanContext::setWorkFolder(const QString &folder)
{
    QMutexLocker lock(&mutex);
    workFolderValue = folder;
}

QString LanContext::workFolder()
{
    QMutexLocker lock(&mutex);
    return workFolderValue;
}

void LanContext::setIncomingBase(const QString &base)
{
    QMutexLocker lock(&mutex);
    incomingBaseValue = base;
}

QString LanContext::incomingBase()
{
    QMutexLocker lock(&mutex);
    return incomingBaseValue;
}
