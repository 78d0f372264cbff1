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
run --document "$work/none.pdf"; check_usage "a missing document"
echo "no pdf" > "$work/text.pdf"
run --document "$work/text.pdf"; check_usage "a file that is no PDF"

# A host without the module file: exit 1.
mkdir -p "$work/bare"
cp "$bin/orvik-host" "$work/bare/"
out="$("$work/bare/orvik-host" --document "$bin/samples/formulas.pdf" 2>"$work/stderr")"; code=$?
[ $code = 1 ] || fail "a host without Plugins/ exited $code"

if [ $failures -gt 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "orvik-host: all checks passed"
