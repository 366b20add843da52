#pragma once

#include <QDir>
#include <QMap>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <atomic>

#include "api/archive.h"
#include "api/scenecache.h"
#include "gcloud/gcloud.h"
#include "sourcemodel/editingstatering.h"
#include "sourcemodel/qmlsourceparser.h"

class QQuickView;
class SharedFolderThread;
class VelmoConfig;

// The native API published to QML as "VAPI". A thin front: each area's
// methods live in their own source file (vapi_<area>.cpp).
class VAPI : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool extractFinished READ getExtractFinished NOTIFY onExtractFinishedChanged)
    Q_PROPERTY(bool generateZipFinished READ getGenerateZipFinished NOTIFY onGenerateZipFinished)
    Q_PROPERTY(bool iConnected READ getIConnected WRITE setIConnected NOTIFY iConnectedChanged)

public:
    explicit VAPI(QQuickView *view, QObject *parent = nullptr);
    ~VAPI() override;

    static VAPI *instance;

    // The one way in for tests (the QML runner hands over the view of the
    // file under test; native tests reach the archive and project state).
    // Defined by the tests, in tests/harness/vapiseam.h.
    struct TestSeam;

    // Path resolution: "file:" URLs become local paths, everything else is
    // relative to the base folder (the current project).
    QString resolvePath(const QString &path) const;

    bool getExtractFinished() const { return extractions.finished(); }
    bool getGenerateZipFinished() const { return generateZipFinished; }
    bool getIConnected() const { return iConnected; }
    void setIConnected(bool value);


    // Deployment configuration (velmo.conf); QML reads keys through configValue.
    Q_INVOKABLE QString configValue(const QString &key) const;

    // Base folder and work folder
    Q_INVOKABLE void setBaseFolder(QString folder);
    Q_INVOKABLE QString baseFolder();
    Q_INVOKABLE QString getBaseFolder();
    Q_INVOKABLE QString getBaseProjectName();
    Q_INVOKABLE QString getWorkDirectory();

    // Settings
    Q_INVOKABLE bool getBSetting(QString name);
    Q_INVOKABLE QString getSSetting(QString name);
    Q_INVOKABLE int getISetting(QString name);
    Q_INVOKABLE void setSetting(QString name, QVariant value);

    // File services
    Q_INVOKABLE bool copyFile(QString src, QString dest);
    Q_INVOKABLE QString copyFileToDir(QString src, QString destDir);
    Q_INVOKABLE bool writeToFile(QString txt, QString fileName);
    Q_INVOKABLE bool appendToFile(QString txt, QString fileName);
    Q_INVOKABLE bool renameFile(QString filePath, QString newName);
    Q_INVOKABLE bool removeFile(QString filePath);
    Q_INVOKABLE bool fileExist(QString filePath);
    Q_INVOKABLE QString readTextFile(QString filePath);
    Q_INVOKABLE QString resolveUrl(QString path);
    Q_INVOKABLE QStringList getQMLFileList();
    Q_INVOKABLE QStringList getFonts(bool load = true);

    // Projects and archives
    Q_INVOKABLE bool createProject(QString name);
    Q_INVOKABLE bool removeProject(QString pName);
    Q_INVOKABLE bool renameDir(QString oldName, QString newName);
    Q_INVOKABLE QString extractToWorkDirectory(QString zipFile);
    Q_INVOKABLE void generateZipFile(QString zipFile, QString folder);
    Q_INVOKABLE QStringList getProjectList();

    // Window and platform services
    Q_INVOKABLE void trimComponentCache();
    Q_INVOKABLE void clearComponentCache();
    Q_INVOKABLE void setFullScreen(bool);
    Q_INVOKABLE void reStartApp();
    Q_INVOKABLE bool isConnectedToNetwork();
    Q_INVOKABLE QString getClipboard();
    Q_INVOKABLE void setClipboard(QString text);
    Q_INVOKABLE QString hostName();
    Q_INVOKABLE bool isDevice();
    Q_INVOKABLE bool haveTouch();
    Q_INVOKABLE void setLog(QString msg);
    Q_INVOKABLE void installApp(QString localFileName);
    Q_INVOKABLE void setRunAtStartup(bool b);
    Q_INVOKABLE bool getRunAtStartup();
    Q_INVOKABLE bool updateApp(int version);

    // Source text and editing history
    // False when the file exists but could not be read (the page text is then
    // empty and must not be saved over it); a missing file is an empty page.
    Q_INVOKABLE bool readSourceCode(QString filePath);
    Q_INVOKABLE void setSourceCode(QString sourceCode);
    Q_INVOKABLE QString generateEditor(QString sc = QString(), int initialElement = 0);
    Q_INVOKABLE void createEditorFile();
    Q_INVOKABLE QString editedSourceCode();
    Q_INVOKABLE QString sourceCode(int beg, int end);
    Q_INVOKABLE QVariantList getMap();
    Q_INVOKABLE QVariantList parseAndGetMap(QString sc);
    // The object map of sc in short, to check a map kept by edits against:
    // "pfirst:plast:typename:property count" per entry, sorted, joined by ",".
    Q_INVOKABLE QString mapShape(QString sc);
    Q_INVOKABLE void replaceSourceCode(int beg, int end, QString sc);
    Q_INVOKABLE QString editorVersion();
    // The first error of compiling text as a QML document at base, in the
    // engine of within; "" when it compiles. Nothing of it is created.
    Q_INVOKABLE QString compileError(QString text, QUrl base, QObject *within);
    // The editor's scene: text created under parent at base in the context
    // of within, as a script's createQmlObject would, but compiled once per
    // text for the editing session (dropScenes ends it). A text that does
    // not build throws its first error to the calling script.
    Q_INVOKABLE QObject *createScene(QString text, QObject *parent, QUrl base, QObject *within);
    Q_INVOKABLE void dropScenes();
    // Puts item just before (or after) sibling among their parent's
    // children, which is the order they paint and lay out in.
    Q_INVOKABLE void stackItem(QObject *item, QObject *sibling, bool before);
    Q_INVOKABLE QString getItemPrototype(QString filePath);
    Q_INVOKABLE int posInSourceCode(QString s, int from = 0);
    Q_INVOKABLE int prevPosInSourceCode(QString s, int from = 0);
    Q_INVOKABLE QString getForwardSource();
    Q_INVOKABLE QString getBackwardSource();
    Q_INVOKABLE void saveEditingState();

    // Cloud storage and shared projects
    Q_INVOKABLE QVariantList getDemosList(QString demoFolder);
    Q_INVOKABLE bool downloadDemoProject(QString cloudDir, QString cloudFile);
    // True when the project's files went up.
    Q_INVOKABLE bool doOneShareUp(QString folder);
    Q_INVOKABLE void doOneShareDown(QString folder, QString cloudrevision);
    Q_INVOKABLE QVariantList getCloudProjectList(QString folder);
    // Whether the last getDemosList or getCloudProjectList reached the
    // storage: an empty list is then an empty folder, not a failure.
    Q_INVOKABLE bool lastListingOk() const { return listingOk; }
    Q_INVOKABLE bool downloadProject(QString m_menuFolder);
    // Why the last downloadDemoProject or downloadProject failed (empty after a success).
    Q_INVOKABLE QString lastDownloadError() const { return downloadError; }
    Q_INVOKABLE void setListOfProjectsToUpdate(QString s);
    Q_INVOKABLE void setProjectsRev(QString projects, QString revisions);
    Q_INVOKABLE QVariantList getListOfProjectsToUpdate();
    Q_INVOKABLE QVariantMap dirmap();
    Q_INVOKABLE bool updateDirmapFile(QString listf);
    Q_INVOKABLE bool updateDirmapFile(QVariantMap dirmap);
    Q_INVOKABLE QObject *newFirebaseSubscriber();
    // A FeedRequest: a bounded asynchronous GET for feeds and their pictures.
    Q_INVOKABLE QObject *newFeedRequest();
    // Reopens every failed event stream of the run (the heartbeat calls it).
    Q_INVOKABLE void checkUpSubscribers();
    // maxBytes >= 0 bounds the download; fromContent marks an address that came
    // from feed content: it is fetched only from a configured service host or
    // a host whose every address is public. A refusal for either reason leaves
    // lastDownloadError() "too large" or "refused address".
    Q_INVOKABLE bool getFile(QString url, QString destDir, QString destName, qint64 maxBytes = -1,
                             bool fromContent = false);
    // Whether an address from feed content may be fetched (see getFile).
    Q_INVOKABLE bool isFetchableContentUrl(QString url);
    Q_INVOKABLE void uploadScreenshot(int size);
    Q_INVOKABLE void uploadFile(QString localFileName, QString cloudFileName);
    Q_INVOKABLE QString getDownloadUrl(QString cloudFile);

    // Local network sharing
    Q_INVOKABLE void setConnectedPlayerName(QString);
    Q_INVOKABLE void startLocalServer();

