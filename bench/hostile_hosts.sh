#!/usr/bin/env bash
# The real program against speed-test, price and weather hosts that answer as
# broken or hostile servers would (bench/helpers/hostile_web_host on
# 127.0.0.1:443), in network and mount namespaces of its own: the hosts'
# names lead to loopback, the only authority trusted is the stand-in's
# throw-away one, and the default route goes over one end of a veth pair
# (the program's network is "wired-eth0"). On a private Xvfb, with a session
# bus, a stand-in panel and a throw-away home. Cases:
#   gzip-download: the speed test on the Lab tab, started by pressing its
#     button as a screen reader does (bench/helpers/accessible_reader); the
#     download comes gzip-packed (8 MB of zeros in a few KB) at 1,000 bytes
#     a second on the wire. Figures: the download rate the card shows (or the
#     run's failure), the most the wire carried, their ratio.
#   endless-download: the download (and the upload's answer) never ends,
#     sent as fast as it is read. Figures: seconds from the bytes asked for
#     (12 MB) to the host's last write of the download, the bytes it wrote,
#     the program's peak memory, how the run ended.
#   forecast-refused: once the status item shows the network's reading,
#     Settings → Monitor is opened (pressed as a screen reader does); every
#     forecast is a 502 error page. Figure: weather requests (location and
#     forecast) in the 60 s from the first.
#   negative-price, price-on-500: the status item shows the price slot, the
#     panel shown once; the host answers -64000, or 12000 on a 500. Reads
#     the item's label every 0.5 s for 45 s; figure: the labels that showed
#     a price.
#   temperatures: as forecast-refused, but the forecasts are -500, 1e300 and
#     1e-300 °C in turn, for 100 s; then SIGTERM (settings saved). Figure:
#     temperatures outside -100…+70 °C in the weather cache it wrote.
# Builds nothing; takes the program's build folder (a Release build measures
# what users get) and, when the helpers (hostile_web_host,
# status_notifier_panel, accessible_reader) come from another build, theirs.
# Runs as root (for the namespaces).
#   bench/hostile_hosts.sh BUILD_DIR [HELPER_BUILD_DIR] CASE
set -euo pipefail
script="$(realpath "$0")"
cd "$(dirname "$script")/.."

