#!/usr/bin/env bash
# The real program's update against a hostile update host, driven as a user
# drives it: a private network and mount namespace in which vantle.app,
# www.vantle.app and vantle.github.io are 127.0.0.1 and a private certificate
# authority is the only one trusted, a stand-in host on port 443
# (bench/helpers/update_host_stand_in.py), a private Xvfb and session bus and
# a throw-away home. The launch update check (20 s after launch) finds v99.0.0
# and shows "Vantle Update Available"; Return on it installs. Cases:
#   bomb:      the package (a few MB) expands to 1.9 GB of zeros with no
#              Vantle.app. Figures: the most the runtime, cache and temporary
#              folders held at once (sampled every 0.2 s), the bytes the
#              program wrote (its write calls, sockets too: an upper bound),
#              what they hold once "Update Failed" shows, then the seconds to
#              exit after SIGTERM with that alert open.
#   trickle:   the package comes a byte every 0.5 s from every address.
#              Figures: seconds from Return to "Update Failed" (given up
#              after VANTLE_TRICKLE_WAIT seconds, default 150), then SIGTERM
#              with the alert open as above.
#   available: SIGTERM with "Vantle Update Available" open.
# SIGTERM waits 10 s for the exit, then the program is killed.
# Builds nothing: takes a Release build folder made with an update key, e.g.
#   cmake -S . -B build-update -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTLE_BUILD_TESTS=OFF \
#     -DVANTLE_UPDATE_PUBLIC_KEY=<64 hex digits, any Ed25519 public key>
#   cmake --build build-update --target vantle vantle-update-helper
# Runs as root (for the namespaces).
#   bench/hostile_update.sh BUILD_DIR bomb|trickle|available
set -euo pipefail
script="$(realpath "$0")"
cd "$(dirname "$script")/.."

