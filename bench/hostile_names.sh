#!/usr/bin/env bash
# Names and pids another user of the machine picks, against the real program
# on its Monitor tab (modern style, Developer Mode on), driven as a user
# drives it: on a private Xvfb with a session bus, a stand-in panel and a
# throw-away home, in network and mount namespaces of its own; each start of
# the program runs in a pid namespace of its own with the processes the case
# names (so they are its top processes, and the script can give a pid again
# on purpose, through ns_last_pid). Needs root.
#   names: processes name themselves "AAAA\necho PWNED\n" (the busy one, first
#     in Top processes (CPU)), U+202E "exe.dab" (which reads "bad.exe") and
#     ESC "[31mred", the network device with the default route is ESC
#     "[31m" U+202E "0pne", and the Wi-Fi network it joined is ESC "[31m"
#     U+202E "krowten"; light and dark, the screen is saved (SHOTS/names-MODE.png)
#     and "Why hot?" of the first row is clicked: the clipboard must name that
#     process on one line, with no control character and no U+202A–U+202E or
#     U+2066–U+2069.
#   pid-reuse: "AAA" (busy, first in the list) gets its Quit confirmation
#     opened; AAA ends and "BBB" (busy too, so it is in the list) starts
#     under AAA's pid; once the list has been sampled again, "Send SIGTERM"
#     (the confirmation's focused button) is pressed if a confirmation is
#     still open. BBB must still run. The screen is saved with the
#     confirmation open (SHOTS/confirmation-MODE.png).
# Builds nothing: takes the program's build folder (default build/) and the
# one of the helpers (screen_reader, the stand-in panel; default the same).
#   bench/hostile_names.sh [BUILD_DIR [HELPER_BUILD_DIR]] [SHOTS_DIR]
set -euo pipefail
script="$(realpath "$0")"
cd "$(dirname "$script")/.."

if [[ -z "${VANTLE_NAMES_BENCH_NS:-}" ]]; then
  unshare --pid --fork --mount-proc --net --mount true 2>/dev/null ||
    { echo "hostile_names: needs pid, network and mount namespaces (run as root)" >&2; exit 2; }
  VANTLE_NAMES_BENCH_NS=1 exec unshare --net --mount --propagation private -- "$script" "$@"
fi
ip link set lo up
mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix
# Anyone who may make a network device names it (a veth pair here): ESC
# "[31m", U+202E, "0pne". The default route goes through it, so the network
# row shows it; a sysfs of this namespace gives its counters.
odd_link=$'\e[31m\xe2\x80\xae0pne'
ip link add name "$odd_link" type veth peer name peer0
ip link set dev peer0 up
ip link set dev "$odd_link" up
ip addr add 192.0.2.1/24 dev "$odd_link"
ip route add default via 192.0.2.254 dev "$odd_link" onlink
mount -t sysfs sysfs /sys
# A Wi-Fi network anyone nearby names: ESC "[31m", U+202E, "krowten". The
# device looks wireless to the program (a "wireless" folder in its sysfs
# entry, laid over here) and the stand-in NetworkManager on a private system
# bus says it joined that network.
odd_ssid=$'\e[31m\xe2\x80\xaekrowten'
link_dir="$(realpath "/sys/class/net/$odd_link")"
mount -t tmpfs tmpfs "$link_dir"
mkdir -p "$link_dir/statistics" "$link_dir/wireless"
echo 0 >"$link_dir/statistics/rx_bytes"
echo 0 >"$link_dir/statistics/tx_bytes"

fail() {
  echo "hostile_names: $*" >&2
  exit 1
}

build_dir="${1:-build}"
helper_dir="${2:-$build_dir}"
shots="$(realpath -m "${3:-$build_dir/bench/hostile_names}")"
program="$build_dir/vantle"
reader="$helper_dir/bench/screen_reader"
panel="$helper_dir/bench/status_notifier_panel"
stand_in="$helper_dir/bench/service_stand_in"
for file in "$program" "$reader" "$panel" "$stand_in"; do
  [[ -x "$file" ]] || { echo "hostile_names: no program at $file (build it with scripts/build --program)" >&2; exit 2; }
done
for tool in Xvfb xdpyinfo xdotool dbus-daemon perl nsenter; do
  command -v "$tool" >/dev/null || { echo "hostile_names: $tool is missing (scripts/install-deps)" >&2; exit 2; }
