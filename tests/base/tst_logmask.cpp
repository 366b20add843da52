// Messages leave the process with the secrets of the URLs they quote masked,
// Qt's own warnings included.
#include "base/logging.h"

#include <QtTest>

namespace {
// Filled by record() on the test's side of the masking. It outlives a single row, so the tests
// clear it before they log.
QStringList seen;
void record(QtMsgType, const QMessageLogContext &, const QString &message) { seen << message; }
} // namespace

class TstLogMask : public QObject
{
    Q_OBJECT

private slots:
    // The masking sits over whatever handler was there before.
    void initTestCase()
    {
        // The recorder goes in first so that the masking wraps it and `seen` holds the text after
        // masking. In the other order the recorder would replace the masking and see raw messages.
        qInstallMessageHandler(record);
        installSecretMasking();
    }

    void signedUrlsAreMasked_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("secret");
        // The signature is percent-encoded in the message. The row looks for the part before its
        // first %2B, so a mask that stopped in the middle would still have to cover the start.
        QTest::newRow("an image that failed to load")
            << "qrc:/Velmo/Brontelle/ProjectsStoreView.qml:136:25: QML Image: Error transferring "
               "http://127.0.0.1:1/b/VELMO/store/screenshots/Demo.jpg?GoogleAccessId=a@b.invalid&Expires=1798841735"
               "&Signature=kA8iuPgGcNx%2BJcjtSx/LxyIFhPs%3D%3D - server replied: Not Found"
            << "VELMO/store/screenshots/Demo.jpg" << "kA8iuPgGcNx";
        QTest::newRow("a database URL")
            << "request failed: https://db.invalid/Users.json?auth=dbsecret123 timed out"
            << "Users.json" << "dbsecret123";
        QTest::newRow("a bearer token") << "header Authorization: Bearer ya29.token-value"
                                         << "Authorization" << "ya29.token-value";
        QTest::newRow("a bearer token in lower case") << "authorization: bearer ya29.lower-value"
                                                      << "authorization" << "ya29.lower-value";
    }
    void signedUrlsAreMasked()
    {
        QFETCH(QString, message);
        QFETCH(QString, kept);
        QFETCH(QString, secret);
        seen.clear();
        qWarning().noquote() << message;
        installSecretMasking(); // a second call changes nothing
        qWarning().noquote() << message;
        // One line for each warning: a second install that dropped the recorder or passed a
        // message on twice would change the count.
        QCOMPARE(seen.size(), 2);
        for (const QString &line : qAsConst(seen)) {
            QVERIFY2(!line.contains(secret), qPrintable(line));
            QVERIFY2(line.contains(kept), qPrintable(line));
            QVERIFY2(line.contains("***"), qPrintable(line));
        }
    }

    void messagesWithoutSecretsLeaveUnchanged_data()
    {
        QTest::addColumn<QString>("message");
        QTest::newRow("plain") << "frame timing: basic render loop runs on the wall clock";
        QTest::newRow("a URL without a query") << "cannot open https://db.invalid/Users/a.json";
        // A query alone is no reason to mask: print=silent has to come through as it is.
        QTest::newRow("a query without a secret") << "GET https://db.invalid/a.json?print=silent";
    }
    void messagesWithoutSecretsLeaveUnchanged()
    {
        QFETCH(QString, message);
        seen.clear();
        qWarning().noquote() << message;
        // Comparing whole lists checks both the exact text and that the message arrived once.
        QCOMPARE(seen, QStringList{message});
    }
};

QTEST_GUILESS_MAIN(TstLogMask)
#include "tst_logmask.moc"
