/*
 * Checks Startup and VAPI against a real settings store, with Platform hooks standing in for
 * network adapters and for the restart. The store is emptied before each test, and constructing a
 * VAPI fills in the defaults, so the tests build their own object at the moment they need it. The
 * binary has a second role: called with --read-setting it prints three readings of one key, which
 * lets a test see what a later process finds in the store. Platform hooks outlive the VAPI object,
 * so the tests that set one empty it again.
 */
#include "api/platform.h"
#include "api/vapi.h"
#include "app/startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTextStream>

#include <cmath>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QHostInfo>
#include <QtTest>
#include <sys/stat.h>

// Test data columns keep their values by meta type, so the list must be registered before
// addColumn and QFETCH can carry it.
Q_DECLARE_METATYPE(QList<Platform::InterfaceState>)

class TstShell : public QObject
{
    Q_OBJECT

    // The three readings of `key` by a new process: the program after a restart.
    static QStringList readingsAfterRestart(const QString &key)
    {
        // The child is this same executable. Its main answers --read-setting before the test
        // framework sees the arguments.
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--read-setting"), key});
        // The single entry returned on failure can never equal the three expected readings, so a
        // child that hangs or fails shows up in the caller's comparison.
        if (!child.waitForFinished(30000) || child.exitCode() != 0)
            return {QStringLiteral("child failed")};
        // The output ends with a line feed, so "1\nabc\n0\n" splits into four parts, the last one
        // empty. The first three are the readings.
        return QString::fromUtf8(child.readAllStandardOutput()).split('\n').mid(0, 3);
    }

    static void clearSettings()
    {
        // The sync writes the emptied store to disk at once, so that a process started later does
        // not find values of an earlier test.
        QSettings s;
        s.clear();
        s.sync();
    }

private slots:
    void initTestCase()
    {
        // This has to come before the first init(): a default-constructed QSettings picks its file
        // by the application's identity, and clearSettings() opens one.
        Startup::setIdentity();
    }

    void init() { clearSettings(); }

    void density_data()
    {
        QTest::addColumn<double>("dpi");
        QTest::addColumn<double>("dp");
        // The expected values fit the dpi rounded to a whole number, divided by 125 and held at 1
        // or more. 187.5 becomes 188, and 188 / 125 = 1.504, where the unrounded value would give
        // 1.5. 96 / 125 = 0.768 is raised to 1.
        QTest::newRow("96 never below 1") << 96.0 << 1.0;
        QTest::newRow("250") << 250.0 << 2.0;
        QTest::newRow("187.5 rounds half up") << 187.5 << 1.504;
        QTest::newRow("125") << 125.0 << 1.0;
    }
    void density()
    {
        QFETCH(double, dpi);
        QFETCH(double, dp);
        QCOMPARE(Startup::densityFactor(dpi), dp);
    }

    void firstStartWritesExactlyTheDefaults()
    {
        // The constructor itself writes the defaults and creates the folders; no further call is
        // needed. Comparing the complete sorted key list also catches a key that was added by
        // mistake.
        VAPI api(nullptr, nullptr);
        QSettings s;
        QStringList keys = s.allKeys();
        keys.sort();
        QCOMPARE(keys, QStringList({"doOnStart", "firstTime", "lastProject", "playerUID", "shareFolder",
                                    "userEmail", "version"}));
        QCOMPARE(s.value("firstTime").toBool(), true);
        QCOMPARE(s.value("lastProject").toString(), QString());
        QCOMPARE(s.value("doOnStart").toString(), QString("play"));
        QCOMPARE(s.value("userEmail").toString(), QString());
        QCOMPARE(s.value("playerUID").toString(), QString());
        QCOMPARE(s.value("shareFolder").toBool(), true);
        QCOMPARE(s.value("version").toString(), QString("118"));

        const QString app = QStandardPaths::standardLocations(QStandardPaths::AppLocalDataLocation).first()
                            + "/Brontelle";
        QVERIFY(app.startsWith(qEnvironmentVariable("XDG_DATA_HOME")));
        QVERIFY(QFileInfo(app + "/Work").isDir());
        QVERIFY(QFileInfo(app + "/ShareFolder").isDir());
        QCOMPARE(api.getWorkDirectory(), app + "/Work");
        QCOMPARE(VAPI::instance, &api);
    }

