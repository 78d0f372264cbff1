#!/usr/bin/env bash
# formula-search against formula-service, both run as programs.
#   command_line_test.sh BIN_DIR
set -euo pipefail
bin="$1"
work="$(mktemp -d)"
service_pid=""
cleanup() {
  if [ -n "$service_pid" ]; then kill "$service_pid" 2>/dev/null || true; wait "$service_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/图 images"
image="$work/图 images/式 1.png"
printf '\x89PNG\r\n\x1a\n\0\0\0\rIHDR' > "$image"

"$bin/formula-service" --port 0 --ca-out "$work/ca.pem" --latex '\frac{a}{b}' > "$work/service.out" &
service_pid=$!
for _ in $(seq 100); do
  grep -q '^listening: ' "$work/service.out" && break
  sleep 0.1
done
url="$(sed -n 's/^listening: //p' "$work/service.out")"
[ -n "$url" ] || { echo "formula-service did not start"; exit 1; }

fail() { echo "FAIL: $*"; exit 1; }

# A second service on the port that the first holds fails at once, with
# one line on standard error, and takes none of the first one's searches.
port="${url##*:}"
set +e
timeout 20 "$bin/formula-service" --port "$port" > "$work/second.out" 2> "$work/second.err"; code=$?
set -e
[ $code = 1 ] || fail "a second service on port $port exited $code"
[ ! -s "$work/second.out" ] || fail "a second service on port $port printed: $(cat "$work/second.out")"
[ "$(wc -l < "$work/second.err")" = 1 ] || fail "a second service on port $port: $(cat "$work/second.err")"
grep -q "^formula-service: .*$port" "$work/second.err" || fail "a second service on port $port: $(cat "$work/second.err")"

out="$("$bin/formula-search" "$image" --service-url "$url" --ca-file "$work/ca.pem")" || fail "search exited $?"
expected="result: 0
browser: $url/Home/Search?latex='%5Cfrac%7Ba%7D%7Bb%7D'&pageIndex=1"
[ "$out" = "$expected" ] || fail "got: $out"

# Any locale, a temporary folder with spaces and non-ASCII letters: the
# module's paths are UTF-8 whatever the locale, and nothing is left there.
tmp="$work/tëmp 数"
mkdir "$tmp"
out="$(LC_ALL=C TMPDIR="$tmp" "$bin/formula-search" "$image" --service-url "$url" --ca-file "$work/ca.pem" 2>&1)" \
  || fail "a C locale with a non-ASCII temporary folder: $out"
[ "$out" = "$expected" ] || fail "a C locale with a non-ASCII temporary folder: $out"
[ -z "$(ls -A "$tmp")" ] || fail "left in the temporary folder: $(ls -A "$tmp")"

set +e
out="$("$bin/formula-search" "$image" --service-url "$url" 2>/dev/null)"; code=$?
[ $code = 1 ] || fail "an untrusted service exited $code"
[ "$out" = "result: -1
error: imageSearch Fail,curl_easy_perform() fail:SSL peer certificate or SSH remote key was not OK" ] || fail "got: $out"

out="$("$bin/formula-search" "$work/missing.png" --service-url "$url" --ca-file "$work/ca.pem")"; code=$?
[ $code = 1 ] || fail "a missing image exited $code"
[ "$out" = "result: -1
error: 读本地文件错误" ] || fail "got: $out"

"$bin/formula-search" --service-url "$url" > /dev/null 2>&1; code=$?
[ $code = 2 ] || fail "no image exited $code"
"$bin/formula-search" "$image" --bogus > /dev/null 2>&1; code=$?
[ $code = 2 ] || fail "a bad option exited $code"
for help in --help -h; do
  out="$("$bin/formula-search" "$help" 2>/dev/null)"; code=$?
  [ $code = 0 ] && grep -q '^usage: formula-search ' <<<"$out" || fail "$help exited $code: $out"
done
echo "formula-search against formula-service: all cases passed"
