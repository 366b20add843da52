#!/bin/sh
# Runs one test with its own HOME and XDG folders, headless.
# Usage: run-test.sh [--gl] command args...
set -u
gl=0
if [ "${1:-}" = "--gl" ]; then gl=1; shift; fi
tmp=$(mktemp -d "${TMPDIR:-/tmp}/velmo-test.XXXXXX")
trap 'rm -rf "$tmp"' EXIT INT TERM
mkdir -p "$tmp/home" "$tmp/config" "$tmp/data" "$tmp/cache" "$tmp/runtime"
chmod 700 "$tmp/runtime"
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/data" \
       XDG_CACHE_HOME="$tmp/cache" XDG_RUNTIME_DIR="$tmp/runtime" VELMO_TEST_TMP="$tmp"
export VELMO_CONFIG="${VELMO_CONFIG:-$tmp/velmo.conf}"
export QML_DISK_CACHE_PATH="$tmp/cache/qml"
if [ "$gl" = 1 ]; then
  unset QT_QPA_PLATFORM
  export QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1
  exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" "$@"
else
  export QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software
  "$@"
fi
