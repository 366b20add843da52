#!/bin/sh
# Installs what is needed, builds, puts the sample project into an empty
# work folder and starts the player.
ROOT=$(cd "$(dirname "$0")" && pwd)
. "$ROOT/scripts/common.sh"
install_packages
build "$ROOT/build"
work="${XDG_DATA_HOME:-$HOME/.local/share}/Velmo/Velmo/Brontelle/Work"
mkdir -p "$work"
if [ -z "$(ls -A "$work")" ]; then
  cp -r "$ROOT/examples/Welcome" "$work/"
  echo "Installed the sample project into $work"
fi
exec "$ROOT/build/velmo" "$@"