usage() { echo "usage: bench/hostile_update.sh BUILD_DIR bomb|trickle|available" >&2; exit 2; }
[[ $# -eq 2 ]] || usage
build_dir="$(realpath "$1")"
case_name="$2"
[[ "$case_name" == bomb || "$case_name" == trickle || "$case_name" == available ]] || usage
program="$build_dir/vantle"
[[ -x "$program" ]] || { echo "hostile_update: no program at $program" >&2; exit 2; }
for tool in Xvfb xdotool dbus-daemon openssl python3 unshare; do
  command -v "$tool" >/dev/null || { echo "hostile_update: $tool is missing" >&2; exit 2; }
done

source bench/private_network.sh
enter_private_network hostile_update "$script" "$@"

fail() {
  echo "hostile_update: $*" >&2
  exit 1
}

source bench/process_cpu.sh

open_sandbox

figure() { printf '%s: %s %s\n' "hostile_update_${case_name}_$1" "$2" "$3"; }
seconds_since() { awk -v from="$1" -v to="$(now_ns)" 'BEGIN { printf "%.1f", (to - from) / 1e9 }'; }

# The private authority, the only one trusted here, and the hosts' certificate.
tls="$sandbox/tls"
mkdir -p "$tls"
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 -subj /CN=bench-ca \
  -keyout "$tls/ca.key" -out "$tls/ca.pem" 2>/dev/null
openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj /CN=vantle.app \
  -keyout "$tls/host.key" -out "$tls/host.csr" 2>/dev/null
printf 'subjectAltName=DNS:vantle.app,DNS:www.vantle.app,DNS:vantle.github.io\n' >"$tls/ext"
openssl x509 -req -in "$tls/host.csr" -CA "$tls/ca.pem" -CAkey "$tls/ca.key" -CAcreateserial -days 2 \
  -extfile "$tls/ext" -out "$tls/host.pem" 2>/dev/null
trust_only "$sandbox" "$tls/ca.pem"
lead_to_loopback "$sandbox" vantle.app www.vantle.app vantle.github.io

# The bomb is made once and kept between runs (it takes a while to deflate).
package_cache="${XDG_CACHE_HOME:-$HOME/.cache}/vantle-bench"
mkdir -p "$package_cache"
python3 bench/helpers/update_host_stand_in.py "$tls/host.pem" "$tls/host.key" "$case_name" "$package_cache" \
  >"$sandbox/host.log" 2>"$sandbox/host.err" &
pids+=("$!")
for _ in $(seq 1200); do grep -qx ready "$sandbox/host.log" 2>/dev/null && break; sleep 0.1; done
grep -qx ready "$sandbox/host.log" || fail "the stand-in host did not come up: $(cat "$sandbox/host.err")"

start_xvfb "$sandbox" || fail "Xvfb did not come up"
mkdir -p "$sandbox/bus"
start_session_bus "$sandbox/bus"
x() { DISPLAY="$xvfb_display" xdotool "$@"; }
# The program's visible windows titled "Vantle" (its strip and its alerts), one id a line.
vantle_windows() { x search --all --onlyvisible --pid "$pid" --name '^Vantle$' 2>/dev/null | sort || true; }
# Waits up to SECONDS for a window titled "Vantle" not among KNOWN; prints its id.
new_window() {
  local known="$1" seconds="$2" id
  for _ in $(seq $(( seconds * 10 ))); do
    alive "$pid" || return 1
    for id in $(vantle_windows); do
      grep -qx "$id" <<<"$known" || { echo "$id"; return 0; }
    done
    sleep 0.1
  done
  return 1
}
# Seconds from SIGTERM to the exit, or "none" when it took more than 10 s.
terminate() {
  local from
  from="$(now_ns)"
  kill -TERM "$pid"
  for _ in $(seq 100); do
    alive "$pid" || { wait "$pid" 2>/dev/null || true; pid=""; seconds_since "$from"; return; }
    sleep 0.1
  done
  echo none
}
held_bytes() {
  du -sb "$home/runtime" "$home/cache" "$home/tmp" 2>/dev/null | awk '{ sum += $1 } END { print sum + 0 }'
}
written_bytes() { awk '$1 == "wchar:" { print $2 }' "/proc/$pid/io" 2>/dev/null || echo 0; }

mkdir -p "$home/config/Vantle" "$home/tmp"
printf '{"kelvas.firstLaunchTipsSeen": true, "kelvas.uiStyle.useLegacyDefault.152": true}\n' \
  >"$home/config/Vantle/defaults.json"
run_sandboxed "$home" "$program" DBUS_SESSION_BUS_ADDRESS="$session_bus" DISPLAY="$xvfb_display" \
  QT_QPA_PLATFORM=xcb TMPDIR="$home/tmp"
pid="$!"
for _ in $(seq 300); do [[ -n "$(vantle_windows)" ]] && break; sleep 0.1; done
known="$(vantle_windows)"
[[ -n "$known" ]] || fail "the program showed no window: $(tail -n 20 "$home/stderr.log")"
available="$(new_window "$known" 90)" || fail "no update alert: $(cat "$sandbox/host.log")"

if [[ "$case_name" == available ]]; then
  figure sigterm_exit_seconds "$(terminate)" s
  exit 0
fi

before="$(written_bytes)"
x windowfocus --sync "$available" 2>/dev/null || true
x key Return
from="$(now_ns)"
peak=0
failed=""
# The failure alert is the first window beside the strip once the update
# alert has gone or the progress panel has shown and closed again (X may
# give it the update alert's id).
left_alert=""
limit=120
[[ "$case_name" == trickle ]] && limit="${VANTLE_TRICKLE_WAIT:-150}"
deadline=$(( from + limit * 1000000000 ))
while (( $(now_ns) < deadline )); do
  held="$(held_bytes)"
  (( held > peak )) && peak="$held"
  alive "$pid" || fail "the program ended: $(tail -n 20 "$home/stderr.log")"
  beside=""
  for id in $(vantle_windows); do
    grep -qx "$id" <<<"$known" || beside="$id"
  done
  if [[ -n "$(x search --all --onlyvisible --pid "$pid" --name '^Vantle Update$' 2>/dev/null)" || -z "$beside" ]]; then
    left_alert=1
  elif [[ -n "$left_alert" ]]; then
    failed="$beside"
    break
  fi
  sleep 0.2
done
took="$(seconds_since "$from")"
written="$(( $(written_bytes) - before ))"
if [[ "$case_name" == trickle ]]; then
  if [[ -n "$failed" ]]; then figure seconds_to_error "$took" s; else figure seconds_to_error "none_within_$limit" s; fi
fi
[[ -n "$failed" ]] || { figure sigterm_exit_seconds untested s; exit 0; }
sleep 2
figure peak_held_mb "$(awk -v b="$peak" 'BEGIN { printf "%.1f", b / 1048576 }')" MB
figure written_mb "$(awk -v b="$written" 'BEGIN { printf "%.1f", b / 1048576 }')" MB
figure left_behind_kb "$(awk -v b="$(held_bytes)" 'BEGIN { printf "%.0f", b / 1024 }')" KB
figure sigterm_exit_seconds "$(terminate)" s
# What stays after the program is gone (the runtime folder's own lock and socket aside).
find "$home/runtime" "$home/cache" "$home/tmp" -type f ! -name '*.lock' ! -name '*socket*' -printf '%s %P\n' \
  2>/dev/null | sed "s/^/hostile_update_${case_name}_left: /" || true
echo "host: $(tr '\n' ' ' <"$sandbox/host.log")"
