#!/usr/bin/env bash
# The real program's chat talking to Ollama, driven as a user drives it: on a
# private Xvfb, with a session bus, a keyring and a throw-away home of its own,
# a stand-in panel (the program is a StatusNotifierItem) and a stand-in Ollama
# on 127.0.0.1:11434 (build/bench/ollama_stand_in), all in a network
# namespace of their own when the script may make one (else it refuses to
# start while that port is taken); runs go side by side. Ollama is the stored
# provider; each message is typed into the composer of the main window's
# Chat tab and sent with Return, and the next goes once the reply has been
# saved. The program's resident memory is sampled all along.
#   short-lines: 100 replies of 104,856 characters of one-letter lines
#     ("a\n"); then the program is started again on that history, on the
#     Monitor tab, and the Chat tab is opened by a click, opened again, the
#     window resized; a third start is sent SIGTERM one second after the
#     click on the Chat tab.
#   words: 5 replies of 15 MiB of ordinary words.
#   long-session: 300 replies of 250,000 characters of ordinary words in one
#     session; the stand-in tells each request's size and message count and
#     the size of the history saved before it; VmRSS once the 200th and the
#     300th replies are saved.
#   hung-tests: Ollama's connection test and LM Studio's (the stand-in takes
#     127.0.0.1:1234 too) are answered with a head and then one byte every
#     3 s, never ending, while Ollama's replies are short. The program stays
#     on the Chat tab (where both are tested) for VANTLE_HUNG_TESTS_SECONDS
#     (300); every 10 s its open connections to each port are counted from
#     /proc, then a message is sent and its reply must be saved.
# A response time runs from the action until the main thread is free again:
# until a D-Bus property read of the status item (an object of the main
# thread) sent after the action is answered within 0.1 s, twice in a row.
# Builds nothing; takes the build folder (default build/; a Release build
# measures what users get).
#   bench/chat_real_program.sh [BUILD_DIR] short-lines|words|long-session|hung-tests
set -euo pipefail
script="$(realpath "$0")"
cd "$(dirname "$script")/.."

# The stand-in takes Ollama's real port (and LM Studio's): in a network namespace of our own it
# is free whatever runs on this machine, and the program reaches nothing
# beyond it. The X server's sockets go in a folder of our own too: another
# Xvfb's (another run's) would take the same display's file.
if [[ -z "${VANTLE_CHAT_BENCH_NETNS:-}" ]] && unshare --net --mount true 2>/dev/null; then
  VANTLE_CHAT_BENCH_NETNS=1 exec unshare --net --mount --propagation private -- "$script" "$@"
fi
if [[ -n "${VANTLE_CHAT_BENCH_NETNS:-}" ]]; then
  ip link set lo up
  mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix
fi

fail() {
  echo "chat_real_program: $*" >&2
  exit 1
}

build_dir="build"
if [[ $# -eq 2 ]]; then
  build_dir="$1"
  shift
fi
case_name="${1:-}"
case "$case_name" in
  short-lines | words | long-session | hung-tests) ;;
  *)
    echo "usage: bench/chat_real_program.sh [BUILD_DIR] short-lines|words|long-session|hung-tests" >&2
    exit 2 ;;
esac
program="$build_dir/vantle"
stand_in="$build_dir/bench/ollama_stand_in"
panel="$build_dir/bench/status_notifier_panel"
probe_program="$build_dir/bench/main_thread_probe"
for file in "$program" "$stand_in" "$panel" "$probe_program"; do
  [[ -x "$file" ]] || { echo "chat_real_program: no program at $file (build it with scripts/build)" >&2; exit 2; }
done
for tool in Xvfb xdpyinfo xdotool dbus-daemon dbus-send gnome-keyring-daemon; do
  command -v "$tool" >/dev/null || { echo "chat_real_program: $tool is missing (scripts/install-deps)" >&2; exit 2; }
