#!/bin/sh
# Fails when native code reaches past its floor: an area includes an area
# that is not below it, a lower area names VAPI, or a dependency that one
# area owns (Qt's private QML headers, the open meta-object also in tables, QuaZip, libtomcrypt, Qt Multimedia)
# shows up elsewhere. Usage: check-layering.sh [source root]
root=${1:-$(dirname "$0")/..}
cd "$root" || exit 2

floor() {
  case $1 in
    base) echo 0 ;;
    tables|sourcemodel|highlight|gcloud|lan|video) echo 1 ;;
    api) echo 2 ;;
    app) echo 3 ;;
    *) echo - ;;
  esac
}

out=$(mktemp) || exit 2
for area in base tables sourcemodel highlight gcloud lan video api app; do
  [ -d "$area" ] || continue
  mine=$(floor "$area")
  for f in $(find "$area" -name '*.h' -o -name '*.cpp' | sort); do
    grep -n '^[[:space:]]*#[[:space:]]*include' "$f" | while IFS= read -r line; do
      target=$(echo "$line" | sed -n 's/.*include[[:space:]]*["<]\([^">]*\)[">].*/\1/p')
      case $target in
        private/qqmlopenmetaobject_p.h) case $area in sourcemodel|tables) ;; *) echo "$f: $line (Qt private headers belong to sourcemodel and tables)" ;; esac ;;
        private/*) [ "$area" = sourcemodel ] || echo "$f: $line (Qt private headers belong to sourcemodel)" ;;
        quazip*|JlCompress*) [ "$area" = api ] || echo "$f: $line (QuaZip belongs to api)" ;;
        tomcrypt*|tommath*) [ "$area" = gcloud ] || echo "$f: $line (libtomcrypt belongs to gcloud)" ;;
      esac
      case $target in
        ../*|*/../*) echo "$f: $line (climbs out of its folder)" ;;
      esac
      other=${target%%/*}
      [ "$other" = "$target" ] && continue
      theirs=$(floor "$other")
      [ "$theirs" = - ] && continue
      if [ "$other" != "$area" ] && { [ "$theirs" -ge "$mine" ]; }; then
        echo "$f: $line (floor $mine includes floor $theirs)"
      fi
    done
    case $area in
      api|app) ;;
      *) grep -n '\bVAPI\b' "$f" | sed "s|^|$f: names VAPI: |" ;;
    esac
    case $area in
      video) ;;
      *) grep -n '#[[:space:]]*include[[:space:]]*<Q\(Media\|AbstractVideo\|Video\|Camera\|Audio\|tMultimedia\)' "$f" | sed "s|^|$f: Qt Multimedia belongs to video: |" ;;
    esac
  done
done > "$out" 2>&1
if [ -s "$out" ]; then
  cat "$out"
  rm -f "$out"
  exit 1
fi
rm -f "$out"
echo "layering: every include points down"
