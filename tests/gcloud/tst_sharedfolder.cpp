// The share-down pass and the share-up, through VAPI, against the stand-in:
// signal order around the player reset, failures that must not advance the
// revision, and no deadlock between the pass and the share methods.
#include "tests/harness/cloudenv.h"

#include "api/vapi.h"
#include "tests/harness/vapiseam.h"
#include "gcloud/sharedfolderthread.h"
#include "gcloud/webfile.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QtTest>

using namespace cloudtest;

namespace {
const char *kPlayerPage = R"(
import QtQuick 2.15
Item {
    width: 200; height: 100
    Loader { objectName: "thePlayer"; anchors.fill: parent }
}
)";
}

class TstSharedFolder : public QObject
{
    Q_OBJECT

    CloudEnv env;
    QString tmp;
    QStringList events;

    void record(VAPI &api)
    {
        events.clear();
        connect(&api, &VAPI::startUpdating, this, [this] { events << "startUpdating"; });
        connect(&api, &VAPI::projectUpdated, this, [this](QString r) { events << "projectUpdated " + r; });
        connect(&api, &VAPI::reloadPlayer, this, [this] { events << "reloadPlayer"; });
    }

    static QString cloudRoot(const QString &project)
    {
        return "VELMO/users/player@x.org/ShareFolder/" + project;
    }

    // A project in the work folder and a newer copy in the cloud.
    void seedProject(VAPI &api, const QString &name, const QByteArray &localRevision)
    {
        const QString dir = api.getWorkDirectory() + '/' + name;
        QDir(dir).removeRecursively();
        writeFiles(dir, {{"dirmap", "main.qml 1\nlogo.png 0\n"},
                         {"main.qml", "import QtQuick 2.15\nRectangle { color: \"red\" }\n"},
                         {"logo.png", "logo"}});
        if (!localRevision.isNull())
            writeFiles(dir, {{"revision", localRevision + "\n"}});
        env.putObject(cloudRoot(name) + "/dirmap", "main.qml 2\nlogo.png 0\nimages/new.png 0\n");
        env.putObject(cloudRoot(name) + "/main.qml", "import QtQuick 2.15\nRectangle { color: \"green\" }\n");
        env.putObject(cloudRoot(name) + "/images/new.png", "new");
    }

    static bool waitIdle(VAPI &api, int ms = 20000)
    {
        QElapsedTimer t;
        t.start();
        while (VAPI::TestSeam::sharedFolder(api)->isRunning() && t.elapsed() < ms)
            QTest::qWait(20);
        QTest::qWait(50); // queued signals
        return !VAPI::TestSeam::sharedFolder(api)->isRunning();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(env.start());
        Webfile::setTimingForTesting(300, 20000);
        pretendNetwork(true);
    }
    void init()
    {
        env.reset();
        pretendNetwork(true);
        QSettings s;
        s.setValue("userEmail", "player@x.org");
        s.setValue("lastProject", QString());
        s.sync();
        SharedFolderThread::setGuiResetTimeoutForTesting(SharedFolderThread::kGuiResetTimeoutMs);
    }

    // The pass's transfer reports reach scripts as VAPI's signals: the names
    // of the fetched files on the pass's thread, before the update is
    // announced; the progress on the GUI thread.
    void transferReportsReachVapi()
    {
        VAPI api(nullptr);
        seedProject(api, "lobby", "1");
        QMutex mutex;
        QStringList order;
        QSet<QThread *> nameThreads;
        int progress = 0;
        bool progressOnGui = true;
        connect(&api, &VAPI::downloadingFile, this, [&](QString name) {
            QMutexLocker lock(&mutex);
            order << "downloading " + name;
            nameThreads << QThread::currentThread();
        }, Qt::DirectConnection);
        connect(&api, &VAPI::downloadProgress, this, [&](qlonglong, qlonglong) {
            ++progress;
            progressOnGui = progressOnGui && QThread::currentThread() == thread();
        }, Qt::DirectConnection);
        connect(&api, &VAPI::projectUpdated, this, [&](QString r) {
            QMutexLocker lock(&mutex);
            order << "projectUpdated " + r;
        }, Qt::DirectConnection);
        api.doOneShareDown("lobby", "3");
        QVERIFY(waitIdle(api));
        QCOMPARE(order, QStringList({"downloading main", "downloading new", "projectUpdated 3"}));
        QCOMPARE(nameThreads.size(), 1);
        QVERIFY(!nameThreads.contains(thread()));
        QVERIFY(progress > 0);
        QVERIFY(progressOnGui);
    }

