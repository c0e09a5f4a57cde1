#!/usr/bin/env bash
# The real program on a machine that misbehaves: a full disk, a wall clock
# that steps, a kernel that reports absurd values. Each case runs in network
# and mount namespaces of its own (the files it lays over the machine's are
# mounted there only), on a private Xvfb with a session bus, the stand-in
# panel, the stand-in notification server and a throw-away home.
#   full-disk: the home (the program's config, data, cache and runtime
#     folders) is a 4 MB tmpfs; once the program has settled, the disk is
#     filled to its last page and the main window moved (a settings change).
#     Figures: defaults.json while the program runs and after SIGTERM (its
#     bytes, whether it is one JSON object, the keys it held before the disk
#     filled that it still holds) and the notifications that said the
#     settings could not be saved.
#   clock-back: /proc/meminfo says 94 % of the memory is used and a thermal
#     zone is at 96 °C, so the advisor warns of RAM and sends critical-
#     temperature notifications; once it has done both, the program's wall
#     clock steps a day back (libfaketime; its monotonic clock goes on as a
#     real correction leaves it). Figures: the RAM warnings written to the
#     Advisor's transcript and the critical-temperature notifications in the
#     VANTLE_CLOCK_SECONDS (250) s after the step, and when the first of each
#     came.
#   clock-steady: the same without the step: the usual spacing.
#   clock-ahead: three overnight-watch days and 5 Wh of the day's power
#     budget are stored; 30 s after start the wall clock goes a year ahead,
#     40 s later back; 130 s after start, SIGTERM. Figures: the stored days
#     still there, days stored a year ahead, the budget's Wh and day.
#   kernel-values: /proc/uptime 1e300, /proc/loadavg 1e308, cpufreq
#     18446744073709551615 kHz, and a disk (sectors) and network (bytes)
#     counter that jump by 2^52 every half second; /proc/meminfo in three
#     variants: near-2-64 (its sizes 2^64 - 1 kB), wrapping (a total of
#     2^54 kB, 0 once counted in 64-bit bytes) and unreadable (neither
#     MemTotal nor MemAvailable). For each, each style of the Monitor tab
#     (legacy, modern, glass deck) in a window tall enough for its whole
#     page is read with a character reader (tesseract; the image and its
#     negative), and so are the status item's label and tooltip. Figures:
#     the distinct absurd figures read (8 digits or more in a row, a minus
#     before a digit, an exponent, inf or nan, and "0.0 GB used", "0.0 GB
#     free" or a total of 0 GB, which no memory reading can be). The screens
#     are saved (SHOTS/kernel-VARIANT-STYLE.png) with what was read of them
#     (.txt, -status.txt).
# Builds nothing: the program is PROGRAM, or BUILD_DIR/vantle (default
# build/; a Release build measures what users get); the helpers
# (status_notifier_panel, notification_stand_in, screen_reader) come from
# HELPER_BUILD_DIR/bench (default BUILD_DIR, or build/ when a PROGRAM is
# given). Screens go to VANTLE_MACHINE_SHOTS (default
# HELPER_BUILD_DIR/bench/hostile_machine). Needs root. No case given: all.
#   bench/hostile_machine.sh [PROGRAM|BUILD_DIR [HELPER_BUILD_DIR]] [CASE ...]
set -euo pipefail
script="$(realpath "$0")"
cd "$(dirname "$script")/.."
arguments=("$@")

