// Local stand-in for the cloud services the program talks to, for tests and
// for development by hand. Listens on 127.0.0.1 only.
#include "simserver.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QMimeDatabase>
#include <QFile>
#include <QTextStream>

#include <csignal>

// Gathers the options, builds the server from them, fills it with accounts and objects, and only
// then listens. The port file and the printed configuration come after that, since with port 0 the
// number is not known earlier. Failures on this way print to stderr and return 1.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("cloudsim");
    std::signal(SIGTERM, [](int) { QCoreApplication::quit(); });
    std::signal(SIGINT, [](int) { QCoreApplication::quit(); });

    QCommandLineParser cli;
    cli.setApplicationDescription(
        "Local stand-in for the storage, token, database and identity services.\n"
        "CLOUDSIM_DB_SECRET, CLOUDSIM_API_KEY and CLOUDSIM_USER (email:password) stand for\n"
        "--db-secret, --api-key and one more --user.");
    cli.addHelpOption();
    // The default lets several instances run side by side; --port-file then tells the caller which
    // port was taken.
    const QCommandLineOption port("port", "Port on 127.0.0.1 (0: any free port).", "n", "0");
    const QCommandLineOption downloadPort("download-port",
                                          "Port of signed downloads on 127.0.0.1 (0: any free port).", "n", "0");
    // Has no default here, like most options below, so isSet can tell whether the value built into
    // Options should stay.
    const QCommandLineOption streamLifetime("stream-lifetime-ms", "Close every event stream cleanly after this long.",
                                            "ms");
    const QCommandLineOption scanLimit("list-scan-limit", "Names a listing page looks at, at most.", "n");
    const QCommandLineOption strictPaths("strict-paths", "Refuse empty database path segments with 400.");
    const QCommandLineOption noProtection("no-enumeration-protection",
                                          "Sign-in failures say EMAIL_NOT_FOUND or INVALID_PASSWORD.");
    const QCommandLineOption import("import",
                                    "Store every file under this folder as an object named by its path there.",
                                    "dir");
    const QCommandLineOption portFile("port-file", "Write the port to this file once listening.", "file");
    const QCommandLineOption printConfig("print-config",
                                         "Print a configuration file that points the program here.");
    const QCommandLineOption bucket("bucket", "Bucket name.", "name");
    const QCommandLineOption account("account", "Service-account e-mail accepted as token issuer.", "email");
    const QCommandLineOption publicKey(
        "public-key", "DER public key that verifies token requests and signed URLs.", "file");
    const QCommandLineOption privateKey("private-key", "DER private key named in --print-config output.",
                                        "file");
    const QCommandLineOption secret("db-secret", "Database access secret.", "text");
    const QCommandLineOption apiKey("api-key", "Identity web API key.", "text");
    const QCommandLineOption lifetime("token-lifetime", "expires_in of issued tokens, seconds.", "s");
    const QCommandLineOption keepAlive("keep-alive-ms", "Interval of event-stream keep-alives.", "ms");
    const QCommandLineOption stateDir("state-dir", "Keep objects, database and accounts in this folder.",
                                      "dir");
    const QCommandLineOption user("user", "Identity account, repeatable.", "email:password");
    cli.addOptions({port, portFile, printConfig, bucket, account, publicKey, privateKey, secret, apiKey,
                    lifetime, keepAlive, user, stateDir, downloadPort, streamLifetime, scanLimit, strictPaths,
                    noProtection, import});
    // Prints the help or reports an unknown option and ends the program by itself, so the code
    // below sees only a command line that parsed.
    cli.process(app);

    cloudsim::Options o;
    // Text that is not a number converts to 0, which means any free port.
    o.port = quint16(cli.value(port).toUInt());
    o.downloadPort = quint16(cli.value(downloadPort).toUInt());
    if (cli.isSet(streamLifetime))
        o.streamLifetimeMs = cli.value(streamLifetime).toInt();
    if (cli.isSet(scanLimit))
        o.listScanLimit = cli.value(scanLimit).toInt();
    o.strictPaths = cli.isSet(strictPaths);
    // The option is named for the exception: without it the protection is on.
    o.enumerationProtection = !cli.isSet(noProtection);
    if (cli.isSet(bucket))
        o.bucket = cli.value(bucket);
    if (cli.isSet(account))
        o.accountEmail = cli.value(account);
    if (cli.isSet(publicKey))
        o.publicKeyFile = cli.value(publicKey);
    if (cli.isSet(privateKey))
        o.privateKeyFile = cli.value(privateKey);
    // Secrets may also come through the environment, which other users
    // cannot read as they can read a command line.
    if (cli.isSet(secret))
        o.databaseSecret = cli.value(secret);
    else if (qEnvironmentVariableIsSet("CLOUDSIM_DB_SECRET"))
        o.databaseSecret = qEnvironmentVariable("CLOUDSIM_DB_SECRET");
    // As with the database secret, the command line wins when both are given, and with neither the
    // value in Options stays.
    if (cli.isSet(apiKey))
        o.apiKey = cli.value(apiKey);
    else if (qEnvironmentVariableIsSet("CLOUDSIM_API_KEY"))
        o.apiKey = qEnvironmentVariable("CLOUDSIM_API_KEY");
    if (cli.isSet(lifetime))
        o.tokenLifetime = cli.value(lifetime).toInt();
    if (cli.isSet(stateDir))
        o.stateDir = cli.value(stateDir);
    if (cli.isSet(keepAlive))
        o.keepAliveMs = cli.value(keepAlive).toInt();

    // Must come after the last change to o, because the settings are handed over here.
    cloudsim::SimServer server(o);
    QStringList accounts = cli.values(user);
    // Adds one more account to those from --user, unlike the two secrets above, where the variable
    // is only a fallback.
    if (qEnvironmentVariableIsSet("CLOUDSIM_USER"))
        accounts << qEnvironmentVariable("CLOUDSIM_USER");
    for (const QString &u : accounts) {
        // Splits at the first colon, so a password may contain colons: "ann:x:y" gives "ann" and
        // "x:y".
        const int colon = u.indexOf(':');
        // Skips entries without a colon (-1) and those with nothing before it (0). An empty
        // password is passed on as it is.
        if (colon > 0)
            server.addUser(u.left(colon), u.mid(colon + 1));
    }
    // Done before listening, so the first request already finds every imported object.
    if (cli.isSet(import)) {
        const QDir root(cli.value(import));
        if (!root.exists()) {
            QTextStream(stderr) << "cloudsim: no folder " << root.path() << "\n";
            return 1;
        }
        const QMimeDatabase types;
        // Descends into subfolders and takes hidden files as well. Folders themselves yield no
        // object, so an empty one leaves no trace.
        QDirIterator it(root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            // One unreadable file stops the start, so the server never runs with only part of the
            // folder.
            if (!f.open(QIODevice::ReadOnly)) {
                QTextStream(stderr) << "cloudsim: cannot read " << path << "\n";
                return 1;
            }
            // The object name is the path below the folder: with --import /data, the file
            // /data/img/a.png becomes "img/a.png". The type follows from the suffix alone, and an
            // unknown suffix gives application/octet-stream.
            server.putObject(root.relativeFilePath(path), f.readAll(),
                             types.mimeTypeForFile(path, QMimeDatabase::MatchExtension).name().toLatin1());
        }
    }
    QString error;
    if (!server.listen(&error)) {
        QTextStream(stderr) << "cloudsim: " << error << "\n";
        return 1;
    }
    if (cli.isSet(portFile)) {
        // Written whole under another name first, so a reader never sees half a number.
        const QString target = cli.value(portFile);
        // The temporary name is in the target's own folder, so the rename stays within one file
        // system.
        QFile f(target + ".tmp");
        if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray::number(server.port()) + "\n") < 0) {
            QTextStream(stderr) << "cloudsim: cannot write " << target << "\n";
            return 1;
        }
        // Closed before the rename, so the number has left the buffer when the file gets its final
        // name.
        f.close();
        // QFile::rename does not replace an existing file, so one left by an earlier run has to go
        // first. In between, a reader finds no file at all rather than a partial one.
        QFile::remove(target);
        QFile::rename(target + ".tmp", target);
    }
    if (cli.isSet(printConfig)) {
        // Only the configuration goes to stdout; messages use stderr, so the output can be
        // redirected straight into a file.
        QTextStream out(stdout);
        out << server.configText();
        out.flush();
    }
    QTextStream(stderr) << "cloudsim listening on " << server.baseUrl() << "\n";
    return app.exec();
}
