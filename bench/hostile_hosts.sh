#!/usr/bin/env bash
# The real program against price and weather hosts that answer as broken or
# hostile servers would (build/bench/hostile_web_host on 127.0.0.1:443), in
# network and mount namespaces of its own: the hosts' names lead to loopback
# (/etc/hosts), the system's trust is only the stand-in's throw-away
# authority (/etc/ssl/certs), and the default route goes over loopback, so
# the program's network is "wired-lo". On a private Xvfb, with a session bus,
# a stand-in panel and a throw-away home.
#   forecast-refused: the program opens on Settings → Monitor (the weather
#     on, as by default); every forecast is a 502 error page. Counts the
#     weather requests (location and forecast) in the 60 s from the first.
#   negative-price, price-on-500: the status item shows the price slot; the
#     host answers -64000, or 12000 on a 500. Reads the status item's label
#     every 0.5 s for 45 s; counts the labels that showed a price.
#   temperatures: as forecast-refused, but the forecasts are -500, 1e300
#     and 1e-300 °C in turn, for 100 s; then the program is ended (SIGTERM,
#     settings saved) and the weather cache it wrote is shown.
# Builds nothing; takes the build folder (default build/; a Release build
# measures what users get). Needs root (namespaces).
#   bench/hostile_hosts.sh [BUILD_DIR] forecast-refused|negative-price|price-on-500|temperatures
# VANTLE_HOSTILE_HELPERS: the folder of hostile_web_host and
# status_notifier_panel when they come from another build than the program's.
set -euo pipefail
script="$(realpath "$0")"
cd "$(dirname "$script")/.."

if [[ -z "${VANTLE_HOSTILE_NETNS:-}" ]]; then
  unshare --net --mount true 2>/dev/null || { echo "hostile_hosts: needs network and mount namespaces (run as root)" >&2; exit 2; }
  VANTLE_HOSTILE_NETNS=1 exec unshare --net --mount --propagation private -- "$script" "$@"
fi
ip link set lo up
ip route add default dev lo
mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix

build_dir="build"
if [[ $# -eq 2 ]]; then
  build_dir="$1"
  shift
fi
case_name="${1:-}"
case "$case_name" in
  forecast-refused | negative-price | price-on-500 | temperatures) ;;
  *) echo "usage: bench/hostile_hosts.sh [BUILD_DIR] forecast-refused|negative-price|price-on-500|temperatures" >&2; exit 2 ;;
esac
helpers="${VANTLE_HOSTILE_HELPERS:-$build_dir/bench}"
program="$build_dir/vantle"
host="$helpers/hostile_web_host"
panel="$helpers/status_notifier_panel"
for file in "$program" "$host" "$panel"; do
  [[ -x "$file" ]] || { echo "hostile_hosts: no program at $file (build it with scripts/build --program)" >&2; exit 2; }
done
for tool in Xvfb dbus-daemon dbus-send openssl; do
  command -v "$tool" >/dev/null || { echo "hostile_hosts: $tool is missing (scripts/install-deps)" >&2; exit 2; }
done

source bench/process_cpu.sh

