#!/usr/bin/env bash
# The CPU Vantle costs while its panel is open on the Monitor tab, in each
# style asked for, or on the Lab ("lab") or Chat ("chat") tab, next to the CPU of
# btop refreshing every 500 ms in a tmux window over the same time (and of
# that tmux, which draws btop's screen as the X server draws the panel). With
# perf and root, each program's repaint passes are counted too (a uprobe on
# Qt's QWidgetRepaintManager::paintAndFlush). The program runs on a private Xvfb with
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
for tool in Xvfb xdpyinfo xdotool dbus-daemon btop tmux; do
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

declare -A share program_pid xvfb_pid displays ticks_start ns_start wakes_start main_start main_wakes_start x_start

# Times the main thread was woken (gave up the CPU to wait).
main_thread_wakeups() {
  awk '/^voluntary_ctxt_switches:/ { print $2 }' "/proc/$1/task/$1/status"
}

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
  xvfb_pid[$style]="${pids[${#pids[@]} - 1]}"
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

# btop at 500 ms in a tmux window of 200 x 50 on a tmux server of its own,
# with a config of its own (every other setting its default).
btop_home="$sandbox/btop"
mkdir -p "$btop_home/.config/btop"
printf 'update_ms = 500\n' >"$btop_home/.config/btop/btop.conf"
tmux_socket="$sandbox/tmux.socket"
tmux -S "$tmux_socket" -f /dev/null new-session -d -x 200 -y 50 \
  "exec env HOME=$btop_home LANG=C.UTF-8 LC_ALL=C.UTF-8 btop"
tmux_pid="$(tmux -S "$tmux_socket" display-message -p '#{pid}')"
btop_pid="$(tmux -S "$tmux_socket" list-panes -F '#{pane_pid}')"
stop_tmux() { tmux -S "$tmux_socket" kill-server 2>/dev/null || true; }

# Repaint passes per program, counted by perf on a uprobe in Qt's widgets
# library while the run lasts; left out without perf or root.
paint_probe=""
widgets_library="$(ldd "$program" | awk '/libQt6Widgets/ { print $3 }')"
paint_symbol="_ZN21QWidgetRepaintManager13paintAndFlushEv"
if command -v perf >/dev/null && [[ $EUID == 0 && -n "$widgets_library" ]] &&
  perf probe -q --no-demangle -x "$widgets_library" --add "vantle_panel:paint_$$=$paint_symbol" >/dev/null 2>&1; then
  paint_probe="vantle_panel:paint_$$"
fi
remove_probe() { if [[ -n "$paint_probe" ]]; then perf probe -q -d "$paint_probe" >/dev/null 2>&1 || true; fi; }
trap 'stop_tmux; remove_probe; cleanup' EXIT

for style in "${styles[@]}"; do launch "$style"; done
sleep "$settle"
for style in "${styles[@]}"; do check_panel "$style"; done
if ! kill -0 "$btop_pid" 2>/dev/null; then
  echo "panel_cpu: btop is not running in tmux" >&2
  exit 1
fi

# Every style over the same stretch, so the machine's other load weighs on
# each alike, and btop over it too.
declare -A perf_pid
for style in "${styles[@]}"; do
  if [[ -n "$paint_probe" ]]; then
    perf stat -x, -e "$paint_probe" -p "${program_pid[$style]}" -o "$sandbox/$style/paints" &
    perf_pid[$style]=$!
  fi
done
t_start="$(now_ns)"
btop_start="$(cpu_ns "$btop_pid")"
tmux_start="$(cpu_ns "$tmux_pid")"
for style in "${styles[@]}"; do
  ticks_start[$style]="$(cpu_ticks "${program_pid[$style]}")"
  ns_start[$style]="$(cpu_ns "${program_pid[$style]}")"
  wakes_start[$style]="$(wakeups "${program_pid[$style]}")"
  main_start[$style]="$(main_thread_ns "${program_pid[$style]}")"
  main_wakes_start[$style]="$(main_thread_wakeups "${program_pid[$style]}")"
  x_start[$style]="$(cpu_ns "${xvfb_pid[$style]}")"
