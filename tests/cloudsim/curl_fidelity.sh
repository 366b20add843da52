#!/bin/sh
# The stand-in checked with clients nobody here wrote: curl for the requests
# and openssl for every signature, following the services' documented examples.
# Usage: curl_fidelity.sh <cloudsim executable> <test key dir>
set -u
sim=$1
keys=$2
tmp=$(mktemp -d "${TMPDIR:-/tmp}/cloudsim-curl.XXXXXX")
pid=
cleanup() { [ -n "$pid" ] && kill "$pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$tmp"; }
trap cleanup EXIT INT TERM

"$sim" --port-file "$tmp/port" --user "known@example.test:correct-horse" --keep-alive-ms 300 \
  >"$tmp/stdout" 2>"$tmp/stderr" &
pid=$!
i=0
while [ ! -s "$tmp/port" ] && [ $i -lt 100 ]; do sleep 0.05; i=$((i + 1)); done
[ -s "$tmp/port" ] || { echo "cloudsim did not start"; cat "$tmp/stderr"; exit 1; }
base="http://127.0.0.1:$(cat "$tmp/port")"
info=$(curl -s "$base/__control/info")
field() { printf '%s' "$info" | sed -n "s/.*\"$1\":\"\\([^\"]*\\)\".*/\\1/p"; }
bucket=$(field bucket)
email=$(field serviceAccountEmail)
secret=$(field databaseSecret)
apikey=$(field apiKey)
dl=$(field downloadUrl)
key="$keys/test-only-service-account.pem"

fails=0
check() { # name expected actual
  if [ "$2" = "$3" ]; then echo "ok   $1"; else echo "FAIL $1: expected [$2] got [$3]"; fails=$((fails + 1)); fi
}
contains() { # name needle haystack
  case "$3" in *"$2"*) echo "ok   $1" ;; *) echo "FAIL $1: [$2] not in [$3]"; fails=$((fails + 1)) ;; esac
}
status() { curl -s -o /dev/null -w '%{http_code}' "$@"; }
b64url() { openssl base64 -A | tr '+/' '-_' | tr -d '='; }

# --- token endpoint: JWT bearer grant, signed by openssl
now=$(date +%s)
jwt() { # iat exp scope
  h=$(printf '{"alg":"RS256","typ":"JWT"}' | b64url)
  c=$(printf '{"aud":"%s","exp":%s,"iat":%s,"iss":"%s","scope":"%s"}' "$base/oauth2/v4/token" "$2" "$1" "$email" "$3" | b64url)
  s=$(printf '%s.%s' "$h" "$c" | openssl dgst -sha256 -sign "$key" | b64url)
  printf '%s.%s.%s' "$h" "$c" "$s"
}
grant='urn%3Aietf%3Aparams%3Aoauth%3Agrant-type%3Ajwt-bearer'
scope="https://www.googleapis.com/auth/devstorage.read_write"
reply=$(curl -s -d "grant_type=$grant&assertion=$(jwt $now $((now + 3600)) "$scope")" "$base/oauth2/v4/token")
token=$(printf '%s' "$reply" | sed -n 's/.*"access_token":"\([^"]*\)".*/\1/p')
contains "token issued" '"token_type":"Bearer"' "$reply"
contains "token lifetime" '"expires_in":3599' "$reply"
check "token with 30 min lifetime" 200 "$(status -d "grant_type=$grant&assertion=$(jwt $now $((now + 1800)) "$scope")" "$base/oauth2/v4/token")"
check "scope on another host refused" 400 "$(status -d "grant_type=$grant&assertion=$(jwt $now $((now + 3600)) "$base/auth/devstorage.read_write")" "$base/oauth2/v4/token")"
check "token with 2 h lifetime refused" 400 "$(status -d "grant_type=$grant&assertion=$(jwt $now $((now + 7200)) "$scope")" "$base/oauth2/v4/token")"
bad=$(jwt $now $((now + 3600)) "$scope" | sed 's/\.[^.]*$/.AAAA/')
contains "bad signature refused" 'Invalid JWT Signature.' "$(curl -s -d "grant_type=$grant&assertion=$bad" "$base/oauth2/v4/token")"
contains "wrong grant type refused" 'unsupported_grant_type' "$(curl -s -d "grant_type=password&assertion=x" "$base/oauth2/v4/token")"

# --- storage JSON API, as in its curl examples
printf 'hello, bucket\n' > "$tmp/hello.txt"
obj='VELMO/store/projects/spring menu.zip'
enc='VELMO%2Fstore%2Fprojects%2Fspring%20menu.zip'
up=$(curl -s -X POST --data-binary @"$tmp/hello.txt" -H "Authorization: Bearer $token" -H "Content-Type: text/plain" \
  "$base/upload/storage/v1/b/$bucket/o?uploadType=media&name=$enc")
