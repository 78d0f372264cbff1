#!/usr/bin/env bash
# orvik-host run: the road's lines in order, the files it names, and its
# exit codes.
#   orvik_host_test.sh BIN_DIR
set -uo pipefail
bin="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Runs orvik-host; $out, $err and $code hold what came of it.
run() {
  out="$("$bin/orvik-host" "$@" 2>"$work/stderr")"
  code=$?
  err="$(cat "$work/stderr")"
}

# Lines with the varying port and sizes made comparable.
normal() { sed -E 's#https://127\.0\.0\.1:[0-9]+#https://SERVICE#; s#^png: [0-9]+x[0-9]+, [0-9]+ bytes#png: WxH, N bytes#'; }

latex="x%3D%5Cfrac%7B-b%5Cpm%5Csqrt%7Bb%5E2-4ac%7D%7D%7B2a%7D"

# The default road: the tool chosen on page 1, the question, the PNG, the browser.
run --save-png "$work/region.png" --snapshot "$work/snapshot.png"
expected="action: QuilletRecog page=1
question: 要识别所选区域中的公式并进行搜索吗？
png: WxH, N bytes
browser: https://SERVICE/Home/Search?latex='$latex'&pageIndex=1"
[ $code = 0 ] || fail "default run exited $code: $err"
[ "$(normal <<<"$out")" = "$expected" ] || fail "default run printed: $out"
grep -Eq '^png: 306x106, [0-9]+ bytes$' <<<"$out" || fail "the region is not 306x106 at 96 ppi and scale 1.25: $out"
for f in region snapshot; do
  [ "$(head -c 8 "$work/$f.png" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "$f.png is no PNG"
done

# Another edition and language; a drag up and to the left.
run --edition "Orvik Reader ML" --culture ENU --select 1:370,420,-245,-85 --answer yes
[ $code = 0 ] || fail "ENU run exited $code: $err"
grep -qx 'question: Recognize the formula in the selected region and search for it?' <<<"$out" || fail "ENU question: $out"
grep -q '^browser: ' <<<"$out" || fail "a drag up and left found nothing: $out"

# Any locale, a temporary folder with spaces and non-ASCII letters: the
# host names files in UTF-8, as the platform layer does.
mkdir -p "$work/tëmp 数"
out="$(LC_ALL=C TMPDIR="$work/tëmp 数" "$bin/orvik-host" 2>"$work/stderr")"; code=$?
[ $code = 0 ] && grep -q '^browser: ' <<<"$out" || fail "a C locale with a non-ASCII temporary folder: $out $(cat "$work/stderr")"
[ -z "$(ls -A "$work/tëmp 数")" ] || fail "files left in the temporary folder: $(ls -A "$work/tëmp 数")"
! grep -q 'left behind' "$work/stderr" || fail "the road left files behind: $(cat "$work/stderr")"

# No: nothing is encoded or searched.
for answer in no cancel; do
  run --answer "$answer"
  [ $code = 0 ] && [ "$(normal <<<"$out")" = "action: QuilletRecog page=1
question: 要识别所选区域中的公式并进行搜索吗？" ] || fail "--answer $answer printed: $out"
done

# A selection too small to search is dropped without a question.
run --select 1:100,100,1,1
[ $code = 0 ] && [ "$out" = "action: QuilletRecog page=1" ] || fail "a tiny selection printed: $out"

# A service that cannot be reached: the reader's log and string 115.
run --service-url https://127.0.0.1:1
expected="action: QuilletRecog page=1
question: 要识别所选区域中的公式并进行搜索吗？
png: WxH, N bytes
log: 2 0 Quillet: 不能连接到remote主机或者代理
message: 115: 公式搜索失败，请检查网络连接后重试。"
[ $code = 0 ] && [ "$(normal <<<"$out")" = "$expected" ] || fail "an unreachable service printed: $out"

# A double click copies the page area to the clipboard.
run --double-click 2:100,100 --save-clipboard "$work/clipboard.png"
[ $code = 0 ] || fail "double click exited $code: $err"
[ "$(head -1 <<<"$out")" = "action: QuilletRecog page=2" ] || fail "double click on page 2: $out"
grep -Eq '^clipboard: [0-9]+x[0-9]+$' <<<"$out" || fail "no clipboard line: $out"
[ -s "$work/clipboard.png" ] || fail "no clipboard picture"

# The whole page is reachable: the view scrolls so that the press lands in
# it and along with the drag, also for a selection taller than the view;
# a drag carried past the page's edge ends on the edge.
for case in "1:100,900,200,100 250x125" "1:100,100,200,700 250x875" "1:100,50,200,1000 250x1250" \
            "1:600,100,200,100 242x125" "1:100,1000,100,135 125x153"; do
  read -r select size <<<"$case"
  run --select "$select"
  [ $code = 0 ] && grep -Eq "^png: $size, [0-9]+ bytes$" <<<"$out" && grep -q '^browser: ' <<<"$out" \
    || fail "--select $select printed: $out"
done
run --double-click 1:300,900
[ $code = 0 ] && grep -Eq '^clipboard: [0-9]+x[0-9]+$' <<<"$out" || fail "a double click low on the page: $out"

# Turned pages: the uploaded PNG is turned with them; a page turned wider
# than the view scrolls across.
for case in "90 1:125,335,245,85 106x306" "180 1:125,335,245,85 306x106" "270 1:125,335,245,85 106x306" \
            "90 1:100,30,200,-25 31x250"; do
  read -r rotation select size <<<"$case"
  run --rotation "$rotation" --select "$select"
  [ $code = 0 ] && grep -Eq "^png: $size, [0-9]+ bytes$" <<<"$out" && grep -q '^browser: ' <<<"$out" \
    || fail "--rotation $rotation --select $select printed: $out"
done

# --open with an xdg-open that cannot be started: the road ends as
# before, and one line on standard error says the browser did not start.
mkdir -p "$work/no browser"
printf 'exit 0\n' > "$work/no browser/xdg-open"
chmod +x "$work/no browser/xdg-open"
PATH="$work/no browser:$PATH" run --open
[ $code = 0 ] && grep -q '^browser: ' <<<"$out" || fail "--open without a browser: $out $err"
[ "$(wc -l <<<"$err")" = 1 ] && grep -q 'browser did not start' <<<"$err" || fail "--open without a browser printed on stderr: $err"

# Bad input: exit 2 with one line on standard error.
check_usage() {
  [ $code = 2 ] || fail "$1 exited $code"
  [ "$(wc -l <<<"$err")" = 1 ] && [ -n "$err" ] || fail "$1 printed on stderr: $err"
  [ -z "$out" ] || fail "$1 printed: $out"
}
run --select 1:1,2,3;            check_usage "a short --select"
run --answer maybe;              check_usage "--answer maybe"
run --culture XYZ;               check_usage "--culture XYZ"
run --frobnicate;                check_usage "an unknown option"
run --select 3:10,10,50,50;      check_usage "page 3 of 2"
run --select 1:900,10,50,50;     check_usage "a drag that starts beside the page"
run --select 1:-1,10,50,50;      check_usage "a drag that starts left of the page"
run --double-click 2:300,1200;   check_usage "a double click below the page"
run --rotation 45;               check_usage "--rotation 45"
run --document "$work/none.pdf"; check_usage "a missing document"
echo "no pdf" > "$work/text.pdf"
run --document "$work/text.pdf"; check_usage "a file that is no PDF"

# What can never work is refused before anything runs: no line on
# standard output, no output file made.
while IFS='|' read -r name args; do
  eval "run $args --snapshot \"\$work/never.png\""
  check_usage "$name"
  [ ! -e "$work/never.png" ] || { fail "$name made its output"; rm -f "$work/never.png"; }
done <<'CASES'
CHT on the single-language edition|--culture CHT
ENU on the single-language edition|--culture ENU --edition "Orvik Reader"
JPN in an edition of another name|--culture JPN --edition "Orvik Reader Pro"
an http service|--service-url http://127.0.0.1:1
a service URL without a scheme|--service-url 127.0.0.1:8443
the PNG of a search answered No|--save-png "$work/a.png" --answer no
the PNG of a search answered Cancel|--save-png "$work/a.png" --answer cancel
the clipboard of a drag|--save-clipboard "$work/a.png"
CASES
run --double-click 1:100,100 --snapshot "$work/a.png";  check_usage "a snapshot of a double click"
run --double-click 1:100,100 --save-png "$work/a.png";  check_usage "the PNG of a double click"
run --culture ENU
grep -q 'speaks only CHS.*"Orvik Reader ML"' <<<"$err" || fail "the edition's line: $err"
for output in "$work/missing/a.png" "$work" /proc/orvik-host.png; do
  for option in --save-png --snapshot; do
    run "$option" "$output"; check_usage "$option $output"
  done
  run --double-click 1:100,100 --save-clipboard "$output"; check_usage "--save-clipboard $output"
done
run info --culture ENU;          check_usage "info in ENU on the single-language edition"
run info --culture XYZ;          check_usage "info --culture XYZ"
run info --select 1:1,1,1,1;     check_usage "info with an option of run"

# info shows the strings in the edition's culture.
run info --edition "Orvik Reader ML" --culture ENU
[ $code = 0 ] && grep -qx 'string 109: Tools' <<<"$out" || fail "info in ENU printed: $out $err"

# An output the road gives nothing for is removed again, unless it was
# there before, when it is left as it was.
echo mine > "$work/kept.png"
for f in made kept; do
  run --select 1:100,100,1,1 --save-png "$work/$f.png"
  [ $code = 0 ] || fail "a tiny selection with --save-png exited $code"
  grep -q "nothing written to $work/$f.png" <<<"$err" || fail "no word of the unwritten $f.png: $err"
done
[ ! -e "$work/made.png" ] || fail "the unwritten output stayed"
[ "$(cat "$work/kept.png")" = mine ] || fail "a file that was there was changed"

# A host whose module cannot load: exit 1 with one line on standard error
# that names the file at fault, no crash, nothing left in TMPDIR.
# A fresh copy of the host and its Plugins/ in $work/broken.
copy_host() {
  rm -rf "$work/broken"
  mkdir -p "$work/broken/Plugins"
  cp "$bin/orvik-host" "$work/broken/"
  cp "$bin"/Plugins/* "$work/broken/Plugins/"
}
mkdir -p "$work/load tmp"
while IFS='|' read -r name arrange file; do
  copy_host
  (cd "$work/broken/Plugins" && eval "$arrange")
  for command in info run; do
    args=()
    [ $command = info ] || args=(--document "$bin/samples/formulas.pdf")
    out="$(TMPDIR="$work/load tmp" "$work/broken/orvik-host" $command "${args[@]}" 2>"$work/stderr")"; code=$?
    err="$(cat "$work/stderr")"
    [ $code = 1 ] || fail "$command with $name exited $code: $err"
    [ "$(wc -l <<<"$err")" = 1 ] && grep -q "^orvik-host: .*/broken/Plugins/$file: [a-z]" <<<"$err" \
      || fail "$command with $name printed on stderr: $err"
    [ -z "$out" ] || fail "$command with $name printed: $out"
    [ -z "$(ls -A "$work/load tmp")" ] || fail "$command with $name left: $(ls -A "$work/load tmp")"
  done
done <<'CASES'
no module file|rm Tarvenix.api|Tarvenix.api
no CHS library|rm TarvenixRes_CHS.dll|TarvenixRes_CHS.dll
a CHS library cut to 100 bytes|truncate -s 100 TarvenixRes_CHS.dll|TarvenixRes_CHS.dll
CASES

# Another language library damaged: the module loads, its texts fall back
# to CHS, and one line warns of the library.
copy_host
truncate -s 100 "$work/broken/Plugins/MargrelRes_JPN.dll"
out="$("$work/broken/orvik-host" info --edition "Orvik Reader ML" --culture JPN 2>"$work/stderr")"; code=$?
err="$(cat "$work/stderr")"
[ $code = 0 ] && grep -qx 'string 109: 工具' <<<"$out" || fail "info with a cut JPN library: $code $out $err"
[ "$(wc -l <<<"$err")" = 1 ] && grep -q '^orvik-host: warning: .*/broken/Plugins/MargrelRes_JPN.dll: ' <<<"$err" \
  || fail "info with a cut JPN library printed on stderr: $err"

# A host whose ENU texts the plug-in lacks: its string 109 falls back to
# CHS, the host's menu is "Tools", and the entry is missing: exit 3.
mkdir -p "$work/no-enu/Plugins"
cp "$bin/orvik-host" "$work/no-enu/"
cp "$bin"/Plugins/* "$work/no-enu/Plugins/"
rm "$work/no-enu/Plugins/MargrelRes_ENU.dll"
out="$("$work/no-enu/orvik-host" --edition "Orvik Reader ML" --culture ENU --document "$bin/samples/formulas.pdf" \
  2>"$work/stderr")"; code=$?
[ $code = 3 ] || fail "a missing menu entry exited $code"
[ -z "$out" ] && grep -q "menu entry is missing" <<<"$(tail -1 "$work/stderr")" \
  || fail "a missing menu entry printed: $out $(cat "$work/stderr")"

# SIGINT or SIGTERM while the upload waits on a service that never
# answers: the run ends at once with 128 + the signal and leaves nothing
# in the temporary folder (module, PNG, answer file), but keeps what it
# wrote for the user.
port_file="$work/port"
perl -MIO::Socket::INET -e '$s = IO::Socket::INET->new(LocalAddr => "127.0.0.1", LocalPort => 0, Listen => 5)
  or die; $| = 1; print $s->sockport, "\n"; sleep 300' >"$port_file" &
listener=$!
trap 'kill $listener 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -s "$port_file" ] && break; sleep 0.1; done
mkdir -p "$work/signal tmp"
for signal in INT TERM; do
  rm -f "$work/stalled.png" "$work/stalled.out"
  # A background job of a script ignores SIGINT unless told otherwise.
  TMPDIR="$work/signal tmp" env --default-signal=INT "$bin/orvik-host" \
    --service-url "https://127.0.0.1:$(cat "$port_file")" --save-png "$work/stalled.png" \
    >"$work/stalled.out" 2>"$work/stderr" &
  pid=$!
  for _ in $(seq 300); do grep -q '^png: ' "$work/stalled.out" && break; sleep 0.1; done
  sleep 0.2
  kill -s "$signal" "$pid"
  wait "$pid"; code=$?
  expected=$([ $signal = INT ] && echo 130 || echo 143)
  [ $code = "$expected" ] || fail "SIG$signal during the upload exited $code: $(cat "$work/stderr")"
  [ -z "$(ls -A "$work/signal tmp")" ] || fail "SIG$signal left: $(ls -AR "$work/signal tmp")"
  [ "$(head -c 4 "$work/stalled.png" | od -An -tx1 | tr -d ' \n')" = "89504e47" ] \
    || fail "SIG$signal lost the PNG the run had written"
done
kill $listener

if [ $failures -gt 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "orvik-host: all checks passed"
