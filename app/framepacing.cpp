#include "app/framepacing.h"

#include "base/logging.h"

#include <QAnimationDriver>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformintegration.h>
#include <QtQuick/private/qsgcontextplugin_p.h>
#include <QtQuick/private/qsgdefaultcontext_p.h>
#include <QtQuick/private/qsgrenderloop_p.h>
#include <algorithm>
#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

const char kBackend[] = "velmo-steady";

// Frames are spaced by a little less than the step: a real display slightly
// faster than it reports keeps its own vsync instead of dropping a frame now
// and then; the clock below keeps time either way.
constexpr double kSpacingFraction = 0.995;

// How far the clock may fall behind the wall clock before it jumps to it: a
// frame that missed the display by a step keeps the even steps (the picture
// is already late), a stall does not slow down every timer.
constexpr double kMostBehindSteps = 2;

double refreshStepMs()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    const double rate = screen ? screen->refreshRate() : 0;
    return rate >= 1 && rate <= 1000 ? 1000.0 / rate : 1000.0 / 60;
}

// Steps by the refresh interval, as the scene graph's own driver does, so
// motion stays even; unlike it, never runs ahead of the wall clock and never
// falls behind it by more than kMostBehindSteps.
class SteadyDriver : public QAnimationDriver
{
public:
    explicit SteadyDriver(QObject *parent) : QAnimationDriver(parent), step(refreshStepMs()) {}

    void start() override
    {
        time = 0;
        wall.start();
        QAnimationDriver::start();
    }

    qint64 elapsed() const override { return qint64(time); }

    void advance() override
    {
        const double now = wall.nsecsElapsed() / 1e6;
        const double next = std::max(std::min(time + step, now), now - kMostBehindSteps * step);
        time = std::max(time, next);
        advanceAnimation();
    }

private:
    const double step;
    double time = 0;
    QElapsedTimer wall;
};

// The default scene graph with the driver above, for the render loop's GUI
// thread animations and the render thread's animators alike.
class SteadyContext : public QSGDefaultContext
{
public:
    using QSGDefaultContext::QSGDefaultContext;
    QAnimationDriver *createAnimationDriver(QObject *parent) override { return new SteadyDriver(parent); }
};

class SteadyBackend : public QSGContextPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QSGContextFactoryInterface_iid FILE "framepacing.json")
public:
    QStringList keys() const override { return {QLatin1String(kBackend)}; }
    QSGContext *create(const QString &) const override { return new SteadyContext; }
    Flags flags(const QString &) const override { return {}; }
};

// One per window. Both signals come on the thread that renders the window,
// and the window's state is touched there only.
class Pacer : public QObject
{
    Q_OBJECT
public:
    Pacer(QQuickWindow *window, double stepMs)
        : QObject(window), spacing(std::chrono::duration_cast<Clock::duration>(Ms(stepMs * kSpacingFraction)))
    {
        // Every frame that advances the GUI thread's animations syncs, also
        // when nothing needs drawing; a frame without a sync is one of the
        // render thread's own animators (the GUI thread being busy).
        connect(
            window, &QQuickWindow::beforeSynchronizing, this,
            [this] {
                synced = true;
                holdFrame();
            },
            Qt::DirectConnection);
        connect(
            window, &QQuickWindow::frameSwapped, this,
            [this] {
                if (!synced)
                    holdFrame();
                synced = false;
            },
            Qt::DirectConnection);
    }

private:
    void holdFrame()
    {
        const Clock::time_point now = Clock::now();
        const Clock::time_point due = last + spacing;
        if (now < due) {
            std::this_thread::sleep_until(due);
            last = due;
        } else if (now - due < spacing) {
            last = due; // a little late: keep the cadence, the next frame catches up
        } else {
            last = now; // after a pause or a slow frame: start a new cadence
        }
    }

    const Clock::duration spacing;
    Clock::time_point last;
    bool synced = false;
};

bool steadyClock = false;

const char *loopName(QSGRenderLoop *loop)
{
    const QByteArray cls = loop ? QByteArray(loop->metaObject()->className()) : QByteArray();
    if (cls.contains("Threaded"))
        return "threaded";
    if (cls.contains("Windows"))
        return "windows";
    if (cls.contains("GuiThread") || cls.contains("Software"))
        return "basic";
    return "unknown";
}

// The render loop's frame step in ms; 0 when its animations run on a timer
// of their own on the wall clock (the basic loop) and frames are left alone.
double stepMs()
{
    QSGRenderLoop *loop = QSGRenderLoop::instance();
    return loop && loop->animationDriver() ? refreshStepMs() : 0;
}

void logChoice(double step)
{
    static bool logged = false;
    if (logged)
        return;
    logged = true;
    const char *name = loopName(QSGRenderLoop::instance());
    const QByteArray asked = qgetenv("QSG_RENDER_LOOP");
    const QString source = asked.isEmpty()
                               ? QStringLiteral("Qt's choice")
                               : QStringLiteral("QSG_RENDER_LOOP=%1").arg(QString::fromLocal8Bit(asked));
    if (step <= 0)
        qCInfo(lcApp,
               "frame timing: %s render loop (%s) runs animations and timers on the wall clock; "
               "frames are not held",
               name, qPrintable(source));
    else if (steadyClock)
        qCInfo(lcApp,
               "frame timing: %s render loop (%s) steps animations and timers by %.2f ms a frame, "
               "kept to the wall clock when frames come late; frames that come sooner, where the "
               "display does not hold them, are held to that step",
               name, qPrintable(source), step);
    else
        qCInfo(lcApp,
               "frame timing: %s render loop (%s) with the scene graph backend %s steps animations by "
               "%.2f ms a frame; frames that come sooner are held to that step",
               name, qPrintable(source), qPrintable(QQuickWindow::sceneGraphBackend()), step);
}

// Paces one window from its first show.
void attach(QQuickWindow *window)
{
    if (!window || window->findChild<Pacer *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    const double step = stepMs();
    logChoice(step);
    if (step > 0)
        new Pacer(window, step);
}

class Installer : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWindowType())
            if (auto *window = qobject_cast<QQuickWindow *>(watched))
                attach(window);
        return false;
    }
};

} // namespace

Q_IMPORT_PLUGIN(SteadyBackend)

namespace FramePacing {

void install()
{
    static Installer *installer = nullptr;
    if (installer || !QCoreApplication::instance())
        return;
    // A backend the user asked for is theirs, and without OpenGL Qt falls
    // back to its software renderer by itself.
    const bool chosen =
        qEnvironmentVariableIsSet("QT_QUICK_BACKEND") || qEnvironmentVariableIsSet("QMLSCENE_DEVICE");
    QPlatformIntegration *platform = QGuiApplicationPrivate::platformIntegration();
    if (!chosen && platform && platform->hasCapability(QPlatformIntegration::OpenGL)) {
        QQuickWindow::setSceneGraphBackend(QString::fromLatin1(kBackend));
        steadyClock = true;
    }
    installer = new Installer(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(installer);
}

} // namespace FramePacing

#include "framepacing.moc"