    // With the player page open: startUpdating, the loader emptied while the
    // old files are still in place, then the swap, then projectUpdated and
    // reloadPlayer.
    void signalOrderWithPlayer()
    {
        QQuickView view;
        VAPI api(&view);
        const QString page = tmp + "/page.qml";
        QDir().mkpath(tmp);
        writeFiles(QFileInfo(page).absolutePath(), {{"page.qml", kPlayerPage}});
        view.setSource(QUrl::fromLocalFile(page));
        QVERIFY(view.rootObject());
        auto *loader = view.rootObject()->findChild<QQuickItem *>("thePlayer");
        QVERIFY(loader);
        seedProject(api, "lobby", "1");
        const QString dir = api.getWorkDirectory() + "/lobby";
        loader->setProperty("source", QUrl::fromLocalFile(dir + "/main.qml"));
        QVERIFY(loader->property("item").value<QObject *>());

        record(api);
        connect(loader, SIGNAL(sourceChanged()), this, SLOT(onSourceChanged()));
        watchedMain = dir + "/main.qml";
        api.doOneShareDown("lobby", "7");
        QVERIFY(waitIdle(api));
        QCOMPARE(events, QStringList({"startUpdating", "reset main=red", "projectUpdated 7", "reloadPlayer"}));
        QCOMPARE(loader->property("source").toUrl(), QUrl());
        QVERIFY(readFile(dir + "/main.qml").contains("green"));
        QCOMPARE(readFile(dir + "/images/new.png"), QByteArray("new"));
        QCOMPARE(readFile(dir + "/revision"), QByteArray("7\n"));
        QCOMPARE(readFile(dir + "/dirmap"), QByteArray("main.qml 2\nlogo.png 0\nimages/new.png 0\n"));
        QVERIFY(!QFileInfo::exists(dir + "/main.qml_temp"));
        disconnect(loader, nullptr, this, nullptr);
    }
    // A swap that fails after the player was emptied: the player is told to
    // reload, the revision stays, and the next pass completes the job.
    void swapFailureReloadsAndRetries()
    {
        QQuickView view;
        VAPI api(&view);
        writeFiles(tmp, {{"page.qml", kPlayerPage}});
        view.setSource(QUrl::fromLocalFile(tmp + "/page.qml"));
        auto *loader = view.rootObject()->findChild<QQuickItem *>("thePlayer");
        QVERIFY(loader);
        seedProject(api, "lobby", "1");
        const QString dir = api.getWorkDirectory() + "/lobby";
        loader->setProperty("source", QUrl::fromLocalFile(dir + "/main.qml"));
        record(api);
        // While the player is reset, something takes main.qml's place that a
        // file cannot replace.
        QMetaObject::Connection blocker = connect(loader, SIGNAL(sourceChanged()), this, SLOT(blockMainQml()));
        watchedMain = dir + "/main.qml";
        api.doOneShareDown("lobby", "2");
        QVERIFY(waitIdle(api));
        disconnect(blocker);
        QCOMPARE(events, QStringList({"startUpdating", "reloadPlayer"}));
        QCOMPARE(readFile(dir + "/revision"), QByteArray("1\n"));
        QVERIFY(readFile(dir + "/dirmap").startsWith("main.qml 1\n"));

        QVERIFY(QDir(dir + "/main.qml").removeRecursively());
        events.clear();
        api.doOneShareDown("lobby", "2");
        QVERIFY(waitIdle(api));
        QCOMPARE(events, QStringList({"startUpdating", "projectUpdated 2", "reloadPlayer"}));
        QVERIFY(readFile(dir + "/main.qml").contains("green"));
        QCOMPARE(readFile(dir + "/revision"), QByteArray("2\n"));
        QVERIFY(!QFileInfo::exists(dir + "/main.qml_temp"));
    }
    void passOutcomes_data()
    {
        QTest::addColumn<QByteArray>("localRev");   // null: no revision file
        QTest::addColumn<QString>("cloudRev");
        QTest::addColumn<bool>("network");
        QTest::addColumn<bool>("cloudMap");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QByteArray>("revisionAfter");
        QTest::addColumn<bool>("updated");
        const QStringList all{"startUpdating", "projectUpdated 5", "reloadPlayer"};
        QTest::newRow("same revision does nothing") << QByteArray("5") << "5" << true << true << QStringList()
                                                    << QByteArray("5\n") << false;
        QTest::newRow("empty revision does nothing")
            << QByteArray("3") << "" << true << true << QStringList() << QByteArray("3\n") << false;
        QTest::newRow("no revision file yet") << QByteArray() << "5" << true << true << all << QByteArray("5\n")
                                              << true;
        QTest::newRow("no network") << QByteArray("3") << "5" << false << true << QStringList()
                                    << QByteArray("3\n") << false;
        QTest::newRow("no cloud dirmap is a confirmed no change")
            << QByteArray("3") << "5" << true << false << all << QByteArray("5\n") << false;
    }
    void passOutcomes()
    {
        QFETCH(QByteArray, localRev);
        QFETCH(QString, cloudRev);
        QFETCH(bool, network);
        QFETCH(bool, cloudMap);
        QFETCH(QStringList, expected);
        QFETCH(QByteArray, revisionAfter);
        QFETCH(bool, updated);
        VAPI api(nullptr);
        seedProject(api, "menu", localRev);
        if (!cloudMap)
            env.removeObject(cloudRoot("menu") + "/dirmap");
        pretendNetwork(network);
        record(api);
        api.doOneShareDown("menu", cloudRev);
        QVERIFY(waitIdle(api));
        QCOMPARE(events, expected);
        const QString dir = api.getWorkDirectory() + "/menu";
        QCOMPARE(readFile(dir + "/revision"), revisionAfter.isEmpty() ? QByteArray("<missing>") : revisionAfter);
        QCOMPARE(readFile(dir + "/main.qml").contains("green"), updated);
    }

