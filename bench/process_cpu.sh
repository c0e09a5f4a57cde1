# Shared by the benchmark scripts that watch or drive a running program.
# Source it; it defines functions only.

# utime + stime of every thread of the process, in clock ticks. The command
# name may hold blanks, so fields are counted after its closing parenthesis.
cpu_ticks() {
  local stat rest f
  stat="$(cat "/proc/$1/stat")" || return 1
  rest="${stat##*) }"
  # rest starts at field 3 (state): utime is field 14, stime field 15.
  read -r -a f <<<"$rest"
  echo $(( f[11] + f[12] ))
}

# On-CPU time of every thread still alive, in nanoseconds (finer than clock ticks).
cpu_ns() {
  local total=0 run rest
  for task in /proc/"$1"/task/*/schedstat; do
    read -r run rest <"$task" 2>/dev/null || continue
    total=$(( total + run ))
  done
  echo "$total"
}

now_ns() { date +%s%N; }

# Running, not ended and waiting to be reaped.
#   alive PID
alive() {
  local stat
  stat="$(cat "/proc/$1/stat" 2>/dev/null)" || return 1
  stat="${stat##*) }"
  [[ "${stat%% *}" != Z ]]
}

# Ends what the caller started, the last started first (so no program sees
# its X server or bus go), waits for each and empties the caller's `pids`.
stop_started() {
  local i
  for (( i = ${#pids[@]} - 1; i >= 0; i-- )); do
    kill -TERM "${pids[$i]}" 2>/dev/null || true
    wait "${pids[$i]}" 2>/dev/null || true
  done
  pids=()
}

# The emptied environment of a program with a throw-away home under SANDBOX
# (its home, config, data, state, cache and runtime folders, made here), one
# NAME=value a line, for `env -i`.
#   mapfile -t environment < <(sandbox_environment SANDBOX)
sandbox_environment() {
  local sandbox="$1"
  mkdir -p "$sandbox"/{home,config,data,state,cache,runtime}
  chmod 700 "$sandbox/runtime"
  printf '%s\n' \
    "PATH=/usr/bin:/bin" \
    "HOME=$sandbox/home" \
    "XDG_CONFIG_HOME=$sandbox/config" \
    "XDG_DATA_HOME=$sandbox/data" \
    "XDG_STATE_HOME=$sandbox/state" \
    "XDG_CACHE_HOME=$sandbox/cache" \
    "XDG_RUNTIME_DIR=$sandbox/runtime"
}

# Runs a program in the background in the environment of sandbox_environment,
# plus the NAME=value pairs given; output goes to SANDBOX/stdout.log and
# SANDBOX/stderr.log. The caller takes the pid from $!.
#   run_sandboxed SANDBOX PROGRAM [NAME=value ...]
run_sandboxed() {
  local sandbox="$1" program="$2" environment
  shift 2
  mapfile -t environment < <(sandbox_environment "$sandbox")
  env -i "${environment[@]}" "$@" "$program" >"$sandbox/stdout.log" 2>"$sandbox/stderr.log" &
}

# On-CPU time of each thread still alive, one "TID NAME NANOSECONDS" line each.
thread_ns() {
  local task run rest name
  for task in /proc/"$1"/task/*; do
    read -r run rest <"$task/schedstat" 2>/dev/null || continue
    read -r name <"$task/comm" 2>/dev/null || continue
    echo "${task##*/} ${name// /_} $run"
  done
}

