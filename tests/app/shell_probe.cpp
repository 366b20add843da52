// Runs the real start-up with a test root page.
//   shell_probe <page>                  plays <page>
//   shell_probe --restart <page1> <page2>
//     logs "pid argc" to $VELMO_PROBE_LOG; the first process plays <page1>
//     (which restarts), every later one plays <page2>.
#include "app/startup.h"

#include <QFile>
#include <QUrl>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc > 3 && QByteArray(argv[1]) == "--restart") {
        QFile log(qEnvironmentVariable("VELMO_PROBE_LOG"));
        int before = 0;
        if (log.open(QIODevice::ReadOnly)) {
            before = log.readAll().count('\n');
            log.close();
        }
        if (log.open(QIODevice::Append)) {
            log.write(QByteArray::number(qint64(getpid())) + ' ' + QByteArray::number(argc) + '\n');
            log.close();
        }
        const char *page = before == 0 ? argv[2] : argv[3];
        return Startup::run(argc, argv, QUrl::fromLocalFile(QString::fromLocal8Bit(page)).toString());
    }
    const QString page = argc > 1 ? QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1])).toString() : QString();
    return Startup::run(argc, argv, page);
}
