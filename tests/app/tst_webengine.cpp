// What start-up does for the browser engine in each circumstance.
#include "app/webengine.h"

#include <QSet>
#include <QtTest>

// WebEngine::plan() gets its circumstances as plain values and a callback for file existence, so
// root, a preset variable or a missing helper can be tested without being real on this machine.
class TstWebEngine : public QObject
{
    Q_OBJECT

private slots:
    // turnedOff says whether start-up itself has to act, not whether the sandbox ends up off. It
    // is false for root with the variable or the switch already given.
    void sandbox_data()
    {
        QTest::addColumn<bool>("root");
        QTest::addColumn<bool>("variableSet");
        QTest::addColumn<QByteArray>("flags");
        QTest::addColumn<bool>("turnedOff");
        QTest::newRow("root") << true << false << QByteArray() << true;
        // --no-sandboxing merely begins like --no-sandbox. The flags have to be compared as whole
        // switches; a plain substring search would give false here.
        QTest::newRow("root, other flags")
            << true << false << QByteArray("--disable-gpu --no-sandboxing") << true;
        QTest::newRow("root, variable already set") << true << true << QByteArray() << false;
        QTest::newRow("root, switch already given")
            << true << false << QByteArray("--disable-gpu --no-sandbox") << false;
        QTest::newRow("normal user") << false << false << QByteArray() << false;
        QTest::newRow("normal user, other flags") << false << false << QByteArray("--disable-gpu") << false;
    }

    // Only a root process has the sandbox turned off, and only when the user
    // has not done it already.
    void sandbox()
    {
        QFETCH(bool, root);
        QFETCH(bool, variableSet);
        QFETCH(QByteArray, flags);
        QFETCH(bool, turnedOff);
        WebEngine::Circumstances c;
        c.root = root;
        c.disableSandboxSet = variableSet;
        c.chromiumFlags = flags;
        c.libraryExecutablesDir = "/qt/libexec";
        c.applicationDir = "/app";
        // Every file exists, so the helper lookup succeeds and only the three columns vary.
        c.exists = [](const QString &) { return true; };
        QCOMPARE(WebEngine::plan(c).disableSandbox, turnedOff);
    }

    // The first row has both files present and so fixes the order: Qt's folder comes before the
    // application's. An empty result means that no helper was found.
    void helper_data()
    {
        QTest::addColumn<QString>("variable"); // QTWEBENGINEPROCESS_PATH
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("found");
        const QString qt = "/qt/libexec/QtWebEngineProcess";
        const QString app = "/app/QtWebEngineProcess";
        const QString own = "/opt/helper";
        QTest::newRow("Qt's folder") << QString() << QStringList{qt, app} << qt;
        QTest::newRow("application folder") << QString() << QStringList{app} << app;
        QTest::newRow("missing") << QString() << QStringList{} << QString();
        QTest::newRow("variable") << own << QStringList{own, qt} << own;
        // The engine looks only where the variable says, once it is set.
        QTest::newRow("variable, missing there") << own << QStringList{qt, app} << QString();
    }

    void helper()
    {
        QFETCH(QString, variable);
        QFETCH(QStringList, present);
        QFETCH(QString, found);
        WebEngine::Circumstances c;
        c.helperEnv = variable;
        c.libraryExecutablesDir = "/qt/libexec";
        c.applicationDir = "/app";
        const QSet<QString> files(present.begin(), present.end());
        // The lambda keeps its own copy of the set, so the lookup sees exactly the files of the
        // row and never the disk.
        c.exists = [files](const QString &path) { return files.contains(path); };
        const WebEngine::Plan p = WebEngine::plan(c);
        QCOMPARE(p.helper, found);
        // The searched places are reported even when the helper was found. With the variable set,
        // the list is that single path, for instance /opt/helper, and neither folder is added.
        QVERIFY(!p.lookedIn.isEmpty());
        if (!variable.isEmpty())
            QCOMPARE(p.lookedIn, QStringList{variable});
    }
};

QTEST_GUILESS_MAIN(TstWebEngine)
#include "tst_webengine.moc"
