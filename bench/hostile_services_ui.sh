#!/usr/bin/env bash
# The real program driven as a user drives it, against session and system
# services that never answer, each case with an Xvfb, a session bus, a system
# bus, a stand-in panel and a throw-away home of its own
# (bench/service_case.sh), in a network and mount namespace of its own. The
# services are bench/helpers/service_stand_in; buttons are pressed as a
# screen reader presses them (bench/helpers/accessible_reader, on an
# accessibility bus of the case's own), and the main thread is traced all
# along (bench/helpers/main_thread_probe trace: a read of a property of the
# status item, an object of the main thread, every 20 ms).
#   secret-half: a Secret Service that answers the program's own look-ups
#     but never the keyring library; OpenAI is the stored provider. From the
#     Monitor tab: the Chat tab opened, Anthropic chosen, its API Setup
#     opened and a key typed and saved.
#   avahi-silent: Avahi owns its name and never answers. On the Lab tab, the
#     duel unfolded, Host pressed; then a room code typed and Join pressed.
#   file-manager-silent: the file manager (FileManager1) owns its name and
#     never answers; on the Lab tab, "Export & share" pressed.
#   hostname-silent: hostnamed (hostname1) never answers and there is no
#     file manager; "Export & share" pressed.
#   duel-end: hostnamed never answers and there is no Avahi: the program
#     hosts a duel on the Lab tab, a second program (on an Xvfb of its own)
#     joins it from this computer, and the race runs to its end. Both
#     programs keep to the last two cores (taskset): the race loads every
#     core they may use. The wait counts from the race's end (its stress
#     workers seen gone, less 0.5 s).
# After each action: the longest the main thread was held, from the action
# until it has answered every read within 0.1 s for 3 s (figure
# <action>_stall), and, where there is one, the seconds until the fallback
# shows (<action>_fallback): the duel's status text saying discovery is
# unavailable (host) or that it tries this computer (join), or the folder
# handed to xdg-open (a stand-in on the program's PATH that notes when).
# A wait gives up after VANTLE_HOSTILE_WAIT (60) s, a wait for the main
# thread after 150 s. Builds nothing; the program comes from BUILD_DIR
# (default build/), the helpers from HELPER_DIR (default BUILD_DIR). Needs
# root (namespaces).
#   bench/hostile_services_ui.sh [BUILD_DIR [HELPER_DIR]] [CASE ...]
set -euo pipefail
script="$(realpath "$0")"
cd "$(dirname "$script")/.."

source bench/private_network.sh
enter_private_network hostile_services_ui "$script" "$@"

all_cases="secret-half avahi-silent file-manager-silent hostname-silent duel-end"
script_name=hostile_services_ui
source bench/process_cpu.sh
source bench/service_case.sh
take_arguments "$all_cases" "service_stand_in status_notifier_panel accessible_reader main_thread_probe" "$@"
need_tools Xvfb xdpyinfo xdotool dbus-daemon dbus-send taskset /usr/libexec/at-spi-bus-launcher
wait_limit="${VANTLE_HOSTILE_WAIT:-60}"
# The name of the threads that load the cores while the duel's race runs.
stress_worker=kelvas.stress

sandbox=""
pids=()
peer_pid=""
# The peer too is killed: a quit that hangs must not hold the script.
close_driven() {
  if [[ -n "$peer_pid" ]]; then kill -KILL "$peer_pid" 2>/dev/null || true; wait "$peer_pid" 2>/dev/null || true; fi
  peer_pid=""
  close_case
}
trap close_driven EXIT

x() { DISPLAY="$xvfb_display" xdotool "$@"; }
reader() { DBUS_SESSION_BUS_ADDRESS="$session_bus" "$helper_dir/bench/accessible_reader" "$@"; }

# An xdg-open that notes when it was asked, and for what.
stand_in_xdg_open() {
  mkdir -p "$sandbox/bin"
  printf '#!/bin/sh\necho "$(date +%%s%%N) $*" >>%q\n' "$sandbox/xdg-open.log" >"$sandbox/bin/xdg-open"
  chmod +x "$sandbox/bin/xdg-open"
}

# Until the program shows a window.
await_window() {
  local window=""
  while [[ -z "$window" ]] && (( $(now_ns) - started < wait_limit * 1000000000 )); do
    still_running
    window="$(largest_window "$xvfb_display" "$pid")"
    sleep 0.1
  done
  [[ -n "$window" ]] || fail "the program opened no window"
}

# The program on TAB with the stored SETTINGS, once its main window shows
# and its main thread is traced (SANDBOX/trace).
#   start_driven TAB SETTINGS
start_driven() {
  start_program "$2" VANTLE_OPEN_TAB="$1" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 PATH="$sandbox/bin:/usr/bin:/bin"
  await_window
  DBUS_SESSION_BUS_ADDRESS="$session_bus" "$helper_dir/bench/main_thread_probe" \
    "org.kde.StatusNotifierItem-$pid-1" trace >"$sandbox/trace" &
  pids+=("$!")
  until_line "$sandbox/trace" '^[0-9]* [0-9]*$' "$wait_limit" || fail "the status item does not answer"
}