done
mkdir -p "$shots"

source bench/process_cpu.sh

sandbox="$(mktemp -d)"
pids=()
pid=""
holder=""
cleanup() {
  stop_program
  stop_started
  rm -rf "$sandbox"
}
trap cleanup EXIT
trap "exit 143" TERM INT

figure() { printf 'hostile_names_%s: %s %s\n' "$1" "$2" "$3"; }

mkdir -p "$sandbox/bus" "$sandbox/system"
start_xvfb "$sandbox" || fail "Xvfb did not come up"
start_session_bus "$sandbox/system"
system_bus="$session_bus"
DBUS_SYSTEM_BUS_ADDRESS="$system_bus" QT_QPA_PLATFORM=offscreen "$stand_in" network-manager "$odd_link" "$odd_ssid" \
  >"$sandbox/stand_in.log" 2>&1 &
pids+=("$!")
start_session_bus "$sandbox/bus"
DBUS_SESSION_BUS_ADDRESS="$session_bus" QT_QPA_PLATFORM=offscreen "$panel" >"$sandbox/panel.log" 2>&1 &
pids+=("$!")
for _ in $(seq 200); do grep -qx ready "$sandbox/panel.log" 2>/dev/null && break; sleep 0.05; done
grep -qx ready "$sandbox/panel.log" || fail "the stand-in panel did not come up: $(cat "$sandbox/panel.log")"
for _ in $(seq 200); do grep -qx ready "$sandbox/stand_in.log" 2>/dev/null && break; sleep 0.05; done
grep -qx ready "$sandbox/stand_in.log" || fail "the stand-in NetworkManager did not come up: $(cat "$sandbox/stand_in.log")"

x() { DISPLAY="$xvfb_display" xdotool "$@"; }
mkdir -p "$sandbox/run" && chmod 700 "$sandbox/run"
see() { DISPLAY="$xvfb_display" XDG_RUNTIME_DIR="$sandbox/run" QT_QPA_PLATFORM=xcb "$reader" "$@"; }

# The first child of process PARENT, once it has one (5 s).
first_child() {
  local child
  for _ in $(seq 100); do
    child="$(awk '{ print $1 }' "/proc/$1/task/$1/children" 2>/dev/null)"
    [[ -n "$child" ]] && { echo "$child"; return 0; }
    sleep 0.05
  done
  return 1
}

# The pid namespace of one start of the program: its first process
# (`holder`, seen from here) and commands run in it (with its /proc).
start_namespace() {
  unshare --pid --fork --mount-proc sleep infinity 2>/dev/null &
  holder_parent="$!"
  holder="$(first_child "$holder_parent")" || fail "no pid namespace"
}
inside() { nsenter -t "$holder" -p -m -- "$@"; }
# The pid here of the process numbered INNER in the namespace.
outer_pid() {
  local status
  for status in /proc/[0-9]*/status; do
    [[ "$(readlink "${status%/status}/ns/pid" 2>/dev/null)" == "$(readlink "/proc/$holder/ns/pid")" ]] || continue
    awk -v n="$1" '$1 == "NSpid:" && $NF == n { found = 1 } END { exit !found }' "$status" 2>/dev/null &&
      { status="${status#/proc/}"; echo "${status%/status}"; return 0; }
  done
  return 1
}
inner_pid() { awk '$1 == "NSpid:" { print $NF }' "/proc/$1/status"; }

