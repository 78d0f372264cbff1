# Sourced by scripts/build, scripts/run, and by the test that holds it
# against the project's own build tree.

# configured BUILD_DIR: true when BUILD_DIR is configured as scripts/build
# configures it (ninja, warnings as errors).
configured() {
  [ -f "$1/build.ninja" ] && grep -qx 'ORVIK_WERROR:BOOL=ON' "$1/CMakeCache.txt" 2>/dev/null
}

# compiles_or_links BUILD_DIR TARGET: true when building TARGET in
# BUILD_DIR, as scripts/build does, would compile or link anything, or
# when BUILD_DIR is not configured as scripts/build configures it. It changes
# nothing in BUILD_DIR; the build's own files must be current, as after
# `ninja -C BUILD_DIR build.ninja`, which re-checks the globbed source
# folders and re-runs CMake when they or its own files have changed.
compiles_or_links() {
  local build="$1" target="$2" plan
  configured "$build" || return 0
  # CMake makes its glob check run on every build, and a dry run takes it
  # for a change: it plans a re-run of CMake and nothing after it. Named by
  # its full path, the manifest is not the file the build knows by a
  # relative name, so the dry run does not bring it up to date first.
  plan="$(NINJA_STATUS='plan: ' ninja -C "$build" -f "$(cd "$build" && pwd)/build.ninja" -n "$target" 2>/dev/null)" || return 0
  grep -qE '^plan: (Building|Linking) ' <<<"$plan"
}
