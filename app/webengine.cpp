#include "app/webengine.h"

#include "base/logging.h"

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QCoreApplication>
#include <unistd.h>

namespace WebEngine {

namespace {
const char kHelperName[] = "QtWebEngineProcess";
// Stands in for a missing helper: every process the engine starts ends at
// once, so web views stay empty while the player goes on.
const char kNoHelper[] = "/bin/false";

bool sandboxAlreadyOff(const Circumstances &c)
{
    return c.disableSandboxSet || c.chromiumFlags.split(' ').contains("--no-sandbox");
}
} // namespace

Plan plan(const Circumstances &c)
{
    Plan p;
    p.disableSandbox = c.root && !sandboxAlreadyOff(c);
    // The engine's own search: only the variable when it is set, else Qt's
    // folder of helper programs, then the application's folder.
    if (!c.helperEnv.isEmpty())
        p.lookedIn << c.helperEnv;
    else
        p.lookedIn << QDir(c.libraryExecutablesDir).filePath(kHelperName)
                   << QDir(c.applicationDir).filePath(kHelperName);
    for (const QString &candidate : qAsConst(p.lookedIn))
        if (c.exists(candidate)) {
            p.helper = candidate;
            break;
        }
    return p;
}

void prepare()
{
    Circumstances c;
    c.root = ::getuid() == 0 || ::geteuid() == 0;
    c.disableSandboxSet = qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX");
    c.chromiumFlags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    c.helperEnv = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH");
    c.libraryExecutablesDir = QLibraryInfo::location(QLibraryInfo::LibraryExecutablesPath);
    // No application object yet to ask for its folder.
    c.applicationDir = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).path();
    c.exists = [](const QString &path) { return QFileInfo::exists(path); };
    const Plan p = plan(c);

    if (p.disableSandbox) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        qCWarning(lcApp, "running as root: web views start the browser engine without its sandbox; "
                         "run the player as a normal user to keep the sandbox");
    }
    if (p.helper.isEmpty()) {
        qCWarning(lcApp).noquote() << QStringLiteral(
                                          "the browser engine cannot start: its helper %1 is missing "
                                          "(looked for %2); web views show nothing")
                                          .arg(QLatin1String(kHelperName),
                                               p.lookedIn.join(QStringLiteral(", ")));
        qputenv("QTWEBENGINEPROCESS_PATH", kNoHelper);
    }
    // What the engine's own initialisation comes to (a GL context that its
    // threads share). Linking the engine to call it would load the engine on
    // every start; its QML module loads it for the pages that show web views.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

} // namespace WebEngine
