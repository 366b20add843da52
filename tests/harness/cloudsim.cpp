/*
 * Runs a simulated cloud server on its own thread and lets a test drive it through blocking calls.
 * start() brings up the thread, then the server, then writes a configuration file that points the
 * program at it; stop() undoes these and puts the earlier configuration back. The accessors hand a
 * lambda to the server thread and return its result, so a test can block its own thread while the
 * server still answers. The wait functions poll those accessors until a count is reached or time
 * runs out.
 */
#include "tests/harness/cloudsim.h"

#include "base/config.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMetaObject>
#include <QUrl>

CloudSimFixture::CloudSimFixture(const cloudsim::Options &options) : opts(options)
{
    // Only paths left empty get the test keys. This has to happen before start(), which builds the
    // server from opts.
    if (opts.publicKeyFile.isEmpty())
        opts.publicKeyFile = publicKeyPath();
    if (opts.privateKeyFile.isEmpty())
        opts.privateKeyFile = privateKeyPath();
}

CloudSimFixture::~CloudSimFixture()
{
    stop();
}

QString CloudSimFixture::privateKeyPath() const
{
    // The directory macro must expand to a string literal, because it is joined to the file name
    // at compile time.
    return QStringLiteral(CLOUDSIM_TEST_KEY_DIR "/test-only-service-account.der");
}

QString CloudSimFixture::publicKeyPath() const
{
    return QStringLiteral(CLOUDSIM_TEST_KEY_DIR "/test-only-service-account.pub.der");
}

QString CloudSimFixture::fileUrl(const QString &objectName) const
{
    // Slashes stay unescaped so that object names keep their folder shape: "a b/c.txt" ends in
    // /files/a%20b/c.txt.
    return baseUrl() + "/files/" + QString::fromLatin1(QUrl::toPercentEncoding(objectName, "/"));
}

QString CloudSimFixture::baseUrl() const
{
    // The port is filled in by start(), so a URL is usable only after that has succeeded.
    return QString("http://127.0.0.1:%1").arg(serverPort);
}

QString CloudSimFixture::downloadUrl() const
{
    return QString("http://127.0.0.1:%1").arg(downloadServerPort);
}

void CloudSimFixture::run(const std::function<void()> &fn)
{
    if (!server)
        return;
    // A blocking queued call to the thread already running would deadlock, so code on the server
    // thread calls fn directly. Elsewhere the call goes through context, which lives on that
    // thread, and returns once fn has finished.
    if (QThread::currentThread() == &thread)
        fn();
    else
        QMetaObject::invokeMethod(context, fn, Qt::BlockingQueuedConnection);
}

bool CloudSimFixture::start(const QString &configPath, bool writeConfig)
{
    // A second start() while the server runs changes nothing, even if it names another configPath.
    if (server)
        return true;
    thread.setObjectName("cloudsim");
    thread.start();
    context = new QObject;
    context->moveToThread(&thread);
    bool ok = false;
    // The server is created on the thread that will run and later delete it. Because the call
    // blocks, the lambda can use the locals by reference, and the ports are set before the next
    // line reads them.
    QMetaObject::invokeMethod(
        context,
        [&] {
            server = new cloudsim::SimServer(opts);
            ok = server->listen(&error);
            serverPort = server->port();
            downloadServerPort = server->downloadPort();
            if (!ok) {
                delete server;
                server = nullptr;
            }
        },
        Qt::BlockingQueuedConnection);
    if (!ok) {
        // The thread and context already exist here, so stop() has to clear them although the
        // server is gone; deleting the null server there does nothing.
        stop();
        return false;
    }
    if (!writeConfig)
        return true;
    confPath = configPath;
    // The first non-empty choice wins: the argument, VELMO_CONFIG, velmo.conf under
    // VELMO_TEST_TMP, then a file in the temp directory. Process id 4242 and port 40001 give
    // cloudsim-4242-40001.conf, so fixtures running side by side do not share that last one.
    if (confPath.isEmpty())
        confPath = qEnvironmentVariable("VELMO_CONFIG");
    if (confPath.isEmpty() && qEnvironmentVariableIsSet("VELMO_TEST_TMP"))
        confPath = qEnvironmentVariable("VELMO_TEST_TMP") + "/velmo.conf";
    if (confPath.isEmpty())
        confPath = QDir::temp().filePath(
            QString("cloudsim-%1-%2.conf").arg(QCoreApplication::applicationPid()).arg(serverPort));
    {
        // The old content must be read before the file is opened with Truncate below. The flag
        // keeps an absent file apart from an empty one, since stop() removes the first and
        // rewrites the second.
        QFile before(confPath);
        hadConfigFile = before.open(QIODevice::ReadOnly);
        previousConfigFile = hadConfigFile ? before.readAll() : QByteArray();
    }
    QFile f(confPath);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(configText().toUtf8()) < 0) {
        error = "cannot write " + confPath;
        stop();
        return false;
    }
    f.close();
    // An unset variable and an empty one both read as empty bytes, so whether it was set is
    // remembered separately.
    hadConfigEnv = qEnvironmentVariableIsSet("VELMO_CONFIG");
    previousConfigEnv = qgetenv("VELMO_CONFIG");
    qputenv("VELMO_CONFIG", QFile::encodeName(confPath));
    wroteConfig = true;
    // Reloading comes after the file is closed and the variable set, so that the new settings are
    // there to be read.
    VelmoConfig::global().reload();
    return true;
}

