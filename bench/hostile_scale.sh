#!/usr/bin/env bash
# The real program on a machine larger than most: in pid, mount and network
# namespaces of its own, on a private Xvfb and session bus, with a throw-away
# home, started on the Monitor tab as a user opens it.
#   processes: 4,200 idle processes (forks of one perl), then one busy one
#     ("hotloop", a shell loop under a name of its own, at nice -20), so it is
#     listed past the 4,096th.
#     Figures: its place in Top processes in the lab status file written
#     last before VANTLE_SCALE_PLACE_AT (125) s after start (0: not there), and the CPU time the process monitor's thread takes per
#     pass (a pass every 1.2 s while the window is shown).
#   devices: a storage server's /sys/block (1,500 disks) and
#     /sys/class/thermal (1,000 zones with trip points) mounted over the real
#     ones, under a soft limit of 1,024 open files. Figures: whether the program
#     still runs 40 s after start, the files it holds open, whether it saved
#     its settings (a key it writes at its first start) and told of no failure.
# Builds nothing; takes the build folder (default build/; a Release build
# measures what users get).
#   bench/hostile_scale.sh [BUILD_DIR] processes|devices
set -euo pipefail
script="$(realpath "$0")"
cd "$(dirname "$script")/.."

# In a pid namespace of our own /proc lists only what this script starts, and
# everything it started ends with it.
if [[ -z "${VANTLE_SCALE_BENCH_NS:-}" ]]; then
  unshare --pid --fork --mount --net true 2>/dev/null ||
    { echo "hostile_scale: needs pid, mount and network namespaces (run as root)" >&2; exit 2; }
  VANTLE_SCALE_BENCH_NS=1 exec unshare --pid --fork --mount-proc --mount --net --propagation private -- "$script" "$@"
fi
ip link set lo up
mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix

