# Sourced by run.sh: the local cloud stand-in as the default cloud, with its
# state (objects, database, accounts, the demo account) kept under the
# user's data folder. ROOT and the build folder are set by the caller.

democloud_dir() {
  echo "${XDG_DATA_HOME:-$HOME/.local/share}/Velmo/cloudsim"
}

# A random text of letters and digits, for passwords and secrets.
democloud_random() {
  head -c 48 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c "$1"
}

# Quotes a text as a JSON string.
democloud_json() {
  printf '"%s"' "$(printf '%s' "$1" | sed -e 's/\\/\\\\/g' -e 's/"/\\"/g')"
}

# Renders a project's main.qml into a picture; a plain card when it cannot.
democloud_screenshot() { # project-folder picture
  snap="$stage/snapshot.qml"
  sed -e "s#@SOURCE@#file://$1/main.qml#" -e "s#@TARGET@#$2#" "$ROOT/scripts/snapshot.qml" >"$snap"
  QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software timeout 30 /usr/lib/qt5/bin/qmlscene -I "$ROOT/qml" "$snap" \
    >/dev/null 2>&1 || true
  rm -f "$snap"
  [ -s "$2" ] || convert -size 1280x720 xc:'#2c5364' -fill white -gravity center -pointsize 96 \
    -annotate +0+0 "$(basename "$1")" "$2" 2>/dev/null
}

# Fills the stage folder with the objects of a first run: each sample project
# as the demo account's cloud project, as a store archive and its screenshot.
democloud_stage() { # email
  share="$stage/objects/VELMO/users/$1/ShareFolder"
  mkdir -p "$share" "$stage/objects/VELMO/store/projects" "$stage/objects/VELMO/store/screenshots"
  for dir in "$ROOT"/examples/*/; do
    dir=${dir%/}
    name=$(basename "$dir")
    [ -f "$dir/main.qml" ] || continue
    case "$name" in
      *'$'* | *'#'* | *'['* | *']'*) echo "skipped the sample $name: its name cannot be a database key" >&2; continue ;;
    esac
    mkdir -p "$share/$name"
    cp -R "$dir/." "$share/$name/"
    (cd "$share/$name" && find . -type f ! -name dirmap ! -name revision | sed 's#^\./##' | sort |
      sed 's/$/ 0/' >dirmap)
    (cd "$ROOT/examples" && zip -qr "$stage/objects/VELMO/store/projects/$name.zip" "$name")
    democloud_screenshot "$dir" "$stage/objects/VELMO/store/screenshots/$name.jpg"
    key=$(printf '%s' "$name" | tr -d '.')
    records="$records${records:+,}$(democloud_json "Users/$(printf '%s' "$1" | tr -d '.')/Projects/$key"):{\"revision\":0}"
    records="$records,$(democloud_json "Store/Projects/Samples/$name"):{\"Folder\":\"VELMO/store/projects/\"}"
  done
}

# Starts the stand-in (seeding it on the first run), points VELMO_CONFIG at
# it and prints where it listens and the demo account.
democloud_start() { # build-folder
  state=$(democloud_dir)
  mkdir -p "$state"
  chmod 700 "$state"
  sim="$1/tools/cloudsim/cloudsim"
  conf="$state/velmo.conf"
  mask=$(umask)
  umask 077 # the secrets, the password and the configuration are the user's alone
  if [ ! -s "$state/secrets" ]; then
    printf 'dbSecret=%s\napiKey=%s\n' "$(democloud_random 40)" "$(democloud_random 39)" >"$state/secrets.tmp"
    mv "$state/secrets.tmp" "$state/secrets"
  fi
  dbsecret=$(sed -n 's/^dbSecret=//p' "$state/secrets")
  apikey=$(sed -n 's/^apiKey=//p' "$state/secrets")
  email=demo@velmo.test
  seeded=yes
  [ -s "$state/demo-account" ] || seeded=
  stage=$(mktemp -d "${TMPDIR:-/tmp}/velmo-seed.XXXXXX")
  records=
  set -- --state-dir "$state/data" --port-file "$stage/port" --print-config
  account=
  if [ -z "$seeded" ]; then
    password=$(democloud_random 16)
    democloud_stage "$email"
    set -- "$@" --import "$stage/objects"
    account="$email:$password"
  fi
  # Secrets through the environment: a command line is visible to every user.
  if [ -n "$account" ]; then
    CLOUDSIM_DB_SECRET=$dbsecret CLOUDSIM_API_KEY=$apikey CLOUDSIM_USER=$account \
      "$sim" "$@" >"$conf.tmp" 2>"$state/cloudsim.log" &
  else
    CLOUDSIM_DB_SECRET=$dbsecret CLOUDSIM_API_KEY=$apikey "$sim" "$@" >"$conf.tmp" 2>"$state/cloudsim.log" &
  fi
  CLOUDSIM_PID=$!
  i=0
  while [ ! -s "$stage/port" ] && [ $i -lt 200 ] && kill -0 "$CLOUDSIM_PID" 2>/dev/null; do
    sleep 0.05
    i=$((i + 1))
  done
  if [ ! -s "$stage/port" ]; then
    echo "The cloud stand-in did not start; see $state/cloudsim.log" >&2
    rm -rf "$stage"
    umask "$mask"
    return 1
  fi
  port=$(cat "$stage/port")
  base="http://127.0.0.1:$port"
  while [ "$(grep -c '^apiKey=' "$conf.tmp")" -eq 0 ] && [ $i -lt 300 ]; do sleep 0.05; i=$((i + 1)); done
  mv "$conf.tmp" "$conf"
  if [ -z "$seeded" ]; then
    # The database records of the samples and the store catalogue, in one update.
    # (the URL carries the secret, so it goes to curl on its input, not its command line)
    if [ -n "$records" ] && ! printf 'url = "%s"\n' "$base/.json?auth=$dbsecret" |
      curl -sf -o /dev/null -X PATCH -d "{$records}" -K -; then
      echo "Could not seed the cloud stand-in" >&2
      rm -rf "$stage"
      umask "$mask"
      return 1
    fi
    printf 'email=%s\npassword=%s\n' "$email" "$password" >"$state/demo-account"
  fi
  rm -rf "$stage"
  umask "$mask"
  password=$(sed -n 's/^password=//p' "$state/demo-account")
  export VELMO_CONFIG="$conf"
  echo "Cloud stand-in on $base (state in $state); sign in as $email, password $password"
}

# Process ids of the players that run with this configuration: a player that
# restarts itself (after signing in) goes on in a new, detached process.
democloud_players() { # program
  for e in /proc/[0-9]*/environ; do
    pid=${e#/proc/}
    pid=${pid%/environ}
    [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$1" ] || continue
    tr '\0' '\n' <"$e" 2>/dev/null | grep -qxF "VELMO_CONFIG=$VELMO_CONFIG" && echo "$pid"
  done
  return 0
}

# Runs the player and returns when neither it nor a restarted one is left.
democloud_run() { # program args...
  program=$1
  "$@" || true
  while [ -n "$(democloud_players "$program")" ]; do sleep 1; done
}

democloud_stop() {
  [ -n "${CLOUDSIM_PID:-}" ] || return 0
  kill "$CLOUDSIM_PID" 2>/dev/null || true
  wait "$CLOUDSIM_PID" 2>/dev/null || true
  CLOUDSIM_PID=
}
