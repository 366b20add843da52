#pragma once

#include <QString>

class QGuiApplication;
class QQmlEngine;
class QQuickView;
class QScreen;
class VAPI;

// The pieces of start-up, shared by main and the QML test runner so that
// tests see exactly the context the program gives its pages.
namespace Startup {

void initResources();
void setIdentity();
void registerTypes();

double densityFactor(double physicalDotsPerInch);
void publishPicturesPath(QQmlEngine *engine);
void addImportPaths(QQmlEngine *engine);
void publishDensity(QQmlEngine *engine, QScreen *screen);
// Starts adding the icon font on a worker; loadIconFont() then takes its
// result (or adds the font itself when nothing was started).
void prepareIconFont();
bool loadIconFont();
void publishTables(QQmlEngine *engine);
void publishScreen(QQmlEngine *engine, QScreen *screen);

// Everything main sets on the root context after VAPI exists, in order.
// (The engine's quit is connected by `run`: the QML test runner ends each
// test file through that signal itself.)
void publishAll(QQmlEngine *engine, VAPI *vapi);

// Runs the program; `page` is the root page (tests pass their own).
int run(int argc, char **argv, const QString &page = QString());

extern const char *const rootPage;

}
