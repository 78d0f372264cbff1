#!/usr/bin/env bash
# orvik-host run: its lines in order, the files it names, and its exit
# codes.
#   orvik_host_test.sh BIN_DIR
set -uo pipefail
bin="$1"
source "$(dirname "$0")/../support/silent_listener.sh"
source "$(dirname "$0")/../support/ctrl_c_loop.sh"
source "$(dirname "$0")/../support/limited_user.sh"
work="$(mktemp -d)"
limited_dir=""
trap 'rm -rf "$work" ${limited_dir:+"$limited_dir"}' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Runs orvik-host; $out, $err and $code hold what came of it. A run that
# hangs ends with 124.
run() {
  out="$(timeout --foreground 60 "$bin/orvik-host" "$@" 2>"$work/stderr")"
  code=$?
  err="$(cat "$work/stderr")"
}

# Lines with the varying port and sizes made comparable.
normal() { sed -E 's#https://127\.0\.0\.1:[0-9]+#https://SERVICE#; s#^png: [0-9]+x[0-9]+, [0-9]+ bytes#png: WxH, N bytes#'; }

# page_pdf FILE WIDTH HEIGHT: a PDF of one page of that size in points
# (72 points are 96 units), with a black square on it.
page_pdf() {
  local content="0 0 0 rg 10 10 100 100 re f" pdf=$'%PDF-1.4\n' xref=$'xref\n0 5\n0000000000 65535 f \n' number=0 object
  for object in '<< /Type /Catalog /Pages 2 0 R >>' '<< /Type /Pages /Kids [3 0 R] /Count 1 >>' \
                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 $2 $3] /Contents 4 0 R >>" \
                "<< /Length ${#content} >> stream"$'\n'"$content"$'\n'"endstream"; do
    number=$((number + 1))
    printf -v xref '%s%010d 00000 n \n' "$xref" "${#pdf}"
    pdf+="$number 0 obj $object endobj"$'\n'
  done
  printf '%s%strailer << /Size 5 /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n' "$pdf" "$xref" "${#pdf}" > "$1"
}

latex="x%3D%5Cfrac%7B-b%5Cpm%5Csqrt%7Bb%5E2-4ac%7D%7D%7B2a%7D"

# The default run: the tool chosen on page 1, the question, the PNG, the browser.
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
! grep -q 'left behind' "$work/stderr" || fail "the run left files behind: $(cat "$work/stderr")"