# A process of the namespace named NAME (perl sets its command line and, cut,
# its comm), busy or asleep; given the pid AT there when AT is set (through
# ns_last_pid, so it may go to another process). Sets `started` (its pid
# here) and `started_inside`.
start_named() {
  local name="$1" work="$2" at="${3:-}"
  rm -f "$sandbox/started"
  # Not a job of this shell: its end is no news.
  (inside env NAME="$name" WORK="$work" AT="$at" \
    NAMED='$0 = $ENV{NAME}; if ($ENV{WORK} eq "busy") { 1 while 1 } else { sleep 3600 }' sh -c '
    # Without a pid to take, no parent stays beside it: the list has room for five.
    [ -n "$AT" ] || { echo $$; exec perl -e "$NAMED"; }
    echo $(( AT - 1 )) >/proc/sys/kernel/ns_last_pid
    perl -e "$NAMED" &
    echo $!
    wait' >"$sandbox/started" 2>/dev/null &) 2>/dev/null
  for _ in $(seq 100); do
    started_inside="$(head -n 1 "$sandbox/started" 2>/dev/null)"
    [[ -n "$started_inside" ]] && started="$(outer_pid "$started_inside")" && return 0
    sleep 0.05
  done
  fail "$name did not start"
}

# Starts the program in the namespace, on its Monitor tab in appearance MODE,
# in a new home: `pid` here, `inner` there (its windows name that one).
start_program() {
  local home="$sandbox/home-$RANDOM" launcher="$sandbox/launch"
  mkdir -p "$home/config/Vantle"
  printf '{"kelvas.firstLaunchTipsSeen": true, "kelvas.uiStyle.useLegacyDefault.152": true, "kelvas.uiStyle": "modern", "kelvas.developerModeEnabled": true, "kelvas.appearanceMode": "%s"}\n' \
    "$1" >"$home/config/Vantle/defaults.json"
  printf '#!/bin/sh\nexec %s -t %s -p -m -- %s\n' "$(command -v nsenter)" "$holder" "$(realpath "$program")" >"$launcher"
  chmod +x "$launcher"
  run_sandboxed "$home" "$launcher" DBUS_SESSION_BUS_ADDRESS="$session_bus" DBUS_SYSTEM_BUS_ADDRESS="$system_bus" \
    DISPLAY="$xvfb_display" QT_QPA_PLATFORM=xcb VANTLE_OPEN_TAB=Monitor
  local launched="$!"
  program_log="$home/stderr.log"
  pid="$(first_child "$launched")" || fail "the program did not start: $(tail -n 20 "$program_log")"
  inner="$(inner_pid "$pid")"
  window=""
  for _ in $(seq 600); do
    alive "$pid" || fail "the program exited: $(tail -n 20 "$program_log")"
    window="$(largest_window "$xvfb_display" "$inner")"
    [[ -n "$window" ]] && break
    sleep 0.1
  done
  [[ -n "$window" ]] || fail "the program opened no window"
  read -r window_x window_y width height < <(window_place "$xvfb_display" "$window")
}

# Ends the program and every process of its namespace.
stop_program() {
  if [[ -n "$pid" ]]; then
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 100); do alive "$pid" || break; sleep 0.1; done
  fi
  pid=""
  if [[ -n "$holder" ]]; then kill -KILL "$holder" 2>/dev/null || true; wait "$holder_parent" 2>/dev/null || true; fi
  holder=""
}

# The first row of Top processes (CPU), the last block of the window's first
# screen: its "Why hot?" (orange) at `why_x`, `why_y`, its "Quit" (red) at
# `quit_x` on the same line. Waits (30 s) until the list shows a process.
first_row() {
  local top=$(( window_y + height - 150 )) at
  for _ in $(seq 300); do
    if at="$(see find ff8c1a "$(( window_x + 150 ))" "$top" "$(( width - 150 ))" 150)"; then
      read -r why_x why_y <<<"$at"
      # The button's text, not its topmost pixel.
      why_y=$(( why_y + 4 ))
      if at="$(see find ff4040 "$(( why_x + 60 ))" "$(( why_y - 6 ))" 220 12)"; then
        quit_x="${at%% *}"
        quit_x=$(( quit_x + 6 ))
        return 0
      fi
    fi
    sleep 0.1
  done
  return 1
}

# The clipboard's text once it holds "(pid N)" (10 s), into FILE.
clipboard_with_pid() {
  local n="$1" file="$2"
  for _ in $(seq 100); do
    see clipboard >"$file" 2>/dev/null || true
    grep -q "(pid $n)" "$file" && return 0
    sleep 0.1
  done
  return 1
}

# Windows of the program other than the main window and the status strip:
# its open dialogs.
dialogs() {
  local id
  for id in $(x search --onlyvisible --pid "$inner" 2>/dev/null || true); do
    [[ "$id" == "$window" ]] && continue
    window_place "$xvfb_display" "$id" | awk -v id="$id" '$4 > 40 { print id }'
  done
}

