#include "tests/harness/cloudsim.h"

#include <QtTest>

class TstCloudSim : public QObject
{
    Q_OBJECT
private slots:
    void startsAndWritesConfig();
};

void TstCloudSim::startsAndWritesConfig()
{
    CloudSimFixture sim;
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    QVERIFY(sim.port() > 0);
}

QTEST_GUILESS_MAIN(TstCloudSim)
#include "tst_cloudsim.moc"
