#include "app/startup.h"

#include "app/framepacing.h"
#include "app/webengine.h"

#include "base/logging.h"
#include "api/vapi.h"
#include "highlight/syntaxhighlighter.h"
#include "tables/tables.h"
#include "video/transparentvideo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlPropertyMap>
#include <QQuickView>
#include <QScreen>
#include <QStandardPaths>
#include <QTextStream>
#include <QUrl>
#include <cmath>
#include <future>
#include <memory>

// Stands outside the namespace because Q_INIT_RESOURCE cannot be used inside one.
static void initVelmoResources() { Q_INIT_RESOURCE(velmo_resources); }

namespace Startup {

const char *const rootPage = "qrc:///Velmo/Brontelle/main.qml";

void initResources() { initVelmoResources(); }

// Qt derives the default place of QSettings and the application's own standard folders from these
// names, so they are set before VAPI is built. Changing one makes the program look for its stored
// data elsewhere.
void setIdentity()
{
    QCoreApplication::setOrganizationName("Velmo");
    QCoreApplication::setOrganizationDomain("velmo.app");
    QCoreApplication::setApplicationName("Velmo");
}

void registerTypes()
{
    qmlRegisterType<TransparentVideo>("Velmo.Native", 1, 0, "TransparentVideo");
    // VAPI::instance is read at each call, not at registration, so this can run before VAPI
    // exists. Without an instance the path is empty.
    TransparentVideo::setPathResolver([](const QString &source) {
        return VAPI::instance ? VAPI::instance->resolvePath(source) : QString();
    });
    qmlRegisterType<SyntaxHighlighter>("Velmo.Native", 1, 0, "QMLSyntaxHighlighter");
}

// 125 dpi is the unit and the factor never falls below 1: 96 dpi gives 0.768 and so 1.0, while 250
// dpi gives 2.0.
double densityFactor(double dpi) { return std::max(1.0, qRound(dpi) / 125.0); }

void publishPicturesPath(QQmlEngine *engine)
{
    const QStringList pictures = QStandardPaths::standardLocations(QStandardPaths::PicturesLocation);
    // A system without a pictures folder gets the program's folder, so that picturesPath is
    // defined in either case.
    const QString dir = pictures.isEmpty() ? QCoreApplication::applicationDirPath() : pictures.first();
    engine->rootContext()->setContextProperty("picturesPath", QUrl::fromLocalFile(dir));
}

void addImportPaths(QQmlEngine *engine)
{
    engine->addImportPath("qrc:///./");
    engine->addImportPath("qrc:///./Velmo/Components/");
}

void publishDensity(QQmlEngine *engine, QScreen *screen)
{
    // Without a screen 96 dpi is assumed, which densityFactor turns into 1.0.
    const double dpi = screen ? screen->physicalDotsPerInch() : 96.0;
    engine->rootContext()->setContextProperty("dp", densityFactor(dpi));
}

namespace {
int addIconFont() { return QFontDatabase::addApplicationFont(QStringLiteral(":/Velmo/font/fontawesome-webfont.ttf")); }
// The first application font sets up the font configuration, the slowest
// single step before the first page; a worker does it while VAPI comes up.
std::future<int> pendingIconFont;
}

void prepareIconFont()
{
    // The future stays valid until loadIconFont takes its result, so a second call before that
    // starts no second worker.
    if (!pendingIconFont.valid())
        pendingIconFont = std::async(std::launch::async, [] {
            const int id = addIconFont();
            // Reading the families fills the font database here; filled later,
            // by the first text of a page, it would query every application
            // font a second time on the GUI thread.
            QFontDatabase().families();
            return id;
        });
}

// Waits for the worker if prepareIconFont was called, otherwise adds the font itself. get()
// empties the future, so a further call would add the font again. On failure publishAll carries on
// without the icon font.
bool loadIconFont()
{
    // Still before any page adds a font: the icon family stays the first one.
    const int id = pendingIconFont.valid() ? pendingIconFont.get() : addIconFont();
    if (id == -1) {
        qWarning("Error: failed to load FontAwesome font");
        return false;
    }
    return true;
}

// On failure the text is left untouched, so the caller must look at the result before using it.
static bool readShader(const QString &path, QString *text)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&f);
    in.setCodec("UTF-8");
    *text = in.readAll();
    return true;
}

