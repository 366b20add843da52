// Instrumenting and mapping a page (generateEditor + getMap) against a bare
// parse of the same text, for growing pages; and the memory that 20 history
// states of a 1 MB page take.
//
// Usage: bench_sourcemodel [objects...]   (default 1000 10000 50000 100000)
// Times are thread CPU time; under load, callgrind instruction counts of
// the same steps are the steadier check of linearity. The page faults show
// how much of a task's time goes to memory taken fresh from the system: the
// first run takes its memory once, a later run should take none.
#include "sourcemodel/editingstatering.h"
#include "sourcemodel/qmlsourceparser.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <ctime>
#include <functional>
#include <malloc.h>
#include <sys/resource.h>

#include <private/qqmljsengine_p.h>
#include <private/qqmljslexer_p.h>
#include <private/qqmljsparser_p.h>

namespace {

QString objectText(const QString &type, int n, const QString &indent, const QString &children)
{
    return indent + type + QStringLiteral(" {\n") + indent + QStringLiteral("    x: %1\n").arg(n % 97) +
           indent + QStringLiteral("    y: %1;\n").arg(n % 89) + indent + QStringLiteral("    width: 100\n") +
           indent + QStringLiteral("    height: parent.height / 2\n") + indent +
           QStringLiteral("    opacity: 0.5\n") + indent +
           QStringLiteral("    objectName: \"o%1\"\n").arg(n) + indent +
           QStringLiteral("    property string label: \"Grüße 日本 %1\"\n").arg(n) + indent +
           QStringLiteral("    color: \"#ff8000\"\n") + children + indent + QStringLiteral("}\n");
}

// Blocks of ten objects three levels deep: one holder, three rows, two texts
// in each row.
QString page(int objects)
{
    QString inner;
    int n = 0;
    while (n < objects - 1) {
        QString rows;
        for (int r = 0; r < 3; ++r) {
            QString texts;
            for (int t = 0; t < 2; ++t)
                texts += objectText(QStringLiteral("Text"), n++, QStringLiteral("            "), QString());
            rows += objectText(QStringLiteral("Rectangle"), n++, QStringLiteral("        "), texts);
        }
        inner += objectText(QStringLiteral("Item"), n++, QStringLiteral("    "), rows);
    }
    return QStringLiteral("import QtQuick 2.15\n") + objectText(QStringLiteral("Item"), n, QString(), inner);
}

// Thread CPU time: steadier than wall time on a busy machine.
double cpuMs()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

struct Task
{
    std::function<void()> work;
    std::function<void()> release; // outside the timed part
    double best = 1e300;
    long firstFaults = 0; // minor page faults of the first run
    long laterFaults = 0; // the most of any later run
};

long threadFaults()
{
    rusage usage;
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// Runs the tasks in turn `runs` times and keeps each one's best time.
void bestOf(int runs, std::initializer_list<Task *> tasks)
{
    for (int i = 0; i < runs; ++i) {
        for (Task *task : tasks) {
            const long f0 = threadFaults();
            const double t0 = cpuMs();
            task->work();
            task->best = qMin(task->best, cpuMs() - t0);
            const long faults = threadFaults() - f0;
            if (i == 0)
                task->firstFaults = faults;
            else
                task->laterFaults = qMax(task->laterFaults, faults);
            task->release();
        }
    }
}

// Heap in use, counting the large blocks that malloc maps on their own.
size_t heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << QString::fromLocal8Bit(argv[i]).toInt();
    if (sizes.isEmpty())
        sizes = {1000, 10000, 50000, 100000};

    std::printf("%8s %10s %10s %12s %8s\n", "objects", "text kB", "parse ms", "editor+map ms", "ratio");
    double previousMs = 0;
    int previousObjects = 0;
    for (int objects : sizes) {
        const QString text = page(objects);
        const int runs = objects >= 50000 ? 5 : 9;
        int parsed = 0;
        std::unique_ptr<QQmlJS::Engine> engine;
        std::unique_ptr<QQmlJS::Lexer> lexer;
        std::unique_ptr<QQmlJS::Parser> bareParser;
        Task bareTask{[&] {
                          engine.reset(new QQmlJS::Engine);
                          lexer.reset(new QQmlJS::Lexer(engine.get()));
                          bareParser.reset(new QQmlJS::Parser(engine.get()));
                          lexer->setCode(text, 1, true);
                          parsed = bareParser->parse();
                      },
                      [&] {
                          lexer.reset();
                          bareParser.reset();
                          engine.reset();
                      }};
        int mapped = 0;
        double fullParseMs = 0, fullMapMs = 0;
        QString code;
        QVariantList map;
        QMLSourceParser parser;
        Task fullTask{[&] {
                          // What the desktop editor does per build: generateEditor(), getMap().
                          const double t0 = cpuMs();
                          parser.parse(text, 0);
                          code = parser.code;
                          const double t1 = cpuMs();
                          map = parser.objectMap();
                          fullParseMs = t1 - t0;
                          fullMapMs = cpuMs() - t1;
                          mapped = map.size();
                      },
                      [&] {
                          map.clear();
                          code.clear();
                          parser.parse(QString(), 0);
                      }};
        QMLSourceParser parsed2;
        parsed2.parse(text, 0);
        QVariantList map2;
        Task mapTask{[&] { map2 = parsed2.objectMap(); }, [&] { map2.clear(); }};
        bestOf(runs, {&bareTask, &fullTask, &mapTask});
        std::printf(
            "(last full run: parse %.1f + map %.1f ms; map alone %.1f ms; page faults, first run / most of a "
            "later run: parse %ld / %ld, editor+map %ld / %ld, map alone %ld / %ld)\n",
            fullParseMs, fullMapMs, mapTask.best, bareTask.firstFaults, bareTask.laterFaults,
            fullTask.firstFaults, fullTask.laterFaults, mapTask.firstFaults, mapTask.laterFaults);
        const double bare = bareTask.best;
        const double full = fullTask.best;
        if (!parsed || mapped < objects) {
            std::fprintf(stderr, "page of %d objects did not map (%d)\n", objects, mapped);
            return 1;
        }
        std::printf("%8d %10lld %10.1f %12.1f %7.2fx (target <= 2.0x)", mapped,
                    qint64(text.size()) * 2 / 1024, bare, full, full / bare);
        if (previousObjects)
            std::printf("   growth %.2fx for %.0fx objects (target <= %.2fx)", full / previousMs,
                        double(objects) / previousObjects, 1.1 * double(objects) / previousObjects);
        std::printf("\n");
        previousMs = full;
        previousObjects = objects;
    }

    // History: 20 states of a 1 MB page, each after a small edit as the
    // editor makes them (the page text detaches from the held states).
    const size_t before = heapInUse();
    QString text = page(1);
    while (text.size() < 1024 * 1024)
        text += page(100);
    text.truncate(1024 * 1024);
    text.squeeze();
    {
        EditingStateRing ring(20);
        ring.push(text);
        for (int i = 0; i < 40; ++i) {
            text.replace(100 + i, 1, QStringLiteral("Z"));
            ring.push(text);
        }
        const double mb = double(heapInUse() - before) / (1024 * 1024);
        // The page text itself is the newest state.
        std::printf("history: 20 states of a page of %lld kB (UTF-16) hold %.1f MB (limit 50 MB)\n",
                    qint64(text.size()) * 2 / 1024, mb);
    }
    return 0;
}
