// Qt Quick Test runner that gives every test the program's own context:
// the real VAPI, the screen and theme properties and the import paths.
#include "app/startup.h"
#include "api/vapi.h"

#include <QQmlEngine>
#include <QtQuickTest>

class Setup : public QObject
{
    Q_OBJECT
public slots:
    void applicationAvailable()
    {
        Startup::initResources();
        Startup::setIdentity();
        Startup::registerTypes();
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        if (!vapi)
            vapi = new VAPI(nullptr, nullptr);
        Startup::publishAll(engine, vapi, false);
    }
    void cleanupTestCase()
    {
        delete vapi;
        vapi = nullptr;
    }

private:
    VAPI *vapi = nullptr;
};

QUICK_TEST_MAIN_WITH_SETUP(velmo, Setup)

#include "quicktest_main.moc"
