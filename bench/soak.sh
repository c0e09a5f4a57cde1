#!/usr/bin/env bash
# Ten minutes of a long day (bench/soak.cpp: the panel opened and closed,
# tabs, appearance and style switched, the stress test started and stopped,
# settings changed) on a private Xvfb with a session bus of its own and a
# throw-away home. Prints resident memory, descriptors, threads and widgets
# after the first minute and at the end; exits non-zero outside the target
# (resident memory within 5 MB, the rest unchanged, every open answered).
# Builds nothing; takes the build folder (default build/).
# --clicks runs bench/click_soak.cpp instead: the panel kept open and its tabs
# clicked through (VANTLE_SOAK_CLICKS, 2400), a style step every tenth click.
#   bench/soak.sh [--clicks] [BUILD_DIR]      VANTLE_SOAK_SECONDS (600)
set -euo pipefail
cd "$(dirname "$0")/.."

name=soak
if [[ "${1:-}" == --clicks ]]; then
  name=click_soak
  shift
fi
build_dir="${1:-build}"
program="$build_dir/bench/bench_$name"
seconds="${VANTLE_SOAK_SECONDS:-600}"
if [[ ! -x "$program" ]]; then
  echo "soak: no program at $program (build it with scripts/build)" >&2
  exit 2
fi

source bench/process_cpu.sh
sandbox="$(mktemp -d)"
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; wait 2>/dev/null; rm -rf "$sandbox"' EXIT
# The welcome sheet is for the first launch only (run_sandboxed makes the other folders).
mkdir -p "$sandbox"/{config/Vantle,runtime}
echo '{"kelvas.firstLaunchTipsSeen": true}' >"$sandbox/config/Vantle/defaults.json"
if ! start_xvfb "$sandbox"; then
  echo "soak: Xvfb did not come up" >&2
  exit 1
fi
start_session_bus "$sandbox/runtime"

run_sandboxed "$sandbox" "$program" DBUS_SESSION_BUS_ADDRESS="$session_bus" DISPLAY="$xvfb_display" QT_QPA_PLATFORM=xcb \
  VANTLE_SOAK_SECONDS="$seconds" VANTLE_SOAK_CLICKS="${VANTLE_SOAK_CLICKS:-2400}"
pid=$!
status=0
wait "$pid" || status=$?
cat "$sandbox/stdout.log"
# Usage at each cycle, on stderr: whether memory levels off shows there.
grep -E '^(click )?soak: ([0-9]|threads)' "$sandbox/stderr.log" >&2 || true
if [[ "$status" -ne 0 ]]; then
  echo "soak: exit $status" >&2
  tail -n 20 "$sandbox/stderr.log" >&2
fi
exit "$status"