contains "upload returns the object resource" "\"name\":\"$obj\"" "$up"
contains "upload size" '"size":"14"' "$up"
check "download alt=media" "hello, bucket" "$(curl -s -H "Authorization: Bearer $token" "$base/storage/v1/b/$bucket/o/$enc?alt=media")"
check "unencoded slash is another path" 404 "$(status -H "Authorization: Bearer $token" "$base/storage/v1/b/$bucket/o/VELMO/store/projects/spring%20menu.zip?alt=media")"
check "download without token" 401 "$(status "$base/storage/v1/b/$bucket/o/$enc?alt=media")"
check "download with unknown token" 401 "$(status -H "Authorization: Bearer nope" "$base/storage/v1/b/$bucket/o/$enc?alt=media")"
check "missing object" 404 "$(status -H "Authorization: Bearer $token" "$base/storage/v1/b/$bucket/o/VELMO%2Fnothing?alt=media")"
check "range download" "hello" "$(curl -s -H "Range: bytes=0-4" -H "Authorization: Bearer $token" "$base/storage/v1/b/$bucket/o/$enc?alt=media")"
curl -s -o /dev/null -X POST --data-binary 'x' -H "Authorization: Bearer $token" "$base/upload/storage/v1/b/$bucket/o?uploadType=media&name=VELMO%2Fstore%2Fscreenshots%2Fa.jpg"
list=$(curl -s -H "Authorization: Bearer $token" "$base/storage/v1/b/$bucket/o?delimiter=/&prefix=VELMO%2Fstore%2F")
contains "list prefixes" '"prefixes":["VELMO/store/projects/","VELMO/store/screenshots/"]' "$list"

# integrity: the resource's hashes and x-goog-hash agree with openssl's MD5
md5=$(openssl dgst -md5 -binary "$tmp/hello.txt" | openssl base64 -A)
contains "resource md5Hash" "\"md5Hash\":\"$md5\"" "$(curl -s -H "Authorization: Bearer $token" "$base/storage/v1/b/$bucket/o/$enc")"
hdrs=$(curl -s -D - -o /dev/null -H "Authorization: Bearer $token" "$base/storage/v1/b/$bucket/o/$enc?alt=media" | tr -d '\r')
contains "x-goog-hash md5" "md5=$md5" "$hdrs"
contains "x-goog-hash crc32c" "crc32c=" "$hdrs"
contains "stored encoding" "x-goog-stored-content-encoding: identity" "$(printf '%s' "$hdrs" | tr 'A-Z' 'a-z')"

# a multipart upload as the client libraries send it, written by curl
printf '{"name":"multi/part.txt","contentType":"text/plain"}' > "$tmp/meta.json"
mp=$(curl -s -X POST -H "Authorization: Bearer $token" -H "Content-Type: multipart/related" \
  -F "metadata=@$tmp/meta.json;type=application/json" -F "file=@$tmp/hello.txt;type=text/plain" \
  "$base/upload/storage/v1/b/$bucket/o?uploadType=multipart")
contains "multipart upload" '"name":"multi/part.txt"' "$mp"
check "multipart upload arrives whole" "hello, bucket" "$(curl -s -H "Authorization: Bearer $token" "$base/storage/v1/b/$bucket/o/multi%2Fpart.txt?alt=media")"

# page tokens are standard Base64: sent raw, "+" reads as a blank
curl -s -o /dev/null -d '{"listPageSize":1}' "$base/__control/settings"
tok=$(curl -s -H "Authorization: Bearer $token" "$base/storage/v1/b/$bucket/o" | sed -n 's/.*"nextPageToken":"\([^"]*\)".*/\1/p')
encoded=$(printf '%s' "$tok" | sed -e 's/+/%2B/g' -e 's/\//%2F/g' -e 's/=/%3D/g')
check "page token, percent-encoded" 200 "$(status -H "Authorization: Bearer $token" "$base/storage/v1/b/$bucket/o?pageToken=$encoded")"
check "page token, sent raw" 400 "$(status -H "Authorization: Bearer $token" "$base/storage/v1/b/$bucket/o?pageToken=$tok")"
curl -s -o /dev/null -d '{"listPageSize":1000}' "$base/__control/settings"

