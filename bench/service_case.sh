# Shared by hostile_services.sh and hostile_services_ui.sh: one case of the
# real program against stand-in services, with an Xvfb, a session bus, a
# system bus and a throw-away home of its own. Source it after
# process_cpu.sh, with `script_name` set (for messages); it defines
# functions only. A case runs between open_case and close_case, with
# `case_name` set.

# The scripts' arguments, [BUILD_DIR [HELPER_DIR]] [CASE ...]: sets
# `program` (BUILD_DIR/vantle, default build/), `helper_dir` (default
# BUILD_DIR) and `cases` (default ALL); stops unless the program and each
# helper named (in HELPER_DIR/bench) are there.
#   take_arguments "ALL" "HELPER ..." "$@"
take_arguments() {
  local all="$1" helpers="$2" build_dir=build helper_build="" name file files
  shift 2
  if [[ $# -gt 0 && -d "$1" ]]; then build_dir="$1"; shift; fi
  if [[ $# -gt 0 && -d "$1" ]]; then helper_build="$1"; shift; fi
  helper_dir="$(realpath "${helper_build:-$build_dir}")"
  program="$(realpath "$build_dir/vantle")"
  cases="${*:-$all}"
  files=("$program")
  for name in $helpers; do files+=("$helper_dir/bench/$name"); done
  for file in "${files[@]}"; do
    [[ -x "$file" ]] || { echo "$script_name: no program at $file (build it with scripts/build --program)" >&2; exit 2; }
  done
}

# Stops unless every tool named is there.
need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$script_name: $tool is missing (scripts/install-deps)" >&2; exit 2; }
  done
}

# The case's figures: "hostile_<case>_<name>: <value> <unit>".
figure() { printf 'hostile_%s_%s: %s %s\n' "${case_name//-/_}" "$1" "$2" "$3"; }

# The program's last words go with the reason.
fail() {
  local log="${sandbox:+$sandbox/home/stderr.log}"
  echo "$script_name: $1${log:+$'\n'$(tail -n 20 "$log" 2>/dev/null)}" >&2
  exit 1
}

# Until FILE holds a line matching the pattern (SECONDS, default 10).
until_line() {
  local file="$1" pattern="$2" until=$(( $(now_ns) + ${3:-10} * 1000000000 ))
  while (( $(now_ns) < until )); do
    grep -q "$pattern" "$file" 2>/dev/null && return 0
    sleep 0.05
  done
  grep -q "$pattern" "$file" 2>/dev/null
}

seconds_since() { awk -v from="$1" -v to="${2:-$(now_ns)}" 'BEGIN { printf "%.2f", (to - from) / 1e9 }'; }

# The case's folder (`sandbox`), X server and buses (`session_bus`,
# `system_bus`: a bus daemon each; a case may give the program another
# system bus by setting `system_bus` before start_program).
open_case() {
  sandbox="$(mktemp -d)"
  pids=()
  pid=""
  mkdir -p "$sandbox/session" "$sandbox/system"
  chmod 700 "$sandbox/session" "$sandbox/system"
  start_xvfb "$sandbox" || fail "Xvfb did not come up"
  start_session_bus "$sandbox/system"
  local system="$session_bus"
  start_session_bus "$sandbox/session"
  system_bus="$system"
}

# Ends the program (killed: a quit that hangs is what some cases measure),
# then what the case started, and removes its folder.
close_case() {
  if [[ -n "$pid" ]]; then kill -KILL "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  pid=""
  stop_started
  if [[ -n "$sandbox" ]]; then rm -rf "$sandbox"; fi
  sandbox=""
}

# A stand-in service (bench/helpers/service_stand_in ARGS), on the case's
# buses, once it says it is ready; its output in SANDBOX/stand_in-MODE.log.
start_stand_in() {
  local log="$sandbox/stand_in-$1.log"
  DBUS_SYSTEM_BUS_ADDRESS="$system_bus" DBUS_SESSION_BUS_ADDRESS="$session_bus" QT_QPA_PLATFORM=offscreen \
    "$helper_dir/bench/service_stand_in" "$@" >"$log" 2>&1 &
  pids+=("$!")
  until_line "$log" '^ready$' || fail "the stand-in ($*) did not come up: $(cat "$log")"
}

# The stand-in panel (watcher and host), once ready; `panel_pid`, its output
# in SANDBOX/panel-N.log (`panel_log`), a new one for each start.
start_panel() {
  panel_log="$sandbox/panel-${#pids[@]}.log"
  DBUS_SESSION_BUS_ADDRESS="$session_bus" QT_QPA_PLATFORM=offscreen "$helper_dir/bench/status_notifier_panel" \
    >"$panel_log" 2>&1 &
  panel_pid="$!"
  pids+=("$panel_pid")
  until_line "$panel_log" '^ready$' || fail "the stand-in panel did not come up: $(cat "$panel_log")"
}

# Starts the program hidden (its state at start) with the stored SETTINGS
# (JSON members, may be empty) and the NAME=value pairs given, its home in
# `program_home` (default SANDBOX/home); `pid`, and `started` (ns).
#   start_program SETTINGS [NAME=value ...]
start_program() {
  local settings='"kelvas.firstLaunchTipsSeen": true, "kelvas.uiStyle.useLegacyDefault.152": true'
  local home="${program_home:-$sandbox/home}"
  [[ -z "$1" ]] || settings+=", $1"
  shift
  mkdir -p "$home/config/Vantle"
  printf '{%s}\n' "$settings" >"$home/config/Vantle/defaults.json"
  started="$(now_ns)"
  run_sandboxed "$home" "$program" DBUS_SESSION_BUS_ADDRESS="$session_bus" \
    DBUS_SYSTEM_BUS_ADDRESS="$system_bus" DISPLAY="$xvfb_display" QT_QPA_PLATFORM=xcb "$@"
  pid="$!"
}

still_running() { alive "$pid" || fail "the program ended"; }

# The program's status item's label, read as a panel reads it (empty while
# there is none or the program does not answer within 0.5 s).
status_label() {
  DBUS_SESSION_BUS_ADDRESS="$session_bus" dbus-send --session --print-reply --reply-timeout=500 \
    --dest="org.kde.StatusNotifierItem-$pid-1" /StatusNotifierItem org.freedesktop.DBus.Properties.Get \
    string:org.kde.StatusNotifierItem string:XAyatanaLabel 2>/dev/null |
    sed -n 's/^ *variant *string "\(.*\)"$/\1/p' || true
}

# SIGTERM, and the seconds until the program has ended (figure NAME,
# default sigterm_to_exit; "over LIMIT" when it had not within
# VANTLE_HOSTILE_WAIT, 60 s, and is killed then) and its exit status (figure
# STATUS_NAME, default exit_status).
#   time_sigterm [NAME STATUS_NAME]
time_sigterm() {
  local name="${1:-sigterm_to_exit}" status_name="${2:-exit_status}" from limit="${VANTLE_HOSTILE_WAIT:-60}" status=0
  from="$(now_ns)"
  kill -TERM "$pid"
  while alive "$pid" && (( $(now_ns) - from < limit * 1000000000 )); do sleep 0.05; done
  if alive "$pid"; then
    figure "$name" "over $limit" s
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null || true
    pid=""
    return
  fi
  figure "$name" "$(seconds_since "$from")" s
  wait "$pid" || status=$?
  pid=""
  figure "$status_name" "$status" code
}
