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
  for example in "$ROOT"/examples/*/; do
    cp -r "$example" "$work/"
  done
  echo "Installed the sample projects into $work"
  # Make it the current project unless the user already chose one.
  conf="${XDG_CONFIG_HOME:-$HOME/.config}/Velmo/Velmo.conf"
  if ! grep -q '^lastProject=.' "$conf" 2>/dev/null; then
    mkdir -p "$(dirname "$conf")"
    if grep -q '^lastProject=' "$conf" 2>/dev/null; then
      sed -i 's/^lastProject=.*/lastProject=Welcome/' "$conf"
    elif grep -q '^\[General\]' "$conf" 2>/dev/null; then
      sed -i 's/^\[General\]/[General]\nlastProject=Welcome/' "$conf"
    else
      printf '[General]\nlastProject=Welcome\n' >> "$conf"
    fi
  fi
fi
exec "$ROOT/build/velmo" "$@"
