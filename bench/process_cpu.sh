# Shared by the benchmark scripts that watch a running program. Source it; it
# defines functions only.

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

# Runs a program in the background with an emptied environment and a
# throw-away home under SANDBOX (its home, config, data, state, cache and
# runtime folders), plus the NAME=value pairs given; output goes to
# SANDBOX/stdout.log and SANDBOX/stderr.log. The caller takes the pid from $!.
#   run_sandboxed SANDBOX PROGRAM [NAME=value ...]
run_sandboxed() {
  local sandbox="$1" program="$2"
  shift 2
  mkdir -p "$sandbox"/{home,config,data,state,cache,runtime}
  chmod 700 "$sandbox/runtime"
  env -i \
    PATH="/usr/bin:/bin" \
    HOME="$sandbox/home" \
    XDG_CONFIG_HOME="$sandbox/config" \
    XDG_DATA_HOME="$sandbox/data" \
    XDG_STATE_HOME="$sandbox/state" \
    XDG_CACHE_HOME="$sandbox/cache" \
    XDG_RUNTIME_DIR="$sandbox/runtime" \
    "$@" \
    "$program" >"$sandbox/stdout.log" 2>"$sandbox/stderr.log" &
}

# Starts a private Xvfb and a session bus in SANDBOX (which has a runtime
# folder); sets `display` and `bus` and adds both processes to `pids`, which
# the caller stops. Fails when the X server does not come up.
#   start_display_and_bus SANDBOX
start_display_and_bus() {
  local sandbox="$1"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$sandbox/display" 2>"$sandbox/xvfb.log" &
  pids+=("$!")
  display=""
  for _ in $(seq 200); do
    if [[ -s "$sandbox/display" ]] && xdpyinfo -display ":$(cat "$sandbox/display")" >/dev/null 2>&1; then
      display=":$(cat "$sandbox/display")"
      break
    fi
    sleep 0.05
  done
  if [[ -z "$display" ]]; then
    echo "Xvfb did not come up" >&2
    return 1
  fi
  bus="unix:path=$sandbox/runtime/bus"
  pids+=("$(dbus-daemon --session --fork --nopidfile --print-pid --address="$bus")")
}

# Stops the processes given and waits for them.
stop_all() {
  for p in "$@"; do kill "$p" 2>/dev/null || true; done
  for p in "$@"; do wait "$p" 2>/dev/null || true; done
}

# The settings of a program that has been started before: the welcome sheet
# is for the first launch only, so a measure sees the tab as it is used every day.
#   seed_seen_tips SANDBOX
seed_seen_tips() {
  mkdir -p "$1"/{config/Vantle,runtime}
  chmod 700 "$1/runtime"
  echo '{"kelvas.firstLaunchTipsSeen": true}' >"$1/config/Vantle/defaults.json"
}
