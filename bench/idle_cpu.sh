#!/usr/bin/env bash
# The CPU an idle Vantle costs, its UI hidden (its state at start), on a real
# X display, in two setups one after the other, each with an Xvfb, a session
# bus and a throw-away home of its own:
#  - strip: no tray and no StatusNotifier host, so the program shows its own strip;
#  - sni: a stand-in panel (build/bench/status_notifier_panel) is the watcher
#    and the host, so the program is a StatusNotifierItem on the bus.
# Its CPU time is read from /proc. What the program costs depends on how often
# its status text changes, and so on the machine's load; by default it reads,
# in a mount namespace of its own, a /proc/stat this script writes, whose load
# moves every 0.25 s, so the CPU reading (and with it the text) changes on
# nearly every tick. VANTLE_IDLE_LOAD=real leaves it the machine's.
# With perf and root, the menu bar's re-renders are counted too (a uprobe on
# the status item's title).
# Builds nothing; takes the build folder (default build/).
#   bench/idle_cpu.sh [BUILD_DIR]      VANTLE_IDLE_SECONDS (60), VANTLE_IDLE_SETTLE (50),
#                                      VANTLE_IDLE_SETUPS ("strip sni"), VANTLE_IDLE_LOAD (moving),
#                                      VANTLE_IDLE_BUILD_BOOST (on)
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${1:-build}"
program="$build_dir/vantle"
panel="$build_dir/bench/status_notifier_panel"
seconds="${VANTLE_IDLE_SECONDS:-60}"
# Start-up is not idling: loading Qt, the first passes and renders, and, 20 s after launch, the update
# manifest fetch (two tries of at most 12 s) and the hash of the program's file on a
# pool thread (about a second of CPU for a debug build); the run starts after that.
settle="${VANTLE_IDLE_SETTLE:-50}"
setups="${VANTLE_IDLE_SETUPS:-strip sni}"
load="${VANTLE_IDLE_LOAD:-moving}"
build_boost="${VANTLE_IDLE_BUILD_BOOST:-on}"
if [[ "$load" != moving && "$load" != real ]]; then
  echo "idle_cpu: VANTLE_IDLE_LOAD is moving or real, not $load" >&2
  exit 2
fi
for file in "$program" "$panel"; do
  if [[ ! -x "$file" ]]; then
    echo "idle_cpu: no program at $file (build it with scripts/build)" >&2
    exit 2
  fi
done
for tool in Xvfb xdpyinfo xdotool dbus-daemon dbus-monitor dbus-send unshare mount; do
  if ! command -v "$tool" >/dev/null; then
    echo "idle_cpu: $tool is missing (scripts/install-deps)" >&2
    exit 2
  fi
done

source bench/process_cpu.sh
clk_tck="$(getconf CLK_TCK)"

# Each time the menu bar is re-rendered it sets the status item's title: a
# uprobe there counts them at a few microseconds a hit. Left out without perf,
# root or the symbol.
render_probe=""
if command -v perf >/dev/null && [[ $EUID == 0 ]]; then
  title_symbol="$(nm "$program" 2>/dev/null | awk '$3 ~ /StatusItem8setTitleE/ && !found { print $3; found = 1 }')"
  # A name of this run's own (perf takes each event name once, whatever its
  # group): two runs side by side keep their probes apart.
  if [[ -n "$title_symbol" ]] &&
    perf probe -q --no-demangle -x "$(realpath "$program")" --add "vantle_idle:title_$$=$title_symbol" >/dev/null 2>&1; then
    render_probe="vantle_idle:title_$$"
  fi
fi

sandbox=""
pids=()
pid=""
stop_setup() {
  if [[ -n "$pid" ]] && kill -0 "$pid" 2>/dev/null; then
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  pid=""
  stop_started
  if [[ -n "$sandbox" ]]; then rm -rf "$sandbox"; fi
  sandbox=""
}
stop_all() {
  stop_setup
  if [[ -n "$render_probe" ]]; then perf probe -q -d "$render_probe" >/dev/null 2>&1 || true; fi
}
trap stop_all EXIT

fail() {
  echo "idle_cpu: $1" >&2
  if [[ -n "$sandbox" && -s "$sandbox/stderr.log" ]]; then cat "$sandbox/stderr.log" >&2; fi
  exit "${2:-1}"
}

# The items the watcher on the bus holds.
registered_items() {
  dbus-send --bus="$session_bus" --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
    org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher \
    string:RegisteredStatusNotifierItems 2>/dev/null || true
}

