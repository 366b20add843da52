// Qt Quick Test runner that gives every test the program's own context:
// the real VAPI, the screen and theme properties and the import paths.
#include "api/platform.h"
#include "api/vapi.h"
#include "base/config.h"
#include "base/logging.h"
#include "tests/harness/vapiseam.h"
#include "app/framepacing.h"
#include "app/startup.h"
#include "app/webengine.h"
#include "gcloud/firebasesubscriber.h"
#include "gcloud/sharedfolderthread.h"
#include "gcloud/webfile.h"

#include <QJsonDocument>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMutex>
#include <QQmlContext>
#include <QQuickView>

#ifdef VELMO_WITH_CLOUDSIM
#include "tests/harness/cloudsim.h"

#include <QFile>
#include <QJSValue>
#include <QJsonObject>

static cloudsim::Options strictOptions()
{
    cloudsim::Options o;
    o.strictPaths = true; // no documentation promises that "//" collapses
    return o;
}

// Seen by tests as "CloudSim": the cloud stand-in this runner started before
// VAPI, with the program's configuration pointing at it. Database paths with
// empty segments are refused, as nothing says the real database takes them.
class CloudSimControl : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString baseUrl READ baseUrl CONSTANT)
public:
    CloudSimFixture fixture{strictOptions()};

    QString baseUrl() const { return fixture.baseUrl(); }
    Q_INVOKABLE bool running() const { return fixture.running(); }
    // Stopping leaves a closed port behind: requests are refused.
    Q_INVOKABLE void stop() { fixture.stop(); }
    Q_INVOKABLE bool start() { return fixture.start(); }
    Q_INVOKABLE void reset() { fixture.reset(); }
    Q_INVOKABLE QVariant dbValue(const QString &path) { return fixture.dbValue(path).toVariant(); }
    Q_INVOKABLE bool setDbValue(const QString &path, const QVariant &value)
    {
        QVariant v = value;
        if (v.userType() == qMetaTypeId<QJSValue>())
            v = v.value<QJSValue>().toVariant();
        return fixture.setDbValue(path, QJsonValue::fromVariant(v));
    }
    Q_INVOKABLE void addUser(const QString &email, const QString &password) { fixture.addUser(email, password); }
    Q_INVOKABLE void setUserDisabled(const QString &email, bool disabled)
    {
        fixture.onServer([&](cloudsim::SimServer &s) { s.setUserDisabled(email, disabled); });
    }
    // Sign-in failures as projects without e-mail enumeration protection see them.
    Q_INVOKABLE void setEnumerationProtection(bool on)
    {
        fixture.onServer([on](cloudsim::SimServer &s) { s.settings().enumerationProtection = on; });
    }
    Q_INVOKABLE bool addFault(const QVariantMap &spec)
    {
        cloudsim::Fault f;
        QString error;
        if (!cloudsim::Fault::fromJson(QJsonObject::fromVariantMap(spec), &f, &error)) {
            qWarning("bad fault: %s", qPrintable(error));
            return false;
        }
        fixture.addFault(f);
        return true;
    }
    Q_INVOKABLE void clearFaults() { fixture.clearFaults(); }
    Q_INVOKABLE void clearLog() { fixture.clearLog(); }
    Q_INVOKABLE QVariantList requests(const QString &route = QString())
    {
        QVariantList out;
        for (const cloudsim::RequestRecord &r : fixture.requests(route))
            out << r.toJson().toVariant();
        return out;
    }
    Q_INVOKABLE int streamCount() { return fixture.streamCount(); }
    Q_INVOKABLE void endStreams(bool reset) { fixture.endStreams(reset); }
    Q_INVOKABLE void revokeStreams(const QString &event) { fixture.revokeStreams(event.toLatin1()); }
    Q_INVOKABLE void putObject(const QString &name, const QString &text) { fixture.putObject(name, text.toUtf8()); }
    // Uploads a local file as it is (archives, images).
    Q_INVOKABLE bool putFile(const QString &name, const QString &localPath)
    {
        QFile f(localPath);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        fixture.putObject(name, f.readAll());
        return true;
    }
    Q_INVOKABLE void removeObject(const QString &name) { fixture.removeObject(name); }
    Q_INVOKABLE bool hasObject(const QString &name) { return fixture.hasObject(name); }
    Q_INVOKABLE QString object(const QString &name) { return QString::fromUtf8(fixture.object(name)); }
    Q_INVOKABLE QStringList objectNames() { return fixture.objectNames(); }
};
#endif

#include <QQmlEngine>
#include <QtQuickTest>

// Every message the program logs while a capture is on, as it was logged.
namespace logcapture {
QMutex mutex;
QStringList lines;
bool on = false;
QtMessageHandler previous = nullptr;

void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        QMutexLocker lock(&mutex);
        if (on)
            lines.append(QString::fromLatin1(context.category ? context.category : "") + ": " + message);
    }
    if (previous)
        previous(type, context, message);
}
} // namespace logcapture