fail() {
  echo "hostile_hosts: $*" >&2
  exit 1
}
sandbox="$(mktemp -d)"
home="$sandbox/home"
pids=()
pid=""
stop() { kill -TERM "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; }
# The program first, then the services in the reverse order of their start.
cleanup() {
  [[ -z "$pid" ]] || stop "$pid"
  local other
  for other in $(printf '%s\n' "${pids[@]}" | tac); do stop "$other"; done
  rm -rf "$sandbox"
}
trap cleanup EXIT
trap "exit 143" TERM INT

figure() { printf '%s: %s %s\n' "hostile_${case_name//-/_}_$1" "$2" "$3"; }
# Until FILE holds the line "ready" (10 s).
until_ready() { timeout 10 sh -c 'until grep -qx ready "$1" 2>/dev/null; do sleep 0.05; done' _ "$1"; }

# The hosts, their names and their authority, before anything else starts.
"$host" "$sandbox" "$case_name" >"$sandbox/host.log" 2>"$sandbox/host.err" &
pids+=("$!")
until_ready "$sandbox/host.log" || fail "the stand-in host did not come up: $(cat "$sandbox/host.err")"
printf '127.0.0.1 localhost ipapi.co api.open-meteo.com api.coingecko.com speed.cloudflare.com\n' >"$sandbox/hosts"
mount --bind "$sandbox/hosts" /etc/hosts
mount -t tmpfs tmpfs /etc/ssl/certs
cp "$sandbox/authority.pem" /etc/ssl/certs/vantle-bench-authority.pem
openssl rehash /etc/ssl/certs >/dev/null 2>&1 ||
  ln -s vantle-bench-authority.pem "/etc/ssl/certs/$(openssl x509 -hash -noout -in "$sandbox/authority.pem").0"

mkdir -p "$sandbox/bus"
start_xvfb "$sandbox" || fail "Xvfb did not come up"
start_session_bus "$sandbox/bus"
DBUS_SESSION_BUS_ADDRESS="$session_bus" QT_QPA_PLATFORM=offscreen "$panel" >"$sandbox/panel.log" 2>&1 &
pids+=("$!")
until_ready "$sandbox/panel.log" || fail "the stand-in panel did not come up: $(cat "$sandbox/panel.log")"

mkdir -p "$home/config/Vantle"
extra=()
case "$case_name" in
  forecast-refused | temperatures)
    printf '{"kelvas.firstLaunchTipsSeen": true}\n' >"$home/config/Vantle/defaults.json"
    extra=(VANTLE_OPEN_SETTINGS=monitor) ;;
  *)
    printf '{"kelvas.firstLaunchTipsSeen": true, "kelvas.menuBarSlots": ["cpu", "btc"]}\n' \
      >"$home/config/Vantle/defaults.json" ;;
esac
run_sandboxed "$home" "$program" DBUS_SESSION_BUS_ADDRESS="$session_bus" DISPLAY="$xvfb_display" \
  QT_QPA_PLATFORM=xcb "${extra[@]}"
pid="$!"

requests() { grep -cE " /(json/|v1/forecast)$" "$sandbox/host.log" || true; }
case "$case_name" in
  forecast-refused)
    for _ in $(seq 600); do (( $(requests) > 0 )) && break; sleep 0.1; done
    (( $(requests) > 0 )) || fail "no weather request in 60 s: $(tail -n 5 "$home/stderr.log")"
    first="$(grep -m1 -E " /(json/|v1/forecast)$" "$sandbox/host.log" | cut -d ' ' -f 1)"
    # The host stamps each request with its own clock, started before the program.
    sleep 61
    kill -0 "$pid" 2>/dev/null || fail "the program exited: $(tail -n 5 "$home/stderr.log")"
    figure weather_requests_60s "$(awk -v f="$first" '$1 < f + 60000 && ($2 == "/json/" || $2 == "/v1/forecast")' "$sandbox/host.log" | wc -l)" requests
    ;;
  negative-price | price-on-500)
    labels="$sandbox/labels"
    : >"$labels"
    for _ in $(seq 90); do
      kill -0 "$pid" 2>/dev/null || fail "the program exited: $(tail -n 5 "$home/stderr.log")"
      DBUS_SESSION_BUS_ADDRESS="$session_bus" dbus-send --session --print-reply \
        --dest="org.kde.StatusNotifierItem-$pid-1" /StatusNotifierItem org.freedesktop.DBus.Properties.Get \
        string:org.kde.StatusNotifierItem string:XAyatanaLabel 2>/dev/null |
        sed -n 's/^ *variant *string "\(.*\)"$/\1/p' >>"$labels" || true
      sleep 0.5
    done
    echo "labels shown:"; sort -u "$labels" | sed 's/^/  /'
    figure price_requests "$(grep -c ' /api/v3/simple/price$' "$sandbox/host.log" || true)" requests
    figure labels_with_a_price "$(grep -c '\$' "$labels" || true)" of_"$(wc -l <"$labels")"
    ;;
  temperatures)
    sleep 100
    figure forecasts_served "$(grep -c ' /v1/forecast$' "$sandbox/host.log" || true)" requests
    kill -TERM "$pid"
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    wait "$pid" 2>/dev/null || true
    pid=""
    echo "weather cache:"
    grep -o '"kelvas\.weather\.[0-9a-f]*": *{[^}]*}' "$home/config/Vantle/defaults.json" | sed 's/^/  /' || echo "  (none)"
    figure cached_entries_out_of_range "$(grep -o '"temp": *[-0-9.e+]*' "$home/config/Vantle/defaults.json" |
      awk '{ t = $2 + 0; if (t < -100 || t > 70) n++ } END { print n + 0 }')" entries
    ;;
esac
