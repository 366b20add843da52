#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// Seams of the platform services, so tests can supply what the machine has
// not got (a network adapter) and watch what must not really happen (a restart).
namespace Platform {

struct InterfaceState
{
    QString name;
    bool up = false;
    bool running = false;
    bool loopback = false;
    int hostAddressCount = 0; // addresses of the whole host, as the rule asks
};

using InterfaceProvider = std::function<QList<InterfaceState>()>;
using RestartHook = std::function<void(const QString &program, const QStringList &args)>;

void setInterfaceProvider(InterfaceProvider provider); // empty: the system's interfaces
void setRestartHook(RestartHook hook); // set: called instead of quitting and starting a process
QList<InterfaceState> systemInterfaces();
QList<InterfaceState> currentInterfaces(); // the provider's, else the system's
bool anyUsableInterface(const QList<InterfaceState> &interfaces);
void restart();

}