# A second program, the duel's peer, on the Lab tab on an X server of its
# own, in a home of its own: `peer_pid`, `peer_display`.
start_peer() {
  local pid started xvfb_display program_home="$sandbox/peer"
  mkdir -p "$sandbox/peer-x"
  start_xvfb "$sandbox/peer-x" || fail "the peer's Xvfb did not come up"
  start_program "" VANTLE_OPEN_TAB=Lab QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
  await_window
  peer_pid="$pid"
  peer_display="$xvfb_display"
}

# Runs a command of this script on the peer.
as_peer() {
  local pid="$peer_pid" xvfb_display="$peer_display"
  "$@"
}

# The duel's race loads every core the program may use: both programs keep
# to the last two cores.
keep_to_two_cores() {
  local cores
  cores="$(( $(nproc) - 2 )),$(( $(nproc) - 1 ))"
  taskset -a -p -c "$cores" "$1" >/dev/null
}

# Presses the first object named NAME (the Nth) once it can; `acted` (ns) is
# when the press was done.
press() {
  local until=$(( $(now_ns) + wait_limit * 1000000000 ))
  while (( $(now_ns) < until )); do
    still_running
    if reader press "$pid" "$@" 2>/dev/null; then
      acted="$(now_ns)"
      return 0
    fi
    sleep 0.5
  done
  fail "nothing named \"$1\" to press; shown: $(reader names "$pid" 2>/dev/null | head -n 40 | tr '\n' '|')"
}

# Clicks the middle of the object named NAME, or a point OFFSET pixels left
# of its left edge, once it has stopped moving (a fold may still open).
#   click NAME [OFFSET]
click() {
  local at="" before="" until=$(( $(now_ns) + wait_limit * 1000000000 ))
  while [[ -z "$at" || "$at" != "$before" ]] && (( $(now_ns) < until )); do
    before="$at"
    sleep 0.1
    at="$(reader where "$pid" "$1")" || fail "\"$1\" is not on the screen"
  done
  read -r left top width height <<<"$at"
  if [[ -n "${2:-}" ]]; then
    x mousemove "$(( left - $2 ))" "$(( top + height / 2 ))" click 1
  else
    x mousemove "$(( left + width / 2 ))" "$(( top + height / 2 ))" click 1
  fi
}

# Waits until the main thread has answered every read within 0.1 s for 3 s
# (150 s at most), then gives the longest it was held since FROM (figure
# NAME_stall): an answer's wait, counted from FROM at the earliest.
#   stall_after NAME FROM
stall_after() {
  local name="$1" from="$2" quiet=0
  while (( $(now_ns) - from < 150000000000 )); do
    quiet="$(awk -v from="$from" -v now="$(now_ns)" '
      $2 != "error" && $2 >= from { last = $2; if ($2 - $1 >= 1e8) slow = $2 }
      END { start = slow > from ? slow : from; print (last > now - 5e8 && now - start >= 3e9) ? 1 : 0 }' \
      "$sandbox/trace")"
    (( quiet == 1 )) && break
    still_running
    sleep 0.2
  done
  (( quiet == 1 )) || fail "the main thread was not free again within 150 s of $name"
  figure "${name}_stall" "$(awk -v from="$from" '
    $2 != "error" && $2 >= from { held = $2 - ($1 > from ? $1 : from); if (held > most) most = held }
    END { printf "%.2f", most / 1e9 }' "$sandbox/trace")" s
}

# The duel's card brought into view by its chip, and unfolded.
unfold_duel() {
  press Duel
  press "Stress duel (LAN)"
}

# Types CODE into the room code's field, left of Join.
type_room_code() {
  click Join 40
  x type --delay 20 "$1"
}

# When (ns, less 0.5 s for the time a look may take) the program's stress
# workers, which load the cores during the race, were gone: the race's end,
# where the duel asks for the computer's name.
load_ended() {
  local seen=0 workers until=$(( $(now_ns) + wait_limit * 1000000000 ))
  while (( $(now_ns) < until )); do
    workers="$(cat /proc/"$pid"/task/*/comm 2>/dev/null | grep -cx "$stress_worker" || true)"
    if (( workers > 0 )); then
      seen=1
    elif (( seen == 1 )); then
      echo $(( $(now_ns) - 500000000 ))
      return 0
    fi
    sleep 0.02
  done
  fail "the race's load did not start and end"
}

said_by_duel() {
  echo "$case_name: the duel said: $(cut -d ' ' -f 2- "$sandbox/followed" | tr '\n' '|')" >&2
}