# Writes FILE as /proc/stat with every core of this machine, 2 to 32 % busy in a
# new draw every 0.25 s, until killed. The counters are in hundredths of a
# step: only their ratios count.
write_moving_stat() {
  local file="$1" cores share line i
  cores="$(grep -c '^cpu[0-9]' /proc/stat)"
  local busy=0 idle=0
  while :; do
    share=$(( RANDOM % 31 + 2 ))
    busy=$(( busy + share ))
    idle=$(( idle + 100 - share ))
    line="cpu  $(( busy * cores )) 0 0 $(( idle * cores )) 0 0 0 0 0 0"
    for (( i = 0; i < cores; i++ )); do line+=$'\n'"cpu$i $busy 0 0 $idle 0 0 0 0 0 0"; done
    # Rewritten in place with one write, not truncated: the program keeps the
    # file open and reads it from the start, and the text only ever grows.
    echo "$line" 1<>"$file"
    sleep 0.25
  done
}

# Signals the program's item sent so far (the monitor logs one line per message).
item_signals() { grep -c '^sig' "$sandbox/signals.log" || true; }

# The running program's clock ticks, run time, wakeups (all threads, then the
# main thread's) and item signals so far, and the time, on one line; each
# thread's run time goes to FILE.
snapshot() {
  thread_ns "$pid" >"$1"
  local main_wakeups
  main_wakeups="$(awk '/^voluntary_ctxt_switches:/ { print $2 }' "/proc/$pid/task/$pid/status")"
  echo "$(cpu_ticks "$pid") $(cpu_ns "$pid") $(wakeups "$pid") $main_wakeups $(item_signals) $(now_ns)"
}

