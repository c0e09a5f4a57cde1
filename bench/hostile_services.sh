#!/usr/bin/env bash
# The real program, hidden (its state at start) unless a case opens its
# panel, against system and session services at their worst, each case with
# an Xvfb, a session bus, a system bus and a throw-away home of its own
# (bench/service_case.sh), in a network and mount namespace of its own where
# a /sys/class of the case's own (hwmon, thermal and power_supply only, empty
# unless the case fills one) is mounted over the machine's. The services are
# bench/helpers/service_stand_in.
#   upower-quit: UPower lists 60 batteries and never gives their properties;
#     after the settle, SIGTERM, and the seconds until the program has ended.
#   upower-3000: UPower lists 3,000 batteries and answers for each.
#   profile-flood: power-profiles-daemon changes its ActiveProfile
#     VANTLE_FLOOD_RATE (9,700) times a second.
#   hwmon-unmapped: 1,000 hwmon chips of 100 inputs each, none a sensor the
#     program maps (coretemp inputs with other labels), and no thermal zone.
#   power-supplies: 5,000 USB power supplies.
#   calm-hidden, calm-open: nothing hostile, the panel closed or open (open:
#     VANTLE_OPEN_PANEL, on the Monitor tab): what the others compare with.
#   colour-flood-hidden, colour-flood-open: the desktop portal toggles the
#     color-scheme between dark and light VANTLE_FLOOD_RATE times a second;
#     also the resident memory, and SIGTERM after the run.
#   profile-flap: power-profiles-daemon ends and starts again (a new
#     connection to the bus each time) VANTLE_FLAP_RATE (100) times a second.
#   notifications-flap: the notification server does the same, the panel open.
#   bus-calm, bus-no-auth, bus-no-hello: with a stand-in panel, the seconds
#     from the start until the status item shows a text, then SIGTERM; then
#     a second start, SIGTERM VANTLE_BUS_SIGTERM_AFTER (3) s after it
#     (sigterm_early). The system bus is a bus daemon, a socket that takes
#     connections and never completes the authentication, or one that
#     authenticates and never answers (the Hello first).
#   watcher-late: no panel at the start; the stand-in panel (the
#     StatusNotifierWatcher) comes VANTLE_WATCHER_DELAY (10) s later: is the
#     item registered with it, and does the program's own strip still show?
#   watcher-restart: the panel is there at the start, goes once the item has
#     registered, and comes back 3 s later: the same questions.
# The CPU cases give the program's own CPU share (all its threads, from
# schedstat) over VANTLE_HOSTILE_SECONDS (30) after VANTLE_HOSTILE_SETTLE (20).
# A wait for the program (a status text, a registration, the end after
# SIGTERM) gives up after VANTLE_HOSTILE_WAIT (60) s. Builds nothing; the
# program comes from BUILD_DIR (default build/), the stand-ins from
# HELPER_DIR (default BUILD_DIR), so an older program can be measured with
# today's stand-ins. Needs root (namespaces, mounts).
#   bench/hostile_services.sh [BUILD_DIR [HELPER_DIR]] [CASE ...]
set -euo pipefail
script="$(realpath "$0")"
cd "$(dirname "$script")/.."

source bench/private_network.sh
enter_private_network hostile_services "$script" "$@"

all_cases="upower-quit upower-3000 profile-flood hwmon-unmapped power-supplies calm-hidden calm-open
  colour-flood-hidden colour-flood-open profile-flap notifications-flap bus-calm bus-no-auth bus-no-hello
  watcher-late watcher-restart"
script_name=hostile_services
source bench/process_cpu.sh
source bench/service_case.sh
take_arguments "$all_cases" "service_stand_in status_notifier_panel" "$@"
need_tools Xvfb xdpyinfo xdotool dbus-daemon dbus-send python3
seconds="${VANTLE_HOSTILE_SECONDS:-30}"
settle="${VANTLE_HOSTILE_SETTLE:-20}"
flood_rate="${VANTLE_FLOOD_RATE:-9700}"
flap_rate="${VANTLE_FLAP_RATE:-100}"
wait_limit="${VANTLE_HOSTILE_WAIT:-60}"
bus_sigterm_after="${VANTLE_BUS_SIGTERM_AFTER:-3}"

sandbox=""
pids=()
mounted=()
stop_case() {
  local p
  close_case
  for p in "${mounted[@]}"; do umount "$p" 2>/dev/null || true; done
  mounted=()
}
trap stop_case EXIT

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

# The changes the paced stand-in has sent so far (0 without one).
changes_sent() {
  local logs=("$sandbox"/stand_in-*.log)
  if [[ -e "${logs[0]}" ]]; then awk '/^sent/ { n = $2 } END { print n + 0 }' "${logs[@]}"; else echo 0; fi
}

