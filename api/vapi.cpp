#include "api/vapi.h"

#include "base/config.h"
#include "base/logging.h"
#include "api/playerreset.h"
#include "gcloud/sharedfolderthread.h"
#include "lan/lancontext.h"
#include "lan/localserverfunctions.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QUrl>

#include <cmath>
#include <limits>

VAPI *VAPI::instance = nullptr;

VAPI::VAPI(QQuickView *v, QObject *parent)
    : QObject(parent),
      editingStates(1),
      settings(QSettings::NativeFormat, QSettings::UserScope, QCoreApplication::organizationName(),
               QCoreApplication::applicationName()),
      cloud(QByteArray(), nullptr)
{
    view = v;
    baseDir.setPath(QCoreApplication::applicationDirPath());
    iConnected = true;
    generateZipFinished = true;
    instance = this;

    const QStringList locations = QStandardPaths::standardLocations(QStandardPaths::AppLocalDataLocation);
    appFolder = locations.isEmpty() ? QCoreApplication::applicationDirPath()
                                    : locations.first() + "/Brontelle";
    workDirectory = appFolder + "/Work";
    shareFolderPath = appFolder + "/ShareFolder";
    QDir().mkpath(workDirectory);
    QDir().mkpath(shareFolderPath);

    const auto setDefault = [this](const char *key, const QVariant &value) {
        if (!settings.contains(key))
            settings.setValue(key, value);
    };
    setDefault("firstTime", true);
    setDefault("lastProject", QString());
    setDefault("doOnStart", QStringLiteral("play"));
    setDefault("userEmail", QString());
    setDefault("playerUID", QString());
    setDefault("shareFolder", true);
    // An unchanged settings file is not written again: every write syncs the
    // file and its lock file to disk, which on a busy or slow disk holds up
    // the start by hundreds of milliseconds.
    const QString version = QStringLiteral("118");
    if (settings.value("version").toString() != version)
        settings.setValue("version", version);
    settings.sync();

    currentProject = settings.value("lastProject").toString();

    SharedFolderThread::Services services;
    services.isConnected = [this] { return isConnectedToNetwork(); };
    services.resetPlayer = [this] { PlayerReset::reset(view); };
    services.projectRevisions = &projectsToUpdate;
    sharedFolderThread = new SharedFolderThread(services, this);
    sharedFolderThread->setFolders(shareFolderPath, workDirectory);

    // The areas report on their own objects; scripts see them as VAPI's
    // signals, emitted on the same thread and in the same order.
    connect(sharedFolderThread, &SharedFolderThread::startUpdating, this, &VAPI::startUpdating,
            Qt::DirectConnection);
    connect(sharedFolderThread, &SharedFolderThread::projectUpdated, this, &VAPI::projectUpdated,
            Qt::DirectConnection);
    connect(sharedFolderThread, &SharedFolderThread::reloadPlayer, this, &VAPI::reloadPlayer,
            Qt::DirectConnection);
    connect(sharedFolderThread, &SharedFolderThread::shareDownFailed, this, &VAPI::updateFailed,
            Qt::DirectConnection);
    connect(&extractions, &ArchiveExtractions::projectInstalled, this, [this](const QString &name) {
        if (!projectList.contains(name))
            projectList.append(name);
    });
    connect(&extractions, &ArchiveExtractions::finishedChanged, this, &VAPI::onExtractFinishedChanged);
    relayTransfers(cloud);
    relayTransfers(sharedFolderThread->storageClient());
    // Beside the work folder, so the swap of a download is a rename; one
    // folder per client, as both may download at once.
    cloud.setStagingFolder(appFolder + "/CloudStaging/menu");
    sharedFolderThread->storageClient().setStagingFolder(appFolder + "/CloudStaging/share");

    LanContext::setWorkFolder(workDirectory);
    LanContext::setIncomingBase(appFolder + "/LanIncoming");
    connect(LanContext::instance(), &LanContext::playerConnectionStarted, this, &VAPI::playerConnectionStarted,
            Qt::DirectConnection);
    connect(LanContext::instance(), &LanContext::playerConnectionFinished, this, &VAPI::playerConnectionFinished,
            Qt::DirectConnection);
}

void VAPI::relayTransfers(GCloud &client)
{
    connect(&client, &GCloud::uploadingFile, this, &VAPI::uploadingFile, Qt::DirectConnection);
    connect(&client, &GCloud::uploadProgress, this, &VAPI::uploadProgress, Qt::DirectConnection);
    connect(&client, &GCloud::downloadingFile, this, &VAPI::downloadingFile, Qt::DirectConnection);
    connect(&client, &GCloud::downloadProgress, this, &VAPI::downloadProgress, Qt::DirectConnection);
}

VAPI::~VAPI()
{
    if (sharedFolderThread) {
        // Its destructor waits for a running pass, handing over the reset.
        delete sharedFolderThread;
        sharedFolderThread = nullptr;
    }
    // The local server's threads stop with VAPI, before the application goes.
    LocalServerFunctions::shutdownServer();
}

void VAPI::setIConnected(bool value)
{
    iConnected = value;
    emit iConnectedChanged(value);
}

QString VAPI::resolvePath(const QString &path) const
{
    if (path.startsWith(QLatin1String("file:")))
        return QUrl(path, QUrl::TolerantMode).toLocalFile();
    if (path.isEmpty())
        return baseDir.absolutePath();
    if (QDir::isAbsolutePath(path))
        return path;
    return baseDir.absolutePath() + '/' + path;
}

QString VAPI::configValue(const QString &key) const { return VelmoConfig::global().value(key); }

// The store keeps numbers and bools as text ("2.5", "true"): every reading
// goes through that text, so a value reads the same in the run that wrote it
// and after a restart.
bool VAPI::getBSetting(QString name)
{
    return QVariant(settings.value(name).toString()).toBool();
}

QString VAPI::getSSetting(QString name) { return settings.value(name).toString(); }

int VAPI::getISetting(QString name)
{
    const QString text = settings.value(name).toString().trimmed();
    if (text.isEmpty())
        return 0;
    if (text == QLatin1String("true"))
        return 1;
    if (text == QLatin1String("false"))
        return 0;
    bool ok = false;
    double v = double(text.toLongLong(&ok));
    if (!ok) {
        v = text.toDouble(&ok);
        if (!ok || !std::isfinite(v))
            return 0;
        v = std::round(v); // halves away from zero
    }
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
        qCWarning(lcApi).noquote() << "setting" << name << "is beyond the int range; read as 0";
        return 0;
    }
    return static_cast<int>(v);
}

void VAPI::setSetting(QString name, QVariant value)
{
    // QML numbers arrive as double; whole numbers are kept as integers, and
    // a number the store could not give back as it was is refused.
    const int type = value.userType();
    if (type == QMetaType::Double || type == QMetaType::Float) {
        const double d = value.toDouble();
        if (!std::isfinite(d)) {
            qCWarning(lcApi).noquote() << "setting" << name << "not stored: not a finite number";
            return;
        }
        // 2^63: the first whole number a 64-bit integer cannot hold.
        constexpr double kLimit = 9223372036854775808.0;
        if (d >= kLimit || d < -kLimit) {
            qCWarning(lcApi).noquote() << "setting" << name << "not stored: beyond 64 bits";
            return;
        }
        if (d == std::trunc(d))
            value = QVariant(static_cast<qlonglong>(d));
    }
    settings.setValue(name, value);
    settings.sync();
}
