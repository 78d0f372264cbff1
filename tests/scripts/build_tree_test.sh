#!/usr/bin/env bash
# What scripts/run decides before it builds, held against the project's
# own build tree, which ctest finds built: nothing to compile or link for
# the run; in a copy of the tree with one of the run's objects older than
# its source, something. The tree itself is only read.
#   build_tree_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source "$1/scripts/build-plan.bash"
build="$2"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

compiles_or_links "$build" orvik-host && fail "scripts/run would say it builds in $build (is it built?)"

# The copy keeps every file's times, but only the build's own files keep
# their content. A test running beside may remove a file of its own
# meanwhile, which cp cannot copy.
copy="$(mktemp -d)"
trap 'rm -rf "$copy"' EXIT
cp -a --attributes-only "$build/." "$copy/" 2>/dev/null
for file in build.ninja CMakeFiles/rules.ninja .ninja_log .ninja_deps CMakeCache.txt; do
  cp -a "$build/$file" "$copy/$file" || fail "cannot copy $file"
done
compiles_or_links "$copy" orvik-host && fail "the copy of $build has something to build"
object="$(ninja -C "$copy" -t inputs orvik-host | grep -m1 '\.o$')"
[ -n "$object" ] || fail "no object file goes into orvik-host"
touch -d @1 "$copy/$object"
compiles_or_links "$copy" orvik-host || fail "$object is older than its source, and nothing would be built"

echo "$failures failed"
[ $failures = 0 ]
