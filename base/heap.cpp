#include "base/heap.h"

#include <mutex>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace Heap {

namespace {
std::mutex lock;
qint64 kept = 0;

#if defined(__GLIBC__)
// Setting the trim limit turns off glibc's own adjustment of the size from
// which blocks are mapped one by one; this is the ceiling that adjustment
// would reach, so large buffers (video frames, page texts) stay in the heap
// as they would after their first round.
constexpr int kMmapThreshold = 32 * 1024 * 1024;
#endif
} // namespace

void keepFreedMemory(qint64 bytes)
{
    bytes = qMin(bytes, kMaxKeptBytes);
    const std::lock_guard<std::mutex> guard(lock);
    if (bytes <= kept)
        return;
    kept = bytes;
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
    mallopt(M_TRIM_THRESHOLD, int(bytes));
#endif
}

qint64 keptFreedMemory()
{
    const std::lock_guard<std::mutex> guard(lock);
    return kept;
}

} // namespace Heap
