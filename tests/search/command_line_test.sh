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
# --ca-out is the user's file: a FIFO there is refused at once, and the
# service ends without waiting on it.
mkfifo "$work/ca.fifo"
timeout 20 "$bin/formula-service" --port 0 --ca-out "$work/ca.fifo" > /dev/null 2>"$work/service.err"; code=$?
[ $code = 1 ] && grep -q 'it is a FIFO, not a regular file' "$work/service.err" \
  || fail "--ca-out to a FIFO exited $code: $(cat "$work/service.err")"
[ -p "$work/ca.fifo" ] || fail "--ca-out replaced the FIFO"

# A signal while the upload waits on a service that never answers ends
# the search with 128 + its number and takes its temporary files along.
perl -MIO::Socket::INET -e '$s = IO::Socket::INET->new(LocalAddr => "127.0.0.1", LocalPort => 0, Listen => 5)
  or die; $| = 1; print $s->sockport, "\n"; sleep 300' >"$work/port" &
listener=$!
trap 'kill $listener 2>/dev/null; cleanup' EXIT
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.1; done
mkdir "$work/signal tmp"
for row in INT:130 TERM:143 HUP:129; do
  signal="${row%:*}"
  TMPDIR="$work/signal tmp" env --default-signal=INT "$bin/formula-search" "$image" \
    --service-url "https://127.0.0.1:$(cat "$work/port")" --ca-file "$work/ca.pem" >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 100); do [ -n "$(find "$work/signal tmp" -name '*.json')" ] && break; sleep 0.1; done
  sleep 0.3
  kill -s "$signal" "$pid"
  wait "$pid"; code=$?
  [ $code = "${row#*:}" ] || fail "SIG$signal during the upload exited $code"
  [ -z "$(ls -A "$work/signal tmp")" ] || fail "SIG$signal left: $(ls -AR "$work/signal tmp")"
done
kill $listener

echo "formula-search against formula-service: all cases passed"
