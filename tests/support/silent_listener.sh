# Sourced by the command-line tests: a listener on loopback that takes
# connections and never answers, so that a transfer to it waits. It ends
# by itself after five minutes at the latest.
#   start_silent_listener PORT_FILE   its port goes to PORT_FILE, its pid to $listener
start_silent_listener() {
  perl -MIO::Socket::INET -e '$s = IO::Socket::INET->new(LocalAddr => "127.0.0.1", LocalPort => 0, Listen => 5)
    or die; $| = 1; print $s->sockport, "\n"; sleep 300' >"$1" &
  listener=$!
  for _ in $(seq 100); do [ -s "$1" ] && break; sleep 0.1; done
}
