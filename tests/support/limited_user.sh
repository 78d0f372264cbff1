# Sourced by the command-line tests: runs a program as a user of its own
# under a limit on that user's processes and threads (ulimit -u), which
# never binds root. The user has no passwd entry and no process of its
# own, so only the program's threads count towards the limit.
#   limited_user_start PROGRAM   true when PROGRAM can be run so here: sets
#                                $limited_dir (a folder anyone can read, for
#                                copies the user runs) and $limited_tmp (its
#                                TMPDIR, which it owns); else false, with
#                                the reason in $limited_skip
#   as_limited_user N COMMAND... runs COMMAND as that user under ulimit -u N,
#                                with TMPDIR=$limited_tmp; one that hangs is
#                                ended after 30 s (exit 124)
limited_user_start() {
  limited_skip=""
  if [ "$(id -u)" != 0 ]; then
    limited_skip="only root can run a program as another user, and the limit never binds root"
    return 1
  fi
  if ! command -v setpriv >/dev/null; then
    limited_skip="no setpriv (util-linux) to run a program as another user"
    return 1
  fi
  limited_uid=""
  local uid
  for _ in $(seq 20); do
    uid=$((1000000 + (RANDOM * 32768 + RANDOM) % 1000000))
    if ! getent passwd "$uid" >/dev/null && ! pgrep -U "$uid" >/dev/null; then
      limited_uid=$uid
      break
    fi
  done
  if [ -z "$limited_uid" ]; then
    limited_skip="no unused user id found"
    return 1
  fi
  limited_dir="$(mktemp -d)"
  chmod 0755 "$limited_dir"
  mkdir "$limited_dir/tmp"
  chown "$limited_uid:$limited_uid" "$limited_dir/tmp"
  limited_tmp="$limited_dir/tmp"
  if ! as_limited_user 100 sh -c 'test -w "$TMPDIR" && test -x "$0"' "$1"; then
    limited_skip="user $limited_uid cannot run $1 or write $limited_tmp here"
    return 1
  fi
  if as_limited_user 1 sh -c 'true & wait $!' 2>/dev/null; then
    limited_skip="the limit on a user's processes is not enforced here"
    return 1
  fi
}

as_limited_user() {
  local limit="$1"
  shift
  (ulimit -u "$limit" && exec env TMPDIR="$limited_tmp" timeout --foreground -k 5 30 \
    setpriv --reuid="$limited_uid" --regid="$limited_uid" --clear-groups "$@")
}