signals:
    void onExtractFinishedChanged(bool);
    void onGenerateZipFinished(bool);
    void iConnectedChanged(bool);
    void reloadPlayer();
    void startUpdating();
    void projectUpdated(QString localRevision);
    // A share-down pass of `project` failed; it is tried again by itself.
    void updateFailed(QString project);
    void uploadProgress(qlonglong bytesReceived, qlonglong bytesTotal);
    void uploadingFile(QString fileString);
    void downloadProgress(qlonglong bytesReceived, qlonglong bytesTotal);
    void downloadingFile(QString fileString);
    void newerEditingState(bool ok);
    void olderEditingState(bool ok);
    void playerConnectionStarted(QString name);
    void playerConnectionFinished(QString name);

private:
    QQuickView *view = nullptr;
    QMap<QString, QString> projectsToUpdate;
    bool generateZipFinished = true;
    QDir baseDir;
    bool iConnected = true;
    QString currentProject;
    QString workDirectory;
    QString shareFolderPath;
    QString appFolder;
    QStringList projectList;
    SharedFolderThread *sharedFolderThread = nullptr;
    QString sourceText;
    QMLSourceParser parser;
    SceneCache scenes;
    EditingStateRing editingStates;
    QSettings settings;
    GCloud cloud;

    // --- archive state (vapi_projects.cpp) ---
    ArchiveExtractions extractions;
    // Installs a project archive in the calling thread; the project's name,
    // or an empty string when the archive was refused or failed.
    QString installProjectArchive(const QString &zipFile);

    // --- source model state (vapi_source.cpp) ---
    void emitEditingStateFlags();

    // --- cloud state (vapi_cloud.cpp) ---
    void relayTransfers(GCloud &client);
    // Set through the test seam: -1 the machine's own answer, else 0 or 1.
    int deviceForTesting = -1;
    int touchForTesting = -1;

    bool listingOk = false;
    QString downloadError;
    bool failDownload(const QString &why);
};
