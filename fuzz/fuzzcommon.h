#pragma once

// Shared set-up of the fuzz targets: one application object per process,
// headless, quiet, with its own HOME and data folders.

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace Fuzz {

// A folder that lives as long as the process.
inline const QString &scratch()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/velmo-fuzz-XXXXXX"));
    static const QString path = dir.path();
    return path;
}

inline void quietEnvironment()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "*.debug=false;*.info=false;*.warning=false");
}

// A core application for targets that need an event loop but no GUI.
inline void startCoreApplication()
{
    static int argc = 1;
    static char name[] = "velmo-fuzz";
    static char *argv[] = {name, nullptr};
    quietEnvironment();
    static QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &) {
        if (type == QtFatalMsg)
            abort();
    });
    const QString home = scratch() + QStringLiteral("/home");
    QDir().mkpath(home);
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/config")).toUtf8());
}

// Stops the run with a message: libFuzzer keeps the input as a reproducer.
[[noreturn]] inline void fail(const char *what)
{
    fprintf(stderr, "invariant broken: %s\n", what);
    abort();
}

// Every path below `root`, links included and not followed, sorted.
inline QStringList listing(const QString &root)
{
    QStringList out;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    out.sort();
    return out;
}

inline void check(bool ok, const char *what)
{
    if (!ok)
        fail(what);
}

} // namespace Fuzz
