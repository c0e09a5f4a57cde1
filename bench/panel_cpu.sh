#!/usr/bin/env bash
# The CPU Vantle costs while its panel is open on the Monitor tab, in each
# style asked for, next to the CPU of `top -b -d 0.5` over the same time. The
# program runs on a private Xvfb with a session bus of its own and a
# throw-away home per style; it is asked to open its panel at start with
# VANTLE_OPEN_PANEL=1 (honoured by the application delegate). Every section of
# the modern style is expanded (nothing stored). Builds nothing; takes the
# build folder (default build/) and the styles (default: legacy modern).
#   bench/panel_cpu.sh [BUILD_DIR] [STYLE ...]   VANTLE_PANEL_SECONDS (30), VANTLE_PANEL_SETTLE (5)
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="build"
if [[ $# -gt 0 && "$1" != legacy && "$1" != modern ]]; then
  build_dir="$1"
  shift
fi
styles=("$@")
if [[ ${#styles[@]} -eq 0 ]]; then styles=(legacy modern); fi
for style in "${styles[@]}"; do
  if [[ "$style" != legacy && "$style" != modern ]]; then
    echo "panel_cpu: unknown style $style (legacy, modern)" >&2
    exit 2
  fi
done
program="$build_dir/vantle"
seconds="${VANTLE_PANEL_SECONDS:-30}"
# Start-up and the switch to fast sampling once the panel shows are not the steady state.
settle="${VANTLE_PANEL_SETTLE:-5}"
# The popover panel's size.
panel_size="360x580"
if [[ ! -x "$program" ]]; then
  echo "panel_cpu: no program at $program (build it with scripts/build)" >&2
  exit 2
fi
for tool in Xvfb xdpyinfo xdotool dbus-daemon top; do
  if ! command -v "$tool" >/dev/null; then
    echo "panel_cpu: $tool is missing (scripts/install-deps)" >&2
    exit 2
  fi
done

sandbox="$(mktemp -d)"
pids=()
pid=""
cleanup() {
  if [[ -n "$pid" ]] && kill -0 "$pid" 2>/dev/null; then
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$sandbox"
}
trap cleanup EXIT
mkdir -p "$sandbox/runtime"
chmod 700 "$sandbox/runtime"

source bench/process_cpu.sh
clk_tck="$(getconf CLK_TCK)"

if ! start_xvfb "$sandbox"; then
  echo "panel_cpu: Xvfb did not come up" >&2
  exit 1
fi
display="$xvfb_display"
start_session_bus "$sandbox/runtime"
bus="$session_bus"

declare -A share

# One style: a fresh home, the program with its panel open, the measured stretch, the program quit.
measure() {
  local style="$1" home="$sandbox/$1"
  mkdir -p "$home"/{config/Vantle,runtime}
  chmod 700 "$home/runtime"
  # The welcome sheet is for the first launch only, and the one-time legacy
  # default was applied, so the stored style stays: the tab as it is used every day.
  printf '{"kelvas.firstLaunchTipsSeen": true, "kelvas.uiStyle.useLegacyDefault.152": true, "kelvas.uiStyle": "%s"}\n' \
    "$style" >"$home/config/Vantle/defaults.json"
  run_sandboxed "$home" "$program" DBUS_SESSION_BUS_ADDRESS="$bus" DISPLAY="$display" QT_QPA_PLATFORM=xcb \
    VANTLE_OPEN_PANEL=1
  pid=$!

  sleep "$settle"
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "panel_cpu: vantle exited during start-up:" >&2
    cat "$home/stderr.log" >&2
    exit 1
  fi
  # The panel must really be up: a visible window of the program at the panel's size.
  local panel_open=0 window size
  for window in $(DISPLAY="$display" xdotool search --onlyvisible --pid "$pid" 2>/dev/null || true); do
    size="$(DISPLAY="$display" xdotool getwindowgeometry "$window" | awk '/Geometry:/ {print $2}')"
    if [[ "$size" == "$panel_size" ]]; then panel_open=1; fi
  done
  if [[ "$panel_open" != 1 ]]; then
    echo "panel_cpu: the program opened no $panel_size panel (VANTLE_OPEN_PANEL=1 not honoured?)" >&2
    exit 2
  fi

  local ticks_start ns_start t_start ticks_end ns_end t_end top_times top_seconds iterations
  ticks_start="$(cpu_ticks "$pid")"
  ns_start="$(cpu_ns "$pid")"
  t_start="$(now_ns)"
  # top over the same stretch: one screen at once and one every 0.5 s after it.
  # `times` prints the shell's own and then its children's (top's) user and system time.
  iterations=$(( seconds * 2 + 1 ))
  top_times="$( (top -b -d 0.5 -n "$iterations" >/dev/null; times) | tail -n 1)"
  ticks_end="$(cpu_ticks "$pid")"
  ns_end="$(cpu_ns "$pid")"
  t_end="$(now_ns)"
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "panel_cpu: vantle exited during the run:" >&2
    cat "$home/stderr.log" >&2
    exit 1
  fi
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=""

  # "0m0.123s 0m0.045s" -> seconds
  top_seconds="$(awk '{
    total = 0
    for (i = 1; i <= 2; i++) { split($i, part, "m"); sub("s", "", part[2]); total += part[1] * 60 + part[2] }
    print total
  }' <<<"$top_times")"

  awk -v style="$style" -v ticks="$((ticks_end - ticks_start))" -v hz="$clk_tck" -v cpu_ns="$((ns_end - ns_start))" \
      -v wall_ns="$((t_end - t_start))" -v top="$top_seconds" 'BEGIN {
    wall = wall_ns / 1e9
    panel = cpu_ns / 1e9 / wall * 100
    top_share = top / wall * 100
    printf "panel_cpu_share_%s: %.3f percent\n", style, panel
    printf "panel_cpu_share_ticks_%s: %.3f percent\n", style, ticks / hz / wall * 100
    printf "top_cpu_share_%s: %.3f percent\n", style, top_share
    printf "panel_run_seconds_%s: %.1f s\n", style, wall
    if (top_share > 0) printf "ratio panel_to_top_%s: %.3f\n", style, panel / top_share
  }'
  share[$style]="$(awk -v cpu_ns="$((ns_end - ns_start))" -v wall_ns="$((t_end - t_start))" \
    'BEGIN { printf "%.6f", cpu_ns / wall_ns * 100 }')"
}

for style in "${styles[@]}"; do measure "$style"; done
if [[ -n "${share[legacy]:-}" && -n "${share[modern]:-}" ]]; then
  awk -v modern="${share[modern]}" -v legacy="${share[legacy]}" \
    'BEGIN { if (legacy > 0) printf "ratio modern_to_legacy: %.3f\n", modern / legacy }'
fi