all_cases="gzip-download endless-download forecast-refused negative-price price-on-500 temperatures"
usage() { echo "usage: bench/hostile_hosts.sh BUILD_DIR [HELPER_BUILD_DIR] ${all_cases// /|}" >&2; exit 2; }
[[ $# -eq 2 || $# -eq 3 ]] || usage
build_dir="$(realpath "$1")"
helper_dir="$build_dir"
[[ $# -eq 3 ]] && helper_dir="$(realpath "$2")"
case_name="${!#}"
[[ " $all_cases " == *" $case_name "* ]] || usage
program="$build_dir/vantle"
host="$helper_dir/bench/hostile_web_host"
panel="$helper_dir/bench/status_notifier_panel"
reader="$helper_dir/bench/accessible_reader"
for file in "$program" "$host" "$panel" "$reader"; do
  [[ -x "$file" ]] || { echo "hostile_hosts: no program at $file" >&2; exit 2; }
done
for tool in Xvfb xdpyinfo dbus-daemon dbus-send openssl python3 unshare /usr/libexec/at-spi-bus-launcher; do
  command -v "$tool" >/dev/null || { echo "hostile_hosts: $tool is missing (scripts/install-deps)" >&2; exit 2; }
done

source bench/private_network.sh
enter_private_network hostile_hosts "$script" "$@"
join_wired_network

source bench/process_cpu.sh
fail() {
  echo "hostile_hosts: $*" >&2
  exit 1
}

open_sandbox

figure() { printf '%s: %s %s\n' "hostile_hosts_${case_name//-/_}_$1" "$2" "$3"; }
still_running() { alive "$pid" || fail "the program ended: $(tail -n 5 "$home/stderr.log")"; }

# The hosts, their names and their authority, before anything else starts.
"$host" "$sandbox" "$case_name" >"$sandbox/host.log" 2>"$sandbox/host.err" &
pids+=("$!")
until_ready "$sandbox/host.log" || fail "the stand-in host did not come up: $(cat "$sandbox/host.err")"
lead_to_loopback "$sandbox" ipapi.co api.open-meteo.com api.coingecko.com speed.cloudflare.com
trust_only "$sandbox" "$sandbox/authority.pem"

mkdir -p "$sandbox/bus"
start_xvfb "$sandbox" || fail "Xvfb did not come up"
start_session_bus "$sandbox/bus"
DBUS_SESSION_BUS_ADDRESS="$session_bus" QT_QPA_PLATFORM=offscreen "$panel" >"$sandbox/panel.log" 2>&1 &
pids+=("$!")
until_ready "$sandbox/panel.log" || fail "the stand-in panel did not come up: $(cat "$sandbox/panel.log")"
# Where a screen reader reads the program.
start_accessibility_bus "$sandbox" || fail "the accessibility bus did not come up: $(cat "$sandbox/a11y.log")"

mkdir -p "$home/config/Vantle"
settings='"kelvas.firstLaunchTipsSeen": true, "kelvas.uiStyle.useLegacyDefault.152": true'
extra=()
case "$case_name" in
  gzip-download | endless-download) extra=(VANTLE_OPEN_TAB=Lab QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1) ;;
  # Settings → Monitor is opened once the network is known (below).
  forecast-refused | temperatures)
    settings+=', "kelvas.menuBarSlots": ["cpu", "network"]'
    extra=(VANTLE_OPEN_SETTINGS=general QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1) ;;
  # The price is asked for once the panel has been shown.
  *) settings+=', "kelvas.menuBarSlots": ["cpu", "btc"]'; extra=(VANTLE_OPEN_PANEL=Monitor) ;;
esac
printf '{%s}\n' "$settings" >"$home/config/Vantle/defaults.json"
run_sandboxed "$home" "$program" DBUS_SESSION_BUS_ADDRESS="$session_bus" DISPLAY="$xvfb_display" \
  QT_QPA_PLATFORM=xcb "${extra[@]}"
pid="$!"

# The speed test's card as a screen reader reads it: the name after "↓ Down"
# is the download's cell; "Start speed test" is back once the run has ended.
card() { DBUS_SESSION_BUS_ADDRESS="$session_bus" "$reader" names "$pid" 2>/dev/null || true; }
# The speed test's card alone, on one line.
speed_card() { awk '$0 == "Ping" { on = 1 } on { printf "%s|", $0 } /^Via / { exit }'; }
download_cell() { awk 'shown { print; exit } $0 == "↓ Down" { shown = 1 }' <<<"$1"; }
run_speed_test() {
  for _ in $(seq 120); do
    still_running
    DBUS_SESSION_BUS_ADDRESS="$session_bus" "$reader" press "$pid" "Start speed test" 2>/dev/null && return 0
    sleep 0.5
  done
  fail "no \"Start speed test\" button in 60 s; shown: $(card | head -n 20 | tr '\n' '|')"
}
peak_rss_mb() { awk '$1 == "VmHWM:" { printf "%.0f", $2 / 1024 }' "/proc/$pid/status"; }

status_label() { status_item_texts "$pid" XAyatanaLabel; }
# Settings → Monitor (the second "Monitor": the first is the Monitor tab),
# once the status item shows the network's reading.
open_settings_monitor() {
  local label=""
  for _ in $(seq 300); do
    still_running
    label="$(status_label)"
    [[ "$label" == *↓* ]] && break
    sleep 0.2
  done
  [[ "$label" == *↓* ]] || fail "no network reading in the status item within 60 s: \"$label\""
  for _ in $(seq 120); do
    still_running
    DBUS_SESSION_BUS_ADDRESS="$session_bus" "$reader" press "$pid" Monitor 2 2>/dev/null && return 0
    sleep 0.5
  done
  fail "no Settings → Monitor to press in 60 s"
}
weather_requests() { grep -cE " /(json/|v1/forecast)$" "$sandbox/host.log" || true; }
case "$case_name" in
  gzip-download)
    run_speed_test
    # The card's figure comes before the upload, which this host paces too: it is read once it shows.
    ended=""
    for _ in $(seq 600); do
      still_running
      shown="$(card)"
      [[ "$(download_cell "$shown")" == *Mbps* ]] && break
      grep -qx "Start speed test" <<<"$shown" && { ended=1; break; }
      sleep 0.5
    done
    reported="$(download_cell "$shown")"
    echo "card: $(speed_card <<<"$shown")"
    figure wire_body_bytes "$(awk '$2 == "body" { b = $3 } END { print b + 0 }' "$sandbox/host.log")" bytes
    figure wire_kbps_at_most 8 kbps
    if [[ "$reported" == *Mbps* ]]; then
      kbps="$(awk -v r="${reported%% Mbps*}" 'BEGIN { printf "%.0f", r * 1000 }')"
      figure reported_kbps "$kbps" kbps
      figure reported_over_wire "$(awk -v k="$kbps" 'BEGIN { printf "%.0f", k / 8 }')" x
    else
      if [[ -n "$ended" ]]; then figure reported_kbps "none (the run ended)" kbps; else figure reported_kbps "none (no figure in 300 s)" kbps; fi
    fi
    ;;
  endless-download)
    run_speed_test
    from="$(now_ns)"
    for _ in $(seq 1800); do
      still_running
      grep -qx "Start speed test" <<<"$(card)" && break
      sleep 0.5
    done
    figure run_seconds "$(awk -v from="$from" -v to="$(now_ns)" 'BEGIN { printf "%.1f", (to - from) / 1e9 }')" s
    # The download's writes are those before the upload's first byte.
    awk -v asked=12000000 '
      $2 == "upload" { exit }
      $2 == "body" { if (!reached && $3 >= asked) reached = $1; last = $1; bytes = $3 }
      END {
        printf "hostile_hosts_endless_download_written_mb: %.1f MB\n", bytes / 1048576
        if (reached) printf "hostile_hosts_endless_download_seconds_after_asked: %.1f s\n", (last - reached) / 1000
        else print "hostile_hosts_endless_download_seconds_after_asked: none (12 MB never written) s"
      }' "$sandbox/host.log"
    figure peak_rss "$(peak_rss_mb)" MB
    echo "card: $(card | speed_card)"
    ;;
  forecast-refused)
    open_settings_monitor
    for _ in $(seq 600); do (( $(weather_requests) > 0 )) && break; sleep 0.1; done
    (( $(weather_requests) > 0 )) || fail "no weather request in 60 s: $(tail -n 5 "$home/stderr.log")"
    # The host stamps each request with its own clock.
    first="$(grep -m1 -E " /(json/|v1/forecast)$" "$sandbox/host.log" | cut -d ' ' -f 1)"
    sleep 61
    still_running
    figure weather_requests_60s "$(awk -v f="$first" '$1 < f + 60000 && ($2 == "/json/" || $2 == "/v1/forecast")' \
      "$sandbox/host.log" | wc -l)" requests
    ;;
  negative-price | price-on-500)
    labels="$sandbox/labels"
    : >"$labels"
    for _ in $(seq 90); do
      still_running
      status_label >>"$labels"
      sleep 0.5
    done
    echo "labels shown: $(sort -u "$labels" | tr '\n' '|')"
    figure price_requests "$(grep -c ' /api/v3/simple/price$' "$sandbox/host.log" || true)" requests
    figure labels_with_a_price "$(grep -c '\$' "$labels" || true)" of_"$(wc -l <"$labels")"
    ;;
  temperatures)
    open_settings_monitor
    sleep 100
    figure forecasts_served "$(grep -c ' /v1/forecast$' "$sandbox/host.log" || true)" requests
    kill -TERM "$pid"
    for _ in $(seq 100); do alive "$pid" || break; sleep 0.1; done
    alive "$pid" && fail "the program did not end within 10 s of SIGTERM"
    wait "$pid" 2>/dev/null || true
    pid=""
    python3 - "$home/config/Vantle/defaults.json" <<'EOF'
import json, sys
cache = {k: v for k, v in json.load(open(sys.argv[1])).items() if k.startswith("kelvas.weather.")}
for key, entry in cache.items():
    print(f"weather cache: {key} = {json.dumps(entry)}")
outside = [e for e in cache.values() if not -100 <= float(e.get("temp", 0)) <= 70]
print(f"hostile_hosts_temperatures_cached_entries: {len(cache)} entries")
print(f"hostile_hosts_temperatures_cached_out_of_range: {len(outside)} entries")
EOF
    ;;
esac
