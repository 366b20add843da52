#pragma once

#include <QString>

// The folder for files arriving over links. Each process uses its own
// sub-folder, guarded by a lock file, so leftovers of processes that ended
// can be removed without touching a running player's files.
namespace LanTemp {

// This process's folder (created on first use, leftovers swept then).
QString folder();
// Base folder for the sub-folders; tests point it elsewhere before first use.
void setBase(const QString &base);
// Removes this process's folder and its lock (at shutdown).
void release();

} // namespace LanTemp