names_case() {
  local mode="$1" busy out="$sandbox/clipboard-$mode" lines hidden
  start_namespace
  start_named $'AAAA\necho PWNED\n' busy
  busy="$started_inside"
  start_named $'\u202eexe.dab' sleep
  start_named $'\e[31mred' sleep
  start_program "$mode"
  first_row || fail "no process row in Top processes (CPU)"
  sleep 3  # two samples more: the list is in CPU order, every name has its row
  first_row || fail "no process row in Top processes (CPU)"
  see grab "$shots/names-$mode.png"
  # The rest of the list, further down the page, and back.
  x mousemove "$(( window_x + width / 2 ))" "$(( window_y + height / 2 ))"
  for _ in 1 2 3 4; do x click 5; done
  sleep 1
  see grab "$shots/names-list-$mode.png"
  # At the end of the page, the network row.
  for _ in $(seq 30); do x click 5; done
  sleep 1
  see grab "$shots/names-network-$mode.png"
  for _ in $(seq 34); do x click 4; done
  sleep 1
  first_row || fail "no process row after scrolling back"
  x mousemove "$why_x" "$why_y" click 1
  clipboard_with_pid "$busy" "$out" || fail "Why hot? did not copy the busy process's line ($(cat "$out"))"
  lines="$(awk 'END { print NR }' "$out")"
  hidden="$(perl -CSD -ne '$n += () = /[\x00-\x08\x0b-\x1f\x7f\x{202A}-\x{202E}\x{2066}-\x{2069}]/g; END { print $n + 0 }' <"$out")"
  figure "${mode}_clipboard_line_breaks" "$(tr -cd '\n' <"$out" | wc -c)" "characters"
  figure "${mode}_clipboard_hidden_characters" "$hidden" "characters"
  echo "hostile_names: $mode clipboard: $(cat -v "$out") ($lines line(s))" >&2
  stop_program
}

pid_reuse_case() {
  local mode="$1" aaa aaa_inside bbb="" signalled answered=no
  start_namespace
  start_named AAA busy
  aaa="$started"
  aaa_inside="$started_inside"
  start_program "$mode"
  first_row || fail "no process row in Top processes (CPU)"
  sleep 3  # two samples more: the list is in CPU order, AAA first
  # "Why hot?" tells which process the first row is: AAA, the busy one.
  x mousemove "$why_x" "$why_y" click 1
  clipboard_with_pid "$aaa_inside" "$sandbox/first-row" || fail "the first row is not AAA's: $(cat "$sandbox/first-row")"
  # Why hot? opened the Lab tab: back to the Monitor tab.
  x mousemove "$(( window_x + 55 ))" "$(( window_y + 23 ))" click 1
  first_row || fail "no process row after going back to the Monitor tab"
  x mousemove "$quit_x" "$why_y" click 1
  local confirmation=""
  for _ in $(seq 100); do
    confirmation="$(dialogs | head -n 1)"
    [[ -n "$confirmation" ]] && break
    sleep 0.1
  done
  [[ -n "$confirmation" ]] || fail "Quit opened no confirmation"
  sleep 0.5
  see grab "$shots/confirmation-$mode.png"
  # AAA ends; BBB takes its pid (the program's threads take pids too: try again).
  kill -KILL "$aaa"
  wait "$aaa" 2>/dev/null || true
  for _ in $(seq 20); do
    start_named BBB busy "$aaa_inside"
    bbb="$started"
    [[ "$started_inside" == "$aaa_inside" ]] && break
    kill -KILL "$bbb"
  done
  [[ "$started_inside" == "$aaa_inside" ]] || fail "BBB did not get AAA's pid"
  sleep 3  # the list is sampled again (every 1.2 s while shown)
  confirmation="$(dialogs | head -n 1)"
  if [[ -n "$confirmation" ]]; then
    answered=yes
    read -r dx dy _ _ < <(window_place "$xvfb_display" "$confirmation")
    see grab "$shots/confirmation-after-reuse-$mode.png"
    # "Send SIGTERM" has the focus; with no window manager the keys go to the window under the pointer.
    x mousemove "$(( dx + 20 ))" "$(( dy + 20 ))" key Return
    sleep 1
  fi
  if alive "$bbb"; then signalled=0; else signalled=1; fi
  figure "${mode}_confirmation_open_after_reuse" "$([[ $answered == yes ]] && echo 1 || echo 0)" "dialogs"
  figure "${mode}_other_process_signalled" "$signalled" "processes"
  stop_program
}

for mode in light dark; do
  names_case "$mode"
  pid_reuse_case "$mode"
done
echo "hostile_names: screenshots in $shots" >&2
