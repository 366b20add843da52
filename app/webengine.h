#pragma once

#include <QByteArray>
#include <QStringList>
#include <functional>

// Start-up of the browser engine behind the web views of QML pages.
namespace WebEngine {

// What start-up does for the engine, worked out from the process's
// circumstances so that each case can be checked on its own.
struct Plan
{
    // The engine refuses to start as root with its sandbox on.
    bool disableSandbox = false;
    // The engine's helper program, empty when none was found: without it the
    // engine would end the whole process when the first web view appears.
    QString helper;
    QStringList lookedIn;
};

struct Circumstances
{
    bool root = false;
    bool disableSandboxSet = false; // QTWEBENGINE_DISABLE_SANDBOX, whatever its value
    QByteArray chromiumFlags;       // QTWEBENGINE_CHROMIUM_FLAGS
    QString helperEnv;              // QTWEBENGINEPROCESS_PATH
    QString libraryExecutablesDir;  // where Qt installs its helper programs
    QString applicationDir;
    std::function<bool(const QString &)> exists;
};

Plan plan(const Circumstances &c);

// Before the application object, as Qt asks of programs whose QML shows web
// views: sets the engine up for this process and logs what it had to change.
void prepare();

} // namespace WebEngine
