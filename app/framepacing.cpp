#include "app/framepacing.h"

#include "base/logging.h"

#include <QAnimationDriver>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>
#include <QtQuick/private/qsgrenderloop_p.h>
#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Frames are held only when they come more than half a percent early: a real
// display a little faster than it reports keeps its own vsync instead of
// dropping a frame now and then, and timed things stay well within 1 %.
constexpr double kHoldFraction = 0.995;

// One per window. Both signals come on the thread that renders the window;
// its state is touched there only.
class Pacer : public QObject
{
    Q_OBJECT
public:
    Pacer(QQuickWindow *window, double stepMs)
        : QObject(window)
        , hold(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(stepMs * kHoldFraction)))
    {
        // Every frame that advances the GUI thread's animations syncs, also
        // when nothing needs drawing; a frame without a sync is one of the
        // render thread's own animators (the GUI thread being busy).
        connect(window, &QQuickWindow::beforeSynchronizing, this, [this] {
            synced = true;
            holdFrame();
        }, Qt::DirectConnection);
        connect(window, &QQuickWindow::frameSwapped, this, [this] {
            if (!synced)
                holdFrame();
            synced = false;
        }, Qt::DirectConnection);
    }

private:
    void holdFrame()
    {
        const Clock::time_point now = Clock::now();
        const Clock::time_point due = last + hold;
        if (now < due) {
            std::this_thread::sleep_until(due);
            last = due;
        } else if (now - due < hold) {
            last = due; // a little late: keep the cadence, the next frame catches up
        } else {
            last = now; // after a pause or a slow frame: start a new cadence
        }
    }

    const Clock::duration hold;
    Clock::time_point last;
    bool synced = false;
};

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

double stepMs()
{
    QSGRenderLoop *loop = QSGRenderLoop::instance();
    if (!loop || !loop->animationDriver())
        return 0;
    // As the loop's animation driver computes its step.
    QScreen *screen = QGuiApplication::primaryScreen();
    const double rate = screen ? screen->refreshRate() : 0;
    return rate > 0 ? 1000.0 / rate : 0;
}

void logChoice(double step)
{
    static bool logged = false;
    if (logged)
        return;
    logged = true;
    const char *name = loopName(QSGRenderLoop::instance());
    const QByteArray asked = qgetenv("QSG_RENDER_LOOP");
    const QString source = asked.isEmpty() ? QStringLiteral("Qt's choice")
                                           : QStringLiteral("QSG_RENDER_LOOP=%1").arg(QString::fromLocal8Bit(asked));
    if (step > 0)
        qCInfo(lcApp, "frame timing: %s render loop (%s) steps animations and timers by %.2f ms a frame; "
                      "frames that come sooner, where the display does not hold them, are held to that step",
               name, qPrintable(source), step);
    else
        qCInfo(lcApp, "frame timing: %s render loop (%s) runs animations and timers on the wall clock; "
                      "frames are not held", name, qPrintable(source));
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
                FramePacing::attach(window);
        return false;
    }
};

}

namespace FramePacing {

double animationStepMs() { return stepMs(); }

void attach(QQuickWindow *window)
{
    if (!window || window->findChild<Pacer *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    const double step = stepMs();
    logChoice(step);
    if (step > 0)
        new Pacer(window, step);
}

void install()
{
    static Installer *installer = nullptr;
    if (installer || !QCoreApplication::instance())
        return;
    installer = new Installer(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(installer);
}

}

#include "framepacing.moc"
