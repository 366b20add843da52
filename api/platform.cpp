#include "api/platform.h"

#include "base/logging.h"

#include <QCoreApplication>
#include <QNetworkInterface>
#include <QProcess>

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

QList<InterfaceState> currentInterfaces()
{
    auto &p = provider();
    return p ? p() : systemInterfaces();
}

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