# No: nothing is encoded or searched.
for answer in no cancel; do
  run --answer "$answer"
  [ $code = 0 ] && [ "$(normal <<<"$out")" = "action: QuilletRecog page=1
question: 要识别所选区域中的公式并进行搜索吗？" ] || fail "--answer $answer printed: $out"
done

# A selection too small to search is dropped without a question.
run --select 1:100,100,1,1
[ $code = 0 ] && [ "$out" = "action: QuilletRecog page=1" ] || fail "a tiny selection printed: $out"
[ "$err" = "orvik-host: the selection was too small to search: nothing was asked" ] \
  || fail "a tiny selection said on stderr: $err"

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

# --open with an xdg-open that cannot be started: the run ends as
# before, and one line on standard error says the browser did not start.
mkdir -p "$work/no browser"
printf 'exit 0\n' > "$work/no browser/xdg-open"
chmod +x "$work/no browser/xdg-open"
PATH="$work/no browser:$PATH" run --open
[ $code = 0 ] && grep -q '^browser: ' <<<"$out" || fail "--open without a browser: $out $err"
[ "$(wc -l <<<"$err")" = 1 ] && grep -q 'browser did not start' <<<"$err" || fail "--open without a browser printed on stderr: $err"

# --open with a stand-in browser: it starts with the user's TMPDIR, or
# none, never the run's own folder, which goes when the run ends.
mkdir -p "$work/browser" "$work/user tmp"
cat > "$work/browser/xdg-open" <<'SCRIPT'
#!/bin/sh
dir="${0%/*}"
echo "${TMPDIR-(unset)}" > "$dir/tmpdir.part" && mv "$dir/tmpdir.part" "$dir/tmpdir"
SCRIPT
chmod +x "$work/browser/xdg-open"
for tmpdir in "$work/user tmp" ""; do
  rm -f "$work/browser/tmpdir"
  if [ -n "$tmpdir" ]; then
    TMPDIR="$tmpdir" PATH="$work/browser:$PATH" run --open
  else
    (unset TMPDIR; PATH="$work/browser:$PATH" run --open; exit $code); code=$?
  fi
  [ $code = 0 ] || fail "--open with TMPDIR \"$tmpdir\" exited $code"
  for _ in $(seq 100); do [ -e "$work/browser/tmpdir" ] && break; sleep 0.1; done
  [ "$(cat "$work/browser/tmpdir" 2>/dev/null)" = "${tmpdir:-(unset)}" ] \
    || fail "the browser started with TMPDIR $(cat "$work/browser/tmpdir" 2>/dev/null), not \"$tmpdir\""
done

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

# A page of 72 x 72 points is 96 x 96 units: a press on its right or
# bottom edge is beside it, one just inside is on it.
square="$work/square.pdf"
page_pdf "$square" 72 72
run --document "$square" --select 1:96,10,-50,50;  check_usage "a drag that starts on the page's right edge"
[ "$err" = "orvik-host: --select: (96, 10) is not on page 1, which is 96 x 96 units" ] || fail "the right edge's line: $err"
run --document "$square" --select 1:10,96,50,-50;  check_usage "a drag that starts on the page's bottom edge"
run --document "$square" --double-click 1:96,96;   check_usage "a double click on the page's bottom right corner"
run --document "$square" --select 1:95.5,95.5,-50,-50 --answer no
[ $code = 0 ] && [ "$(head -1 <<<"$out")" = "action: QuilletRecog page=1" ] \
  || fail "a drag that starts just inside the page's corner exited $code: $out $err"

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
a service URL with a blank|--service-url "https://a b"
a service URL with a port past 65535|--service-url https://127.0.0.1:99999
a service URL with an unclosed IPv6 address|--service-url "https://[::1"
a service URL with a user and password|--service-url https://user:secret@127.0.0.1:1
a service URL with a query|--service-url "https://127.0.0.1:1/api?key=1"
a service URL with a fragment|--service-url "https://127.0.0.1:1#top"
a service URL with a closing slash|--service-url https://127.0.0.1:1/
the PNG of a search answered No|--save-png "$work/a.png" --answer no
the PNG of a search answered Cancel|--save-png "$work/a.png" --answer cancel
the clipboard of a drag|--save-clipboard "$work/a.png"
the browser for a search answered No|--open --answer no
the browser for a search answered Cancel|--open --answer cancel
an empty document name|--document ""
an empty PNG name|--save-png ""
an empty snapshot name|--snapshot ""
an empty service URL|--service-url ""
an empty CA file name|--service-url https://127.0.0.1:1 --ca-file ""
CASES
run --save-png ""
[ "$err" = "orvik-host: --save-png needs a file name (see orvik-host --help)" ] || fail "an empty PNG name's line: $err"
run --service-url https://user:secret@127.0.0.1:1
[ "$err" = "orvik-host: --service-url takes no user name or password: the search page's address is printed and opened (see orvik-host --help)" ] \
  || fail "a service URL with a password: $err"
run --double-click 1:100,100 --select 1:100,100,50,50;   check_usage "a drag and a double click at once"
run --double-click 1:100,100 --snapshot "$work/a.png";  check_usage "a snapshot of a double click"
run --double-click 1:100,100 --save-png "$work/a.png";  check_usage "the PNG of a double click"
run --double-click 1:100,100 --open;                     check_usage "the browser for a double click"
run --double-click 1:100,100 --save-clipboard "";        check_usage "an empty clipboard bitmap name"
run --double-click 1:100,100 --service-url https://127.0.0.1:1; check_usage "a service for a double click"
run --double-click 1:100,100 --service-url https://127.0.0.1:1 --ca-file "$work/a.pem"
check_usage "a CA file for a double click"
run --culture ENU
grep -q 'speaks only CHS.*"Orvik Reader ML"' <<<"$err" || fail "the edition's line: $err"

# The files a user names are the user's. Refused before anything runs, with
# one line and exit 2, leaving every file as it was and nothing beside it:
# an output that is the document, the CA file or another output (links
# count), one that is not a regular file (a FIFO must not keep the run
# waiting) or whose folder takes no new file, and a CA file that is not a
# readable regular file.
files="$work/files"
mkdir -p "$files"
cp "$bin/samples/formulas.pdf" "$files/doc.pdf"
echo certificates > "$files/ca.pem"
echo mine > "$files/mine.png"
ln "$files/ca.pem" "$files/ca-link.png"
ln -s mine.png "$files/mine-link.png"
mkfifo "$files/fifo.png"
listing="$(ls -A "$files")"
service=(--service-url https://127.0.0.1:1)
while IFS='|' read -r name args; do
  eval "run $args"
  check_usage "$name"
done <<'CASES'
a snapshot over the document|--document "$files/doc.pdf" --snapshot "$files/doc.pdf"
a PNG over the CA file|"${service[@]}" --ca-file "$files/ca.pem" --save-png "$files/ca.pem"
a PNG over a hard link of the CA file|"${service[@]}" --ca-file "$files/ca.pem" --save-png "$files/ca-link.png"
two outputs in one file|--save-png "$files/mine.png" --snapshot "$files/./mine.png"
an output and a link to it|--save-png "$files/mine-link.png" --snapshot "$files/mine.png"
two outputs in one new file|--save-png "$files/new.png" --snapshot "$files/../files/new.png"
a FIFO as the snapshot|--snapshot "$files/fifo.png"
a FIFO as the clipboard bitmap|--double-click 1:100,100 --save-clipboard "$files/fifo.png"
a device as the PNG|--save-png /dev/null
a folder as the snapshot|--snapshot "$files"
a name ending in a slash|--snapshot "$files/new.png/"
a snapshot in a missing folder|--snapshot "$files/missing/a.png"
a clipboard bitmap in a missing folder|--double-click 1:100,100 --save-clipboard "$files/missing/a.png"
a file of /proc as the PNG|--save-png /proc/version
a new file in /proc as the snapshot|--snapshot /proc/orvik-host.png
a missing CA file|"${service[@]}" --ca-file "$files/none.pem"
a FIFO as the CA file|"${service[@]}" --ca-file "$files/fifo.png"
a folder as the CA file|"${service[@]}" --ca-file "$files"
CASES
# The sample document too (in a copy of the host, as the file is at stake).
mkdir -p "$work/sample host/samples"
cp "$bin/orvik-host" "$work/sample host/"
cp -r "$bin/Plugins" "$work/sample host/"
cp "$bin/samples/formulas.pdf" "$work/sample host/samples/"
out="$(timeout --foreground 60 "$work/sample host/orvik-host" --save-png "$work/sample host/samples/formulas.pdf" 2>"$work/stderr")"
code=$?; err="$(cat "$work/stderr")"
check_usage "a PNG over the sample document"
cmp -s "$work/sample host/samples/formulas.pdf" "$bin/samples/formulas.pdf" || fail "the sample document was changed"
grep -q "^orvik-host: --snapshot $files/mine.png is the same file as --save-png $files/mine-link.png$" \
  <<<"$(run --save-png "$files/mine-link.png" --snapshot "$files/mine.png"; echo "$err")" \
  || fail "the same-file line does not name both"
[ "$(ls -A "$files")" = "$listing" ] || fail "refused outputs left files: $(ls -A "$files")"
cmp -s "$files/doc.pdf" "$bin/samples/formulas.pdf" && [ "$(cat "$files/ca.pem")" = certificates ] \
  && [ "$(cat "$files/mine.png")" = mine ] || fail "a refused run changed a file"
[ -p "$files/fifo.png" ] || fail "the FIFO is gone"
# Nor is an output the file that standard output or standard error writes
# to: renamed over it, it would take the run's later lines with it. The
# log keeps its content, and the one line goes to standard error.
log="$work/log.txt"
while IFS='|' read -r name args expected; do
  echo old > "$log"
  eval "timeout --foreground 60 \"\$bin/orvik-host\" $args" >"$work/stdout" 2>"$work/stderr"; code=$?
  eval "expected=\"$expected\""
  [ $code = 2 ] && [ ! -s "$work/stdout" ] && [ "$(cat "$log" "$work/stderr")" = "old"$'\n'"orvik-host: $expected" ] \
    || fail "$name exited $code: $(cat "$log" "$work/stderr" "$work/stdout")"
done <<'CASES'
a PNG over standard output's file|--save-png "$log" >>"$log"|cannot write the PNG to $log: it is the file that standard output writes to
a PNG over /dev/stdout|--save-png /dev/stdout >>"$log"|cannot write the PNG to /dev/stdout: it is the file that standard output writes to
a snapshot over standard error's file|--snapshot "$log" 2>>"$log"|cannot write the snapshot to $log: it is the file that standard error writes to
CASES

# What another user put in a sticky folder that anyone may write to is
# refused, whatever the kernel's protected_* settings: their file, their
# link to a file or to a folder on the way. The user's own file there, and
# one of the folder's owner, are replaced.
if [ "$(id -u)" = 0 ]; then
  shared="$work/shared"
  mkdir -m 1777 "$shared" "$work/theirs shared"
  mkdir "$work/aimed"
  echo theirs > "$shared/theirs.png"; chmod 666 "$shared/theirs.png"
  ln -s "$files/mine.png" "$shared/their-link.png"
  ln -s "$work/aimed" "$shared/their-folder"
  chown -h 65534 "$shared/theirs.png" "$shared/their-link.png" "$shared/their-folder"
  echo ours > "$shared/ours.png"
  chown 65534 "$work/theirs shared"
  echo owners > "$work/theirs shared/owners.png"; chown 65534 "$work/theirs shared/owners.png"
  for target in "$shared/theirs.png" "$shared/their-link.png" "$shared/their-folder/a.png"; do
    run --snapshot "$target"; check_usage "another user's ${target#"$shared/"} in a sticky folder"
    grep -q 'belongs to another user (uid 65534) in the shared folder' <<<"$err" || fail "the planted file's line: $err"
  done
  [ "$(cat "$shared/theirs.png")" = theirs ] && [ "$(cat "$files/mine.png")" = mine ] && [ -z "$(ls -A "$work/aimed")" ] \
    || fail "a planted file was written through"
  for target in "$shared/ours.png" "$work/theirs shared/owners.png"; do
    run --snapshot "$target"
    [ $code = 0 ] && [ "$(head -c 4 "$target" | od -An -tx1 | tr -d ' \n')" = 89504e47 ] \
      || fail "the snapshot over ${target#"$work/"} exited $code: $err"
  done
else
  echo "skipped: the planted files of another user (files of another owner need root)"
fi

# A full disk (here a file-size limit): the snapshot, written first, fails;
# the old file stays as it was, nothing is left beside it, standard error
# says so, and the run exits 4.
echo old > "$files/full.png"
out="$( (ulimit -f 4; exec timeout --foreground 60 "$bin/orvik-host" --snapshot "$files/full.png") 2>"$work/stderr")"; code=$?
err="$(cat "$work/stderr")"
[ $code = 4 ] || fail "a snapshot past the file-size limit exited $code: $err"
[ "$(cat "$files/full.png")" = old ] || fail "a failed snapshot changed the old file"
[ -z "$(ls -A "$files" | grep '^\.')" ] || fail "a failed write left: $(ls -A "$files")"
grep -qx "orvik-host: cannot write the snapshot to $files/full.png: File too large; the file there is left as it was" \
  <<<"$err" || fail "a failed snapshot printed on stderr: $err"

# Started with standard output and error closed, the run's lines are
# dropped and mistaken for nothing else.
timeout --foreground 60 "$bin/orvik-host" --select 1:100,100,1,1 >&- 2>&-; code=$?
[ $code = 0 ] || fail "a run with standard output and error closed exited $code"
timeout --foreground 60 "$bin/orvik-host" --save-png /dev/null >&- 2>&-; code=$?
[ $code = 2 ] || fail "a refused run with standard output and error closed exited $code"

# Standard output that cannot be written is an output lost: one line on
# standard error, exit 4.
for command in run info --help; do
  timeout --foreground 60 "$bin/orvik-host" $command >/dev/full 2>"$work/stderr"; code=$?
  err="$(cat "$work/stderr")"
  [ $code = 4 ] && [ "$err" = "orvik-host: cannot write to standard output: No space left on device" ] \
    || fail "$command to a full disk exited $code: $err"
done

# A reader of standard output that has gone, as `| head -1` leaves the run
# once it has its line: the run goes on to its end, writes its output,
# leaves nothing behind and says that its lines were lost.
mkdir -p "$work/pipe tmp" "$work/pipe"
TMPDIR="$work/pipe tmp" env --default-signal=PIPE perl -e 'pipe(my $r, my $w) or die; close $r;
  open(STDOUT, ">&", $w) or die; exec @ARGV or die' -- timeout --foreground 60 "$bin/orvik-host" \
  --service-url https://127.0.0.1:1 --save-png "$work/pipe/a.png" 2>"$work/stderr"; code=$?
err="$(cat "$work/stderr")"
[ $code = 4 ] && [ "$err" = "orvik-host: cannot write to standard output: Broken pipe" ] \
  || fail "a run whose reader has gone exited $code: $err"
[ "$(head -c 8 "$work/pipe/a.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] \
  || fail "a run whose reader has gone made no PNG"
[ "$(ls -A "$work/pipe")" = a.png ] || fail "a run whose reader has gone left beside its output: $(ls -A "$work/pipe")"
[ -z "$(ls -A "$work/pipe tmp")" ] || fail "a run whose reader has gone left: $(ls -AR "$work/pipe tmp")"

# TMPDIR as glibc reads it: empty is unset, a relative one is made
# absolute before the module gets it.
mkdir -p "$work/rel tmp"
for tmpdir in "" "rel tmp"; do
  out="$(cd "$work" && TMPDIR="$tmpdir" timeout --foreground 60 "$bin/orvik-host" 2>"$work/stderr")"; code=$?
  [ $code = 0 ] && grep -q '^browser: ' <<<"$out" && ! grep -q '^message: ' <<<"$out" \
    || fail "TMPDIR=\"$tmpdir\" exited $code: $out $(cat "$work/stderr")"
done
[ -z "$(ls -A "$work/rel tmp")" ] || fail "left in a relative TMPDIR: $(ls -A "$work/rel tmp")"

run info --culture ENU;          check_usage "info in ENU on the single-language edition"
run info --culture XYZ;          check_usage "info --culture XYZ"
run info --select 1:1,1,1,1;     check_usage "info with an option of run"

# info shows the strings in the edition's culture.
run info --edition "Orvik Reader ML" --culture ENU
[ $code = 0 ] && grep -qx 'string 109: Tools' <<<"$out" || fail "info in ENU printed: $out $err"

# An output the run gives nothing for is never made, and a file that was
# there is left as it was; standard error says why in plain words.
echo mine > "$work/kept.png"
for f in made kept; do
  run --select 1:100,100,1,1 --save-png "$work/$f.png"
  [ $code = 0 ] || fail "a tiny selection with --save-png exited $code"
  grep -qx "orvik-host: the selection was too small to search: no PNG was made; nothing written to $work/$f.png" \
    <<<"$err" || fail "no word of the unwritten $f.png: $err"
done
[ ! -e "$work/made.png" ] || fail "the unwritten output was made"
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
# without_section_headers FILE: as a linker may leave a module, or a tool
# that strips them; only its program headers say where its parts lie.
without_section_headers() {
  perl -e 'open(my $f, "+<", $ARGV[0]) or die; seek($f, 0x28, 0); print $f pack("Q<", 0);
    seek($f, 0x3C, 0); print $f pack("S<S<", 0, 0)' "$1"
}
# cut_in_last_segment FILE: cuts the file in the middle of its last
# loadable segment, pages before the segment's end.
cut_in_last_segment() {
  local offset size
  read -r offset size < <(readelf -lW "$1" | awk '$1 == "LOAD" { last = $2 " " $5 } END { print last }')
  truncate -s $((offset + size / 2)) "$1"
}
mkdir -p "$work/load tmp"
while IFS='|' read -r name arrange file; do
  copy_host
  (cd "$work/broken/Plugins" && eval "$arrange")
  for command in info run; do
    args=()
    [ $command = info ] || args=(--document "$bin/samples/formulas.pdf")
    out="$(TMPDIR="$work/load tmp" timeout --foreground 20 "$work/broken/orvik-host" $command "${args[@]}" \
      2>"$work/stderr")"; code=$?
    err="$(cat "$work/stderr")"
    [ $code = 1 ] || fail "$command with $name exited $code: $err"
    [ "$(wc -l <<<"$err")" = 1 ] && grep -q "^orvik-host: .*/broken/Plugins/$file: [a-z]" <<<"$err" \
      || fail "$command with $name printed on stderr: $err"
    [ -z "$out" ] || fail "$command with $name printed: $out"
    [ -z "$(ls -A "$work/load tmp")" ] || fail "$command with $name left: $(ls -A "$work/load tmp")"
  done
done <<'CASES'
no module file|rm Tarvenix.api|Tarvenix.api
a module file cut short, as a full disk leaves a copy|truncate -s 100000 Tarvenix.api|Tarvenix.api
a module file cut by its last byte|truncate -s -1 Tarvenix.api|Tarvenix.api
a module file without section headers cut in its last segment|without_section_headers Tarvenix.api && cut_in_last_segment Tarvenix.api|Tarvenix.api
a FIFO as the module file|rm Tarvenix.api && mkfifo Tarvenix.api|Tarvenix.api
no CHS library|rm TarvenixRes_CHS.dll|TarvenixRes_CHS.dll
a CHS library cut to 100 bytes|truncate -s 100 TarvenixRes_CHS.dll|TarvenixRes_CHS.dll
a FIFO as the CHS library|rm TarvenixRes_CHS.dll && mkfifo TarvenixRes_CHS.dll|TarvenixRes_CHS.dll
CASES

# Threads that cannot start (a limit on the user's processes) end the run
# before anything is asked: one line that says why, exit 1, nothing left,
# nothing waiting; so does a host whose module would fail to load. Before
# the module, the run has 7 threads: the main one, the one that watches for
# signals, and the stand-in service's 4 workers and server thread. Under a
# limit of 4 the workers fail half-way; under 6 the server's thread.
if limited_user_start "$bin/orvik-host"; then
  mkdir "$limited_dir/broken"
  cp -r "$bin/orvik-host" "$bin/Plugins" "$limited_dir/broken/"
  rm "$limited_dir/broken/Plugins/Tarvenix.api"
  while IFS='|' read -r name host limit; do
    out="$(as_limited_user "$limit" "$host" run --document "$bin/samples/formulas.pdf" 2>"$work/stderr")"; code=$?
    err="$(cat "$work/stderr")"
    row="$name under a limit of $limit threads"
    [ $code = 1 ] && [ -z "$out" ] && [ "$err" = "orvik-host: the stand-in formula service did not start: the formula service cannot start its threads: Resource temporarily unavailable" ] \
      || fail "$row exited $code: $out $err"
    [ -z "$(ls -A "$limited_tmp")" ] || fail "$row left: $(ls -AR "$limited_tmp")"
  done <<CASES
a run|$bin/orvik-host|4
a run|$bin/orvik-host|6
a host without its module|$limited_dir/broken/orvik-host|6
CASES
else
  echo "skipped: orvik-host with threads that cannot start ($limited_skip)"
fi

# The language library of the run's own culture is needed as the CHS one
# is: missing or damaged, it is named and the run does not start (exit 1).
# One the culture does not need only gets a warning: the module loads.
while IFS='|' read -r culture arrange file expected; do
  copy_host
  (cd "$work/broken/Plugins" && eval "$arrange")
  out="$(TMPDIR="$work/load tmp" timeout --foreground 20 "$work/broken/orvik-host" info --edition "Orvik Reader ML" \
    --culture "$culture" 2>"$work/stderr")"; code=$?
  err="$(cat "$work/stderr")"
  row="--culture $culture with $arrange"
  [ $code = "$expected" ] || fail "$row exited $code: $err"
  [ "$(wc -l <<<"$err")" = 1 ] && grep -q "^orvik-host: .*/broken/Plugins/$file: [a-z]" <<<"$err" \
    || fail "$row printed on stderr: $err"
  if [ "$expected" = 0 ]; then
    grep -q '^orvik-host: warning: ' <<<"$err" && grep -qx 'string 109: Tools' <<<"$out" || fail "$row printed: $out $err"
  else
    [ -z "$out" ] || fail "$row printed: $out"
  fi
  [ -z "$(ls -A "$work/load tmp")" ] || fail "$row left: $(ls -A "$work/load tmp")"
done <<'CASES'
ENU|rm MargrelRes_ENU.dll|MargrelRes_ENU.dll|1
JPN|truncate -s 100 MargrelRes_JPN.dll|MargrelRes_JPN.dll|1
CHT|rm MargrelRes_CHT.dll && mkfifo MargrelRes_CHT.dll|MargrelRes_CHT.dll|1
ENU|truncate -s 100 MargrelRes_JPN.dll|MargrelRes_JPN.dll|0
CASES

# A module whose resources cannot be read loads, with a warning that
# says why: it shows no version and no icons.
while IFS='|' read -r name arrange why; do
  copy_host
  (cd "$work/broken/Plugins" && eval "$arrange")
  out="$(TMPDIR="$work/load tmp" timeout --foreground 20 "$work/broken/orvik-host" info 2>"$work/stderr")"; code=$?
  err="$(cat "$work/stderr")"
  [ $code = 0 ] && grep -qx 'version: 0.0.0.0' <<<"$out" || fail "$name exited $code: $out $err"
  [ "$err" = "orvik-host: warning: no resources in $work/broken/Plugins/Tarvenix.api: $why" ] || fail "$name: $err"
done <<'CASES'
a module file without section headers|without_section_headers Tarvenix.api|no section headers
a module file whose resource section is empty|objcopy --update-section .rsrc=/dev/null Tarvenix.api|the .rsrc section holds no resources
CASES

# A host whose ENU texts the plug-in lacks (its ENU library holds CHT
# texts): its string 109 falls back to CHS, the host's menu is "Tools",
# and the entry is missing: exit 3.
copy_host
cp "$work/broken/Plugins/MargrelRes_CHT.dll" "$work/broken/Plugins/MargrelRes_ENU.dll"
out="$("$work/broken/orvik-host" --edition "Orvik Reader ML" --culture ENU --document "$bin/samples/formulas.pdf" \
  2>"$work/stderr")"; code=$?
[ $code = 3 ] || fail "a missing menu entry exited $code"
[ -z "$out" ] && grep -q "menu entry is missing" <<<"$(tail -1 "$work/stderr")" \
  || fail "a missing menu entry printed: $out $(cat "$work/stderr")"

# What the plug-in or the host's drawing throws while the request runs (a
# page too big to draw, memory running out) ends the run with one line
# that names it and exit 5, as a reader catches what a plug-in throws; the
# run's folder goes. A snapshot the host cannot draw is an output not
# written: exit 4, the old file kept, and the request runs on.
page_pdf "$work/huge.pdf" 30000 30000
mkdir -p "$work/throw tmp"
out="$(TMPDIR="$work/throw tmp" timeout --foreground 60 "$bin/orvik-host" --document "$work/huge.pdf" \
  --select 1:0,0,30000,30000 2>"$work/stderr")"; code=$?
err="$(cat "$work/stderr")"
[ $code = 5 ] && [ "$err" = "orvik-host: the request ended on an error: com.sun.star.uno.RuntimeException: cannot make an image of 37500 by 37500 pixels" ] \
  || fail "a region too big to draw exited $code: $err"
grep -qx 'question: .*' <<<"$out" && ! grep -q '^png: ' <<<"$out" || fail "a region too big to draw printed: $out"
[ -z "$(ls -A "$work/throw tmp")" ] || fail "a region too big to draw left: $(ls -AR "$work/throw tmp")"
echo old > "$work/huge snapshot.png"
out="$(TMPDIR="$work/throw tmp" timeout --foreground 60 "$bin/orvik-host" --document "$work/huge.pdf" \
  --select 1:0,0,200,100 --snapshot "$work/huge snapshot.png" 2>"$work/stderr")"; code=$?
err="$(cat "$work/stderr")"
[ $code = 4 ] && [ "$err" = "orvik-host: cannot write the snapshot to $work/huge snapshot.png: cannot draw the page: cannot make an image of 40000 by 40000 pixels; the file there is left as it was" ] \
  || fail "a snapshot of a page too big to draw exited $code: $err"
grep -q '^browser: ' <<<"$out" || fail "the request stopped with its snapshot: $out"
[ "$(cat "$work/huge snapshot.png")" = old ] && [ -z "$(ls -A "$work/throw tmp")" ] \
  || fail "a snapshot of a page too big to draw changed or left files"
# Memory running out (an address space limit) on an ordinary large page;
# a build with AddressSanitizer cannot start under such a limit.
if ! ldd "$bin/orvik-host" | grep -q libasan; then
  page_pdf "$work/large.pdf" 8000 8000
  out="$( (ulimit -v 300000; TMPDIR="$work/throw tmp" exec timeout --foreground 60 "$bin/orvik-host" \
    --document "$work/large.pdf" --select 1:0,0,8000,8000) 2>"$work/stderr")"; code=$?
  err="$(cat "$work/stderr")"
  [ $code = 5 ] && [ "$err" = "orvik-host: the request ended on an error: std::bad_alloc: out of memory" ] \
    || fail "a run out of memory exited $code: $err"
  [ -z "$(ls -A "$work/throw tmp")" ] || fail "a run out of memory left: $(ls -AR "$work/throw tmp")"
fi

# A signal ends the run with 128 + its number within 2 s, whatever the run
# is doing, and leaves nothing in the temporary folder (the module's PNG
# and answer file, the stand-in service's keys) nor beside the outputs;
# each output is as it was or whole. The moments: before the selection
# (standard output is a full pipe, so the run waits on its first line),
# and while the upload waits on a service that never answers. (A signal
# while an output is being written: tests/cli.)
port_file="$work/port"
start_silent_listener "$port_file"
trap 'kill $listener 2>/dev/null; rm -rf "$work" ${limited_dir:+"$limited_dir"}' EXIT
mkfifo "$work/full"
mkdir -p "$work/signal tmp" "$work/signal"
whole_png() {
  [ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] \
    && [ "$(tail -c 8 "$1" | od -An -tx1 | tr -d ' \n')" = 49454e44ae426082 ]
}
while IFS='|' read -r moment signal expected; do
  row="SIG$signal $moment"
  echo old > "$work/signal/snapshot.png"
  rm -f "$work/signal/search.png"
  if [ "$moment" = "before the selection" ]; then
    # Fills the pipe, then lets writes to it wait again.
    exec 7<>"$work/full"
    perl -MFcntl -e 'open(my $f, ">&=", 7) or die; my $flags = fcntl($f, F_GETFL, 0);
      fcntl($f, F_SETFL, $flags | O_NONBLOCK); 1 while defined syswrite($f, "x" x 4096); fcntl($f, F_SETFL, $flags)'
  else
    exec 7>"$work/signal.out"
  fi
  # A background job of a script ignores SIGINT and SIGQUIT unless told
  # otherwise.
  TMPDIR="$work/signal tmp" env --default-signal=INT,QUIT "$bin/orvik-host" \
    --service-url "https://127.0.0.1:$(cat "$port_file")" --save-png "$work/signal/search.png" \
    --snapshot "$work/signal/snapshot.png" >&7 2>"$work/stderr" &
  pid=$!
  for _ in $(seq 300); do
    if [ "$moment" = "before the selection" ]; then
      grep -q pipe_write "/proc/$pid/wchan" 2>/dev/null && break
    else
      [ -e "$work/signal/search.png" ] && break
    fi
    sleep 0.1
  done
  sleep 0.3
  kill -s "$signal" "$pid"
  for _ in $(seq 20); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && { fail "$row: still running 2 s after the signal"; kill -9 "$pid"; }
  wait "$pid"; code=$?
  exec 7>&-
  [ $code = "$expected" ] || fail "$row exited $code: $(cat "$work/stderr")"
  [ -z "$(ls -A "$work/signal tmp")" ] || fail "$row left: $(ls -AR "$work/signal tmp")"
  [ -z "$(ls -A "$work/signal" | grep '^\.')" ] || fail "$row left beside the outputs: $(ls -A "$work/signal")"
  [ ! -s "$work/stderr" ] || fail "$row printed: $(cat "$work/stderr")"
  if [ "$moment" = "before the selection" ]; then
    [ "$(cat "$work/signal/snapshot.png")" = old ] || fail "$row changed the snapshot's old file"
    [ ! -e "$work/signal/search.png" ] || fail "$row made the PNG"
  else
    whole_png "$work/signal/snapshot.png" && whole_png "$work/signal/search.png" \
      || fail "$row lost an output the run had written"
    # Nothing comes of the cleanup itself: no message box, no log line.
    ! grep -Eq '^(message|log): ' "$work/signal.out" || fail "$row printed: $(cat "$work/signal.out")"
  fi
done <<'ROWS'
before the selection|HUP|129
before the selection|TERM|143
while the upload waits|INT|130
while the upload waits|TERM|143
while the upload waits|HUP|129
while the upload waits|QUIT|131
while the upload waits|ALRM|142
while the upload waits|USR1|138
while the upload waits|USR2|140
while the upload waits|XCPU|152
while the upload waits|VTALRM|154
while the upload waits|PROF|155
ROWS

# Ctrl-C to a script that runs orvik-host in a loop stops the script,
# also while the upload waits, and the run cleans up first.
rm -f "$work/signal/search.png"
ctrl_c_to_loop "$work/loop.runs" '[ -e "$work/signal/search.png" ]' env TMPDIR="$work/signal tmp" "$bin/orvik-host" \
  --service-url "https://127.0.0.1:$(cat "$port_file")" --save-png "$work/signal/search.png"
[ $loop_code = 130 ] && [ "$loop_runs" = 1 ] || fail "Ctrl-C to a loop around orvik-host: exit $loop_code after $loop_runs runs"
[ -z "$(ls -A "$work/signal tmp")" ] || fail "Ctrl-C to a loop around orvik-host left: $(ls -AR "$work/signal tmp")"
kill $listener

if [ $failures -gt 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "orvik-host: all checks passed"