# bodies as curl sends them: chunked, and large with "Expect: 100-continue"
head -c 3000000 /dev/urandom > "$tmp/big.bin"
check "chunked upload" 200 "$(status -X POST -H "Transfer-Encoding: chunked" --data-binary @"$tmp/big.bin" -H "Authorization: Bearer $token" "$base/upload/storage/v1/b/$bucket/o?uploadType=media&name=chunked")"
curl -s -o "$tmp/back.bin" -H "Authorization: Bearer $token" "$base/storage/v1/b/$bucket/o/chunked?alt=media"
check "chunked upload arrives whole" 0 "$(cmp -s "$tmp/big.bin" "$tmp/back.bin"; echo $?)"
check "upload after 100-continue" 200 "$(status -X POST -H "Expect: 100-continue" --data-binary @"$tmp/big.bin" -H "Authorization: Bearer $token" "$base/upload/storage/v1/b/$bucket/o?uploadType=media&name=expect")"
curl -s -o "$tmp/back.bin" -H "Authorization: Bearer $token" "$base/storage/v1/b/$bucket/o/expect?alt=media"
check "100-continue upload arrives whole" 0 "$(cmp -s "$tmp/big.bin" "$tmp/back.bin"; echo $?)"

# faults as curl sees them
media="$base/storage/v1/b/$bucket/o/chunked?alt=media"
fault() { curl -s -o /dev/null -X DELETE "$base/__control/faults"; curl -s -o /dev/null -d "$1" "$base/__control/faults"; }
fault '{"route":"download","kind":"cut","bytes":1000}'
curl -s -o "$tmp/cut.bin" -H "Authorization: Bearer $token" "$media"
check "cut: curl reports a partial transfer" 18 $?
check "cut: 1000 bytes arrive" 1000 "$(wc -c < "$tmp/cut.bin" | tr -d ' ')"
fault '{"route":"download","kind":"reset"}'
curl -s -o /dev/null -H "Authorization: Bearer $token" "$media"
check "reset: connection reset" 56 $?
fault '{"route":"download","kind":"hang"}'
curl -s -o /dev/null --max-time 1 -H "Authorization: Bearer $token" "$media"
check "hang: curl times out" 28 $?
fault '{"route":"download","kind":"status","status":503,"times":1}'
check "status 503 once" "503 200" "$(status -H "Authorization: Bearer $token" "$media") $(status -H "Authorization: Bearer $token" "$media")"
fault '{"route":"download","kind":"redirect","location":"/elsewhere","times":1}'
check "redirect" "307 /elsewhere" "$(curl -s -o /dev/null -w '%{http_code} %{redirect_url}' -H "Authorization: Bearer $token" "$media" | sed "s#$base##")"
fault '{"route":"download","kind":"trickle","bytes":50,"intervalMs":20,"times":1}'
printf 'twelve bytes' | curl -s -o /dev/null -X POST --data-binary @- -H "Authorization: Bearer $token" "$base/upload/storage/v1/b/$bucket/o?uploadType=media&name=small"
check "trickle: slow and whole" "12 ok" "$(curl -s -w ' %{time_total}' -H "Authorization: Bearer $token" "$base/storage/v1/b/$bucket/o/small?alt=media" | awk '{ print length($1) + length($2) + 1, ($3 > 0.04 ? "ok" : "fast") }')"
curl -s -o /dev/null -X DELETE "$base/__control/faults"

# --- V2 signed URL, signed by openssl
exp=$((now + 600))
sign() { printf 'GET\n\n\n%s\n/%s/%s' "$1" "$bucket" "$2" | openssl dgst -sha256 -sign "$key" | openssl base64 -A |
  sed -e 's/+/%2B/g' -e 's/\//%2F/g' -e 's/=/%3D/g'; }
path='VELMO/store/projects/spring%20menu.zip'
url="$dl/$bucket/$path?GoogleAccessId=$email&Expires=$exp&Signature=$(sign $exp "$path")"
check "signed URL" "hello, bucket" "$(curl -s "$url")"
check "signed URL on the API host" 404 "$(status "$base/$bucket/$path?GoogleAccessId=$email&Expires=$exp&Signature=$(sign $exp "$path")")"
check "signed URL, other object" 403 "$(status "$dl/$bucket/VELMO/store/screenshots/a.jpg?GoogleAccessId=$email&Expires=$exp&Signature=$(sign $exp "$path")")"
old=$((now - 5))
check "signed URL expired" 403 "$(status "$dl/$bucket/$path?GoogleAccessId=$email&Expires=$old&Signature=$(sign $old "$path")")"