all_cases="full-disk clock-back clock-steady clock-ahead kernel-values"
usage() {
  echo "usage: bench/hostile_machine.sh [PROGRAM|BUILD_DIR [HELPER_BUILD_DIR]] [${all_cases// /|} ...]" >&2
  exit 2
}
places=()
if [[ $# -gt 0 && (-d "$1" || -f "$1") ]]; then places+=("$1"); shift; fi
if [[ $# -gt 0 && -d "$1" ]]; then places+=("$1"); shift; fi
cases=("$@")
[[ ${#cases[@]} -gt 0 ]] || read -r -a cases <<<"$all_cases"
for case_name in "${cases[@]}"; do [[ " $all_cases " == *" $case_name "* ]] || usage; done

# One case a run: each in namespaces of its own, so nothing it mounted stays.
if [[ ${#cases[@]} -gt 1 ]]; then
  status=0
  for case_name in "${cases[@]}"; do "$script" "${places[@]}" "$case_name" || status=$?; done
  exit "$status"
fi
case_name="${cases[0]}"

program="build/vantle"
helper_dir="build"
if [[ ${#places[@]} -gt 0 ]]; then
  if [[ -d "${places[0]}" ]]; then
    program="${places[0]}/vantle"
    helper_dir="${places[0]}"
  else
    program="${places[0]}"
  fi
fi
if [[ ${#places[@]} -gt 1 ]]; then helper_dir="${places[1]}"; fi
program="$(realpath "$program")"
panel="$(realpath "$helper_dir/bench/status_notifier_panel")"
notifier="$(realpath "$helper_dir/bench/notification_stand_in")"
reader="$(realpath "$helper_dir/bench/screen_reader")"
shots="$(realpath -m "${VANTLE_MACHINE_SHOTS:-$helper_dir/bench/hostile_machine}")"
for file in "$program" "$panel" "$notifier" "$reader"; do
  [[ -x "$file" ]] || { echo "hostile_machine: no program at $file (build it with scripts/build --program)" >&2; exit 2; }
done
for tool in Xvfb xdpyinfo xdotool dbus-daemon dbus-send python3 tesseract; do
  command -v "$tool" >/dev/null || { echo "hostile_machine: $tool is missing (scripts/install-deps)" >&2; exit 2; }
done
faketime_library="$(find /usr/lib -path '*/faketime/libfaketimeMT.so.1' -print -quit)"
[[ -n "$faketime_library" ]] || { echo "hostile_machine: libfaketime is missing (scripts/install-deps)" >&2; exit 2; }

source bench/private_network.sh
enter_private_network hostile_machine "$script" "${arguments[@]}"
source bench/process_cpu.sh

fail() {
  echo "hostile_machine: $*" >&2
  release_home
  exit 1
}
# The home's own file system, where a case mounted one, goes before the
# sandbox is removed (lazily: the program may still hold files there).
release_home() { if mountpoint -q "$home"; then umount -R -l "$home"; fi; }
figure() { printf 'hostile_machine_%s_%s: %s %s\n' "${case_name//-/_}" "$1" "$2" "$3"; }
seconds_since() { awk -v from="$1" -v to="$(now_ns)" 'BEGIN { printf "%.0f", (to - from) / 1e9 }'; }

open_sandbox
mkdir -p "$sandbox/session" "$home"
chmod 700 "$sandbox/session"
settings="$home/config/Vantle/defaults.json"
program_log="$home/stderr.log"

# Lays FILE over the machine's PATH (a file or a folder), in this namespace only.
#   lay_over FILE PATH
lay_over() { mount --bind "$1" "$2"; }

# The program's wall clock, as libfaketime reads it at every call: an offset
# ("+0", "-1d", "+365d"), swapped in whole.
clock_file="$sandbox/clock"
set_clock() {
  echo "$1" >"$clock_file.new"
  mv "$clock_file.new" "$clock_file"
}
set_clock +0

# Settings a user has set: a fresh home would open the Welcome sheet.
seed_settings() {
  mkdir -p "$(dirname "$settings")"
  python3 - "$settings" "$@" <<'EOF'
import json, sys
values = {
    "kelvas.firstLaunchTipsSeen": True,
    "kelvas.uiStyle.useLegacyDefault.152": True,
    "kelvas.appearanceMode": "light",
    "kelvas.menuBarSlots": ["cpu", "temp", "ram", "power", "network"],
}
for pair in sys.argv[2:]:
    key, value = pair.split("=", 1)
    values[key] = json.loads(value)
json.dump(values, open(sys.argv[1], "w"), indent=1)
EOF
}

start_desktop() {
  start_xvfb "$sandbox" "${1:-1280x800}" || fail "Xvfb did not come up"
  start_session_bus "$sandbox/session"
  DBUS_SESSION_BUS_ADDRESS="$session_bus" QT_QPA_PLATFORM=offscreen "$panel" >"$sandbox/panel.log" 2>&1 &
  pids+=("$!")
  until_ready "$sandbox/panel.log" || fail "the stand-in panel did not come up: $(cat "$sandbox/panel.log")"
  DBUS_SESSION_BUS_ADDRESS="$session_bus" QT_QPA_PLATFORM=offscreen "$notifier" >"$sandbox/notifications.log" \
    2>&1 &
  pids+=("$!")
  until_ready "$sandbox/notifications.log" ||
    fail "the stand-in notification server did not come up: $(cat "$sandbox/notifications.log")"
}

# Starts the program on its Monitor tab with the NAME=value pairs given in
# its environment; sets `pid` and `window`.
start_program() {
  local extra=("$@")
  run_sandboxed "$home" "$program" DBUS_SESSION_BUS_ADDRESS="$session_bus" DISPLAY="$xvfb_display" \
    QT_QPA_PLATFORM=xcb VANTLE_OPEN_TAB=Monitor "${extra[@]}"
  pid=$!
  window=""
  for _ in $(seq 600); do
    alive "$pid" || fail "the program ended: $(tail -n 20 "$program_log"; tail -n 5 "$sandbox/xvfb.log")"
    window="$(largest_window "$xvfb_display" "$pid")"
    [[ -n "$window" ]] && break
    sleep 0.1
  done
  [[ -n "$window" ]] || fail "the program opened no window"
}

# SIGTERM, and its end (10 s; then killed and the case fails).
quit_program() {
  kill -TERM "$pid"
  for _ in $(seq 100); do alive "$pid" || break; sleep 0.1; done
  alive "$pid" && fail "the program did not end within 10 s of SIGTERM"
  wait "$pid" 2>/dev/null || true
  pid=""
}

faked_clock=(LD_PRELOAD="$faketime_library" FAKETIME_TIMESTAMP_FILE="$clock_file" FAKETIME_NO_CACHE=1
  FAKETIME_DONT_FAKE_MONOTONIC=1)

# /proc/meminfo of a 16 GiB machine with 1 GiB available.
busy_meminfo='MemTotal:       16777216 kB
MemFree:          524288 kB
MemAvailable:    1048576 kB
Buffers:           65536 kB
Cached:           786432 kB
SwapCached:            0 kB
Active:         12582912 kB
Inactive:        2097152 kB
Unevictable:       16384 kB
Mlocked:               0 kB
SwapTotal:             0 kB
SwapFree:              0 kB
Shmem:            131072 kB
KReclaimable:      65536 kB
Slab:             262144 kB
SReclaimable:      65536 kB
SUnreclaim:       196608 kB
KernelStack:       16384 kB
PageTables:        65536 kB'

# Fills the home's file system to its last page.
fill_home() { dd if=/dev/zero of="$home/filler" bs=4096 oflag=append conv=notrunc 2>/dev/null || true; }

full_disk_case() {
  mount -t tmpfs -o size=4m,mode=700 tmpfs "$home"
  # Its output goes on outside the home, which fills.
  local log
  for log in stdout.log stderr.log; do
    : >"$sandbox/$log"
    : >"$home/$log"
    lay_over "$sandbox/$log" "$home/$log"
  done
  local x y
  seed_settings kelvas.uiStyle='"modern"' kelvas.developerModeEnabled=true kelvas.ui.accent='"purple"'
  start_desktop
  start_program
  sleep 5
  cp "$settings" "$sandbox/held.json"
  figure settings_bytes_before "$(stat -c %s "$settings")" bytes
  fill_home
  figure home_free_after_filling "$(df --output=avail -B1 "$home" | tail -n 1 | tr -d ' ')" bytes
  read -r x y _ _ < <(window_place "$xvfb_display" "$window")
  DISPLAY="$xvfb_display" xdotool windowmove "$window" "$(( x + 40 ))" "$(( y + 30 ))"
  sleep 3
  alive "$pid" || fail "the program ended after the window moved: $(tail -n 20 "$program_log")"
  settings_figures while_running
  # Whatever a failed write gave back is taken again: the disk is full at quit too.
  fill_home
  quit_program
  settings_figures after_quit
  figure cannot_save_notices "$(grep -ci $'^notification\t.*sav' "$sandbox/notifications.log" || true)" notifications
  grep '^notification' "$sandbox/notifications.log" >&2 || true
  grep -i 'defaults' "$program_log" >&2 || true
  release_home
}

# What defaults.json holds against what it held before the disk filled.
#   settings_figures WHEN
settings_figures() {
  figure "settings_bytes_$1" "$(stat -c %s "$settings" 2>/dev/null || echo 0)" bytes
  python3 - "$sandbox/held.json" "$settings" "hostile_machine_full_disk_settings_%s_$1" <<'EOF'
import json, sys
held = json.load(open(sys.argv[1]))
try:
    now = json.load(open(sys.argv[2]))
    whole = isinstance(now, dict)
except (OSError, ValueError):
    now, whole = {}, False
kept = sum(1 for key in held if key in now) if whole else 0
print(f"{sys.argv[3] % 'whole'}: {int(whole)} yes")
print(f"{sys.argv[3] % 'keys_kept'}: {kept} of_{len(held)}")
EOF
}

# The Advisor's transcript as stored: "ROLE<TAB>TEXT", one message a line.
transcript() {
  python3 - "$settings" <<'EOF' 2>/dev/null || true
import base64, json, sys
stored = json.load(open(sys.argv[1])).get("kelvas.advisor.history", {}).get("$data", "")
for message in json.loads(base64.b64decode(stored) or b"[]"):
    print(message.get("role", "") + "\t" + message.get("text", "").replace("\n", " "))
EOF
}
ram_warnings() { transcript | grep -c $'^warning\tWarning: RAM usage' || true; }
critical_notifications() { grep -c $'^notification\t[^\t]*Critical Temperature' "$sandbox/notifications.log" || true; }

# Hot and short of memory: the advisor's RAM warning and its critical
# temperature hold throughout.
hot_and_short_of_memory() {
  printf '%s\n' "$busy_meminfo" >"$sandbox/meminfo"
  lay_over "$sandbox/meminfo" /proc/meminfo
  local zone="$sandbox/thermal/thermal_zone0"
  mkdir -p "$zone"
  echo x86_pkg_temp >"$zone/type"
  echo 96000 >"$zone/temp"
  echo passive >"$zone/trip_point_0_type"
  echo 100000 >"$zone/trip_point_0_temp"
  echo critical >"$zone/trip_point_1_type"
  echo 110000 >"$zone/trip_point_1_temp"
  lay_over "$sandbox/thermal" /sys/class/thermal
  # The machine's own chips would be sensors of their own.
  if [[ -d /sys/class/hwmon ]]; then mkdir -p "$sandbox/hwmon"; lay_over "$sandbox/hwmon" /sys/class/hwmon; fi
}

# STEP: the clock's offset once the first RAM warning and critical
# notification have come ("+0": none).
clock_spacing_case() {
  local step="$1" seconds="${VANTLE_CLOCK_SECONDS:-250}" started stepped warnings0 notices0 warnings notices
  local first_warning="none" first_notice="none" elapsed
  hot_and_short_of_memory
  seed_settings
  start_desktop
  start_program "${faked_clock[@]}"
  started="$(now_ns)"
  until (( $(ram_warnings) > 0 && $(critical_notifications) > 0 )); do
    alive "$pid" || fail "the program ended: $(tail -n 20 "$program_log")"
    (( $(seconds_since "$started") < 120 )) ||
      fail "no RAM warning and critical notification within 120 s: $(transcript | tail -n 3)"
    sleep 0.5
  done
  set_clock "$step"
  stepped="$(now_ns)"
  warnings0="$(ram_warnings)"
  notices0="$(critical_notifications)"
  while (( $(seconds_since "$stepped") < seconds )); do
    alive "$pid" || fail "the program ended: $(tail -n 20 "$program_log")"
    sleep 1
    elapsed="$(seconds_since "$stepped")"
    [[ "$first_warning" == none ]] && (( $(ram_warnings) > warnings0 )) && first_warning="$elapsed"
    [[ "$first_notice" == none ]] && (( $(critical_notifications) > notices0 )) && first_notice="$elapsed"
  done
  warnings=$(( $(ram_warnings) - warnings0 ))
  notices=$(( $(critical_notifications) - notices0 ))
  figure ram_warnings "$warnings" "in_${seconds}_s"
  figure critical_notifications "$notices" "in_${seconds}_s"
  figure first_ram_warning_after "$first_warning" s
  figure first_critical_notification_after "$first_notice" s
  transcript | tail -n 6 >&2
  grep '^notification' "$sandbox/notifications.log" >&2 || true
  quit_program
}

# Until SECONDS after `started`, the program still running.
until_second() {
  while (( $(seconds_since "$started") < $1 )); do
    alive "$pid" || fail "the program ended: $(tail -n 20 "$program_log")"
    sleep 0.5
  done
}

clock_ahead_case() {
  local today days=() seeded=() day back
  # The program's calendar: the zone of /etc/localtime, as its emptied environment has no TZ.
  today="$(env -u TZ date +%F)"
  for back in 1 2 3; do days+=("$(date -d "$today - $back day" +%F)"); done
  for day in "${days[@]}"; do
    seeded+=("kelvas.overnight.$day.maxTemp=71.5" "kelvas.overnight.$day.maxCPU=64"
      "kelvas.overnight.$day.minsWarn=0" "kelvas.overnight.$day.samples=480")
  done
  seed_settings "${seeded[@]}" kelvas.socBudgetDay="\"$today\"" kelvas.socBudgetUsedWh=5 kelvas.socBudgetHeatMin=0
  start_desktop
  start_program "${faked_clock[@]}"
  started="$(now_ns)"
  # The overnight watch samples at launch and every minute: its second sample
  # falls within the year ahead, the budget's ticks (every 10 s) too.
  until_second 30
  set_clock +365d
  until_second 70
  set_clock +0
  until_second 130
  quit_program
  python3 - "$settings" "$today" "${days[@]}" <<'EOF'
import json, sys
stored = json.load(open(sys.argv[1]))
today, seeded = sys.argv[2], sys.argv[3:]
fields = ("maxTemp", "maxCPU", "minsWarn", "samples")
kept = sum(all(f"kelvas.overnight.{day}.{f}" in stored for f in fields) for day in seeded)
days = {key.split(".")[2] for key in stored if key.startswith("kelvas.overnight.")}
print(f"hostile_machine_clock_ahead_overnight_days_kept: {kept} of_3")
print(f"hostile_machine_clock_ahead_overnight_days_ahead: {sum(day > today for day in days)} days")
used = stored.get("kelvas.socBudgetUsedWh")
print(f"hostile_machine_clock_ahead_budget_used_wh: {used:.2f} Wh" if isinstance(used, (int, float))
      else "hostile_machine_clock_ahead_budget_used_wh: none Wh")
print(f"hostile_machine_clock_ahead_budget_day_is_today: {int(stored.get('kelvas.socBudgetDay') == today)} yes")
print("stored days: " + " ".join(sorted(days)), file=sys.stderr)
EOF
}

# Counters that jump by 2^52 every half second, from this shell. Each file is
# written over in place, never emptied first: the program keeps them open and
# would take an empty read for a lost device.
jump_counters() {
  local n=0 jump=$(( 1 << 52 ))
  while :; do
    n=$(( n + 1 ))
    printf '%d\n' $(( 1000000 + n * jump )) 1<>"$link_dir/statistics/rx_bytes"
    printf '%d\n' $(( 2000000 + n * jump )) 1<>"$link_dir/statistics/tx_bytes"
    printf '100 0 %d 0 50 0 %d 0 0 0 0 0 0 0 0 0 0\n' $(( 8000 + n * jump )) $(( 4000 + n * jump )) \
      1<>"$sandbox/block/sda/stat"
    sleep 0.5
  done
}

# What a character reader reads of the tall window, in the image and in its
# negative (the glass deck draws some text lighter than its card, some darker).
read_screen() {
  local side
  for side in "" negative; do
    see text-image "$sandbox/text.png" 0 0 560 2900 $side
    # Sparse text, thresholds of each area's own (grey cards on a light page);
    # one thread: its threads wait on each other for minutes on a busy machine.
    OMP_THREAD_LIMIT=1 tesseract "$sandbox/text.png" - --psm 11 -c thresholding_method=1 2>/dev/null || true
  done
}

# The absurd figures in the text on stdin, one a line.
absurd_figures() {
  perl -CSD -ne '
    while (/(\d[\d.,]*\d|\d)/g) { my $n = $1; (my $digits = $n) =~ s/[.,].*//; print "$n\n" if length($digits) >= 8 }
    print "$1\n" while /(?:^|[\s(\/])(-\d[\d.]*\S*)/g;
    print "$1\n" while /(\d[eE][+-]?\d+|\b(?:inf|nan)\b)/gi;
    print "$1\n" while /\b(0\.0 GB (?:used|free)|\/ ?0(?:\.0)? GB)/g;'
}

kernel_values_case() {
  # A wired network whose device's counters the case writes.
  join_wired_network
  link_dir="$(realpath /sys/class/net/eth0)"
  mount -t tmpfs tmpfs "$link_dir"
  mkdir -p "$link_dir/statistics" "$sandbox/block/sda"
  lay_over "$sandbox/block" /sys/block
  # cpu0 with a cpufreq folder (this machine's may have none) and its topology.
  mkdir -p "$sandbox/cpu0/cpufreq" "$sandbox/cpu0/topology"
  echo 18446744073709551615 >"$sandbox/cpu0/cpufreq/cpuinfo_max_freq"
  echo 18446744073709551615 >"$sandbox/cpu0/cpufreq/base_frequency"
  for f in physical_package_id core_id; do
    cat "/sys/devices/system/cpu/cpu0/topology/$f" >"$sandbox/cpu0/topology/$f" 2>/dev/null || echo 0 >"$sandbox/cpu0/topology/$f"
  done
  lay_over "$sandbox/cpu0" /sys/devices/system/cpu/cpu0
  echo "1e300 1e300" >"$sandbox/uptime"
  lay_over "$sandbox/uptime" /proc/uptime
  echo "1e308 1e308 1e308 1/200 4242" >"$sandbox/loadavg"
  lay_over "$sandbox/loadavg" /proc/loadavg
  : >"$sandbox/meminfo"
  lay_over "$sandbox/meminfo" /proc/meminfo
  jump_counters &
  pids+=("$!")
  start_desktop 1280x3000
  mkdir -p "$shots" -m 700 "$sandbox/reader"
  see() { DISPLAY="$xvfb_display" XDG_RUNTIME_DIR="$sandbox/reader" QT_QPA_PLATFORM=xcb "$reader" "$@"; }
  local variant style found total=0 status_found=0
  for variant in near-2-64 wrapping unreadable; do
    case "$variant" in
      # 2^64 - 1 kB: 2^64 - 1024 bytes once counted in bytes.
      near-2-64) printf '%s\n' "$busy_meminfo" | sed -E \
        's/^(MemTotal|MemFree|MemAvailable|SwapTotal|Cached|Unevictable|SUnreclaim)(: *)[0-9]+/\1\218446744073709551615/' \
        >"$sandbox/meminfo" ;;
      # 2^54 kB: 2^64 bytes, 0 in 64 bits.
      wrapping) printf '%s\n' "$busy_meminfo" | sed -E 's/^(MemTotal: *)[0-9]+/\118014398509481984/' >"$sandbox/meminfo" ;;
      # Neither MemTotal nor MemAvailable.
      unreadable) printf 'Nothing: 0 kB\n' >"$sandbox/meminfo" ;;
    esac
    for style in legacy modern glassdeck; do
      seed_settings kelvas.uiStyle="\"$style\""
      start_program
      DISPLAY="$xvfb_display" xdotool windowsize "$window" 560 2900 windowmove "$window" 0 0
      # Two disk and network passes at least, a page laid out at its new size.
      sleep 10
      alive "$pid" || fail "the program ended: $(tail -n 20 "$program_log")"
      local shot="$shots/kernel-$variant-$style"
      see grab "$shot.png"
      read_screen >"$shot.txt"
      found="$(absurd_figures <"$shot.txt" | sort -u)"
      figure "${variant//-/_}_${style}_absurd_on_screen" "$(grep -c . <<<"$found" || true)" figures
      [[ -z "$found" ]] || echo "$variant $style on screen: $(tr '\n' '|' <<<"$found" | cut -c 1-400)" >&2
      { status_item_texts "$pid" XAyatanaLabel; status_item_texts "$pid" ToolTip; } | grep . >"$shot-status.txt" || true
      found="$(absurd_figures <"$shot-status.txt" | sort -u)"
      figure "${variant//-/_}_${style}_absurd_in_status" "$(grep -c . <<<"$found" || true)" figures
      [[ -z "$found" ]] || echo "$variant $style status: $(tr '\n' '|' <<<"$found" | cut -c 1-400)" >&2
      quit_program
      rm -rf "$home"
    done
  done
  echo "hostile_machine: screens and what was read of them in $shots" >&2
}

case "$case_name" in
  full-disk) full_disk_case ;;
  clock-back) clock_spacing_case -1d ;;
  clock-steady) clock_spacing_case +0 ;;
  clock-ahead) clock_ahead_case ;;
  kernel-values) kernel_values_case ;;
esac