    void storedValuesSurviveVersionIsRewritten()
    {
        {
            // The inner block ends the life of this QSettings, which flushes its changes before
            // the VAPI below reads the store.
            QSettings s;
            s.setValue("doOnStart", "edit");
            s.setValue("version", "117");
            s.setValue("lastProject", "Gone");
        }
        VAPI api(nullptr, nullptr);
        QCOMPARE(api.getSSetting("doOnStart"), QString("edit"));
        QCOMPARE(api.getSSetting("version"), QString("118"));
        QCOMPARE(api.getBaseProjectName(), QString("Gone"));
        // The base folder stays the executable's folder until a project is chosen.
        QCOMPARE(api.resolvePath(""), QDir(QCoreApplication::applicationDirPath()).absolutePath());
    }

    // Every write syncs the file to disk; a start that changes nothing must
    // not write (a slow disk would hold up the first frame).
    void unchangedSettingsAreNotRewritten()
    {
        { VAPI first(nullptr, nullptr); }
        const QString file = QSettings().fileName();
        const QFileInfo before(file);
        QVERIFY(before.exists());
        // The inode is compared as well as the time because a quick rewrite could fall within the
        // resolution of the timestamp. A failed stat gives 0.
        const auto inode = [](const QString &path) {
            struct stat st {};
            return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : ino_t(0);
        };
        const ino_t inodeBefore = inode(file);
        { VAPI second(nullptr, nullptr); }
        // An atomic rewrite would have renamed a new file over the old one.
        QCOMPARE(inode(file), inodeBefore);
        QCOMPARE(QFileInfo(file).lastModified(), before.lastModified());
        QVERIFY(!QFile::exists(file + ".lock"));

        // A changed version is still written.
        {
            // This is the counterpart to the check above: skipping needless writes must not also
            // skip a version that differs.
            QSettings s;
            s.setValue("version", "117");
        }
        { VAPI third(nullptr, nullptr); }
        QCOMPARE(QSettings().value("version").toString(), QString("118"));
    }

