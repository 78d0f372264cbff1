#!/usr/bin/env bash
# formula-search against formula-service, both run as programs, and the
# command lines of the service and the benchmarks.
#   command_line_test.sh BIN_DIR
set -euo pipefail
bin="$1"
source "$(dirname "$0")/../support/silent_listener.sh"
source "$(dirname "$0")/../support/ctrl_c_loop.sh"
source "$(dirname "$0")/../support/limited_user.sh"
work="$(mktemp -d)"
service_pid=""
limited_dir=""
cleanup() {
  if [ -n "$service_pid" ]; then kill "$service_pid" 2>/dev/null || true; wait "$service_pid" 2>/dev/null || true; fi
  rm -rf "$work" ${limited_dir:+"$limited_dir"}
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
# one line on standard error that says why, and takes none of the first
# one's searches. Leading zeros name the same port.
port="${url##*:}"
for asked in "$port" "000$port"; do
  set +e
  timeout --foreground 20 "$bin/formula-service" --port "$asked" > "$work/second.out" 2> "$work/second.err"; code=$?
  set -e
  [ $code = 1 ] || fail "a second service on port $asked exited $code"
  [ ! -s "$work/second.out" ] || fail "a second service on port $asked printed: $(cat "$work/second.out")"
  [ "$(wc -l < "$work/second.err")" = 1 ] || fail "a second service on port $asked: $(cat "$work/second.err")"
  grep -qx "formula-service: the formula service cannot listen on 127.0.0.1:$port: Address already in use" \
    "$work/second.err" || fail "a second service on port $asked: $(cat "$work/second.err")"
done

out="$("$bin/formula-search" "$image" --service-url "$url" --ca-file "$work/ca.pem")" || fail "search exited $?"
expected="result: 0
browser: $url/Home/Search?latex='%5Cfrac%7Ba%7D%7Bb%7D'&pageIndex=1"
[ "$out" = "$expected" ] || fail "got: $out"
# A scheme is a scheme in any case.
out="$("$bin/formula-search" "$image" --service-url "HTTPS://${url#https://}" --ca-file "$work/ca.pem")" \
  || fail "an HTTPS:// service URL: exit $?"
[ "$out" = "${expected/https:/HTTPS:}" ] || fail "an HTTPS:// service URL: $out"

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

# Runs a program; $out, $err and $code hold what came of it.
run() {
  out="$("$@" 2>"$work/stderr")"
  code=$?
  err="$(cat "$work/stderr")"
}
# One line on standard error that has the text given.
one_line_with() { [ "$(wc -l <<<"$err")" = 1 ] && grep -qF -- "$1" <<<"$err"; }

# A result that cannot be written is no success: one line on standard
# error, exit 1.
"$bin/formula-search" "$image" --service-url "$url" --ca-file "$work/ca.pem" >/dev/full 2>"$work/stderr"; code=$?
[ $code = 1 ] && [ "$(cat "$work/stderr")" = "formula-search: cannot write to standard output: No space left on device" ] \
  || fail "a search to a full disk exited $code: $(cat "$work/stderr")"

# A file-size limit fails the writes instead of ending the programs: the
# search fails (exit 1) and the service does not start (exit 1), and
# neither leaves anything in the temporary folder.
mkdir "$work/limit tmp"
out="$( (ulimit -f 0; exec env --default-signal=XFSZ TMPDIR="$work/limit tmp" "$bin/formula-search" "$image" \
  --service-url "$url" --ca-file "$work/ca.pem") 2>&1)"; code=$?
[ $code = 1 ] && grep -qx 'result: -1' <<<"$out" || fail "a search past the file-size limit exited $code: $out"
[ -z "$(ls -A "$work/limit tmp")" ] || fail "a search past the file-size limit left: $(ls -AR "$work/limit tmp")"
out="$( (ulimit -f 0; exec env --default-signal=XFSZ TMPDIR="$work/limit tmp" timeout --foreground 20 "$bin/formula-service" \
  --port 0 --ca-out "$work/limit.pem") 2>&1)"; code=$?
[ $code = 1 ] || fail "a service past the file-size limit exited $code: $out"
[ -z "$(ls -A "$work/limit tmp")" ] && [ ! -e "$work/limit.pem" ] \
  || fail "a service past the file-size limit left: $(ls -AR "$work/limit tmp" "$work/limit.pem")"

# Threads that cannot start (a limit on the user's processes) fail the
# service's start: one line that says why, exit 1, nothing left, nothing
# waiting. It runs 7 threads: the main one, the one that watches for
# signals, 4 workers and the server's own. Under a limit of 4 the workers
# fail half-way; under 6 the server's thread, after all workers started.
if limited_user_start "$bin/formula-service"; then
  for limit in 4 6; do
    run as_limited_user "$limit" "$bin/formula-service" --port 0
    [ $code = 1 ] && [ -z "$out" ] \
      && [ "$err" = "formula-service: the formula service cannot start its threads: Resource temporarily unavailable" ] \
      || fail "formula-service under a limit of $limit threads exited $code: $out $err"
    [ -z "$(ls -A "$limited_tmp")" ] || fail "formula-service under a limit of $limit threads left: $(ls -AR "$limited_tmp")"
  done
else
  echo "skipped: formula-service with threads that cannot start ($limited_skip)"
fi

# An image that cannot be read: the module's own lines, and one line on
# standard error that names the file and says why, in the words of
# orvik-host. A FIFO keeps nothing waiting.
mkdir "$work/a folder.png"
mkfifo "$work/a fifo.png"
while IFS='|' read -r missing reason; do
  run timeout --foreground 20 "$bin/formula-search" "$work/$missing" --service-url "$url" --ca-file "$work/ca.pem"
  [ $code = 1 ] || fail "$missing exited $code"
  [ "$out" = "result: -1
error: 读本地文件错误" ] || fail "$missing printed: $out"
  one_line_with "cannot read the image $work/$missing: $reason" || fail "$missing printed on stderr: $err"
done <<'CASES'
missing.png|No such file or directory
a folder.png|it is a folder, not a regular file
a fifo.png|it is a FIFO, not a regular file
CASES

# A file that is no PNG is refused before anything is sent.
printf '\x89PNG\r\n' > "$work/short.png"
: > "$work/empty.png"
echo 'no image' > "$work/text.png"
for file in short empty text; do
  run "$bin/formula-search" "$work/$file.png" --service-url "$url" --ca-file "$work/ca.pem"
  [ $code = 2 ] && [ -z "$out" ] && one_line_with "$work/$file.png is not a PNG image" \
    || fail "$file.png exited $code: $out $err"
done

# A bad command line: exit 2 and one line that names what is wrong. A
# service address or CA file the client could never use is refused as
# orvik-host refuses it, before anything is sent; a FIFO keeps nothing
# waiting.
while IFS='|' read -r named args; do
  eval "run timeout --foreground 20 \"\$bin/formula-search\" $args"
  [ $code = 2 ] && [ -z "$out" ] && one_line_with "$named" || fail "formula-search $args: $code $out $err"
done <<'CASES'
--bogus|"$image" --bogus
--service-url|"$image" --service-url
--ca-file|"$image" --ca-file
--service-url needs a URL|"$image" --service-url ""
--ca-file needs a file name|"$image" --service-url "$url" --ca-file ""
second.png|"$image" second.png
no image|--service-url "$url"
--service-url takes an https URL (the client speaks only https), not http|"$image" --service-url http://127.0.0.1:1
--service-url is not a URL: Unsupported number of slashes following scheme|"$image" --service-url 127.0.0.1:8443
--service-url is not a URL: Bad hostname|"$image" --service-url "https://a b"
--service-url is not a URL: Port number was not a decimal number between 0 and 65535|"$image" --service-url https://127.0.0.1:99999
--service-url is not a URL: Bad IPv6 address|"$image" --service-url "https://[::1"
--service-url takes no user name or password|"$image" --service-url "https://user:secret@${url#https://}"
--service-url takes no user name or password|"$image" --service-url "https://user@${url#https://}"
--service-url takes no query (?...) or fragment (#...)|"$image" --service-url "$url/api?key=1"
--service-url takes no query (?...) or fragment (#...)|"$image" --service-url "$url?"
--service-url takes no query (?...) or fragment (#...)|"$image" --service-url "$url#top"
--service-url takes no query (?...) or fragment (#...)|"$image" --service-url "$url#"
--service-url takes the base URL without a closing slash|"$image" --service-url "$url/"
/none.pem: No such file or directory|"$image" --service-url "$url" --ca-file "$work/none.pem"
/a fifo.png: it is a FIFO, not a regular file|"$image" --service-url "$url" --ca-file "$work/a fifo.png"
/a folder.png: it is a folder, not a regular file|"$image" --ca-file "$work/a folder.png"
CASES
for help in --help -h; do
  run "$bin/formula-search" "$help"
  [ $code = 0 ] && grep -q '^usage: formula-search ' <<<"$out" && [ -z "$err" ] || fail "$help exited $code: $out"
done

# The service and the benchmarks: their usage on standard output, and a
# bad argument named. --help starts no service and no benchmark.
for program in formula-service tarvenix-bench; do
  run timeout --foreground 10 "$bin/$program" --help
  [ $code = 0 ] && [ -z "$err" ] && grep -q "^usage: $program " <<<"$out" || fail "$program --help: $code $out $err"
  ! grep -Eq '^(listening|search|mouse move)' <<<"$out" || fail "$program --help ran: $out"
  run timeout --foreground 10 "$bin/$program" --bogus
  [ $code = 2 ] && [ -z "$out" ] && one_line_with "--bogus" || fail "$program --bogus: $code $out $err"
done
for port in 65536 0065536 70000 +5 -0 " 7" 0x10; do
  run timeout --foreground 10 "$bin/formula-service" --port "$port"
  [ $code = 2 ] && one_line_with "\"$port\"" || fail "formula-service --port \"$port\": $code $out $err"
done
# Its usage or its address lost to a full disk is no success either: a
# service nobody can find ends at once and leaves nothing.
mkdir "$work/full tmp"
for args in --help "--port 0"; do
  TMPDIR="$work/full tmp" timeout --foreground 10 "$bin/formula-service" $args >/dev/full 2>"$work/stderr"; code=$?
  [ $code = 1 ] && [ "$(cat "$work/stderr")" = "formula-service: cannot write to standard output: No space left on device" ] \
    || fail "formula-service $args to a full disk exited $code: $(cat "$work/stderr")"
  [ -z "$(ls -A "$work/full tmp")" ] || fail "formula-service $args to a full disk left: $(ls -AR "$work/full tmp")"
done
run timeout --foreground 10 "$bin/formula-service" --port 0 --ca-out ""
[ $code = 2 ] && [ -z "$out" ] && one_line_with "--ca-out needs a file name" \
  || fail "formula-service --ca-out \"\": $code $out $err"
run timeout --foreground 10 "$bin/tarvenix-bench" --rounds
[ $code = 2 ] && one_line_with "--rounds" || fail "tarvenix-bench --rounds: $code $out $err"

# --ca-out is the user's file: a FIFO there is refused at once, before
# the service starts, and the service ends without waiting on it.
mkfifo "$work/ca.fifo"
timeout --foreground 20 "$bin/formula-service" --port 0 --ca-out "$work/ca.fifo" > /dev/null 2>"$work/service.err"; code=$?
[ $code = 2 ] && grep -q 'it is a FIFO, not a regular file' "$work/service.err" \
  || fail "--ca-out to a FIFO exited $code: $(cat "$work/service.err")"
[ -p "$work/ca.fifo" ] || fail "--ca-out replaced the FIFO"
# Nor the file its own lines go to: its address would go with it.
echo old > "$work/service.log"
timeout --foreground 20 "$bin/formula-service" --port 0 --ca-out "$work/service.log" \
  >>"$work/service.log" 2>"$work/service.err"; code=$?
[ $code = 2 ] && [ "$(cat "$work/service.log")" = old ] \
  && grep -qx "formula-service: cannot write $work/service.log: it is the file that standard output writes to" \
    "$work/service.err" || fail "--ca-out to its standard output's file exited $code: $(cat "$work/service.err")"

# A signal while the upload waits on a service that never answers ends
# the search with 128 + its number and takes its temporary files along.
start_silent_listener "$work/port"
trap 'kill $listener 2>/dev/null; cleanup' EXIT
mkdir "$work/signal tmp"
for row in INT:130 TERM:143 HUP:129 QUIT:131 ALRM:142 USR1:138 XCPU:152; do
  signal="${row%:*}"
  TMPDIR="$work/signal tmp" env --default-signal=INT,QUIT "$bin/formula-search" "$image" \
    --service-url "https://127.0.0.1:$(cat "$work/port")" --ca-file "$work/ca.pem" >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 100); do [ -n "$(find "$work/signal tmp" -name '*.json')" ] && break; sleep 0.1; done
  sleep 0.3
  kill -s "$signal" "$pid"
  wait "$pid"; code=$?
  [ $code = "${row#*:}" ] || fail "SIG$signal during the upload exited $code"
  [ -z "$(ls -A "$work/signal tmp")" ] || fail "SIG$signal left: $(ls -AR "$work/signal tmp")"
done
# Ctrl-C to a script that runs formula-search in a loop stops the script.
ctrl_c_to_loop "$work/loop.runs" '[ -n "$(find "$work/signal tmp" -name "*.json")" ]' \
  env TMPDIR="$work/signal tmp" "$bin/formula-search" "$image" \
  --service-url "https://127.0.0.1:$(cat "$work/port")" --ca-file "$work/ca.pem"
[ $loop_code = 130 ] && [ "$loop_runs" = 1 ] || fail "Ctrl-C to a loop around formula-search: exit $loop_code after $loop_runs runs"
[ -z "$(ls -A "$work/signal tmp")" ] || fail "Ctrl-C to a loop around formula-search left: $(ls -AR "$work/signal tmp")"
kill $listener

# The service ends by a signal as the other programs do: its files go
# first, and a loop around it stops on Ctrl-C.
ctrl_c_to_loop "$work/loop.runs" '[ -n "$(ls -A "$work/signal tmp")" ]' \
  env TMPDIR="$work/signal tmp" "$bin/formula-service" --port 0
[ $loop_code = 130 ] && [ "$loop_runs" = 1 ] || fail "Ctrl-C to a loop around formula-service: exit $loop_code after $loop_runs runs"
[ -z "$(ls -A "$work/signal tmp")" ] || fail "Ctrl-C to a loop around formula-service left: $(ls -AR "$work/signal tmp")"
# Every signal that would end it cleans up first: a timer's (timeout -s
# ALRM), a user's, a CPU-time limit's.
for row in ALRM:142 USR2:140 XCPU:152; do
  signal="${row%:*}"
  TMPDIR="$work/signal tmp" timeout --foreground --preserve-status -s "$signal" 1 "$bin/formula-service" --port 0 \
    >/dev/null 2>"$work/stderr"; code=$?
  [ $code = "${row#*:}" ] && [ ! -s "$work/stderr" ] || fail "SIG$signal to formula-service exited $code: $(cat "$work/stderr")"
  [ -z "$(ls -A "$work/signal tmp")" ] || fail "SIG$signal to formula-service left: $(ls -AR "$work/signal tmp")"
done
# A signal ignored when it starts stays ignored (nohup's SIGHUP): the
# service goes on serving. Then SIGTERM ends it even while its standard
# output waits (a full pipe), with nothing left.
mkfifo "$work/full"
exec 7<>"$work/full"
perl -MFcntl -e 'open(my $f, ">&=", 7) or die; my $flags = fcntl($f, F_GETFL, 0);
  fcntl($f, F_SETFL, $flags | O_NONBLOCK); 1 while defined syswrite($f, "x" x 4096); fcntl($f, F_SETFL, $flags)'
TMPDIR="$work/signal tmp" env --ignore-signal=HUP "$bin/formula-service" --port 0 >&7 2>"$work/stderr" &
pid=$!
for _ in $(seq 100); do grep -q pipe_write "/proc/$pid/wchan" 2>/dev/null && break; sleep 0.1; done
kill -HUP "$pid"
sleep 0.5
kill -0 "$pid" 2>/dev/null || fail "formula-service ended on a SIGHUP it was started to ignore"
kill -TERM "$pid"
for _ in $(seq 20); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && { fail "formula-service still runs 2 s after SIGTERM, its output full"; kill -9 "$pid"; }
wait "$pid"; code=$?
exec 7>&-
[ $code = 143 ] && [ ! -s "$work/stderr" ] || fail "SIGTERM to formula-service exited $code: $(cat "$work/stderr")"
[ -z "$(ls -A "$work/signal tmp")" ] || fail "SIGTERM to formula-service left: $(ls -AR "$work/signal tmp")"

echo "formula-search against formula-service: all cases passed"