void publishTables(QQmlEngine *engine)
{
    QQmlContext *ctx = engine->rootContext();
    QQmlPropertyMap *icons = Tables::iconMap();
    QQmlPropertyMap *theme = Tables::themeMap();
    ctx->setContextProperty("faIcons", icons);
    ctx->setContextProperty("bs", theme);
    QString text;
    // A shader that cannot be read leaves its property undefined; the other one is still
    // published.
    if (readShader(":/Velmo/GUI/RoundedImage.frag", &text))
        ctx->setContextProperty("roundedImageFragShader", text);
    if (readShader(":/Velmo/GUI/ImageScope.frag", &text))
        ctx->setContextProperty("imageScopeFragShader", text);
}

void publishScreen(QQmlEngine *engine, QScreen *screen)
{
    const QRect r = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 720);
    engine->rootContext()->setContextProperty("asw", r.width());
    engine->rootContext()->setContextProperty("ash", r.height());
}

static QScreen *firstScreen()
{
    const auto screens = QGuiApplication::screens();
    return screens.isEmpty() ? nullptr : screens.first();
}

// The icon font is loaded before the font substitutions are registered and the tables published.
// The caller must not load a page before this returns.
void publishAll(QQmlEngine *engine, VAPI *vapi)
{
    engine->rootContext()->setContextProperty("VAPI", vapi);
    publishPicturesPath(engine);
    addImportPaths(engine);
    publishDensity(engine, firstScreen());
    loadIconFont();
    Tables::registerFontSubstitutions();
    publishTables(engine);
    publishScreen(engine, firstScreen());
}

int run(int argc, char **argv, const QString &page)
{
    installSecretMasking();
    initResources();
    WebEngine::prepare();
    QGuiApplication app(argc, argv);
    FramePacing::install();
    setIdentity();
    // Built while the view and VAPI come up; published in their turn below.
    Tables::prepareInBackground();
    prepareIconFont();

    QQuickView view;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    registerTypes();

    VAPI vapi(&view, &app);
    const QUrl rootUrl(page.isEmpty() ? QString::fromLatin1(rootPage) : page);
    // Compiling the root page loads the modules it imports. Done before
    // publishAll, that overlaps the icon font's worker, which publishAll
    // waits for; nothing of the page is built yet, so the icon family stays
    // the first font. The view builds the page from this compiled copy.
    addImportPaths(view.engine());
    auto compiledRoot = std::make_unique<QQmlComponent>(view.engine(), rootUrl);
    publishAll(view.engine(), &vapi);
    QObject::connect(view.engine(), &QQmlEngine::quit, &app, &QCoreApplication::quit);

    QObject::connect(&view, &QQuickView::statusChanged, &view, [&view](QQuickView::Status s) {
        if (s != QQuickView::Error)
            return;
        QStringList lines;
        for (const QQmlError &e : view.errors())
            lines << e.toString();
        qCCritical(lcApp).noquote() << "the root page failed to load:\n" + lines.join('\n');
    });
    view.setSource(rootUrl);
    compiledRoot.reset();

    QScreen *screen = firstScreen();
    const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 720);
    view.setX(0);
    view.setY(0);
    view.setWidth(avail.width());
    view.setHeight(avail.height() - view.geometry().y());
    view.show();
    // Without a window manager (a player driven by a remote) nothing else
    // gives the window the keyboard, and the first page could take no keys.
    view.requestActivate();

    const int rc = app.exec();

    // Tear the pages down while VAPI still exists, then take VAPI out of the
    // engine's reach: no script may run against a destroyed VAPI.
    view.setSource(QUrl());
    view.engine()->rootContext()->setContextProperty("VAPI", nullptr);
    return rc;
}

}
