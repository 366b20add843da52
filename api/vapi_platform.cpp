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

namespace Platform {

static InterfaceProvider &provider()
{
    static InterfaceProvider p;
    return p;
}

static RestartHook &restartHook()
{
    static RestartHook h;
    return h;
}

void setInterfaceProvider(InterfaceProvider p) { provider() = std::move(p); }
void setRestartHook(RestartHook h) { restartHook() = std::move(h); }

QList<InterfaceState> systemInterfaces()
{
    QList<InterfaceState> out;
    const int hostAddresses = QNetworkInterface::allAddresses().size();
    for (const QNetworkInterface &i : QNetworkInterface::allInterfaces()) {
        const auto f = i.flags();
        out.append({i.name(), f.testFlag(QNetworkInterface::IsUp), f.testFlag(QNetworkInterface::IsRunning),
                    f.testFlag(QNetworkInterface::IsLoopBack), hostAddresses});
    }
    return out;
}

bool anyUsableInterface(const QList<InterfaceState> &interfaces)
{
    for (const InterfaceState &i : interfaces)
        if (i.up && !i.loopback && i.running && i.hostAddressCount > 0)
            return true;
    return false;
}

void restart()
{
    // The first argument is the program as started; hand on only the rest,
    // so that restarts don't pile up program paths in the argument list.
    const QString program = QCoreApplication::applicationFilePath();
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (restartHook()) {
        // Tests record the restart instead of quitting and spawning.
        restartHook()(program, args);
        return;
    }
    QCoreApplication::quit();
    if (!QProcess::startDetached(program, args))
        qCWarning(lcApi).noquote() << "restart: could not start" << program;
}

}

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
    if (view && view->engine())
        view->engine()->trimComponentCache();
}

void VAPI::clearComponentCache()
{
    if (view && view->engine())
        view->engine()->clearComponentCache();
}

void VAPI::reStartApp() { Platform::restart(); }

bool VAPI::isConnectedToNetwork()
{
    auto &p = Platform::provider();
    return Platform::anyUsableInterface(p ? p() : Platform::systemInterfaces());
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
    const QString t = QSysInfo::productType();
    return t == "android" || t == "blackberry" || t == "ios" || t == "winphone";
}

bool VAPI::haveTouch()
{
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
