# Sourced by the command-line tests: Ctrl-C to a shell loop around a
# program. The loop runs in a process group of its own, as a terminal runs
# a command line, and the signal goes to the whole group, as the terminal
# sends it. A program that ends by the signal stops the loop; one that
# exits with 130 instead lets the shell go on to its next run.
#   ctrl_c_to_loop RUNS_FILE READY COMMAND...
# runs COMMAND up to three times in a loop (each run appends a line to
# RUNS_FILE), waits until the command READY succeeds (30 s at most), then
# sends SIGINT. $loop_code holds the loop's exit code and $loop_runs the
# number of runs started; a loop still running 5 s later is killed
# ($loop_code 137).
ctrl_c_to_loop() {
  local runs_file="$1" ready="$2" group
  shift 2
  : > "$runs_file"
  set -m
  bash -c 'runs="$0"; for run in 1 2 3; do echo "$run" >> "$runs"; "$@" >/dev/null 2>&1; done' "$runs_file" "$@" &
  group=$!
  set +m
  for _ in $(seq 300); do eval "$ready" && break; sleep 0.1; done
  sleep 0.3
  kill -INT -- -"$group"
  for _ in $(seq 50); do kill -0 "$group" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$group" 2>/dev/null && kill -9 -- -"$group"
  wait "$group"
  loop_code=$?
  loop_runs="$(wc -l < "$runs_file")"
}
