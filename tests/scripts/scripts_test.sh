#!/usr/bin/env bash
# scripts/test, scripts/suites-one-process and scripts/run as a person runs
# them: their options, a selection that matches nothing, Ctrl-C while the
# suites run under the sanitizers, and what scripts/run says before it
# builds. They run from a copy of scripts/ in a made-up project whose
# build trees hold a few shell scripts as tests; cmake (but for its
# scripts) and valgrind are stand-ins that note what they were asked.
# ctest, ninja and the scripts themselves are the real ones. scripts/run
# runs in a second made-up project, one small C program that the real
# cmake configures.
#   scripts_test.sh SOURCE_DIR
set -uo pipefail
source_dir="$1"
# The tests below tell the sanitizer stage by these; scripts/test may run
# this very test in that stage.
unset ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS
work="$(mktemp -d)"
# Every process of a run carries this in its environment, wherever it
# went (a session of its own, a parent that has gone).
mark="SCRIPTS_TEST_RUN=$$.$RANDOM"
marked() { grep -lszx "$mark" /proc/[0-9]*/environ | cut -d/ -f3; }
cleanup() {
  local -a left
  mapfile -t left < <(marked)
  [ ${#left[@]} -eq 0 ] || kill -KILL "${left[@]}" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The made-up project.
root="$work/project"
export STUB_LOG="$work/stub.log" MARKS="$work/marks" TEMPLATES="$work/templates"
REAL_CMAKE="$(command -v cmake)"
system_path="$PATH"
export REAL_CMAKE PATH="$work/bin:$PATH"
mkdir -p "$root" "$work/bin" "$MARKS" "$TEMPLATES/build" "$TEMPLATES/build-sanitize" "$work/tmp"
cp -r "$source_dir/scripts" "$root/"
printf '#!/bin/sh\necho setup-deps >>"$STUB_LOG"\n' >"$root/scripts/setup-deps"

cat >"$work/bin/cmake" <<'STUB'
#!/usr/bin/env bash
# cmake -P runs as it is; a configure leaves the tree from $TEMPLATES; a
# build runs ninja there.
for a; do [ "$a" = -P ] && exec "$REAL_CMAKE" "$@"; done
echo "cmake $*" >>"$STUB_LOG"
if [ "$1" = --build ]; then
  exec ninja -C "$2" ${4:+"$4"}
fi
while [ "$1" != -B ]; do shift; done
mkdir -p "$2"
cp -rn "$TEMPLATES/$(basename "$2")/." "$2/"
echo 'ORVIK_WERROR:BOOL=ON' >"$2/CMakeCache.txt"
STUB
cat >"$work/bin/valgrind" <<'STUB'
#!/usr/bin/env bash
echo valgrind >>"$STUB_LOG"
for a; do [ "${a#--log-file=}" != "$a" ] && echo "ERROR SUMMARY: 0 errors" >"${a#--log-file=}"; done
exit 0
STUB
printf '#!/bin/sh\necho "orvik-host $*"\n' >"$root/host.sh"
cat >"$TEMPLATES/build/build.ninja" <<EOF2
rule copy
  command = cp \$in \$out
build bin/orvik-host: copy $root/host.sh
build orvik-host: phony bin/orvik-host
EOF2
cp "$TEMPLATES/build/build.ninja" "$TEMPLATES/build-sanitize/"

# Tests: two suite programs and a command-line check. They pass at once,
# but with STUB_SLOW set and under the sanitizers they stay, as a long suite
# does, and leave a mark; a signal that reaches them leaves another,
# named after it. The suites end by it without a core, as the real
# programs do; the check is a plain shell, which would leave one. The
# check has started a helper in the background, which ignores SIGINT, as
# background commands of a script do.
cat >"$work/suite" <<'STUB'
#!/usr/bin/env bash
[ -n "${STUB_SLOW:-}" ] && [ -n "${ASAN_OPTIONS:-}" ] || exit 0
name="$(basename "$0").$$"
ended_by() {
  touch "$MARKS/$1.$name"
  kill $!
  trap - "$1"
  ulimit -c 0
  kill -s "$1" $$
}
for sig in INT QUIT TERM HUP; do trap "ended_by $sig" "$sig"; done
touch "$MARKS/started.$name"
# As a test's fixture leaves its folder when a signal ends it.
mkdir "${TMPDIR:-/tmp}/fixture.$$"
sleep 60 &
wait
STUB
cp "$work/suite" "$work/other_suite"
cat >"$work/check" <<'STUB'
#!/usr/bin/env bash
[ -n "${STUB_SLOW:-}" ] && [ -n "${ASAN_OPTIONS:-}" ] || exit 0
sleep 60 &
name="check.$$"
ended_by() {
  touch "$MARKS/$1.$name"
  kill $!
  trap - "$1"
  kill -s "$1" $$
}
for sig in INT QUIT TERM HUP; do trap "ended_by $sig" "$sig"; done
touch "$MARKS/started.$name"
sleep 60 &
wait
STUB
chmod +x "$work/bin/"* "$work/suite" "$work/other_suite" "$work/check" "$root/host.sh"
for tree in build build-sanitize; do
  {
    for test in suite.First suite.Second other_suite.Only; do
      echo "add_test([=[$test]=] \"$work/${test%%.*}\" \"--gtest_filter=${test#*.}\")"
      echo "set_tests_properties([=[$test]=] PROPERTIES WORKING_DIRECTORY \"$work\" TIMEOUT 30)"
    done
    echo "add_test(check \"$work/check\")"
    echo "set_tests_properties(check PROPERTIES TIMEOUT 30)"
  } >"$TEMPLATES/$tree/CTestTestfile.cmake"
done

# Runs a script of the project; $out, $err and $code hold what came of it.
run() {
  : >"$STUB_LOG"
  out="$(cd "$root" && TMPDIR="$work/tmp" env "$mark" timeout --foreground 60 "$@" 2>"$work/stderr")"
  code=$?
  err="$(cat "$work/stderr")"
}

# scripts/run's project: a program that prints its arguments, its
# sources globbed as the project globs its own, and a file it needs,
# copied beside it.
tool="$work/tool"
mkdir -p "$tool/host"
cp -r "$source_dir/scripts" "$tool/"
printf '#!/bin/sh\n' >"$tool/scripts/setup-deps"
cat >"$tool/CMakeLists.txt" <<'EOF2'
cmake_minimum_required(VERSION 3.19)
project(made_up C)
option(ORVIK_WERROR "warnings are errors" OFF)
file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/host/*.c)
add_executable(orvik-host ${sources})
set_target_properties(orvik-host PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/bin/notes.txt
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/host/notes.txt ${CMAKE_BINARY_DIR}/bin/notes.txt
  DEPENDS ${CMAKE_SOURCE_DIR}/host/notes.txt)
add_custom_target(notes DEPENDS ${CMAKE_BINARY_DIR}/bin/notes.txt)
add_dependencies(orvik-host notes)
EOF2
echo notes >"$tool/host/notes.txt"
cat >"$tool/host/main.c" <<'EOF2'
#include <stdio.h>
int main(int argc, char **argv) {
  printf("orvik-host");
  for (int i = 1; i < argc; ++i)
    printf(" %s", argv[i]);
  printf("\n");
  return 0;
}
EOF2
run_tool() {
  local root="$tool"
  local -x PATH="$system_path"
  run "$@"
}

# scripts/run says that it builds only when it compiles or links: the
# first time, not when all is built, nor when CMake only ran again or a
# file was only copied, but when a source has changed, come or gone. What
# it runs gets the arguments.
while IFS='|' read -r before says; do
  eval "$before"
  run_tool scripts/run --culture ENU
  [ $code = 0 ] && [ "$out" = "orvik-host --culture ENU" ] || fail "scripts/run ($before): $code $out $err"
  if [ "$says" = yes ]; then
    [ "$err" = "building (the first build takes about 40 seconds on 8 cores) ..." ] \
      || fail "scripts/run ($before) printed: $err"
  else
    [ -z "$err" ] || fail "scripts/run ($before) built nothing and printed: $err"
  fi
done <<'CASES'
:|yes
:|no
sleep 0.01; touch "$tool/host/main.c"|yes
sleep 0.01; echo 'int extra;' >"$tool/host/extra.c"|yes
sleep 0.01; touch "$tool/CMakeLists.txt"|no
sleep 0.01; touch "$tool/host/notes.txt"|no
rm "$tool/host/extra.c"|yes
rm -rf "$tool/build"|yes
CASES

# An option it does not know, or one without its value, is refused before
# anything is installed or built: one line that names it, exit 2.
while IFS='|' read -r args named; do
  eval "run $args"
  [ $code = 2 ] && [ -z "$out" ] && [ "$(wc -l <<<"$err")" = 1 ] && grep -qF -- "$named" <<<"$err" \
    && [ ! -s "$STUB_LOG" ] || fail "$args: $code $out $err $(cat "$STUB_LOG")"
done <<'CASES'
scripts/test --bogus|--bogus
scripts/test --quick --bogus|--bogus
scripts/test -R First --bogus|--bogus
scripts/test -R|-R
scripts/test --tests-regex=First|--tests-regex=First
scripts/test -RFirst|-RFirst
scripts/test -R First -R Second|-R given twice
scripts/test -R ""|-R
scripts/test --quick --quick|--quick given twice
scripts/test First|"First"
scripts/suites-one-process build-sanitize 2 --bogus|--bogus
CASES

# A selection runs what it names through every stage; --quick, wherever it
# stands, stops after the first; a selection that matches nothing fails
# there, before the sanitizers and valgrind.
while IFS='|' read -r args expected stages; do
  eval "run $args"
  got="$(grep -Eo 'build-sanitize|valgrind' "$STUB_LOG" | sort -u | paste -sd' ' -)"
  [ "$code" = "$expected" ] && [ "$got" = "$stages" ] || fail "$args: exit $code, ran: $got; $out $err"
done <<'CASES'
scripts/test -R First|0|build-sanitize valgrind
scripts/test -R First --quick|0|
scripts/test -R NoSuchTest|8|
scripts/test -E .|8|
scripts/suites-one-process build-sanitize 2 -R NoSuchTest|1|
CASES
run scripts/test --quick -h
[ $code = 0 ] && grep -q '^usage: scripts/test ' <<<"$out" || fail "scripts/test --quick -h: $code $out $err"

# Ctrl-C, Ctrl-\ or a closed terminal (SIGINT, SIGQUIT or SIGHUP to the
# script's process group, as a terminal sends them) or SIGTERM to the
# script, while the suites run under the sanitizers: the signal reaches
# every test, every process of the run is gone within 5 seconds, the
# script dies by that signal, and it leaves no temporary file, nor one of
# the tests it ended, nor a core where cores are allowed (seen where the
# kernel writes them as "core" in the folder of the process that dumps).
# The run starts with every signal at its default, as from a terminal,
# whatever this test was started with (a background command of a script
# ignores SIGINT and SIGQUIT, nohup SIGHUP); they are ignored here first,
# so that a signal left ignored fails its row however the test started.
while IFS='|' read -r signal target expected; do
  rm -f "$MARKS"/*
  (
    trap '' INT QUIT TERM HUP
    ulimit -S -c hard
    cd "$root" && exec env --default-signal STUB_SLOW=1 TMPDIR="$work/tmp" "$mark" setsid scripts/test
  ) >"$work/out" 2>&1 &
  pid=$!
  for _ in $(seq 200); do
    [ "$(ls "$MARKS" | wc -l)" = 3 ] && break
    sleep 0.1
  done
  [ "$(ls "$MARKS" | wc -l)" = 3 ] || fail "the suites did not start: $(ls "$MARKS") $(cat "$work/out")"
  sent=${EPOCHREALTIME/./}
  kill -s "$signal" -- "${target/PID/$pid}"
  # Without the shell's notice of a job that a signal ended.
  {
    while left="$(marked)"; [ -n "$left" ] && [ $((${EPOCHREALTIME/./} - sent)) -lt 5000000 ]; do
      sleep 0.1
    done
    [ -z "$left" ] || fail "$signal to $target: 5 s later still there: $(ps -o pid=,args= -p "$(paste -sd, <<<"$left")")"
    wait "$pid"
  } 2>/dev/null
  code=$?
  [ $code = "$expected" ] || fail "$signal to $target: exit $code: $(cat "$work/out")"
  [ -z "$(ls -A "$work/tmp")" ] || fail "$signal to $target left: $(ls -A "$work/tmp")"
  for name in suite other_suite check; do
    compgen -G "$MARKS/$signal.$name.*" >/dev/null || fail "$signal to $target did not reach $name"
  done
  cores="$(find "$work" -name core -o -name 'core.[0-9]*')"
  [ -z "$cores" ] || fail "$signal to $target left cores: $cores"
  find "$work" \( -name core -o -name 'core.[0-9]*' \) -delete
done <<'CASES'
INT|-PID|130
QUIT|-PID|131
HUP|-PID|129
TERM|PID|143
CASES

echo "$failures failed"
[ $failures = 0 ]
