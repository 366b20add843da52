// One player for the end-to-end test: a VAPI with its local server, a seeded
// project folder, and either the role that shares with the first player it
// meets ("fetch") or the one that serves until that player leaves ("serve").
#include "api/vapi.h"
#include "lan/localserver.h"
#include "lan/localserverfunctions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTimer>
#include <cstdio>

namespace {

void say(const QString &line)
{
    std::fprintf(stdout, "%s\n", qPrintable(line));
    std::fflush(stdout);
}

bool copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + source.mid(from.size());
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::remove(target);
        if (!QFile::copy(source, target))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"seed", "project files", "dir"},
                       {"role", "fetch or serve", "role"},
                       {"timeout-ms", "give up after", "ms", "60000"}});
    parser.process(app);
    const QString project = "Quibo Quibo";
    const bool fetcher = parser.value("role") == "fetch";

    VAPI vapi(nullptr);
    say("WORK " + vapi.getWorkDirectory());
    if (!copyTree(parser.value("seed"), vapi.getWorkDirectory() + "/" + project)) {
        say("SEED FAILED");
        return 3;
    }
    vapi.startLocalServer();
    LocalServer *first = LocalServerFunctions::processServer();
    vapi.startLocalServer();
    if (!first || LocalServerFunctions::processServer() != first) {
        say("SERVER NOT SHARED");
        return 3;
    }
    say("NAME " + first->playerName());

    QTimer::singleShot(parser.value("timeout-ms").toInt(), &app, [] {
        say("TIMEOUT");
        QCoreApplication::exit(2);
    });

    bool done = false;
    if (fetcher) {
        QObject::connect(&vapi, &VAPI::playerConnectionStarted, &app, [&](const QString &peer) {
            if (done)
                return;
            done = true;
            // A name no link carries: returns without any transfer.
            vapi.setConnectedPlayerName("Player_Nobody");
            LocalServerFunctions functions;
            functions.setConnectedPlayer(peer);
            const bool down = functions.shareDown(project);
            const bool up = functions.shareUp(project);
            QList<int> revisions;
            functions.readRemoteDirmap(project + "/dirmap", revisions); // the peer has stored the pushes
            say(QString("PEER %1 DOWN %2 UP %3").arg(peer).arg(down).arg(up));
            QCoreApplication::quit();
        });
    } else {
        QObject::connect(&vapi, &VAPI::playerConnectionFinished, &app, [&](const QString &peer) {
            // Both players may link to each other at once; a second link can
            // end before its peer has announced itself.
            if (peer.isEmpty())
                return;
            say("FINISHED " + peer);
            QCoreApplication::quit();
        });
    }
    const int rc = app.exec();
    // Quitting the application stops the server and joins its link threads.
    say(QString("STOPPED %1").arg(LocalServerFunctions::processServer() == nullptr));
    return rc;
}
