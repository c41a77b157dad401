#!/bin/bash
# How often an idle desktop wakes its UI thread: the application is started under a virtual
# display, with a session bus and a home of its own, in a network namespace with only loopback
# (its LAN discovery reaches nothing outside); once its window is shown and its receive service
# runs, the UI thread's waits (poll and friends) are counted for 10 seconds with strace. Each
# return from a wait is one wake-up. Run as root (network namespace, strace).
#
# usage: bench/desktop_idle_wakeups.sh [kavri-zori binary] [rounds]
set -eu
BIN=$(realpath "${1:-build/kavri-zori}")
ROUNDS=${2:-3}
for tool in Xvfb strace dbus-run-session ip; do
  command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 2; }
done
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

one_round() {
  local ns="kzidle$$_$1" display=":$((200 + $1))" home="$WORK/home$1" run="$WORK/run$1"
  mkdir -p "$home" "$run"
  chmod 700 "$run"
  ip netns add "$ns"
  ip netns exec "$ns" ip link set lo up
  Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  local xvfb=$!
  # The display is up once its socket exists.
  for _ in $(seq 1 50); do [ -S "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
  ip netns exec "$ns" env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$run" \
    XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" DISPLAY="$display" \
    KAVRI_PORT_MAPPING=off dbus-run-session -- "$BIN" >"$WORK/out$1" 2>&1 &
  local session=$!
  local log="$home/.config/RarorUvud/logs/kavri-zori-ui-lifecycle.log" pid=""
  for _ in $(seq 1 100); do
    grep -q "main window shown" "$log" 2>/dev/null && pid=$(pgrep -n -f "^$BIN\$") && break
    sleep 0.1
  done
  [ -n "$pid" ] || { echo "the desktop did not show its window" >&2; exit 1; }
  # Start-up work (the receive service's first lines and retries, the first checks) is over by then.
  sleep 10
  timeout 10 strace -p "$pid" -e trace=poll,ppoll,select,pselect6,epoll_wait \
    -o "$WORK/trace$1" 2>/dev/null || true
  echo "round $1: $(grep -c . "$WORK/trace$1") wake-ups of the UI thread in 10 s"
  kill "$pid"
  wait "$session" 2>/dev/null || true
  kill "$xvfb"
  wait "$xvfb" 2>/dev/null || true
  ip netns del "$ns"
}

for round in $(seq 1 "$ROUNDS"); do one_round "$round"; done
