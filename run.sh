#!/bin/sh
# Installs what is needed, builds, puts the sample project into an empty
# work folder and starts the player; without a cloud configuration it starts
# the local cloud stand-in for the player and stops it again afterwards.
ROOT=$(cd "$(dirname "$0")" && pwd)
case "${1:-}" in
  -h | --help)
    cat <<'USAGE'
Usage: ./run.sh [player options]

Installs the missing packages, builds into build/ and starts the player.

Cloud services: with VELMO_CONFIG set, or a velmo.conf beside the program
(build/velmo.conf), the player uses that configuration and nothing else is
started. Without one, the local cloud stand-in (tools/cloudsim) is started
on 127.0.0.1 for as long as the player runs, with its state kept in
${XDG_DATA_HOME:-~/.local/share}/Velmo/cloudsim, so accounts, projects and
players survive restarts. On the first run it is seeded with a demo account
(its password generated and kept in that folder), the sample projects of
examples/ as the account's cloud projects, and a store catalogue of them.
One line tells where the stand-in listens and the account to sign in with.
USAGE
    exit 0
    ;;
esac
. "$ROOT/scripts/common.sh"
. "$ROOT/scripts/democloud.sh"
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
if [ -n "${VELMO_CONFIG:-}" ] || [ -f "$ROOT/build/velmo.conf" ]; then
  exec "$ROOT/build/velmo" "$@"
fi
trap democloud_stop EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
democloud_start "$ROOT/build"
democloud_run "$(readlink -f "$ROOT/build/velmo")" "$@"
