#!/usr/bin/env bash
# The CPU an idle Vantle costs: the program runs headless with its UI hidden
# (its state at start) in a throw-away home, and its CPU time is read from
# /proc. Builds nothing; takes the build folder (default build/).
#   bench/idle_cpu.sh [BUILD_DIR]      VANTLE_IDLE_SECONDS (30), VANTLE_IDLE_SETTLE (3)
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${1:-build}"
program="$build_dir/vantle"
seconds="${VANTLE_IDLE_SECONDS:-30}"
# Start-up (loading Qt, first sampling pass) is not idling; it is reported on its own.
settle="${VANTLE_IDLE_SETTLE:-3}"
if [[ ! -x "$program" ]]; then
  echo "idle_cpu: no program at $program (build it with scripts/build)" >&2
  exit 2
fi

sandbox="$(mktemp -d)"
pid=""
cleanup() {
  if [[ -n "$pid" ]] && kill -0 "$pid" 2>/dev/null; then
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  rm -rf "$sandbox"
}
trap cleanup EXIT
clk_tck="$(getconf CLK_TCK)"

source bench/process_cpu.sh

run_sandboxed "$sandbox" "$program" QT_QPA_PLATFORM=offscreen
pid=$!
started_ns="$(now_ns)"

sleep "$settle"
if ! kill -0 "$pid" 2>/dev/null; then
  echo "idle_cpu: vantle exited during start-up:" >&2
  cat "$sandbox/stderr.log" >&2
  exit 1
fi
ticks_start="$(cpu_ticks "$pid")"
ns_start="$(cpu_ns "$pid")"
t_start="$(now_ns)"

sleep "$seconds"
if ! kill -0 "$pid" 2>/dev/null; then
  echo "idle_cpu: vantle exited during the run:" >&2
  cat "$sandbox/stderr.log" >&2
  exit 1
fi
ticks_end="$(cpu_ticks "$pid")"
ns_end="$(cpu_ns "$pid")"
t_end="$(now_ns)"

kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=""
lines="$(wc -l <"$sandbox/stdout.log")"

awk -v ticks="$((ticks_end - ticks_start))" -v hz="$clk_tck" \
    -v cpu_ns="$((ns_end - ns_start))" -v wall_ns="$((t_end - t_start))" -v seconds="$seconds" \
    -v startup_ns="$ns_start" -v startup_wall_ns="$((t_start - started_ns))" -v status="$status" -v lines="$lines" 'BEGIN {
  wall = wall_ns / 1e9
  printf "idle_cpu_share: %.3f percent\n", ticks / hz / wall * 100
  printf "idle_cpu_ticks: %d count\n", ticks
  printf "idle_cpu_share_schedstat: %.4f percent\n", cpu_ns / 1e9 / wall * 100
  printf "idle_run_seconds: %.1f s\n", wall
  printf "startup_cpu_time: %.1f ms\n", startup_ns / 1e6
  printf "startup_wall_time: %.1f s\n", startup_wall_ns / 1e9
  printf "idle_output_lines: %d count\n", lines
  printf "sigterm_exit_status: %d code\n", status
}'