done
sleep "$seconds"
declare -A ticks_end ns_end wakes_end main_end main_wakes_end x_end
for style in "${styles[@]}"; do
  ticks_end[$style]="$(cpu_ticks "${program_pid[$style]}")"
  ns_end[$style]="$(cpu_ns "${program_pid[$style]}")"
  wakes_end[$style]="$(wakeups "${program_pid[$style]}")"
  main_end[$style]="$(main_thread_ns "${program_pid[$style]}")"
  main_wakes_end[$style]="$(main_thread_wakeups "${program_pid[$style]}")"
  x_end[$style]="$(cpu_ns "${xvfb_pid[$style]}")"
done
btop_end="$(cpu_ns "$btop_pid")"
tmux_end="$(cpu_ns "$tmux_pid")"
t_end="$(now_ns)"
for style in "${styles[@]}"; do
  if [[ -n "${perf_pid[$style]:-}" ]]; then
    kill -INT "${perf_pid[$style]}" 2>/dev/null || true
    wait "${perf_pid[$style]}" 2>/dev/null || true
  fi
done
for style in "${styles[@]}"; do check_panel "$style"; done

wall_ns=$((t_end - t_start))
btop_share="$(awk -v ns="$((btop_end - btop_start))" -v wall_ns="$wall_ns" 'BEGIN { printf "%.6f", ns / wall_ns * 100 }')"
awk -v wall_ns="$wall_ns" -v btop="$((btop_end - btop_start))" -v tmux="$((tmux_end - tmux_start))" 'BEGIN {
  printf "btop_cpu_share: %.3f percent\n", btop / wall_ns * 100
  printf "btop_tmux_cpu_share: %.3f percent\n", tmux / wall_ns * 100
  printf "panel_run_seconds: %.1f s\n", wall_ns / 1e9
}'
for style in "${styles[@]}"; do
  paints=""
  if [[ -s "$sandbox/$style/paints" ]]; then
    paints="$(awk -F, '$3 ~ /vantle_panel/ { print $1 }' "$sandbox/$style/paints")"
  fi
  awk -v style="$style" -v ticks="$((ticks_end[$style] - ticks_start[$style]))" -v hz="$clk_tck" \
      -v cpu_ns="$((ns_end[$style] - ns_start[$style]))" -v wall_ns="$wall_ns" -v btop="$btop_share" \
      -v wakes="$((wakes_end[$style] - wakes_start[$style]))" -v main_ns="$((main_end[$style] - main_start[$style]))" \
      -v main_wakes="$((main_wakes_end[$style] - main_wakes_start[$style]))" \
      -v x_ns="$((x_end[$style] - x_start[$style]))" -v paints="$paints" 'BEGIN {
    wall = wall_ns / 1e9
    panel = cpu_ns / 1e9 / wall * 100
    printf "panel_cpu_share_%s: %.3f percent\n", style, panel
    printf "panel_cpu_share_ticks_%s: %.3f percent\n", style, ticks / hz / wall * 100
    printf "panel_main_thread_share_%s: %.3f percent\n", style, main_ns / 1e9 / wall * 100
    printf "panel_x_server_share_%s: %.3f percent\n", style, x_ns / 1e9 / wall * 100
    printf "panel_wakeups_%s: %.1f per_s\n", style, wakes / wall
    printf "panel_main_thread_wakeups_%s: %.1f per_s\n", style, main_wakes / wall
    if (paints != "" && paints ~ /^[0-9]+$/) printf "panel_paints_%s: %.1f per_s\n", style, paints / wall
    if (btop > 0) printf "ratio panel_to_btop_%s: %.3f\n", style, panel / btop
  }'
  share[$style]="$(awk -v cpu_ns="$((ns_end[$style] - ns_start[$style]))" -v wall_ns="$wall_ns" \
    'BEGIN { printf "%.6f", cpu_ns / wall_ns * 100 }')"
done
for style in modern glassdeck lab chat; do
  if [[ -n "${share[legacy]:-}" && -n "${share[$style]:-}" ]]; then
    awk -v style="$style" -v share="${share[$style]}" -v legacy="${share[legacy]}" \
      'BEGIN { if (legacy > 0) printf "ratio %s_to_legacy: %.3f\n", style, share / legacy }'
  fi
done