done
if [[ -z "${VANTLE_CHAT_BENCH_NETNS:-}" ]]; then
  for port in 11434 1234; do
    if (: >"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      fail "something listens on 127.0.0.1:$port already (a real Ollama or LM Studio?); run as root for a namespace of its own"
    fi
  done
fi

source bench/process_cpu.sh

sandbox="$(mktemp -d)"
home="$sandbox/home"
pids=()
pid=""
cleanup() {
  if [[ -n "$pid" ]]; then kill -TERM "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  stop_probe
  stop_started
  rm -rf "$sandbox"
}
trap cleanup EXIT
trap "exit 143" TERM INT

figure() { printf '%s: %s %s\n' "chat_real_${case_name//-/_}_$1" "$2" "$3"; }
# A /proc/PID/status field in MB.
memory_mb() { awk -v key="$2:" '$1 == key { printf "%.0f", $2 / 1024 }' "/proc/$1/status"; }
seconds_since() { awk -v from="$1" -v to="$(now_ns)" 'BEGIN { printf "%.2f", (to - from) / 1e9 }'; }

# The services, each once for every start of the program.
mkdir -p "$sandbox/bus" "$sandbox/keyring/data" "$sandbox/keyring/run"
chmod 700 "$sandbox/bus" "$sandbox/keyring/run"
start_xvfb "$sandbox" || fail "Xvfb did not come up"
start_session_bus "$sandbox/bus"
printf 'vantle-bench\n' | env -u DISPLAY HOME="$sandbox/keyring" XDG_DATA_HOME="$sandbox/keyring/data" \
  XDG_RUNTIME_DIR="$sandbox/keyring/run" DBUS_SESSION_BUS_ADDRESS="$session_bus" \
  setsid gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>"$sandbox/keyring.log" &
pids+=("$!")
wait_for_line() {  # FILE LINE: until FILE holds LINE (10 s)
  for _ in $(seq 200); do
    grep -qx "$2" "$1" 2>/dev/null && return 0
    sleep 0.05
  done
  return 1
}
for _ in $(seq 200); do
  DBUS_SESSION_BUS_ADDRESS="$session_bus" dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true' && break
  sleep 0.05
done
DBUS_SESSION_BUS_ADDRESS="$session_bus" QT_QPA_PLATFORM=offscreen "$panel" >"$sandbox/panel.log" 2>&1 &
pids+=("$!")
wait_for_line "$sandbox/panel.log" ready || fail "the stand-in panel did not come up: $(cat "$sandbox/panel.log")"
mkdir -p "$home/config/Vantle"
printf '{"kelvas.firstLaunchTipsSeen": true, "kelvas.uiStyle.useLegacyDefault.152": true, "kelvas.ai.provider": "Ollama"}\n' \
  >"$home/config/Vantle/defaults.json"
# The stand-in also enables the server in the keyring, and watches the history the program writes.
mapfile -t environment < <(sandbox_environment "$home")
env -i "${environment[@]}" DBUS_SESSION_BUS_ADDRESS="$session_bus" QT_QPA_PLATFORM=offscreen \
  "$stand_in" "$case_name" >"$sandbox/ollama.log" 2>"$sandbox/ollama.err" &
pids+=("$!")
wait_for_line "$sandbox/ollama.log" ready || fail "the stand-in Ollama did not come up: $(cat "$sandbox/ollama.err")"

x() { DISPLAY="$xvfb_display" xdotool "$@"; }
# The program's main window, on TAB, once it answers; sets `pid`, `window`
# (its id), its `window_x`, `window_y`, `width` and `height`.
start_program() {
  run_sandboxed "$home" "$program" DBUS_SESSION_BUS_ADDRESS="$session_bus" DISPLAY="$xvfb_display" \
    QT_QPA_PLATFORM=xcb VANTLE_OPEN_TAB="$1"
  pid="$!"
  window=""
  for _ in $(seq 600); do
    alive "$pid" || fail "the program exited: $(tail -n 20 "$home/stderr.log")"
    window="$(largest_window "$xvfb_display" "$pid")"
    [[ -n "$window" ]] && break
    sleep 0.1
  done
  [[ -n "$window" ]] || fail "the program opened no window"
  read -r window_x window_y width height < <(window_place "$xvfb_display" "$window")
  coproc probe { DBUS_SESSION_BUS_ADDRESS="$session_bus" "$probe_program" "org.kde.StatusNotifierItem-$pid-1"; }
  free_after "$(now_ns)" || fail "the program's status item does not answer on the bus"
}

stop_program() {
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=""
  stop_probe
}

# The probe ends once its input is closed.
stop_probe() {
  local probe_pid="${probe_PID:-}"
  if [[ -n "${probe[1]:-}" ]]; then eval "exec ${probe[1]}>&-"; fi
  if [[ -n "$probe_pid" ]]; then wait "$probe_pid" 2>/dev/null || true; fi
  unset probe probe_PID
}

# Sets `took` to the seconds from FROM (ns) until the main thread is free
# again (main_thread_probe; its descriptors are not there in a subshell).
free_after() {
  local from="$1" free_at
  echo >&"${probe[1]}"
  read -r free_at <&"${probe[0]}" || return 1
  [[ "$free_at" != none ]] || return 1
  took="$(awk -v t="$(( free_at - from ))" 'BEGIN { printf "%.2f", (t > 0 ? t : 0) / 1e9 }')"
}

# Sets `took` to the seconds from the start of an action (a command and its
# arguments) until the program is free again.
response_to() {
  local from
  from="$(now_ns)"
  "$@"
  free_after "$from" || fail "the program was not free again within 300 s after: $*"
}

rss_max=0
rss_marks_seen=()
sample_rss() {
  local rss
  rss="$(memory_mb "$pid" VmRSS)"
  if (( rss > rss_max )); then rss_max="$rss"; fi
}

# Types message N into the composer, sends it, and waits until its reply is
# saved, sampling the resident memory meanwhile; fails (returns 1) when it is
# not saved within SECONDS (600).
send_message() {
  local n="$1" limit="${2:-600}" deadline
  x mousemove "$(( window_x + composer_x ))" "$(( window_y + height - composer_from_bottom ))" click 1
  x type --delay 5 "Question $n: say it at length."
  x key Return
  deadline=$(( $(date +%s) + limit ))
  until grep -qx "saved $n" "$sandbox/ollama.log"; do
    alive "$pid" || fail "the program exited: $(tail -n 20 "$home/stderr.log")"
    if (( $(date +%s) >= deadline )); then
      echo "chat_real_program: reply $n was not saved within $limit s" >&2
      return 1
    fi
    sample_rss
    sleep 0.1
  done
  sample_rss
}

# The program's open TCP connections to PORT on this machine: its sockets
# (/proc/PID/fd) whose remote port in /proc/PID/net/tcp and tcp6 is PORT,
# each once: a table read while sockets come and go may list one twice.
connections_to() {
  local port
  port="$(printf '%04X' "$1")"
  find "/proc/$pid/fd" -lname 'socket:*' -printf '%l\n' 2>/dev/null | sed 's/^socket:\[\(.*\)\]$/\1/' |
    awk -v port="$port" '
      FILENAME == "-" { own[$1]; next }
      FNR > 1 { split($3, remote, ":"); if (remote[2] == port && ($10 in own) && !($10 in seen)) { seen[$10]; n++ } }
      END { print n + 0 }' - "/proc/$pid/net/tcp" "/proc/$pid/net/tcp6"
}

# The program's open descriptors.
descriptors() { find "/proc/$pid/fd" -mindepth 1 -maxdepth 1 | wc -l; }

# The hung-tests case: counts every 10 s, each followed by a message.
hung_tests() {
  local seconds="${VANTLE_HUNG_TESTS_SECONDS:-300}" began n=0 ollama lm_studio ollama_most=0 lm_studio_most=0 saved=1
  began="$(now_ns)"
  while (( (n + 1) * 10 <= seconds )); do
    n=$(( n + 1 ))
    sleep "$(awk -v at="$(( began + n * 10000000000 ))" -v now="$(now_ns)" \
      'BEGIN { printf "%.2f", (at > now ? at - now : 0) / 1e9 }')"
    alive "$pid" || fail "the program exited: $(tail -n 20 "$home/stderr.log")"
    ollama="$(connections_to 11434)"
    lm_studio="$(connections_to 1234)"
    echo "$(( n * 10 )) s: Ollama $ollama, LM Studio $lm_studio, descriptors $(descriptors)" >&2
    if (( ollama > ollama_most )); then ollama_most="$ollama"; fi
    if (( lm_studio > lm_studio_most )); then lm_studio_most="$lm_studio"; fi
    if ! send_message "$n" 60; then
      saved=0
      break
    fi
  done
  figure ollama_connections_most "$ollama_most" count
  figure lm_studio_connections_most "$lm_studio_most" count
  # 1: every message's reply was saved (the stand-in read it back from the history).
  figure reply_saved "$saved" count
  figure replies "$n" count
  figure open_fds "$(descriptors)" count
  stop_program
  (( saved == 1 ))
}

# Points of the main window (520x700 at the start): the composer's field,
# right of the sidebar above its bottom row, and the sidebar's tabs.
composer_x=340
composer_from_bottom=80
sidebar_x=50
monitor_tab_y=23
chat_tab_y=95

start_program Chat
if [[ "$case_name" == hung-tests ]]; then
  hung_tests
  exit
fi
replies=100
rss_marks=(70 100)
case "$case_name" in
  words) replies=5; rss_marks=() ;;
  long-session) replies=300; rss_marks=(200 300) ;;
