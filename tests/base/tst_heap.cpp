#include "base/heap.h"

#include <QTest>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define VELMO_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMO_OWN_ALLOCATOR 1
#endif
#endif

namespace {

long minorFaults()
{
    rusage usage;
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

constexpr size_t kBlock = 4096;

// Takes `bytes` in page-sized blocks, writes them, frees them all (newest
// last, so the heap's top is free at the end) and returns the page faults.
long round(size_t bytes)
{
    const long before = minorFaults();
    std::vector<char *> blocks;
    for (size_t done = 0; done < bytes; done += kBlock) {
        blocks.push_back(static_cast<char *>(std::malloc(kBlock)));
        std::memset(blocks.back(), 1, kBlock);
    }
    for (char *block : blocks)
        std::free(block);
    return minorFaults() - before;
}

} // namespace

class TstHeap : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
#if !defined(__GLIBC__) || defined(VELMO_OWN_ALLOCATOR)
        QSKIP("the heap settings are those of glibc's allocator");
#endif
    }

    // Freed memory up to the amount asked for stays with the process: a
    // second round of the same work takes no fresh pages. Asking for less
    // afterwards changes nothing.
    void freedMemoryServesTheNextRound_data()
    {
        QTest::addColumn<qint64>("keep");
        QTest::addColumn<qint64>("work");
        QTest::newRow("16 MB kept, 8 MB worked") << qint64(16 << 20) << qint64(8 << 20);
        QTest::newRow("then 1 MB asked, 12 MB worked") << qint64(1 << 20) << qint64(12 << 20);
        QTest::newRow("64 MB kept, 48 MB worked") << qint64(64 << 20) << qint64(48 << 20);
    }
    void freedMemoryServesTheNextRound()
    {
        QFETCH(qint64, keep);
        QFETCH(qint64, work);
        Heap::keepFreedMemory(keep);
        QVERIFY(Heap::keptFreedMemory() >= keep);
        const long pages = long(work / qint64(kBlock));
        const long first = round(size_t(work));
        const long second = round(size_t(work));
        qInfo("page faults: first round %ld, second %ld, of %ld pages", first, second, pages);
        QVERIFY2(second < pages / 20, qPrintable(QString::number(second)));
    }

    void theAmountIsBounded()
    {
        Heap::keepFreedMemory(qint64(8) << 30);
        QCOMPARE(Heap::keptFreedMemory(), Heap::kMaxKeptBytes);
        Heap::keepFreedMemory(1);
        QCOMPARE(Heap::keptFreedMemory(), Heap::kMaxKeptBytes);
    }
};

QTEST_APPLESS_MAIN(TstHeap)
#include "tst_heap.moc"
