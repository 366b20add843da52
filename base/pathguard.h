#pragma once

#include <QString>

// The one containment check for paths that come from outside the process
// (archive entries, cloud file maps, peer names, database values, typed
// project names).
namespace PathGuard {

// A relative path with no empty-root, "..", drive letter, backslash or
// control character; "." segments are allowed and dropped.
bool isSafeRelative(const QString &relative);

// Resolves `relative` inside `root`. Returns the absolute cleaned path, or
// an empty string (with a log line naming `what`) when the path is unsafe or
// would leave `root` through a symbolic link.
QString resolveInside(const QString &root, const QString &relative, const char *what = "path");

// A plain folder name: not empty, not "." or "..", no "/", "\" or control characters.
bool isPlainName(const QString &name);

}