# Follows the text of the object named NAME as a screen reader reads it
# (SANDBOX/followed: "NS TEXT" whenever it changes).
follow() {
  # Not through `reader`: the background job would be a shell, and ending it
  # would leave the reader running.
  DBUS_SESSION_BUS_ADDRESS="$session_bus" "$helper_dir/bench/accessible_reader" follow "$pid" "$1" \
    >"$sandbox/followed" 2>/dev/null &
  pids+=("$!")
  until_line "$sandbox/followed" . "$wait_limit" || fail "nothing named \"$1\" to follow"
}

# When (ns) the followed text first matched the pattern (any text when it
# is empty) from FROM on (the wait's length at most; nothing when it did not).
#   text_shown FROM PATTERN
text_shown() {
  local from="$1" pattern="$2" shown=""
  while [[ -z "$shown" ]] && (( $(now_ns) - from < wait_limit * 1000000000 )); do
    still_running
    sleep 0.2
    shown="$(awk -v from="$from" -v pattern="$pattern" \
      '$1 >= from && (pattern == "" || index($0, pattern)) { print $1; exit }' "$sandbox/followed")"
  done
  echo "$shown"
}

# The seconds from FROM until the followed text matched the pattern (figure
# NAME_fallback; "none within LIMIT").
#   fallback_shown NAME FROM PATTERN
fallback_shown() {
  local shown
  shown="$(text_shown "$2" "$3")"
  if [[ -n "$shown" ]]; then
    figure "${1}_fallback" "$(seconds_since "$2" "$shown")" s
  else
    figure "${1}_fallback" "none within $wait_limit" s
  fi
}

# The seconds from FROM until xdg-open was asked (figure NAME_fallback).
xdg_open_asked() {
  local name="$1" from="$2"
  if until_line "$sandbox/xdg-open.log" . "$wait_limit"; then
    figure "${name}_fallback" "$(seconds_since "$from" "$(head -n 1 "$sandbox/xdg-open.log" | cut -d ' ' -f 1)")" s
    echo "$case_name: xdg-open $(head -n 1 "$sandbox/xdg-open.log" | cut -d ' ' -f 2-)" >&2
  else
    figure "${name}_fallback" "none within $wait_limit" s
  fi
}

run_case() {
  open_case
  case "$case_name" in
    secret-half) start_stand_in half-secrets ;;
    avahi-silent) start_stand_in silent system org.freedesktop.Avahi ;;
    file-manager-silent) start_stand_in silent session org.freedesktop.FileManager1 ;;
    hostname-silent | duel-end) start_stand_in silent system org.freedesktop.hostname1 ;;
    *) fail "unknown case $case_name ($all_cases)" ;;
  esac
  start_panel
  start_accessibility_bus "$sandbox" || fail "the accessibility bus did not come up: $(cat "$sandbox/a11y.log")"
  stand_in_xdg_open
  case "$case_name" in
    secret-half)
      start_driven Monitor '"kelvas.ai.provider": "OpenAI"'
      press Chat
      stall_after open_chat "$acted"
      press Anthropic
      stall_after switch_provider "$acted"
      press "Open API Setup"
      stall_after open_api_setup "$acted"
      click "API key"
      x type --delay 20 sk-ant-bench-0123456789abcdef
      press "Save Key"
      stall_after save_key "$acted"
      echo "$case_name: the service's calls: $(awk '$1 == "call" { n[$3 " " $4]++ }
        END { for (c in n) printf "%s %d, ", c, n[c] }' "$sandbox/stand_in-half-secrets.log")" >&2 ;;
    avahi-silent)
      start_driven Lab ""
      unfold_duel
      stall_after unfold_duel "$acted"
      follow Idle
      press Host
      fallback_shown host "$acted" "discovery unavailable"
      stall_after host "$acted"
      type_room_code ABCDEF
      press Join
      fallback_shown join "$acted" localhost
      stall_after join "$acted"
      said_by_duel ;;
    duel-end)
      start_driven Lab ""
      keep_to_two_cores "$pid"
      unfold_duel
      follow Idle
      press Host
      hosted="$(text_shown "$acted" Hosting)"
      [[ -n "$hosted" ]] || fail "the duel did not host"
      code="$(awk -v at="$hosted" '$1 == at { print $3; exit }' "$sandbox/followed")"
      start_peer
      keep_to_two_cores "$peer_pid"
      as_peer unfold_duel
      as_peer type_room_code "$code"
      as_peer press Join
      [[ -n "$(text_shown "$acted" "Duel running")" ]] || fail "the duel did not start"
      race_end="$(load_ended)"
      stall_after race_end "$race_end"
      said_by_duel ;;
    file-manager-silent | hostname-silent)
      start_driven Lab ""
      # The "&" marks the mnemonic: a screen reader hears no "&".
      press "Export  share"
      xdg_open_asked export "$acted"
      stall_after export "$acted" ;;
  esac
  still_running
  close_driven
}

for case_name in $cases; do run_case; done
