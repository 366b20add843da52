#pragma once

#include <QtGlobal>

// The heap's hold on freed memory, for work that frees and re-takes large
// amounts (a page parsed again on every edit): memory given back to the
// system between two rounds is taken fresh, page by page, on the next one.
namespace Heap {

// Freed memory up to `bytes` (at most kMaxKeptBytes) stays with the process
// instead of going back to the system. Only ever raises the amount; a no-op
// where the C library offers no such setting.
void keepFreedMemory(qint64 bytes);

// The most that keepFreedMemory holds back.
constexpr qint64 kMaxKeptBytes = qint64(512) * 1024 * 1024;

// What keepFreedMemory currently holds back (0 until it is first called).
qint64 keptFreedMemory();

} // namespace Heap
