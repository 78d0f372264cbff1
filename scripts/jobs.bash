# Sourced by the scripts that start long jobs. A job started here runs in
# a session of its own, so that it can be ended whole, with all that it
# started, and nothing beside it: the script's own process group is its
# caller's (a terminal's job, or a whole CI run), and `timeout` or a
# background command would otherwise slip out of the reach of Ctrl-C.
#
# On SIGINT, SIGTERM, SIGHUP or SIGQUIT the script passes the signal on to
# each job, gives them three seconds (a program cleaning up after its
# work waits two for it), kills whatever they had started that is still
# there (a job that ignores the signal, a helper it left in the
# background), and then dies by the same signal, as a shell expects from
# an interrupted program.

# spawn COMMAND...: starts COMMAND in the background; $spawned is its
# process id, which is also its session's and process group's. A
# background command of a script ignores SIGINT and SIGQUIT; the job gets
# the defaults back, so that the signal passed on ends it.
spawn() {
  setsid --wait env --default-signal=INT,QUIT "$@" &
  spawned=$!
}

# run_job COMMAND...: runs COMMAND as a job and returns its exit code.
run_job() {
  spawn "$@"
  wait "$spawned"
}

# Every process started from this script, at this moment.
descendants() {
  ps -e -o pid=,ppid= | awk -v top="$$" '
    { parent[$1] = $2 }
    END {
      found[top] = 1
      do {
        more = 0
        for (p in parent)
          if (!(p in found) && (parent[p] in found)) { found[p] = 1; more = 1 }
      } while (more)
      for (p in found) if (p != top) print p
    }'
}

# remove_at_exit PATH: removed when the script ends, however it ends. (An
# EXIT trap of the script's own would not run when it dies by a signal
# whose trap was set before it.)
remove_at_exit() {
  at_exit+=("$1")
}
at_exit=()
remove_files() {
  [ ${#at_exit[@]} -eq 0 ] || rm -rf -- "${at_exit[@]}"
}

# alive_until MICROSECONDS PID...: waits until none of the processes is
# left (a zombie is gone but for its exit code) or the time has come.
alive_until() {
  local deadline="$1"
  shift
  # shellcheck disable=SC2143 # grep -q could end ps early: a failure under pipefail
  while [ $# -gt 0 ] && [ -n "$(ps -o stat= -p "$*" | grep -v '^Z')" ]; do
    [ "${EPOCHREALTIME/./}" -lt "$deadline" ] || return 0
    sleep 0.1
  done
  return 1
}

stop_jobs_and_die() {
  local sig="$1" pid now
  local -a jobs_left=() others=()
  set +e
  trap '' INT TERM HUP QUIT
  # Taken before anything dies: a child whose parent has gone is no longer
  # seen as ours.
  mapfile -t jobs_left < <(jobs -p)
  mapfile -t others < <(descendants | grep -vxF "$(jobs -p)")
  for pid in "${jobs_left[@]}"; do
    kill -s "$sig" -- "-$pid" 2>/dev/null
  done
  now=${EPOCHREALTIME/./}
  # A job that is itself such a script cleans up after its own jobs, and
  # gets a moment longer for that.
  alive_until $((now + 3000000)) "${jobs_left[@]}" "${others[@]}" &&
    kill -s KILL "${others[@]}" 2>/dev/null
  alive_until $((now + 4000000)) "${jobs_left[@]}" &&
    kill -s KILL "${jobs_left[@]}" 2>/dev/null
  wait
  remove_files
  trap - EXIT "$sig"
  kill -s "$sig" "$$"
}

# Ctrl-\ ends a run as Ctrl-C does, leaving nothing: no core from the
# script, nor from what it started when the signal is passed on to it
# (ctest, the shells of the command-line tests), nor from a test that
# crashes. Only the soft limit: a test that checks that its program dumps
# no core where cores are allowed raises it again.
ulimit -S -c 0

trap remove_files EXIT
trap 'stop_jobs_and_die INT' INT
trap 'stop_jobs_and_die TERM' TERM
trap 'stop_jobs_and_die HUP' HUP
trap 'stop_jobs_and_die QUIT' QUIT