// Seen by tests as "TestSupport": what the program tried to do that a test
// must not really let happen.
class TestSupport : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int restartCount READ restartCount NOTIFY restarted)
    // Qt.quit() calls of the file that runs; the runner then ends the file
    // once the running test function returns.
    Q_PROPERTY(int quitRequests MEMBER quitRequests NOTIFY quitRequested)
public:
    int quitRequests = 0;
    VAPI *vapi = nullptr;
    QQmlEngine *engine = nullptr;

    // Gives VAPI the window of the test file that is running, as main gives
    // it the program's view (player reset, component cache, screenshots).
    Q_INVOKABLE bool attachView()
    {
        for (QWindow *w : QGuiApplication::topLevelWindows()) {
            auto *v = qobject_cast<QQuickView *>(w);
            if (v && v->engine() == engine && v->rootObject()) {
                VAPI::TestSeam::setQuickView(*vapi, v);
                return true;
            }
        }
        return false;
    }
    Q_INVOKABLE void detachView() { VAPI::TestSeam::setQuickView(*vapi, nullptr); }
    // What VAPI.isDevice() and VAPI.haveTouch() answer from now on; -1 for
    // the machine's own answer.
    Q_INVOKABLE void setFormFactor(int device, int touch) { VAPI::TestSeam::setFormFactor(*vapi, device, touch); }
    // A configuration value in memory only, the file stays as it is.
    Q_INVOKABLE void setConfigValue(const QString &key, const QString &value)
    {
        VelmoConfig::global().setValueForTesting(key, value);
    }

    // A key press as a held key repeats it, to the window that has the focus.
    Q_INVOKABLE bool autoRepeatKey(int key)
    {
        QWindow *w = QGuiApplication::focusWindow();
        if (!w)
            return false;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
        QCoreApplication::sendEvent(w, &press);
        return true;
    }

    // Reopening delays and silence limit of event streams opened from now on.
    Q_INVOKABLE void setStreamRecovery(int firstDelayMs, int maxDelayMs, int silenceLimitMs)
    {
        FirebaseSubscriber::setTimingForTesting({firstDelayMs, maxDelayMs, silenceLimitMs});
    }
    // Inactivity period of transfers started from now on (0 restores it).
    Q_INVOKABLE void setTransferInactivity(int periodMs) { Webfile::setTimingForTesting(periodMs, 0); }
    // Delays before a failed share-down pass is tried again.
    Q_INVOKABLE void setShareDownRetry(int firstDelayMs, int maxDelayMs)
    {
        SharedFolderThread::setRetryDelaysForTesting(firstDelayMs, maxDelayMs);
    }

    // Starts (and empties) or ends the capture of logged messages.
    Q_INVOKABLE void captureLog(bool on)
    {
        QMutexLocker lock(&logcapture::mutex);
        if (on && !logcapture::previous)
            logcapture::previous = qInstallMessageHandler(logcapture::handler);
        logcapture::on = on;
        if (on)
            logcapture::lines.clear();
    }
    Q_INVOKABLE QStringList capturedLog()
    {
        QMutexLocker lock(&logcapture::mutex);
        return logcapture::lines;
    }

    int restartCount() const { return restarts; }
    Q_INVOKABLE void resetRestarts() { restarts = 0; }
    void recordRestart()
    {
        ++restarts;
        emit restarted();
    }
signals:
    void restarted();
    void quitRequested();

private:
    int restarts = 0;
};

class Setup : public QObject
{
    Q_OBJECT
public:
    // Made before the application object, as main sets the engine up then.
    Setup() { WebEngine::prepare(); }

public slots:
    void applicationAvailable()
    {
        installSecretMasking(); // as the program does
        // Timed things run on the program's own clock and frame pacing.
        FramePacing::install();
        Startup::initResources();
        Startup::setIdentity();
        Startup::registerTypes();
        Platform::setRestartHook([this](const QString &, const QStringList &) { support.recordRestart(); });
#ifdef VELMO_WITH_CLOUDSIM
        if (!cloud.fixture.start())
            qFatal("could not start the cloud stand-in: %s", qPrintable(cloud.fixture.errorString()));
#endif
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        if (!vapi)
            vapi = new VAPI(nullptr, nullptr);
        Startup::publishAll(engine, vapi);
        support.vapi = vapi;
        support.engine = engine;
        support.quitRequests = 0;
        QObject::connect(engine, &QQmlEngine::quit, &support, [this] {
            ++support.quitRequests;
            emit support.quitRequested();
        });
        engine->rootContext()->setContextProperty("TestSupport", &support);
#ifdef VELMO_WITH_CLOUDSIM
        engine->rootContext()->setContextProperty("CloudSim", &cloud);
#endif
    }
    void cleanupTestCase()
    {
        delete vapi;
        vapi = nullptr;
    }

private:
    VAPI *vapi = nullptr;
    TestSupport support;
#ifdef VELMO_WITH_CLOUDSIM
    CloudSimControl cloud;
#endif
};

QUICK_TEST_MAIN_WITH_SETUP(velmo, Setup)

#include "quicktest_main.moc"
