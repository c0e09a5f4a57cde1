#!/usr/bin/env bash
# The real program, hidden (its state at start), against system services and
# sysfs trees at their worst, each case with an Xvfb, a session bus, a system
# bus and a throw-away home of its own, in a network and mount namespace of
# its own (the sysfs trees are mounted over the machine's folders there):
#   upower-quit: UPower lists 60 batteries and never gives their properties;
#     after the settle, SIGTERM, and the seconds until the program has ended.
#   upower-3000: UPower lists 3,000 batteries and answers for each.
#   profile-flood: power-profiles-daemon changes its ActiveProfile
#     VANTLE_FLOOD_RATE (9,700) times a second.
#   hwmon-unmapped: 1,000 hwmon chips of 100 inputs each, none a sensor the
#     program maps (coretemp inputs with other labels), and no thermal zone.
#   power-supplies: 5,000 USB power supplies.
# The CPU cases give the program's own CPU share (all its threads, from
# schedstat) over VANTLE_HOSTILE_SECONDS (30) after VANTLE_HOSTILE_SETTLE (20).
# The program sees a /sys/class of the case's own (hwmon, thermal and
# power_supply only). Builds nothing; the program comes from BUILD_DIR (default build/), the
# stand-ins from HELPER_DIR (default BUILD_DIR), so an older program can be
# measured with today's stand-ins. Needs root (namespaces, mounts).
#   bench/hostile_services.sh [BUILD_DIR [HELPER_DIR]] [CASE ...]
set -euo pipefail
script="$(realpath "$0")"
cd "$(dirname "$script")/.."

source bench/private_network.sh
enter_private_network hostile_services "$script" "$@"