void CloudSimFixture::stop()
{
    if (context) {
        // The server is deleted on its own thread while that thread's event loop still runs; after
        // quit() this blocking call would never be answered. The context goes last, once the
        // thread has ended.
        QMetaObject::invokeMethod(
            context,
            [&] {
                delete server;
                server = nullptr;
            },
            Qt::BlockingQueuedConnection);
    }
    thread.quit();
    thread.wait();
    delete context;
    context = nullptr;
    if (wroteConfig) {
        // The program's configuration goes back to where it pointed before.
        if (hadConfigEnv)
            qputenv("VELMO_CONFIG", previousConfigEnv);
        else
            qunsetenv("VELMO_CONFIG");
        // Clearing the flag makes the restore happen once, so the destructor can follow an
        // explicit stop() without touching the configuration again.
        wroteConfig = false;
        // So does the file: a later reader must not find a dead server in it.
        if (hadConfigFile) {
            QFile f(confPath);
            if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                f.write(previousConfigFile);
        } else {
            QFile::remove(confPath);
        }
        VelmoConfig::global().reload();
    }
}

QString CloudSimFixture::configText()
{
    return onServer([](cloudsim::SimServer &s) { return s.configText(); });
}

void CloudSimFixture::addFault(const cloudsim::Fault &fault)
{
    onServer([&](cloudsim::SimServer &s) { s.addFault(fault); });
}

void CloudSimFixture::clearFaults()
{
    onServer([](cloudsim::SimServer &s) { s.clearFaults(); });
}

QVector<cloudsim::RequestRecord> CloudSimFixture::requests(const QString &route)
{
    // The log is copied on the server thread and filtered on the caller's. Routes must match
    // exactly, order is kept, and an empty route returns everything.
    const auto all = onServer([](cloudsim::SimServer &s) { return s.requestLog(); });
    if (route.isEmpty())
        return all;
    QVector<cloudsim::RequestRecord> out;
    for (const auto &r : all)
        if (r.route == route)
            out.append(r);
    return out;
}

void CloudSimFixture::clearLog()
{
    onServer([](cloudsim::SimServer &s) { s.clearLog(); });
}

static bool spinUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // timeout of 0. Events are processed between tests because the awaited requests may come from
    // code on this very thread; its handlers can therefore run during the wait.
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

bool CloudSimFixture::waitForRequests(const QString &route, int count, int timeoutMs)
{
    // Entries already in the log count too, so clear it first when only new requests matter.
    return spinUntil([&] { return requests(route).size() >= count; }, timeoutMs);
}

void CloudSimFixture::reset()
{
    onServer([](cloudsim::SimServer &s) { s.reset(); });
}

void CloudSimFixture::putObject(const QString &name, const QByteArray &data, const QByteArray &contentType)
{
    onServer([&](cloudsim::SimServer &s) { s.putObject(name, data, contentType); });
}

bool CloudSimFixture::hasObject(const QString &name)
{
    return onServer([&](cloudsim::SimServer &s) { return s.object(name); });
}

QByteArray CloudSimFixture::object(const QString &name)
{
    // The result of the lookup is dropped here; hasObject() is the way to ask whether the name
    // exists.
    return onServer([&](cloudsim::SimServer &s) {
        QByteArray d;
        s.object(name, &d);
        return d;
    });
}

QStringList CloudSimFixture::objectNames()
{
    return onServer([](cloudsim::SimServer &s) { return s.objectNames(); });
}

void CloudSimFixture::removeObject(const QString &name)
{
    onServer([&](cloudsim::SimServer &s) { s.removeObject(name); });
}

QJsonValue CloudSimFixture::dbValue(const QString &path)
{
    return onServer([&](cloudsim::SimServer &s) { return s.dbValue(path); });
}

bool CloudSimFixture::setDbValue(const QString &path, const QJsonValue &value)
{
    return onServer([&](cloudsim::SimServer &s) { return s.setDbValue(path, value); });
}

void CloudSimFixture::addUser(const QString &email, const QString &password)
{
    onServer([&](cloudsim::SimServer &s) { s.addUser(email, password); });
}

void CloudSimFixture::setTokenLifetime(int seconds)
{
    onServer([&](cloudsim::SimServer &s) { s.setTokenLifetime(seconds); });
}

QByteArray CloudSimFixture::issueToken(int lifetimeSeconds)
{
    return onServer([&](cloudsim::SimServer &s) { return s.issueToken(lifetimeSeconds); });
}

void CloudSimFixture::expireTokens()
{
    onServer([](cloudsim::SimServer &s) { s.expireTokens(); });
}

void CloudSimFixture::setClockOffset(qint64 seconds)
{
    onServer([&](cloudsim::SimServer &s) { s.setClockOffset(seconds); });
}

void CloudSimFixture::setKeepAliveInterval(int ms)
{
    onServer([&](cloudsim::SimServer &s) { s.setKeepAliveInterval(ms); });
}

int CloudSimFixture::streamCount()
{
    return onServer([](cloudsim::SimServer &s) { return s.streamCount(); });
}

bool CloudSimFixture::waitForStreams(int count, int timeoutMs)
{
    // This waits for at least count streams, so a higher number also ends the wait.
    return spinUntil([&] { return streamCount() >= count; }, timeoutMs);
}

void CloudSimFixture::endStreams(bool reset)
{
    onServer([&](cloudsim::SimServer &s) { s.endStreams(reset); });
}

void CloudSimFixture::revokeStreams(const QByteArray &event)
{
    onServer([&](cloudsim::SimServer &s) { s.revokeStreams(event); });
}

void CloudSimFixture::setListPageSize(int n)
{
    onServer([&](cloudsim::SimServer &s) { s.setListPageSize(n); });
}
