#!/bin/sh
# Fails when a QML module reaches past its floor. GUI stands on the native
# API (Velmo.Native) only; Editor on nothing of ours; Components on GUI and
# Editor; the pages (Brontelle) on the native API and all three. An import,
# a script import, an import inside generated source text, a resource URL
# or a relative path into another module's folder each count; font/ and
# images/ are shared assets. Usage: check-qml-floors.sh [source root]
root=${1:-$(dirname "$0")/..}
cd "$root/qml/Velmo" || exit 2

out=$(mktemp) || exit 2
for floor in GUI Editor Components Brontelle; do
  [ -d "$floor" ] || continue
  find "$floor" -type f \( -name '*.qml' -o -name '*.js' \) | sort
done | while IFS= read -r f; do
  awk -v f="$f" -v mine="${f%%/*}" '
    BEGIN {
      n = split("GUI:Native Components:GUI Components:Editor Brontelle:Native Brontelle:GUI Brontelle:Editor Brontelle:Components", a, " ")
      for (i = 1; i <= n; i++) ok[a[i]] = 1
      asset["font"] = 1; asset["images"] = 1
    }
    function report(why) {
      t = $0; sub(/^[ \t]+/, "", t)
      printf "%s:%d: %s (%s)\n", f, FNR, t, why
    }
    function check(other) {
      if (other == mine || other in asset || (mine ":" other) in ok)
        return
      report(mine " must not use " other)
    }
    {
      t = $0; sub(/^[ \t]+/, "", t)
      if (t ~ /^\/\// || t ~ /^\/?\*/)
        next
      s = $0
      while (match(s, /import[ \t]+Velmo\.[A-Za-z_]+/)) {
        m = substr(s, RSTART, RLENGTH); sub(/.*Velmo\./, "", m)
        check(m)
        s = substr(s, RSTART + RLENGTH)
      }
      s = $0
      while (match(s, /(qrc:\/*|:\/+)Velmo\/[A-Za-z_]+/)) {
        m = substr(s, RSTART, RLENGTH); sub(/.*Velmo\//, "", m)
        check(m)
        s = substr(s, RSTART + RLENGTH)
      }
      # A relative path is read from the folder of the file: "../" from a
      # sub-folder of a module stays inside the module.
      s = $0
      depth = gsub(/\//, "/", f)
      while (match(s, /["\047](\.\.\/)+[A-Za-z_.]*/)) {
        m = substr(s, RSTART + 1, RLENGTH - 1)
        ups = 0
        while (substr(m, 1, 3) == "../") {
          ups++
          m = substr(m, 4)
        }
        if (ups > depth || (ups == depth && (m == "" || m ~ /^\./)))
          report("climbs out of qml/Velmo")
        else if (ups == depth)
          check(m)
        s = substr(s, RSTART + RLENGTH)
      }
    }' "$f"
done > "$out" 2>&1
if [ -s "$out" ]; then
  cat "$out"
  rm -f "$out"
  exit 1
fi
rm -f "$out"
echo "qml floors: every import points down"
