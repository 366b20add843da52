// Qt Quick Test runner that gives every test the program's own context:
// the real VAPI, the screen and theme properties and the import paths.
#include "api/platform.h"
#include "api/vapi.h"
#include "app/startup.h"

#include <QQmlContext>

#include <QQmlEngine>
#include <QtQuickTest>

// Seen by tests as "TestSupport": what the program tried to do that a test
// must not really let happen.
class TestSupport : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int restartCount READ restartCount NOTIFY restarted)
public:
    int restartCount() const { return restarts; }
    Q_INVOKABLE void resetRestarts() { restarts = 0; }
    void recordRestart()
    {
        ++restarts;
        emit restarted();
    }
signals:
    void restarted();

private:
    int restarts = 0;
};

class Setup : public QObject
{
    Q_OBJECT
public slots:
    void applicationAvailable()
    {
        Startup::initResources();
        Startup::setIdentity();
        Startup::registerTypes();
        Platform::setRestartHook([this](const QString &, const QStringList &) { support.recordRestart(); });
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        if (!vapi)
            vapi = new VAPI(nullptr, nullptr);
        Startup::publishAll(engine, vapi);
        engine->rootContext()->setContextProperty("TestSupport", &support);
    }
    void cleanupTestCase()
    {
        delete vapi;
        vapi = nullptr;
    }

private:
    VAPI *vapi = nullptr;
    TestSupport support;
};

QUICK_TEST_MAIN_WITH_SETUP(velmo, Setup)

#include "quicktest_main.moc"