all_cases="upower-quit upower-3000 profile-flood hwmon-unmapped power-supplies"
build_dir="build"
helper_dir=""
if [[ $# -gt 0 && -d "$1" ]]; then build_dir="$1"; shift; fi
if [[ $# -gt 0 && -d "$1" ]]; then helper_dir="$1"; shift; fi
helper_dir="${helper_dir:-$build_dir}"
cases="${*:-$all_cases}"
seconds="${VANTLE_HOSTILE_SECONDS:-30}"
settle="${VANTLE_HOSTILE_SETTLE:-20}"
flood_rate="${VANTLE_FLOOD_RATE:-9700}"
program="$(realpath "$build_dir/vantle")"
stand_in="$(realpath "$helper_dir/bench/system_service_stand_in")"
for file in "$program" "$stand_in"; do
  [[ -x "$file" ]] || { echo "hostile_services: no program at $file (build it with scripts/build --program)" >&2; exit 2; }
done
for tool in Xvfb xdpyinfo dbus-daemon python3; do
  command -v "$tool" >/dev/null || { echo "hostile_services: $tool is missing (scripts/install-deps)" >&2; exit 2; }
done

source bench/process_cpu.sh

sandbox=""
pids=()
pid=""
mounted=()
stop_case() {
  local p
  if [[ -n "$pid" ]]; then kill -KILL "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  pid=""
  stop_started
  for p in "${mounted[@]}"; do umount "$p" 2>/dev/null || true; done
  mounted=()
  if [[ -n "$sandbox" ]]; then rm -rf "$sandbox"; fi
  sandbox=""
}
trap stop_case EXIT

# The program's last words go with the reason.
fail() {
  local log="${sandbox:+$sandbox/stderr.log}"
  echo "hostile_services: $1${log:+$'\n'$(tail -n 20 "$log" 2>/dev/null)}" >&2
  exit 1
}

figure() { printf 'hostile_%s_%s: %s %s\n' "${case_name//-/_}" "$1" "$2" "$3"; }

# A /sys/class of the case's own over the machine's: its hwmon, thermal and
# power_supply folders empty, or the one KIND names holding the tree that
# `sysfs_tree` writes (hwmon or power_supply).
cover_classes() {
  local classes="$sandbox/class"
  mkdir -p "$classes"/{hwmon,thermal,power_supply}
  if [[ $# -gt 0 ]]; then python3 -c "$sysfs_tree" "$1" "$classes/$1"; fi
  mount --bind "$classes" /sys/class
  mounted+=(/sys/class)
}

# hwmon: 1,000 coretemp chips of 100 inputs whose labels name no package or
# core; power_supply: 5,000 USB supplies, offline.
sysfs_tree='
import os, sys
kind, root = sys.argv[1], sys.argv[2]
def write(folder, name, text):
    with open(os.path.join(folder, name), "w") as f: f.write(text + "\n")
if kind == "hwmon":
    for chip in range(1000):
        d = os.path.join(root, "hwmon%d" % chip)
        os.mkdir(d)
        write(d, "name", "coretemp")
        for n in range(1, 101):
            write(d, "temp%d_input" % n, "45000")
            write(d, "temp%d_label" % n, "Sensor %d" % n)
else:
    for n in range(5000):
        d = os.path.join(root, "ucsi-source-psy-%04d" % n)
        os.mkdir(d)
        write(d, "type", "USB")
        write(d, "online", "0")
'

start_stand_in() {
  DBUS_SYSTEM_BUS_ADDRESS="$system_bus" QT_QPA_PLATFORM=offscreen "$stand_in" "$@" >"$sandbox/stand_in.log" 2>&1 &
  pids+=("$!")
  for _ in $(seq 200); do
    grep -q '^ready$' "$sandbox/stand_in.log" && return 0
    sleep 0.05
  done
  fail "the stand-in did not come up: $(cat "$sandbox/stand_in.log")"
}

# The profile changes the flooding stand-in has sent so far (0 without one).
changes_sent() {
  if [[ -f "$sandbox/stand_in.log" ]]; then awk '/^sent/ { n = $2 } END { print n + 0 }' "$sandbox/stand_in.log"; else echo 0; fi
}

run_case() {
  sandbox="$(mktemp -d)"
  mkdir -p "$sandbox/session" "$sandbox/system"
  chmod 700 "$sandbox/session" "$sandbox/system"
  start_xvfb "$sandbox" || fail "Xvfb did not come up"
  start_session_bus "$sandbox/session"
  local session="$session_bus"
  start_session_bus "$sandbox/system"
  system_bus="$session_bus"
  session_bus="$session"
  # The machine's own sensors and supplies would not be the case's.
  case "$case_name" in
    upower-quit) cover_classes; start_stand_in upower 60 silent ;;
    upower-3000) cover_classes; start_stand_in upower 3000 answering ;;
    profile-flood) cover_classes; start_stand_in profile-flood "$flood_rate" ;;
    hwmon-unmapped) cover_classes hwmon ;;
    power-supplies) cover_classes power_supply ;;
    *) fail "unknown case $case_name ($all_cases)" ;;
  esac

  run_sandboxed "$sandbox" "$program" DBUS_SESSION_BUS_ADDRESS="$session_bus" \
    DBUS_SYSTEM_BUS_ADDRESS="$system_bus" DISPLAY="$xvfb_display" QT_QPA_PLATFORM=xcb
  pid=$!
  sleep "$settle"
  kill -0 "$pid" 2>/dev/null || fail "the program exited during start-up"

  if [[ "$case_name" == upower-quit ]]; then
    local from status=0
    from="$(now_ns)"
    kill -TERM "$pid"
    wait "$pid" || status=$?
    pid=""
    figure sigterm_to_exit "$(awk -v t="$(( $(now_ns) - from ))" 'BEGIN { printf "%.2f", t / 1e9 }')" s
    figure exit_status "$status" code
  else
    local ns_start t_start ns_end t_end sent_start sent_end
    ns_start="$(cpu_ns "$pid")"; t_start="$(now_ns)"
    sent_start="$(changes_sent)"
    sleep "$seconds"
    kill -0 "$pid" 2>/dev/null || fail "the program exited during the run"
    ns_end="$(cpu_ns "$pid")"; t_end="$(now_ns)"
    sent_end="$(changes_sent)"
    figure cpu_share "$(awk -v c="$(( ns_end - ns_start ))" -v w="$(( t_end - t_start ))" \
      'BEGIN { printf "%.2f", c / w * 100 }')" percent
    if [[ "$case_name" == profile-flood ]]; then
      figure changes_sent "$(awk -v n="$(( sent_end - sent_start ))" -v w="$(( t_end - t_start ))" \
        'BEGIN { printf "%.0f", n / (w / 1e9) }')" per_s
    fi
  fi
  stop_case
}

for case_name in $cases; do run_case; done