# The program's CPU share over `seconds` after `settle` (figure cpu_share),
# and the changes the stand-in sent meanwhile (figure changes_sent, when
# UNIT is given: per_s, or appearances_per_s for a name that comes and goes).
measure_cpu() {
  local unit="${1:-}" ns_start t_start ns_end t_end sent_start sent_end
  sleep "$settle"
  still_running
  ns_start="$(cpu_ns "$pid")"; t_start="$(now_ns)"
  sent_start="$(changes_sent)"
  sleep "$seconds"
  still_running
  ns_end="$(cpu_ns "$pid")"; t_end="$(now_ns)"
  sent_end="$(changes_sent)"
  figure cpu_share "$(awk -v c="$(( ns_end - ns_start ))" -v w="$(( t_end - t_start ))" \
    'BEGIN { printf "%.2f", c / w * 100 }')" percent
  [[ -n "$unit" ]] || return 0
  local per=1
  [[ "$unit" == appearances_per_s ]] && per=2
  figure changes_sent "$(awk -v n="$(( sent_end - sent_start ))" -v w="$(( t_end - t_start ))" -v per="$per" \
    'BEGIN { printf "%.0f", n / per / (w / 1e9) }')" "$unit"
}

memory_figures() {
  figure rss "$(awk '$1 == "VmRSS:" { printf "%.0f", $2 / 1024 }' "/proc/$pid/status")" MB
  figure peak_rss "$(awk '$1 == "VmHWM:" { printf "%.0f", $2 / 1024 }' "/proc/$pid/status")" MB
}

# Seconds from the start until the status item shows a text (figure
# first_status; "none within LIMIT").
first_status() {
  local label=""
  while (( $(now_ns) - started < wait_limit * 1000000000 )); do
    still_running
    label="$(status_label)"
    [[ -n "$label" ]] && break
    sleep 0.1
  done
  if [[ -z "$label" ]]; then
    figure first_status "none within $wait_limit" s
  else
    figure first_status "$(seconds_since "$started")" s
    echo "$case_name: first status text \"$label\"" >&2
  fi
}

# Whether the first item registered with the panel of `panel_log` within
# the wait (figure NAME, 1 or 0), and the seconds from FROM (ns) until it did
# (figure NAME_seconds).
item_registered() {
  local name="$1" from="$2" line
  if until_line "$panel_log" '^item ' "$wait_limit"; then
    figure "$name" 1 count
    line="$(grep -m1 '^item ' "$panel_log")"
    echo "$case_name: registered ${line#item }" >&2
    figure "${name}_seconds" "$(seconds_since "$from")" s
  else
    figure "$name" 0 count
  fi
}

# Whether the program's own strip (any visible window of the hidden
# program) shows (figure NAME, 1 or 0).
strip_shown() {
  local windows
  windows="$( (DISPLAY="$xvfb_display" xdotool search --onlyvisible --pid "$pid" 2>/dev/null || true) | wc -l)"
  figure "$1" "$(( windows > 0 ? 1 : 0 ))" count
}

run_case() {
  open_case
  # The machine's own sensors and supplies would not be the case's.
  case "$case_name" in
    hwmon-unmapped) cover_classes hwmon ;;
    power-supplies) cover_classes power_supply ;;
    *) cover_classes ;;
  esac
  local open=()
  [[ "$case_name" == *-open || "$case_name" == notifications-flap ]] && open=(VANTLE_OPEN_PANEL=1)
  case "$case_name" in
    upower-quit) start_stand_in upower 60 silent ;;
    upower-3000) start_stand_in upower 3000 answering ;;
    profile-flood) start_stand_in profile-flood "$flood_rate" ;;
    colour-flood-*) start_stand_in colour-flood "$flood_rate" ;;
    profile-flap) start_stand_in profile-flap "$flap_rate" ;;
    notifications-flap) start_stand_in notifications-flap "$flap_rate" ;;
    bus-no-auth | bus-no-hello)
      start_stand_in mute-bus "$sandbox/mute-bus" "${case_name#bus-}"
      system_bus="unix:path=$sandbox/mute-bus" ;;
    hwmon-unmapped | power-supplies | calm-* | bus-calm | watcher-*) ;;
    *) fail "unknown case $case_name ($all_cases)" ;;
  esac
  [[ "$case_name" == bus-* || "$case_name" == watcher-restart ]] && start_panel
  start_program "" "${open[@]}"

  case "$case_name" in
    upower-quit)
      sleep "$settle"
      still_running
      time_sigterm ;;
    upower-3000 | hwmon-unmapped | power-supplies) measure_cpu ;;
    profile-flood) measure_cpu per_s ;;
    calm-*) measure_cpu; time_sigterm ;;
    colour-flood-*) measure_cpu per_s; memory_figures; time_sigterm ;;
    profile-flap | notifications-flap) measure_cpu appearances_per_s; time_sigterm ;;
    bus-*)
      first_status
      time_sigterm
      # Again, SIGTERM while the bus may still hold the program.
      start_program ""
      sleep "$bus_sigterm_after"
      time_sigterm sigterm_early sigterm_early_exit_status ;;
    watcher-late)
      sleep "${VANTLE_WATCHER_DELAY:-10}"
      still_running
      strip_shown strip_before_watcher
      start_panel
      item_registered item_registered "$(now_ns)"
      strip_shown strip_after_watcher ;;
    watcher-restart)
      item_registered item_registered_at_start "$started"
      kill -TERM "$panel_pid"
      wait "$panel_pid" 2>/dev/null || true
      sleep 3
      strip_shown strip_while_watcher_gone
      start_panel
      item_registered item_registered_again "$(now_ns)"
      strip_shown strip_after_watcher ;;
  esac
  stop_case
}

for case_name in $cases; do run_case; done