# Times every thread still alive gave up the CPU to wait: its wakeups.
wakeups() {
  local total=0 task key value
  for task in /proc/"$1"/task/*/status; do
    while read -r key value; do
      [[ "$key" == voluntary_ctxt_switches: ]] && total=$(( total + value ))
    done <"$task" 2>/dev/null
  done
  echo "$total"
}

# Starts a private Xvfb (a screen of 1280x800, or WIDTHxHEIGHT) and waits
# until it answers; sets `xvfb_display` (":N") and adds its pid to the
# caller's `pids`. Its files go to DIR.
#   start_xvfb DIR [WIDTHxHEIGHT]
start_xvfb() {
  local dir="$1" size="${2:-1280x800}"
  xvfb_display=""
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
  pids+=("$!")
  for _ in $(seq 200); do
    if [[ -s "$dir/display" ]] && xdpyinfo -display ":$(cat "$dir/display")" >/dev/null 2>&1; then
      xvfb_display=":$(cat "$dir/display")"
      return 0
    fi
    sleep 0.05
  done
  return 1
}

# Starts a private session bus with its socket in DIR; sets `session_bus` (its
# address) and adds its pid to the caller's `pids`.
#   start_session_bus DIR
start_session_bus() {
  session_bus="unix:path=$1/bus"
  pids+=("$(dbus-daemon --session --fork --nopidfile --print-pid --address="$session_bus")")
}

# Starts the accessibility bus of the session bus `session_bus` for the X
# server `xvfb_display`, with its socket in DIR (one the bus started by
# itself would share its socket's path with other runs'), and waits until it
# is on the session bus (10 s; 1 when it is not); adds its pid to the
# caller's `pids`.
#   start_accessibility_bus DIR
start_accessibility_bus() {
  mkdir -m 700 "$1/a11y"
  DBUS_SESSION_BUS_ADDRESS="$session_bus" XDG_RUNTIME_DIR="$1/a11y" DISPLAY="$xvfb_display" \
    /usr/libexec/at-spi-bus-launcher --launch-immediately >"$1/a11y.log" 2>&1 &
  pids+=("$!")
  for _ in $(seq 100); do
    DBUS_SESSION_BUS_ADDRESS="$session_bus" dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
      org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true' && return 0
    sleep 0.1
  done
  return 1
}

# Where window ID of the X server DISPLAY is and its size: "x y width height".
#   window_place DISPLAY ID
window_place() {
  DISPLAY="$1" xdotool getwindowgeometry "$2" | awk '
    /Position:/ { split($2, p, ","); x = p[1]; y = p[2] }
    /Geometry:/ { split($2, s, "x"); print x, y, s[1], s[2] }'
}

# The largest visible window of the process PID (as it names itself) on the X
# server DISPLAY: a main window beside a status strip or a dialog.
#   largest_window DISPLAY PID
largest_window() {
  local id
  for id in $(DISPLAY="$1" xdotool search --onlyvisible --pid "$2" 2>/dev/null || true); do
    window_place "$1" "$id" | awk -v id="$id" '{ print $3 * $4, id }'
  done | sort -n | tail -n 1 | cut -d ' ' -f 2
}

# Until FILE holds the line "ready" (10 s): how the stand-ins say they answer.
#   until_ready FILE
until_ready() {
  for _ in $(seq 200); do grep -qx ready "$1" 2>/dev/null && return 0; sleep 0.05; done
  return 1
}

# Every text of the StatusNotifierItem property NAME of the program PID (its
# label, or its tooltip's icon name, title and text), one a line, empty ones
# too, as the panel on the session bus `session_bus` reads them; nothing when
# it cannot be read.
#   status_item_texts PID NAME
status_item_texts() {
  DBUS_SESSION_BUS_ADDRESS="$session_bus" dbus-send --session --print-reply \
    --dest="org.kde.StatusNotifierItem-$1-1" /StatusNotifierItem org.freedesktop.DBus.Properties.Get \
    string:org.kde.StatusNotifierItem string:"$2" 2>/dev/null |
    sed -n 's/^ *\(variant *\)\{0,1\}string "\(.*\)"$/\2/p' || true
}

# Ends the calling script (exit 2) unless each FILE is an executable it was
# given, built by scripts/build, and each TOOL is on the PATH.
#   require SCRIPT_NAME --built FILE ... --tools TOOL ...
require() {
  local script="$1" kind="" item
  shift
  for item in "$@"; do
    case "$item" in
      --built | --tools) kind="$item" ;;
      *)
        if [[ "$kind" == --built && ! -x "$item" ]]; then
          echo "$script: no program at $item (build it with scripts/build)" >&2
          exit 2
        fi
        if [[ "$kind" == --tools ]] && ! command -v "$item" >/dev/null; then
          echo "$script: $item is missing (scripts/install-deps)" >&2
          exit 2
        fi ;;
    esac
  done
}