    void resolvePath_data()
    {
        const QString base = QDir(QCoreApplication::applicationDirPath()).absolutePath();
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        // A file URL is decoded to its local path, an absolute path passes through, and the rest
        // is appended to the base folder as text. So ".." is not folded away, "File:" with a
        // capital F does not count as a URL, and an empty path gives the base without a trailing
        // slash.
        QTest::newRow("file url") << "file:///tmp/data/a.png" << "/tmp/data/a.png";
        QTest::newRow("file url encoded blank") << "file:///tmp/a%20b.png" << "/tmp/a b.png";
        QTest::newRow("relative") << "images/a.png" << base + "/images/a.png";
        QTest::newRow("relative keeps ..") << "../x.qml" << base + "/../x.qml";
        QTest::newRow("empty") << "" << base;
        QTest::newRow("File: is relative") << "File:a.png" << base + "/File:a.png";
        QTest::newRow("absolute") << "/var/tmp/z.qml" << "/var/tmp/z.qml";
    }
    void resolvePath()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        VAPI api(nullptr, nullptr);
        QCOMPARE(api.resolvePath(path), expected);
    }

    void iConnectedSignalsEveryWrite()
    {
        VAPI api(nullptr, nullptr);
        QCOMPARE(api.getIConnected(), true);
        // The property is already true here, so the first two writes change nothing and still must
        // signal. setProperty goes through the meta-object, and the spy's count of 3 shows that
        // equal values are not filtered out.
        QSignalSpy spy(&api, &VAPI::iConnectedChanged);
        api.setProperty("iConnected", true);
        api.setProperty("iConnected", true);
        api.setProperty("iConnected", false);
        QCOMPARE(spy.count(), 3);
        QCOMPARE(spy.at(0).at(0).toBool(), true);
        QCOMPARE(spy.at(1).at(0).toBool(), true);
        QCOMPARE(spy.at(2).at(0).toBool(), false);
        QCOMPARE(api.property("extractFinished").toBool(), true);
        QCOMPARE(api.property("generateZipFinished").toBool(), true);
    }

    void accessors_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("b");
        QTest::addColumn<QString>("s");
        QTest::addColumn<int>("i");
        QTest::addColumn<QString>("refusal"); // the warning of a refused value
        QTest::newRow("missing") << "nothing" << QVariant() << false << "" << 0 << QString();
        QTest::newRow("not a number") << "word" << QVariant("abc") << true << "abc" << 0 << QString();
        // Numbers from QML arrive as doubles. A whole one must read back as "42" without a
        // fraction, while fractions are rounded half away from zero for the int reading: 2.5 gives
        // 3 and -2.5 gives -3.
        QTest::newRow("whole number from QML") << "n" << QVariant(42.0) << true << "42" << 42 << QString();
        QTest::newRow("fraction") << "f" << QVariant(2.5) << true << "2.5" << 3 << QString();
        QTest::newRow("bool true") << "t" << QVariant(true) << true << "true" << 1 << QString();
        QTest::newRow("bool false") << "ff" << QVariant(false) << false << "false" << 0 << QString();
        QTest::newRow("numeric text") << "nt" << QVariant("17") << true << "17" << 17 << QString();
        QTest::newRow("negative fraction") << "nf" << QVariant(-2.5) << true << "-2.5" << -3 << QString();
        QTest::newRow("zero") << "z" << QVariant(0.0) << false << "0" << 0 << QString();
        // 1e15 fits into 64 bits but not into an int, so its text is complete while the int
        // reading falls back to 0.
        QTest::newRow("whole number beyond int")
            << "big" << QVariant(1e15) << true << "1000000000000000" << 0 << QString();
        QTest::newRow("NaN refused") << "nan" << QVariant(std::nan("")) << false << "" << 0
                                     << "not a finite number";
        QTest::newRow("infinity refused") << "inf" << QVariant(-HUGE_VAL) << false << "" << 0
                                          << "not a finite number";
        QTest::newRow("beyond 64 bits refused") << "huge" << QVariant(1e19) << false << "" << 0
                                                << "beyond 64 bits";
        // This double is exactly -2^63, the lowest 64-bit value, and is still accepted. 1e19 in
        // the row above lies beyond the upper limit of about 9.22e18 and is refused, which leaves
        // the key as if it had never been set.
        QTest::newRow("smallest 64-bit number") << "min" << QVariant(-9223372036854775808.0) << true
                                                << "-9223372036854775808" << 0 << QString();
    }
    void accessors()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(bool, b);
        QFETCH(QString, s);
        QFETCH(int, i);
        QFETCH(QString, refusal);
        // Every row holds in the run that wrote the value and again after a
        // restart, when the store has only its text.
        {
            VAPI api(nullptr, nullptr);
            // The expectation must be in place before setSetting() warns. It also works as a
            // check, since the test fails if the warning does not come. Escaping makes the text
            // match literally.
            if (!refusal.isEmpty())
                QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(refusal)));
            // The "missing" row carries an invalid QVariant, so nothing is stored and the readings
            // show the results for an unknown key.
            if (stored.isValid())
                api.setSetting(key, stored);
            QCOMPARE(api.getBSetting(key), b);
            QCOMPARE(api.getSSetting(key), s);
            QCOMPARE(api.getISetting(key), i);
        }
        // The strings are built just as the child prints them, with the bool as 1 or 0, in the
        // order bool, text, int.
        const QStringList want{b ? "1" : "0", s, QString::number(i)};
        QCOMPARE(readingsAfterRestart(key), want);
    }

    void network_data()
    {
        using I = Platform::InterfaceState;
        QTest::addColumn<QList<I>>("interfaces");
        QTest::addColumn<bool>("connected");
        // plugged is the one entry that counts as a connection. Apart from names, unplugged
        // differs from it in the second flag, down in the first, lo in the third and noAddresses
        // in the final number, so each row tests one condition.
        const I lo{"lo", true, true, true, 2};
        const I unplugged{"eth0", true, false, false, 2};
        const I plugged{"eth0", true, true, false, 2};
        const I down{"eth1", false, true, false, 2};
        const I noAddresses{"eth0", true, true, false, 0};
        QTest::newRow("loopback only") << QList<I>{lo} << false;
        QTest::newRow("cable unplugged") << QList<I>{lo, unplugged} << false;
        QTest::newRow("cable plugged in") << QList<I>{lo, plugged} << true;
        QTest::newRow("adapter down") << QList<I>{lo, down} << false;
        QTest::newRow("host without addresses") << QList<I>{noAddresses} << false;
        QTest::newRow("none") << QList<I>{} << false;
    }
    void network()
    {
        QFETCH(QList<Platform::InterfaceState>, interfaces);
        QFETCH(bool, connected);
        VAPI api(nullptr, nullptr);
        Platform::setInterfaceProvider([interfaces] { return interfaces; });
        QCOMPARE(api.isConnectedToNetwork(), connected);
        Platform::setInterfaceProvider({});
    }

    void restartHandsOnArgumentsWithoutTheProgram()
    {
        VAPI api(nullptr, nullptr);
        QString program;
        QStringList args;
        // The lambda writes to the locals by reference, so the hook has to be emptied before this
        // method returns.
        Platform::setRestartHook([&](const QString &p, const QStringList &a) {
            program = p;
            args = a;
        });
        api.reStartApp();
        Platform::setRestartHook({});
        QCOMPARE(program, QCoreApplication::applicationFilePath());
        // The first argument is the program path itself, which travels separately. A run as
        // "tst_shell -v2" must hand on just "-v2".
        QCOMPARE(args, QCoreApplication::arguments().mid(1));
    }

    void platformFixedResults()
    {
        VAPI api(nullptr, nullptr);
        // Here the setter has no effect and the getter stays false. updateApp also answers false
        // although 200 is above the stored version 118.
        api.setRunAtStartup(true);
        QCOMPARE(api.getRunAtStartup(), false);
        QCOMPARE(api.updateApp(200), false);
        QCOMPARE(api.isDevice(), false);
        QCOMPARE(api.hostName(), QHostInfo::localHostName());
        // The keys are noted first to show that neither the log call nor the installer call leaves
        // a setting behind.
        QSettings before;
        const QStringList keys = before.allKeys();
        api.setLog("hello");
        api.installApp("/nonexistent.exe");
        QCOMPARE(QSettings().allKeys(), keys);
        api.setClipboard("clip \u00e9");
        QCOMPARE(api.getClipboard(), QString("clip \u00e9"));
    }
};

int main(int argc, char *argv[])
{
    // The reading side of the restart test: a fresh process with the same store.
    if (argc == 3 && qstrcmp(argv[1], "--read-setting") == 0) {
        QCoreApplication app(argc, argv);
        Startup::setIdentity();
        VAPI api(nullptr, nullptr);
        const QString key = QString::fromLocal8Bit(argv[2]);
        QTextStream(stdout) << (api.getBSetting(key) ? 1 : 0) << '\n'
                            << api.getSSetting(key) << '\n'
                            << api.getISetting(key) << '\n';
        return 0;
    }
    // This expands to the body of QTEST_MAIN, including the return, without defining a main of its
    // own. That is what allows the branch above to run first.
    QTEST_MAIN_IMPL(TstShell)
}
#include "tst_shell.moc"
