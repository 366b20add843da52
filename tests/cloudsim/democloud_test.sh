#!/bin/sh
# The stand-in as run.sh starts it without a configuration: seeded once under
# the user's data folder, the same account and data on the next start.
# Usage: democloud_test.sh <source folder> <build folder>
set -u
ROOT=$1
build=$2
home=$(mktemp -d "${TMPDIR:-/tmp}/democloud.XXXXXX")
trap 'democloud_stop; rm -rf "$home"' EXIT INT TERM
export HOME="$home" XDG_DATA_HOME="$home/data"
unset VELMO_CONFIG
. "$ROOT/scripts/democloud.sh"

fails=0
check() { # name expected actual
  if [ "$2" = "$3" ]; then echo "ok   $1"; else echo "FAIL $1: expected [$2] got [$3]"; fails=$((fails + 1)); fi
}
contains() { # name needle haystack
  case "$3" in *"$2"*) echo "ok   $1" ;; *) echo "FAIL $1: [$2] not in [$3]"; fails=$((fails + 1)) ;; esac
}
conf() { sed -n "s#^$1=##p" "$VELMO_CONFIG"; }
signin() { # password
  curl -s -H 'Content-Type: application/json' \
    -d "{\"email\":\"demo@velmo.test\",\"password\":\"$1\",\"returnSecureToken\":true}" \
    "$(conf url | tail -1)/identitytoolkit/v3/relyingparty/verifyPassword?key=$(conf apiKey)"
}

democloud_start "$build" >"$home/out" 2>&1 || { echo "FAIL start"; cat "$home/out"; exit 1; }
line=$(tail -1 "$home/out")
contains "one line: where and who" "sign in as demo@velmo.test, password " "$line"
state="$XDG_DATA_HOME/Velmo/cloudsim"
check "configuration under the data folder" "$state/velmo.conf" "$VELMO_CONFIG"
password=$(sed -n 's/^password=//p' "$state/demo-account")
check "password: generated, 16 characters" 16 "${#password}"
check "the password file is the user's alone" "-rw-------" "$(ls -l "$state/demo-account" | cut -c1-10)"
contains "the demo account signs in" '"registered":true' "$(signin "$password")"
dburl=$(sed -n '/^\[database\]/,/^\[/s#^url=##p' "$VELMO_CONFIG")
secret=$(conf secret)
catalogue=$(curl -s "${dburl}Store/Projects.json?auth=$secret")
names=$(cd "$ROOT/examples" && for d in */; do [ -f "$d/main.qml" ] && printf '%s ' "${d%/}"; done)
for name in $names; do
  contains "store entry $name" "\"$name\":{\"Folder\":\"VELMO/store/projects/\"}" "$catalogue"
  check "cloud project record $name" '{"revision":0}' "$(curl -s "${dburl}Users/demo@velmotest/Projects/$name.json?auth=$secret")"
done
objects=$(curl -s "$(sed -n '/^\[storage\]/,/^\[/s#^apiHost=##p' "$VELMO_CONFIG")/__control/objects")
for name in $names; do
  contains "archive $name" "\"VELMO/store/projects/$name.zip\"" "$objects"
  contains "screenshot $name" "\"VELMO/store/screenshots/$name.jpg\"" "$objects"
  contains "cloud dirmap $name" "\"VELMO/users/demo@velmo.test/ShareFolder/$name/dirmap\"" "$objects"
done
democloud_stop

# A second start: no new seed, the same account, a record written before survives.
democloud_start "$build" >/dev/null 2>&1 || { echo "FAIL restart"; exit 1; }
check "same password after a restart" "$password" "$(sed -n 's/^password=//p' "$state/demo-account")"
contains "the account survives a restart" '"registered":true' "$(signin "$password")"
dburl=$(sed -n '/^\[database\]/,/^\[/s#^url=##p' "$VELMO_CONFIG")
check "the catalogue survives a restart" "$catalogue" "$(curl -s "${dburl}Store/Projects.json?auth=$(conf secret)")"
democloud_stop

[ $fails -eq 0 ] || { echo "$fails check(s) failed"; exit 1; }
echo "all checks passed"
