#!/usr/bin/env bash
# The CPU Vantle costs while its panel is open on the Monitor tab, in each
# style asked for, or on the Lab ("lab") or Chat ("chat") tab, next to the CPU of
# `top -b -d 0.5` over the same time. The program runs on a private Xvfb with
# a session bus of its own and a throw-away home per run; it is asked to open
# its panel at start with VANTLE_OPEN_PANEL (honoured by the application
# delegate: 1 for Monitor, else the tab's name). Every section of the modern
# style is expanded (nothing stored). Builds nothing; takes the build folder
# (default build/) and the runs (default: legacy modern glassdeck lab chat).
#   bench/panel_cpu.sh [BUILD_DIR] [RUN ...]   VANTLE_PANEL_SECONDS (30), VANTLE_PANEL_SETTLE (5)
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="build"
known_styles=(legacy modern glassdeck lab chat)
is_style() { [[ " ${known_styles[*]} " == *" $1 "* ]]; }
if [[ $# -gt 0 ]] && ! is_style "$1"; then
  build_dir="$1"
  shift
fi
styles=("$@")
if [[ ${#styles[@]} -eq 0 ]]; then styles=("${known_styles[@]}"); fi
for style in "${styles[@]}"; do
  if ! is_style "$style"; then
    echo "panel_cpu: unknown style $style (${known_styles[*]})" >&2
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
cleanup() {
  # The programs first, so none sees its X server go.
  local p
  for (( i = ${#pids[@]} - 1; i >= 0; i-- )); do
    p="${pids[$i]}"
    kill -TERM "$p" 2>/dev/null || true
    wait "$p" 2>/dev/null || true
  done
  rm -rf "$sandbox"
}
trap cleanup EXIT

source bench/process_cpu.sh
clk_tck="$(getconf CLK_TCK)"

declare -A share program_pid displays ticks_start ns_start wakes_start main_start

# On-CPU time of the main thread (views, repaints, publications), in nanoseconds.
main_thread_ns() {
  local run rest
  read -r run rest <"/proc/$1/task/$1/schedstat"
  echo "$run"
}

# One style: a fresh home on an X server and session bus of its own, the
# program started with its panel open.
launch() {
  local style="$1" dir="$sandbox/$1"
  local home="$dir/home"
  mkdir -p "$home"/{config/Vantle,runtime} "$dir/bus"
  chmod 700 "$home/runtime" "$dir/bus"
  if ! start_xvfb "$dir"; then
    echo "panel_cpu: Xvfb did not come up" >&2
    exit 1
  fi
  start_session_bus "$dir/bus"
  # The welcome sheet is for the first launch only, and the one-time legacy
  # default was applied, so the stored style stays: the tab as it is used
  # every day. The Lab and Chat runs keep the legacy style behind their tab.
  local stored_style="$style" open_panel=1
  if [[ "$style" == lab ]]; then stored_style=legacy open_panel=Lab; fi
  if [[ "$style" == chat ]]; then stored_style=legacy open_panel=Chat; fi
  printf '{"kelvas.firstLaunchTipsSeen": true, "kelvas.uiStyle.useLegacyDefault.152": true, "kelvas.uiStyle": "%s"}\n' \
    "$stored_style" >"$home/config/Vantle/defaults.json"
  run_sandboxed "$home" "$program" DBUS_SESSION_BUS_ADDRESS="$session_bus" DISPLAY="$xvfb_display" \
    QT_QPA_PLATFORM=xcb VANTLE_OPEN_PANEL="$open_panel"
  program_pid[$style]=$!
  pids+=("$!")
  displays[$style]="$xvfb_display"
}

# The program must be running with its panel really up: a visible window of
# the program at the panel's size.
check_panel() {
  local style="$1" pid="${program_pid[$1]}" panel_open=0 window size
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "panel_cpu: vantle ($style) exited:" >&2
    cat "$sandbox/$style/home/stderr.log" >&2
    exit 1
  fi
  for window in $(DISPLAY="${displays[$style]}" xdotool search --onlyvisible --pid "$pid" 2>/dev/null || true); do
    size="$(DISPLAY="${displays[$style]}" xdotool getwindowgeometry "$window" | awk '/Geometry:/ {print $2}')"
    if [[ "$size" == "$panel_size" ]]; then panel_open=1; fi
  done
  if [[ "$panel_open" != 1 ]]; then
    echo "panel_cpu: the program ($style) opened no $panel_size panel (VANTLE_OPEN_PANEL not honoured?)" >&2
    exit 2
  fi
}

for style in "${styles[@]}"; do launch "$style"; done
sleep "$settle"
for style in "${styles[@]}"; do check_panel "$style"; done

# Every style over the same stretch, so the machine's other load weighs on
# each alike; top over it too: one screen at once and one every 0.5 s after it.
# `times` prints the shell's own and then its children's (top's) user and system time.
t_start="$(now_ns)"
for style in "${styles[@]}"; do
  ticks_start[$style]="$(cpu_ticks "${program_pid[$style]}")"
  ns_start[$style]="$(cpu_ns "${program_pid[$style]}")"
  wakes_start[$style]="$(wakeups "${program_pid[$style]}")"
  main_start[$style]="$(main_thread_ns "${program_pid[$style]}")"
done
iterations=$(( seconds * 2 + 1 ))
top_times="$( (top -b -d 0.5 -n "$iterations" >/dev/null; times) | tail -n 1)"
declare -A ticks_end ns_end wakes_end main_end
for style in "${styles[@]}"; do
  ticks_end[$style]="$(cpu_ticks "${program_pid[$style]}")"
  ns_end[$style]="$(cpu_ns "${program_pid[$style]}")"
  wakes_end[$style]="$(wakeups "${program_pid[$style]}")"
  main_end[$style]="$(main_thread_ns "${program_pid[$style]}")"
done
t_end="$(now_ns)"
for style in "${styles[@]}"; do check_panel "$style"; done

# "0m0.123s 0m0.045s" -> seconds
top_seconds="$(awk '{
  total = 0
  for (i = 1; i <= 2; i++) { split($i, part, "m"); sub("s", "", part[2]); total += part[1] * 60 + part[2] }
  print total
}' <<<"$top_times")"
awk -v wall_ns="$((t_end - t_start))" -v top="$top_seconds" 'BEGIN {
  printf "top_cpu_share: %.3f percent\n", top / (wall_ns / 1e9) * 100
  printf "panel_run_seconds: %.1f s\n", wall_ns / 1e9
}'
for style in "${styles[@]}"; do
  awk -v style="$style" -v ticks="$((ticks_end[$style] - ticks_start[$style]))" -v hz="$clk_tck" \
      -v cpu_ns="$((ns_end[$style] - ns_start[$style]))" -v wall_ns="$((t_end - t_start))" -v top="$top_seconds" \
      -v wakes="$((wakes_end[$style] - wakes_start[$style]))" -v main_ns="$((main_end[$style] - main_start[$style]))" 'BEGIN {
    wall = wall_ns / 1e9
    panel = cpu_ns / 1e9 / wall * 100
    top_share = top / wall * 100
    printf "panel_cpu_share_%s: %.3f percent\n", style, panel
    printf "panel_cpu_share_ticks_%s: %.3f percent\n", style, ticks / hz / wall * 100
    printf "panel_main_thread_share_%s: %.3f percent\n", style, main_ns / 1e9 / wall * 100
    printf "panel_wakeups_%s: %.1f per_s\n", style, wakes / wall
    if (top_share > 0) printf "ratio panel_to_top_%s: %.3f\n", style, panel / top_share
  }'
  share[$style]="$(awk -v cpu_ns="$((ns_end[$style] - ns_start[$style]))" -v wall_ns="$((t_end - t_start))" \
    'BEGIN { printf "%.6f", cpu_ns / wall_ns * 100 }')"
done
for style in modern glassdeck lab chat; do
  if [[ -n "${share[legacy]:-}" && -n "${share[$style]:-}" ]]; then
    awk -v style="$style" -v share="${share[$style]}" -v legacy="${share[legacy]}" \
      'BEGIN { if (legacy > 0) printf "ratio %s_to_legacy: %.3f\n", style, share / legacy }'
  fi
done
