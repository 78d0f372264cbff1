# Sourced by scripts/test and scripts/suites-one-process: the ctest
# options that select tests, which both take. ctest itself passes over an
# option it does not know (and over -RNAME or --tests-regex=NAME) and runs
# everything, and a second -R replaces the first, so a typo would pass for
# a full run or a narrower one.
#
# take_selection ARG...: when ARG is -R/--tests-regex or
# -E/--exclude-regex, appends it and the value after it to the array
# `selection` and sets `taken` to 2; anything else gets one line on
# standard error and exit 2.
selection=()
declare -A selection_given=()
take_selection() {
  local me="scripts/${0##*/}" short
  case "$1" in
    -R | --tests-regex) short=-R ;;
    -E | --exclude-regex) short=-E ;;
    -*)
      echo "$me: unknown option $1" >&2
      exit 2
      ;;
    *)
      echo "$me: unexpected argument \"$1\" (to pick tests by name: -R PATTERN)" >&2
      exit 2
      ;;
  esac
  if [ $# -lt 2 ] || [ -z "$2" ]; then
    echo "$me: $1 needs a pattern of test names" >&2
    exit 2
  fi
  if [ -n "${selection_given[$short]:-}" ]; then
    echo "$me: $short given twice; one pattern names several tests: $short 'first|second'" >&2
    exit 2
  fi
  selection_given[$short]=1
  selection+=("$1" "$2")
  # shellcheck disable=SC2034 # read by the caller
  taken=2
}