# Runs one setup and prints its figures, each name prefixed with idle_SETUP_.
measure() {
  local setup="$1"
  sandbox="$(mktemp -d)"
  mkdir -p "$sandbox/runtime"
  chmod 700 "$sandbox/runtime"
  start_xvfb "$sandbox" || fail "Xvfb did not come up"
  start_session_bus "$sandbox/runtime"
  dbus-monitor --address "$session_bus" --profile \
    "type='signal',interface='org.kde.StatusNotifierItem'" >"$sandbox/signals.log" 2>/dev/null &
  pids+=("$!")
  if [[ "$setup" == sni ]]; then
    DBUS_SESSION_BUS_ADDRESS="$session_bus" QT_QPA_PLATFORM=offscreen "$panel" >"$sandbox/panel.log" 2>&1 &
    pids+=("$!")
    for _ in $(seq 200); do
      grep -q '^ready$' "$sandbox/panel.log" && break
      sleep 0.05
    done
    grep -q '^ready$' "$sandbox/panel.log" || fail "the stand-in panel did not come up: $(cat "$sandbox/panel.log")"
  fi

  # With the compile-farm detector on (the default), a machine that builds
  # (other engineers' compilers) raises the sampling to 0.5 s; off, the
  # program samples at its hidden rate whatever the machine does.
  if [[ "$build_boost" == off ]]; then
    mkdir -p "$sandbox/config/Vantle"
    printf '{"kelvas.compileFarmMode": false}\n' >"$sandbox/config/Vantle/defaults.json"
  fi
  local launch="$program"
  if [[ "$load" == moving ]]; then
    : >"$sandbox/stat"
    write_moving_stat "$sandbox/stat" &
    pids+=("$!")
    # The same process: unshare and sh exec, so the pid is the program's.
    launch="$sandbox/launch"
    printf '#!/bin/sh\nexec unshare --mount --propagation private sh -c %s\n' \
      "'mount --bind \"$sandbox/stat\" /proc/stat && exec \"$(realpath "$program")\"'" >"$launch"
    chmod +x "$launch"
  fi
  run_sandboxed "$sandbox" "$launch" DBUS_SESSION_BUS_ADDRESS="$session_bus" DISPLAY="$xvfb_display" \
    QT_QPA_PLATFORM=xcb
  pid=$!
  local started_ns
  started_ns="$(now_ns)"
  sleep "$settle"
  kill -0 "$pid" 2>/dev/null || fail "vantle exited during start-up ($setup)"

  # The item must have taken the way the setup offers, and the UI must be hidden.
  local windows
  windows="$(DISPLAY="$xvfb_display" xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l || true)"
  local registered=0
  if registered_items | grep -q "org.kde.StatusNotifierItem-$pid-"; then registered=1; fi
  if [[ "$setup" == strip && ( "$windows" != 1 || "$registered" != 0 ) ]]; then
    fail "expected the strip alone: $windows visible windows, item registered: $registered" 2
  fi
  if [[ "$setup" == sni && ( "$windows" != 0 || "$registered" != 1 ) ]]; then
    fail "expected a StatusNotifierItem and no window: $windows visible windows, item registered: $registered" 2
  fi

  local ticks_start ns_start wakeups_start main_wakeups_start signals_start t_start
  read -r ticks_start ns_start wakeups_start main_wakeups_start signals_start t_start \
    <<<"$(snapshot "$sandbox/threads.start")"
  local renders=-1
  if [[ -n "$render_probe" ]]; then
    perf stat -x, -e "$render_probe" -p "$pid" -o "$sandbox/renders.csv" -- sleep "$seconds" >/dev/null 2>&1
    renders="$(awk -F, '$3 == "'"$render_probe"'" { print $1 }' "$sandbox/renders.csv")"
  else
    sleep "$seconds"
  fi
  kill -0 "$pid" 2>/dev/null || fail "vantle exited during the run ($setup)"
  local ticks_end ns_end wakeups_end main_wakeups_end signals_end t_end
  read -r ticks_end ns_end wakeups_end main_wakeups_end signals_end t_end <<<"$(snapshot "$sandbox/threads.end")"

  local measured="$pid"
  kill -TERM "$pid"
  local status=0
  wait "$pid" || status=$?
  pid=""

  # Per thread: the main thread (its id is the process id), the CPU monitor's
  # queue, and all others together.
  local threads
  threads="$(awk -v main="$measured" '
    NR == FNR { start[$1] = $3; next }
    {
      spent = $3 - start[$1]
      if ($1 == main) part = "main"; else if ($2 ~ /^kelvas\.cpu/) part = "cpu_queue"; else part = "other"
      sum[part] += spent
    }
    END { printf "%d %d %d", sum["main"], sum["cpu_queue"], sum["other"] }' \
    "$sandbox/threads.start" "$sandbox/threads.end")"

  awk -v setup="$setup" -v ticks="$((ticks_end - ticks_start))" -v hz="$clk_tck" \
      -v wall_ns="$((t_end - t_start))" -v threads="$threads" \
      -v wakeups="$((wakeups_end - wakeups_start))" -v signals="$((signals_end - signals_start))" \
      -v main_wakeups="$((main_wakeups_end - main_wakeups_start))" \
      -v startup_ns="$ns_start" -v startup_wall_ns="$((t_start - started_ns))" -v status="$status" \
      -v renders="${renders:--1}" 'BEGIN {
    wall = wall_ns / 1e9
    split(threads, part, " ")
    p = "idle_" setup "_"
    # Per thread, so a pool thread that expires during the run takes away
    # nothing from the other threads (its own time is in the clock ticks).
    printf "%scpu_share: %.4f percent\n", p, (part[1] + part[2] + part[3]) / 1e9 / wall * 100
    printf "%scpu_share_ticks: %.3f percent\n", p, ticks / hz / wall * 100
    printf "%scpu_ticks: %d count\n", p, ticks
    printf "%smain_thread_share: %.4f percent\n", p, part[1] / 1e9 / wall * 100
    printf "%scpu_queue_share: %.4f percent\n", p, part[2] / 1e9 / wall * 100
    printf "%sother_threads_share: %.4f percent\n", p, part[3] / 1e9 / wall * 100
    printf "%swakeups: %.2f per_s\n", p, wakeups / wall
    printf "%smain_thread_wakeups: %.2f per_s\n", p, main_wakeups / wall
    if (setup == "sni") printf "%sitem_signals: %.2f per_s\n", p, signals / wall
    if (renders >= 0) printf "%smenu_bar_renders: %.1f per_min\n", p, renders / wall * 60
    printf "%srun_seconds: %.1f s\n", p, wall
    printf "%sstartup_cpu_time: %.1f ms\n", p, startup_ns / 1e6
    printf "%sstartup_wall_time: %.1f s\n", p, startup_wall_ns / 1e9
    printf "%ssigterm_exit_status: %d code\n", p, status
  }'
  stop_setup
}

for setup in $setups; do
  case "$setup" in
    strip | sni) measure "$setup" ;;
    *) echo "idle_cpu: unknown setup $setup (strip, sni)" >&2; exit 2 ;;
  esac
done