esac
began="$(now_ns)"
for (( n = 1; n <= replies; n++ )); do
  send_message "$n" || fail "the reply was not saved"
  for mark in "${rss_marks[@]}"; do
    if (( n == mark )); then
      rss_at_mark="$(memory_mb "$pid" VmRSS)"
      figure "rss_after_$n" "$rss_at_mark" MB
      rss_marks_seen+=("$rss_at_mark")
    fi
  done
done
figure replies_seconds "$(seconds_since "$began")" s
if [[ "$case_name" == long-session ]]; then
  # Each request beside the history saved just before it (the question in it).
  awk '$1 == "request" {
      if ($4 > bytes) bytes = $4
      if ($6 > messages) messages = $6
      if ($8 > history) history = $8
      if ($4 > $8) over++
    }
    END {
      printf "chat_real_long_session_request_bytes_max: %.1f MB\n", bytes / 1048576
      printf "chat_real_long_session_history_bytes_max: %.1f MB\n", history / 1048576
      printf "chat_real_long_session_request_messages_max: %d count\n", messages
      printf "chat_real_long_session_requests_over_history: %d count\n", over + 0
    }' "$sandbox/ollama.log"
  figure rss_growth_200_to_300 \
    "$(awk -v a="${rss_marks_seen[0]}" -v b="${rss_marks_seen[1]}" 'BEGIN { printf "%.1f", (b - a) * 100 / a }')" %