    // A pass that fails leaves the old project whole and the revision where
    // it was, emits no update, and the next notice of the revision completes.
    void failedPassRetries_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("param");
        QTest::newRow("dirmap 500") << QByteArray("%2Fdirmap") << int(Fault::Status) << 500;
        QTest::newRow("file cut") << QByteArray("%2Fmain.qml") << int(Fault::Cut) << 5;
        QTest::newRow("file reset") << QByteArray("%2Fmain.qml") << int(Fault::Reset) << 0;
        QTest::newRow("new file 404") << QByteArray("new.png") << int(Fault::Status) << 404;
    }
    void failedPassRetries()
    {
        QFETCH(QByteArray, path);
        QFETCH(int, kind);
        QFETCH(int, param);
        VAPI api(nullptr);
        seedProject(api, "shop", "1");
        const QString dir = api.getWorkDirectory() + "/shop";
        env.fault("GET", path, Fault(kind), param);
        record(api);
        api.doOneShareDown("shop", "2");
        QVERIFY(waitIdle(api));
        QVERIFY(!events.contains("projectUpdated 2"));
        QVERIFY(!events.contains("reloadPlayer"));
        QCOMPARE(readFile(dir + "/revision"), QByteArray("1\n"));
        QVERIFY(readFile(dir + "/main.qml").contains("red"));
        QVERIFY(readFile(dir + "/dirmap").startsWith("main.qml 1\n"));

        env.clearFaults();
        events.clear();
        api.doOneShareDown("shop", "2");
        QVERIFY(waitIdle(api));
        QCOMPARE(events, QStringList({"startUpdating", "projectUpdated 2", "reloadPlayer"}));
        QCOMPARE(readFile(dir + "/revision"), QByteArray("2\n"));
        QVERIFY(readFile(dir + "/main.qml").contains("green"));
        QCOMPARE(readFile(dir + "/images/new.png"), QByteArray("new"));
    }

    // Nobody sends the revision again: a failed pass is tried again by
    // itself, each time later, until it completes; a newer revision
    // supersedes the retry of an older one.
    void failedPassIsTriedAgainByItself()
    {
        SharedFolderThread::setRetryDelaysForTesting(200, 800);
        VAPI api(nullptr);
        seedProject(api, "shop", "1");
        const QString dir = api.getWorkDirectory() + "/shop";
        env.fault("GET", "%2Fdirmap", Fault::Status, 503, QStringLiteral("*"), 0, 3);
        record(api);
        SharedFolderThread *thread = VAPI::TestSeam::sharedFolder(api);
        api.doOneShareDown("shop", "2");
        QTRY_VERIFY_WITH_TIMEOUT(events.contains("projectUpdated 2"), 8000);
        QCOMPARE(events.count("startUpdating"), 4); // three failures, then the pass that completes
        QCOMPARE(readFile(dir + "/revision"), QByteArray("2\n"));
        QVERIFY(readFile(dir + "/main.qml").contains("green"));
        QTRY_VERIFY(!thread->shareDownPending("shop"));

        // Failing for ever at revision 3; revision 4 replaces its retries.
        env.clearFaults();
        env.fault("GET", "%2Fdirmap", Fault::Status, 503);
        events.clear();
        api.doOneShareDown("shop", "3");
        QTRY_VERIFY(events.contains("startUpdating"));
        QVERIFY(waitIdle(api));
        QVERIFY(thread->shareDownPending("shop"));
        env.clearFaults();
        api.doOneShareDown("shop", "4");
        QTRY_VERIFY_WITH_TIMEOUT(events.contains("projectUpdated 4"), 5000);
        QVERIFY(waitIdle(api));
        QTest::qWait(1000);
        QVERIFY(!events.contains("projectUpdated 3"));
        QVERIFY(!thread->shareDownPending("shop"));
        QCOMPARE(readFile(dir + "/revision"), QByteArray("4\n"));
        SharedFolderThread::setRetryDelaysForTesting(SharedFolderThread::kRetryFirstDelayMs,
                                                     SharedFolderThread::kRetryMaxDelayMs);
    }

    // A share-up right after a share-down: the up waits for the pass, which
    // needs the GUI thread for the player reset. Both finish, in bounded time.
    void downAndUpTogether()
    {
        QQuickView view;
        VAPI api(&view);
        QDir().mkpath(tmp);
        writeFiles(tmp, {{"page.qml", kPlayerPage}});
        view.setSource(QUrl::fromLocalFile(tmp + "/page.qml"));
        auto *loader = view.rootObject()->findChild<QQuickItem *>("thePlayer");
        QVERIFY(loader);
        seedProject(api, "lobby", "1");
        seedProject(api, "editor", "1");
        const QString up = api.getWorkDirectory() + "/editor";
        writeFiles(up, {{"dirmap", "main.qml 9\n"}, {"main.qml", "edited"}});
        loader->setProperty("source", QUrl::fromLocalFile(api.getWorkDirectory() + "/lobby/main.qml"));
        // Slow the download so the up surely meets a running pass.
        env.fault("GET", "lobby%2Fmain.qml", Fault::Delay, 300);
        record(api);

        QElapsedTimer t;
        t.start();
        api.doOneShareDown("lobby", "4");
        api.doOneShareUp("editor");
        QVERIFY2(t.elapsed() < 15000, "share-up waited too long for the pass");
        QVERIFY(waitIdle(api));
        QCOMPARE(events, QStringList({"startUpdating", "projectUpdated 4", "reloadPlayer"}));
        QCOMPARE(env.object(cloudRoot("editor") + "/main.qml"), QByteArray("edited"));
        QVERIFY(readFile(api.getWorkDirectory() + "/lobby/main.qml").contains("green"));
    }

    // If the GUI thread never gets round to the reset, the pass gives up in
    // bounded time: old files in place, revision not advanced.
    void resetThatNeverRuns()
    {
        QQuickView view;
        VAPI api(&view);
        writeFiles(tmp, {{"page.qml", kPlayerPage}});
        view.setSource(QUrl::fromLocalFile(tmp + "/page.qml"));
        seedProject(api, "lobby", "1");
        SharedFolderThread::setGuiResetTimeoutForTesting(300);
        record(api);
        VAPI::TestSeam::sharedFolder(api)->startShareDown("lobby", "3");
        // Block the GUI thread without delivering events, as a busy page would.
        QElapsedTimer t;
        t.start();
        QVERIFY(VAPI::TestSeam::sharedFolder(api)->wait(15000));
        QVERIFY(t.elapsed() < 15000);
        const QString dir = api.getWorkDirectory() + "/lobby";
        QCOMPARE(readFile(dir + "/revision"), QByteArray("1\n"));
        QVERIFY(readFile(dir + "/main.qml").contains("red"));
        QTest::qWait(50);
        QVERIFY(!events.contains("projectUpdated 3"));
    }

    // Script handlers run during a share-up's transfers (nested event loop);
    // shares they ask for wait until the share-up has ended, so the pass
    // never works beside it on the same storage client.
    void sharesAskedDuringAShareUpRunAfterIt()
    {
        VAPI api(nullptr);
        seedProject(api, "lobby", "1");
        const QString up = api.getWorkDirectory() + "/editor";
        writeFiles(up, {{"dirmap", "main.qml 3\nlogo.png 0\n"}, {"main.qml", "edited"}, {"logo.png", "l"}});
        const QString other = api.getWorkDirectory() + "/other";
        writeFiles(other, {{"dirmap", "main.qml 0\n"}, {"main.qml", "other"}});
        record(api);
        bool passDuringUp = false;
        int asked = 0;
        connect(&api, &VAPI::uploadingFile, this, [&](QString) {
            if (asked++ == 0) {
                api.doOneShareDown("lobby", "2");
                api.doOneShareUp("other");
            }
            passDuringUp = passDuringUp || VAPI::TestSeam::sharedFolder(api)->isRunning();
        });
        api.doOneShareUp("editor");
        QVERIFY(!passDuringUp);
        QCOMPARE(env.object(cloudRoot("editor") + "/main.qml"), QByteArray("edited"));
        QCOMPARE(env.object(cloudRoot("other") + "/main.qml"), QByteArray("other"));
        QVERIFY(waitIdle(api));
        QCOMPARE(events, QStringList({"startUpdating", "projectUpdated 2", "reloadPlayer"}));
        QVERIFY(readFile(api.getWorkDirectory() + "/lobby/main.qml").contains("green"));
    }

    // Project files whose names end in "_temp" are project files like any
    // other: the player's pass and the menu download stage new copies
    // outside the project, so such a file is neither lost nor overwritten
    // with another file's content.
    void tempNamedFilesSurvive_data()
    {
        QTest::addColumn<bool>("byPass"); // the player's pass, else the menu download
        QTest::addColumn<Files>("local");
        QTest::addColumn<Files>("cloud");
        const Files oneChanges{
            {"dirmap", "b.txt 1\nb.txt_temp 1\n"}, {"b.txt", "old b"}, {"b.txt_temp", "mine"}};
        const Files oneChanged{
            {"dirmap", "b.txt 2\nb.txt_temp 1\n"}, {"b.txt", "new b"}, {"b.txt_temp", "mine"}};
        const Files bothChange{
            {"dirmap", "a.txt 1\na.txt_temp 1\n"}, {"a.txt", "old a"}, {"a.txt_temp", "old t"}};
        const Files bothChanged{
            {"dirmap", "a.txt_temp 2\na.txt 2\n"}, {"a.txt", "new a"}, {"a.txt_temp", "new t"}};
        for (const bool byPass : {true, false}) {
            const char *how = byPass ? "pass: " : "menu: ";
            QTest::newRow(qPrintable(how + QString("only the file changes")))
                << byPass << oneChanges << oneChanged;
            QTest::newRow(qPrintable(how + QString("both change, the _temp one listed first")))
                << byPass << bothChange << bothChanged;
        }
    }
    void tempNamedFilesSurvive()
    {
        QFETCH(bool, byPass);
        QFETCH(Files, local);
        QFETCH(Files, cloud);
        VAPI api(nullptr);
        const QString dir = api.getWorkDirectory() + "/temps";
        QDir(dir).removeRecursively();
        writeFiles(dir, local);
        writeFiles(dir, {{"revision", "1\n"}});
        for (auto it = cloud.cbegin(); it != cloud.cend(); ++it)
            env.putObject(cloudRoot("temps") + '/' + it.key(), it.value());
        const Files othersBefore = readTree(api.getWorkDirectory(), {"temps"});
        if (byPass) {
            record(api);
            api.doOneShareDown("temps", "2");
            QVERIFY(waitIdle(api));
            QCOMPARE(events, QStringList({"startUpdating", "projectUpdated 2", "reloadPlayer"}));
        } else {
            QVERIFY(api.downloadProject("temps"));
        }
        QCOMPARE(readTree(dir, {"revision"}), cloud);
        // Nothing was staged in the work folder either.
        QCOMPARE(readTree(api.getWorkDirectory(), {"temps"}), othersBefore);
    }

    // A revision is a non-negative integer: anything else is ignored with
    // one short log line, starts no pass and is never recorded.
    void revisionsAreNumbers_data()
    {
        QTest::addColumn<QString>("published");
        QTest::addColumn<QByteArray>("recorded"); // empty: ignored
        QTest::newRow("a word") << "abc" << QByteArray();
        QTest::newRow("an object") << "[object Object]" << QByteArray();
        QTest::newRow("a fraction") << "2.5" << QByteArray();
        QTest::newRow("a negative number") << "-4" << QByteArray();
        QTest::newRow("an exponent") << "1e+21" << QByteArray();
        QTest::newRow("blanks around") << " 4" << QByteArray();
        QTest::newRow("a million digits") << QString(1000000, '7') << QByteArray();
        QTest::newRow("leading zeros are the number") << "004" << QByteArray("4");
        QTest::newRow("the largest") << "9223372036854775807" << QByteArray("9223372036854775807");
    }
    void revisionsAreNumbers()
    {
        QFETCH(QString, published);
        QFETCH(QByteArray, recorded);
        VAPI api(nullptr);
        seedProject(api, "menu", "3");
        const QString dir = api.getWorkDirectory() + "/menu";
        if (recorded.isEmpty())
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression("^ignored revision \".{0,40}\"( \\(\\d+ "
                                                    "characters\\))? of menu - not a non-negative "
                                                    "integer$"));
        record(api);
        env.clearLog();
        api.doOneShareDown("menu", published);
        QVERIFY(waitIdle(api));
        if (recorded.isEmpty()) {
            QCOMPARE(events, QStringList());
            QVERIFY(env.requests().isEmpty());
            QCOMPARE(readFile(dir + "/revision"), QByteArray("3\n"));
        } else {
            QCOMPARE(events, QStringList({"startUpdating", "projectUpdated " + recorded, "reloadPlayer"}));
            QCOMPARE(readFile(dir + "/revision"), recorded + "\n");
        }

        // The share-up records what the scripts set, only when it is a revision.
        const QString up = api.getWorkDirectory() + "/up";
        QDir(up).removeRecursively();
        writeFiles(up, {{"dirmap", "main.qml 0\n"}, {"main.qml", "up"}});
        if (recorded.isEmpty())
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression("^setProjectsRev: ignored revision .* of up"));
        api.setProjectsRev("up", published);
        api.doOneShareUp("up");
        QCOMPARE(readFile(up + "/revision"), recorded.isEmpty() ? QByteArray("<missing>") : recorded + "\n");
    }

    // The share-up compares with the revision of the folder it shares.
    void shareUpReadsItsOwnRevision()
    {
        VAPI api(nullptr);
        seedProject(api, "a", "7");
        api.doOneShareDown("a", "7"); // reads a's revision "7"
        QVERIFY(waitIdle(api));
        const QString b = api.getWorkDirectory() + "/b";
        writeFiles(b, {{"dirmap", "main.qml 0\n"}, {"main.qml", "b"}});
        api.setProjectsRev("b", "7");
        api.doOneShareUp("b");
        QCOMPARE(readFile(b + "/revision"), QByteArray("7\n"));
        QCOMPARE(env.object(cloudRoot("b") + "/main.qml"), QByteArray("b"));

        // A project without an entry gains one with an empty revision and no file.
        const QString c = api.getWorkDirectory() + "/c";
        writeFiles(c, {{"dirmap", "main.qml 0\n"}, {"main.qml", "c"}});
        api.doOneShareUp("c");
        QVERIFY(api.getListOfProjectsToUpdate().contains("c"));
        QVERIFY(!QFileInfo::exists(c + "/revision"));
    }

    // Slots the player's loader calls; public so that the test runner does
    // not take them for test functions.
public slots:
    void onSourceChanged()
    {
        events << QString("reset main=%1").arg(readFile(watchedMain).contains("red") ? "red" : "new");
    }

    void blockMainQml()
    {
        QFile::remove(watchedMain);
        QDir().mkpath(watchedMain + "/inside");
    }

private:
    QString watchedMain;

public:
    TstSharedFolder()
    {
        tmp = QDir::cleanPath(qEnvironmentVariable("VELMO_TEST_TMP", QDir::tempPath())) + "/sharedfolder";
    }
};

QTEST_MAIN(TstSharedFolder)
#include "tst_sharedfolder.moc"
