#!/bin/sh
# Installs what is needed, builds, and runs every test; then runs the native
# tests again in an AddressSanitizer + UndefinedBehaviorSanitizer build.
ROOT=$(cd "$(dirname "$0")" && pwd)
. "$ROOT/scripts/common.sh"
install_packages
jobs=$(nproc)
build "$ROOT/build"
(cd "$ROOT/build" && ctest --output-on-failure -j "$jobs" "$@")
build "$ROOT/build-asan" -DVELMO_SANITIZE=ON -DVELMO_BUILD_BENCH=OFF
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd "$ROOT/build-asan" && ctest --output-on-failure -j "$jobs" -LE 'qml|gl' "$@")
