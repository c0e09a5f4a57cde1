#!/usr/bin/env bash
# A panel that starts after the program, on the real program: an Xvfb, a
# session bus (the system bus too) and a throw-away home of its own; the
# program starts with no StatusNotifierWatcher, so it shows its strip. After
# VANTLE_LATE_TRAY_DELAY seconds the stand-in panel
# (build/bench/status_notifier_panel: watcher and host) comes; then it goes;
# then it comes again, as a panel that restarts. Each figure is the time from
# the panel's start or SIGTERM until the program shows the item that way,
# polled every 50 ms, "never" past 30 s.
# Builds nothing; takes the build folder (default build/).
#   bench/late_tray.sh [BUILD_DIR]      VANTLE_LATE_TRAY_DELAY (10)
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${1:-build}"
program="$build_dir/vantle"
panel="$build_dir/bench/status_notifier_panel"
delay="${VANTLE_LATE_TRAY_DELAY:-10}"

source bench/process_cpu.sh
require late_tray --built "$program" "$panel" --tools Xvfb xdpyinfo xdotool dbus-daemon dbus-send

sandbox="$(mktemp -d)"
pids=()
pid=""
panel_pid=""
stop_all() {
  if [[ -n "$panel_pid" ]]; then kill -TERM "$panel_pid" 2>/dev/null || true; wait "$panel_pid" 2>/dev/null || true; fi
  if [[ -n "$pid" ]]; then kill -KILL "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  stop_started
  rm -rf "$sandbox"
}
trap stop_all EXIT

fail() {
  echo "late_tray: $1" >&2
  if [[ -s "$sandbox/stderr.log" ]]; then cat "$sandbox/stderr.log" >&2; fi
  exit 1
}

visible_windows() { DISPLAY="$xvfb_display" xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l || true; }
strip_shown() { [[ "$(visible_windows)" == 1 ]]; }
strip_gone() { [[ "$(visible_windows)" == 0 ]]; }
item_registered() {
  dbus-send --bus="$session_bus" --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
    org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher \
    string:RegisteredStatusNotifierItems 2>/dev/null | grep -q "org.kde.StatusNotifierItem-$pid-"
}
program_ended() { ! alive "$pid"; }

# Seconds from START_NS until CHECK holds, polled every 50 ms; "never" past 30 s.
seconds_until() {
  local start_ns="$1" check="$2"
  for _ in $(seq 600); do
    if "$check"; then
      awk -v ns="$(( $(now_ns) - start_ns ))" 'BEGIN { printf "%.2f", ns / 1e9 }'
      return
    fi
    sleep 0.05
  done
  echo never
}

start_panel() {
  DBUS_SESSION_BUS_ADDRESS="$session_bus" QT_QPA_PLATFORM=offscreen "$panel" >"$sandbox/panel.log" 2>&1 &
  panel_pid=$!
}
stop_panel() {
  kill -TERM "$panel_pid"
  wait "$panel_pid" 2>/dev/null || true
  panel_pid=""
}

mkdir -p "$sandbox/runtime"
chmod 700 "$sandbox/runtime"
start_xvfb "$sandbox" || fail "Xvfb did not come up"
start_session_bus "$sandbox/runtime"
run_sandboxed "$sandbox" "$program" DBUS_SESSION_BUS_ADDRESS="$session_bus" DBUS_SYSTEM_BUS_ADDRESS="$session_bus" \
  DISPLAY="$xvfb_display" QT_QPA_PLATFORM=xcb
pid=$!
sleep "$delay"
program_ended && fail "vantle exited during start-up"
strip_shown || fail "expected the strip alone after $delay s: $(visible_windows) visible windows"

started="$(now_ns)"
start_panel
registered="$(seconds_until "$started" item_registered)"
strip_left="$(seconds_until "$started" strip_gone)"

started="$(now_ns)"
stop_panel
strip_back="$(seconds_until "$started" strip_shown)"

started="$(now_ns)"
start_panel
registered_again="$(seconds_until "$started" item_registered)"
strip_left_again="$(seconds_until "$started" strip_gone)"

started="$(now_ns)"
kill -TERM "$pid"
sigterm="$(seconds_until "$started" program_ended)"
wait "$pid" 2>/dev/null || true
pid=""

echo "late_tray_registered_after: $registered s"
echo "late_tray_strip_left_after: $strip_left s"
echo "late_tray_strip_back_after: $strip_back s"
echo "late_tray_registered_again_after: $registered_again s"
echo "late_tray_strip_left_again_after: $strip_left_again s"
echo "late_tray_sigterm_to_exit: $sigterm s"