fi
# What stays once the last reply is over and the loop has had a turn.
sleep 2
sample_rss
figure rss_max_sampled "$rss_max" MB
figure rss_after "$(memory_mb "$pid" VmRSS)" MB
figure peak_rss "$(memory_mb "$pid" VmHWM)" MB
stop_program
if [[ "$case_name" != short-lines ]]; then exit 0; fi

# A start on that history, on the Monitor tab: the Chat tab opened by a
# click, Monitor again and Chat again, the window made larger.
chat_tab=(mousemove "$(( window_x + sidebar_x ))" "$(( window_y + chat_tab_y ))" click 1)
monitor_tab=(mousemove "$(( window_x + sidebar_x ))" "$(( window_y + monitor_tab_y ))" click 1)
start_program Monitor
response_to x "${chat_tab[@]}"
figure open_chat_seconds "$took" s
response_to x "${monitor_tab[@]}"
response_to x "${chat_tab[@]}"
figure open_chat_again_seconds "$took" s
response_to x windowsize "$window" "$(( width + 200 ))" "$(( height + 100 ))"
figure resize_seconds "$took" s
figure rss_after_restart "$(memory_mb "$pid" VmRSS)" MB
figure peak_rss_after_restart "$(memory_mb "$pid" VmHWM)" MB
stop_program

# The third start: SIGTERM one second after the click on the Chat tab.
start_program Monitor
x "${chat_tab[@]}"
sleep 1
from="$(now_ns)"
kill -TERM "$pid"
for _ in $(seq 1200); do
  alive "$pid" || break
  sleep 0.05
done
if alive "$pid"; then fail "the program did not end within 60 s of SIGTERM"; fi
figure sigterm_seconds "$(seconds_since "$from")" s
wait "$pid" 2>/dev/null || true
pid=""
stop_probe