build_dir="build"
if [[ $# -eq 2 ]]; then
  build_dir="$1"
  shift
fi
case_name="${1:-}"
if [[ "$case_name" != processes && "$case_name" != devices ]]; then
  echo "usage: bench/hostile_scale.sh [BUILD_DIR] processes|devices" >&2
  exit 2
fi
program="$build_dir/vantle"
[[ -x "$program" ]] || { echo "hostile_scale: no program at $program (build it with scripts/build)" >&2; exit 2; }
for tool in Xvfb xdpyinfo xdotool dbus-daemon jq; do
  command -v "$tool" >/dev/null || { echo "hostile_scale: $tool is missing" >&2; exit 2; }
done

source bench/process_cpu.sh

sandbox="$(mktemp -d)"
home="$sandbox/home"
pids=()
trap 'rm -rf "$sandbox"' EXIT
trap "exit 143" TERM INT

fail() {
  echo "hostile_scale: $*" >&2
  exit 1
}
seconds_since() { awk -v from="$1" -v to="$(now_ns)" 'BEGIN { printf "%.0f", (to - from) / 1e9 }'; }
figure() { printf 'hostile_scale_%s_%s: %s %s\n' "$case_name" "$1" "$2" "$3"; }

start_xvfb "$sandbox" || fail "Xvfb did not come up"
mkdir -p "$sandbox/bus"
start_session_bus "$sandbox/bus"

if [[ "$case_name" == processes ]]; then
  # One fork each, no exec: a shell's loop of 4,200 takes minutes on a busy machine.
  perl -e 'for (1 .. 4200) { my $child = fork // die "fork: $!"; if (!$child) { sleep; exit } } sleep' &
  until (( $(find /proc -maxdepth 1 -name '[0-9]*' | wc -l) > 4200 )); do sleep 0.2; done
  ln -s /bin/sh "$sandbox/hotloop"
  # Ahead of everything else, so it has its core however busy the machine is.
  nice -n -20 "$sandbox/hotloop" -c 'while :; do :; done' &
  hotloop=$!
else
  # Files, not the kernel's: the readers read them the same way.
  # One process writes them all: a shell's mkdir per folder takes minutes on a busy machine.
  perl -e '
    my $root = shift;
    sub put { open(my $f, ">", $_[0]) or die "$_[0]: $!"; print $f $_[1]; close $f }
    mkdir "$root/sys"; mkdir "$root/sys/block"; mkdir "$root/sys/thermal";
    for my $i (0 .. 1499) {
      mkdir "$root/sys/block/sd$i";
      put("$root/sys/block/sd$i/stat", sprintf("100 0 %d 0 50 0 %d 0 0 0 0 0 0 0 0 0 0\n", $i * 8, $i * 4));
    }
    for my $i (0 .. 999) {
      my $zone = "$root/sys/thermal/thermal_zone$i";
      mkdir $zone;
      put("$zone/type", "acpitz\n");
      put("$zone/temp", "41000\n");
      put("$zone/trip_point_0_type", "passive\n");
      put("$zone/trip_point_0_temp", "90000\n");
      put("$zone/trip_point_1_type", "critical\n");
      put("$zone/trip_point_1_temp", "105000\n");
    }' "$sandbox"
  mount --bind "$sandbox/sys/block" /sys/block
  mount --bind "$sandbox/sys/thermal" /sys/class/thermal
  ulimit -Sn 1024
fi

run_sandboxed "$home" "$program" DBUS_SESSION_BUS_ADDRESS="$session_bus" DISPLAY="$xvfb_display" \
  QT_QPA_PLATFORM=xcb VANTLE_OPEN_TAB=monitor
pid=$!
started="$(now_ns)"
window=""
for _ in $(seq 600); do
  alive "$pid" || break
  window="$(DISPLAY="$xvfb_display" xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1 || true)"
  [[ -n "$window" ]] && break
  sleep 0.1
done
figure window_shown "$([[ -n "$window" ]] && echo 1 || echo 0)" "yes"

status_file="$home/data/Vantle/lab-status.json"
if [[ "$case_name" == processes ]]; then
  # The lab status file is written at start and every 30 s after; a slow build
  # on a busy machine walks 4,200 processes over several passes, and the first
  # shares need two whole walks: the place is read from the last write before
  # VANTLE_SCALE_PLACE_AT seconds (default 125) after start.
  while alive "$pid" && (( $(seconds_since "$started") < ${VANTLE_SCALE_PLACE_AT:-125} )); do sleep 0.5; done
  alive "$pid" && [[ -s "$status_file" ]] || fail "no lab status file: $(tail -n 5 "$home/stderr.log")"
  place="$(jq --arg pid "$hotloop" '[.top_cpu[] | .pid | tostring] | index($pid) | if . == null then 0 else . + 1 end' \
    "$status_file")"
  figure busy_place "$place" "place"
  jq -c '.top_cpu' "$status_file" >&2
  # The monitor's thread over 24 s: 20 passes at 1.2 s.
  thread_cpu() { thread_ns "$pid" | awk '$2 == "kelvas.processe" { s += $3 } END { printf "%.0f\n", s }'; }
  before="$(thread_cpu)"
  sleep 24
  after="$(thread_cpu)"
  figure pass_cpu "$(awk -v d="$(( after - before ))" 'BEGIN { printf "%.1f", d / 20 / 1e6 }')" "ms"
  figure processes_listed "$(find /proc -maxdepth 1 -name '[0-9]*' | wc -l)" "processes"
else
  while alive "$pid" && (( $(seconds_since "$started") < 40 )); do sleep 0.5; done
  figure running_after_40s "$(alive "$pid" && echo 1 || echo 0)" "yes"
  if alive "$pid"; then
    figure open_files "$(find "/proc/$pid/fd" -mindepth 1 -maxdepth 1 | wc -l)" "files"
    figure soft_limit "$(awk '/Max open files/ { print $4 }' "/proc/$pid/limits")" "files"
  fi
  saved=0
  if jq -e 'has("kelvas.uiStyle.useLegacyDefault.152")' "$home/config/Vantle/defaults.json" >/dev/null 2>&1 &&
    ! grep -q "cannot write" "$home/stderr.log"; then
    saved=1
  fi
  figure settings_saved "$saved" "yes"
  grep -m 3 -i "too many\|cannot write\|gwakeup" "$home/stderr.log" >&2 || true
fi

kill -TERM "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