# --- realtime database REST, as in its curl examples
db="$base"
q="auth=$secret"
check "PUT" '{"first":"Jack","last":"Sparrow"}' "$(curl -s -X PUT -d '{ "first": "Jack", "last": "Sparrow" }' "$db/users/jack/name.json?$q")"
check "PATCH" '{"last":"Jones"}' "$(curl -s -X PATCH -d '{"last":"Jones"}' "$db/users/jack/name/.json?$q")"
check "GET" '{"first":"Jack","last":"Jones"}' "$(curl -s "$db/users/jack/name.json?$q")"
contains "POST push id" '{"name":"-' "$(curl -s -X POST -d '{"user_id" : "jack", "text" : "Ahoy!"}' "$db/message_list.json?$q")"
check "method override" '{"last":"Smith"}' "$(curl -s -X POST -H "X-HTTP-Method-Override: PATCH" -d '{"last":"Smith"}' "$db/users/jack/name.json?$q")"
check "DELETE" 'null' "$(curl -s -X DELETE "$db/users/jack/name/last.json?$q")"
check "shallow" '{"message_list":true,"users":true}' "$(curl -s "$db/.json?$q&shallow=true")"
check "no secret" 401 "$(status "$db/users.json")"
check "wrong secret" 401 "$(status "$db/users.json?auth=wrong")"
check "absent node" 'null' "$(curl -s "$db/nobody/here.json?$q")"

# event stream: first put, then the change, keep-alives between
curl -s -N -H "Accept: text/event-stream" --max-time 2 "$db/users/jack.json?$q" > "$tmp/stream" &
spid=$!
i=0
while [ "$(curl -s "$base/__control/streams")" != '{"count":1}' ] && [ $i -lt 100 ]; do sleep 0.02; i=$((i + 1)); done
curl -s -o /dev/null -X PUT -d '"Jacky"' "$db/users/jack/name/first.json?$q"
curl -s -o /dev/null -X PUT -d '"Jacky"' "$db/users/jack/name/first.json?$q"
sleep 0.8
wait $spid
stream=$(cat "$tmp/stream")
contains "stream opens with put" 'event: put
data: {"path":"/","data":{"name":{"first":"Jack"}}}' "$stream"
contains "stream sends the change" 'event: put
data: {"path":"/name/first","data":"Jacky"}' "$stream"
contains "stream keep-alive" 'event: keep-alive
data: null' "$stream"
check "unchanged write sends nothing" 1 "$(grep -c 'Jacky' "$tmp/stream")"
# a stream ended by the server: cleanly, then with a reset
for how in false true; do
  curl -s -N -H "Accept: text/event-stream" --max-time 3 "$db/users.json?$q" > /dev/null &
  spid=$!
  i=0
  while [ "$(curl -s "$base/__control/streams")" != '{"count":1}' ] && [ $i -lt 100 ]; do sleep 0.02; i=$((i + 1)); done
  curl -s -o /dev/null -d "{\"reset\":$how}" "$base/__control/streams/end"
  wait $spid
  rc=$?
  if [ $how = false ]; then check "stream ended cleanly" 0 $rc; else check "stream reset" 56 $rc; fi
done

# --- identity
id="$base/identitytoolkit/v3/relyingparty"
contains "sign-in" '"registered":true' "$(curl -s -H 'Content-Type: application/json' -d '{"email":"known@example.test","password":"correct-horse","returnSecureToken":true}' "$id/verifyPassword?key=$apikey")"
contains "unknown e-mail"   '"message":"INVALID_LOGIN_CREDENTIALS"' "$(curl -s -H 'Content-Type: application/json' -d '{"email":"who@example.test","password":"x","returnSecureToken":true}' "$id/verifyPassword?key=$apikey")"
contains "wrong password"   '"message":"INVALID_LOGIN_CREDENTIALS"' "$(curl -s -H 'Content-Type: application/json' -d '{"email":"known@example.test","password":"x","returnSecureToken":true}' "$id/verifyPassword?key=$apikey")"
contains "sign-up of a known e-mail" '"message":"EMAIL_EXISTS"' "$(curl -s -H 'Content-Type: application/json' -d '{"email":"known@example.test","password":"whatever1","returnSecureToken":true}' "$id/signupNewUser?key=$apikey")"
contains "sign-up" '"kind":"identitytoolkit#SignupNewUserResponse"' "$(curl -s -H 'Content-Type: application/json' -d '{"email":"new@example.test","password":"whatever1","returnSecureToken":true}' "$id/signupNewUser?key=$apikey")"
check "form body refused" 400 "$(status -d 'email=known@example.test&password=correct-horse' "$id/verifyPassword?key=$apikey")"
check "bad API key" 400 "$(status -H 'Content-Type: application/json' -d '{"email":"new@example.test","password":"whatever1"}' "$id/verifyPassword?key=nope")"

[ $fails -eq 0 ] || { echo "$fails check(s) failed"; exit 1; }
echo "all curl checks passed"
