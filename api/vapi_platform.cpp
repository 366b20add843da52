// Window and platform services.
#include "api/vapi.h"
#include "api/platform.h"

#include "base/logging.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickView>
#include <QSysInfo>
#include <QTouchDevice>

void VAPI::setFullScreen(bool full)
{
    if (!view)
        return;
    if (full)
        view->showFullScreen();
    else
        view->showNormal();
}

void VAPI::trimComponentCache()
{
    // Trimming drops only components that are not in use; clearComponentCache drops them all, so
    // that changed QML files are loaded anew.
    if (view && view->engine())
        view->engine()->trimComponentCache();
}

void VAPI::clearComponentCache()
{
    if (view && view->engine())
        view->engine()->clearComponentCache();
}

void VAPI::reStartApp() { Platform::restart(); }

// Looks only at the local network interfaces. True does not promise that a server can be reached,
// so a download can still fail after it.
bool VAPI::isConnectedToNetwork()
{
    return Platform::anyUsableInterface(Platform::currentInterfaces());
}

QString VAPI::getClipboard()
{
    auto *cb = QGuiApplication::clipboard();
    return cb ? cb->text(QClipboard::Clipboard) : QString();
}

void VAPI::setClipboard(QString text)
{
    if (auto *cb = QGuiApplication::clipboard())
        cb->setText(text, QClipboard::Clipboard);
}

QString VAPI::hostName() { return QHostInfo::localHostName(); }

bool VAPI::isDevice()
{
    // A negative value means no override and asks the system; 1 forces true, and 0 or any larger
    // value forces false. haveTouch treats its own override the same way.
    if (deviceForTesting >= 0)
        return deviceForTesting == 1;
    const QString t = QSysInfo::productType();
    return t == "android" || t == "blackberry" || t == "ios" || t == "winphone";
}

bool VAPI::haveTouch()
{
    if (touchForTesting >= 0)
        return touchForTesting == 1;
    // A touch pad counts as touch here, not only a touch screen.
    for (const QTouchDevice *d : QTouchDevice::devices())
        if (d->type() == QTouchDevice::TouchScreen || d->type() == QTouchDevice::TouchPad)
            return true;
    return false;
}

void VAPI::setLog(QString) {}
void VAPI::installApp(QString) {}
void VAPI::setRunAtStartup(bool) {}
bool VAPI::getRunAtStartup() { return false; }
bool VAPI::updateApp(int) { return false; }
