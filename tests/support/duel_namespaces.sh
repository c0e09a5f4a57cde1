#!/usr/bin/env bash
# Runs two duel peers on two "computers": two network namespaces joined by a
# veth pair, each with its own host name, /run, system bus and avahi-daemon
# that only uses its end of the pair. Nothing leaves this machine.
#   duel_namespaces.sh <duel_peer> <work folder> [tries]
# Peer A hosts, beside 40 decoy rooms its avahi-daemon announces; peer B
# first joins with a wrong code (it must find nothing), then calls the host
# from a public address on a second link (what it hears lands in
# <work>/stranger.out, and "ended" in stranger.end once the host let go),
# then looks for the room as a joiner would (browse.out), then joins with the
# room's code while 200 more addresses on its link flood the host with
# silent calls (flood.out). The peers' outputs land in <work>/a.out,
# b-wrong.out and b.out.
# With a number of tries, only the join under the flood, that many times,
# each against a fresh host: try-<n>/ holds each one's outputs, and a line
# "try <n> <joiner's phase> <milliseconds the join and race took>" goes to
# stdout per try.
# The joiner under the flood gives up after DUEL_JOIN_LIMIT_MS (10000, what
# bench/duel_flood.sh holds it to; the test leaves a loaded machine more).
# The flood: DUEL_FLOODERS processes (1; bench/duel_flood.sh runs 4), each
# DUEL_FLOOD_RATE silent calls a second (3000) held 1 s, from 10.231.0.10 to
# .209 in turn, on one core with the host. Exit 77 with the reason on stderr when namespaces cannot be made.
set -euo pipefail
peer="$1"
work="$2"
tries="${3:-}"
flooders="${DUEL_FLOODERS:-1}"
flood_rate="${DUEL_FLOOD_RATE:-3000}"
join_limit_ms="${DUEL_JOIN_LIMIT_MS:-10000}"
mkdir -p "$work"

skip() { echo "$1" >&2; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "network namespaces need root here"
for tool in unshare nsenter ip dbus-daemon avahi-daemon taskset; do
  command -v "$tool" >/dev/null || skip "no $tool (scripts/install-deps)"
done

holders=()
flood_pids=()
cleanup() {
  stop_flood
  # The host runs under a shell of its own.
  if [ -n "${host_pid:-}" ]; then pkill -P "$host_pid" 2>/dev/null || true; fi
  for pid in "${holders[@]}"; do
    # The daemons in the namespace first, then the process that holds it.
    nsenter -t "$pid" -n -m -u sh -c 'avahi-daemon -k 2>/dev/null; [ -f /run/dbus/pid ] && kill "$(cat /run/dbus/pid)" 2>/dev/null; true' || true
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${holders[@]}"; do wait "$pid" 2>/dev/null || true; done
}
stop_flood() {
  for pid in "${flood_pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${flood_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  flood_pids=()
}
trap cleanup EXIT

# A process in fresh network, mount and host-name namespaces keeps them alive.
for side in a b; do
  unshare --net --mount --uts --propagation private sleep infinity &
  holders+=("$!")
done
for pid in "${holders[@]}"; do
  for _ in $(seq 100); do
    [ "$(readlink "/proc/$pid/ns/net")" != "$(readlink /proc/self/ns/net)" ] && break
    sleep 0.02
  done
done
a="${holders[0]}"
b="${holders[1]}"

link="vduel$$"
ip link add "${link}a" type veth peer name "${link}b" 2>/dev/null || skip "cannot make a veth pair"
ip link set "${link}a" netns "$a"
ip link set "${link}b" netns "$b"
# A second link that avahi does not use, with addresses of no private range.
ip link add "${link}c" type veth peer name "${link}d" 2>/dev/null || skip "cannot make a veth pair"
ip link set "${link}c" netns "$a"
ip link set "${link}d" netns "$b"
nsenter -t "$a" -n sh -ec "ip addr add 198.51.100.1/24 dev ${link}c; ip link set ${link}c up"
nsenter -t "$b" -n sh -ec "ip addr add 198.51.100.2/24 dev ${link}d; ip link set ${link}d up"

# $5: whether the side's responder announces its addresses.
setup_side() {
  local pid="$1" side="$2" address="$3" interface="$4" addresses="$5"
  mkdir -p "$work/$side/services"
  cat >"$work/$side/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=/run/dbus/system_bus_socket</listen>
  <pidfile>/run/dbus/pid</pidfile>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
CONF
  cat >"$work/$side/avahi.conf" <<CONF
[server]
host-name=duel-$side
use-ipv4=yes
use-ipv6=no
allow-interfaces=$interface
enable-dbus=yes
ratelimit-interval-usec=0
[wide-area]
enable-wide-area=no
[publish]
publish-workstation=no
publish-hinfo=no
publish-addresses=$addresses
[reflector]
[rlimits]
CONF
  nsenter -t "$pid" -n -m -u sh -ec "
    hostname duel-$side
    mount -t tmpfs -o mode=0755 tmpfs /run
    mount --bind '$work/$side/services' /etc/avahi/services
    mkdir -p /run/dbus
    ip link set lo up
    ip addr add $address/24 dev $interface
    ip link set $interface up
    dbus-daemon --config-file='$work/$side/bus.conf' --fork
    avahi-daemon --no-drop-root --no-chroot --no-rlimits -D -f '$work/$side/avahi.conf'
  " >"$work/$side/setup.log" 2>&1 || { cat "$work/$side/setup.log" >&2; skip "could not set up namespace $side"; }
}
# Rooms of other names, announced by A's responder itself.
mkdir -p "$work/a/services"
for n in $(seq 40); do
  cat >"$work/a/services/decoy$n.service" <<SERVICE
<?xml version="1.0" standalone="no"?>
<!DOCTYPE service-group SYSTEM "avahi-service.dtd">
<service-group>
  <name>kelvas-duel-decoy$n</name>
  <service><type>_kelvas-duel._tcp</type><port>$((7400 + n))</port></service>
</service-group>
SERVICE
done
# The flood's 200 addresses sit on B's end of the link, for another computer:
# B's responder announcing each of them would be busy for as long as a
# loaded machine takes, and the joiner asks nothing of B's own address.
setup_side "$a" a 10.231.0.1 "${link}a" yes
setup_side "$b" b 10.231.0.2 "${link}b" no

wait_avahi() {
  local pid="$1"
  for _ in $(seq 200); do
    nsenter -t "$pid" -n -m -u avahi-daemon --check 2>/dev/null && return 0
    sleep 0.05
  done
  echo "avahi-daemon did not come up" >&2
  exit 1
}
wait_avahi "$a"
wait_avahi "$b"

# Each side keeps its own log (<state>/Vantle/kelvas.log); with $pin set,
# the peer runs on that core from its start.
run_peer() {
  local pid="$1" state="$2"
  shift 2
  ${pin:+taskset -c "$pin"} nsenter -t "$pid" -n -m -u env -u DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM=offscreen HOME="$work" \
    XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_STATE_HOME="$state" \
    XDG_CACHE_HOME="$work/cache" "$peer" "$@"
}

# A join that did not end in a verdict: both sides' logs, on stderr.
tell_logs_unless_done() {
  local out="$1" side
  grep -qx 'phase done' "$out/a.out" 2>/dev/null && grep -qx 'phase done' "$out/b.out" 2>/dev/null && return 0
  for side in a b; do
    echo "--- $side: $(tr '\n' ' ' <"$out/$side.out" 2>/dev/null)" >&2
    cat "$out/state-$side/Vantle/kelvas.log" >&2 2>/dev/null || echo "(no log)" >&2
  done
}

# The host, the flooders and nothing else share one core: the last this
# script may run on.
core="$(taskset -c -p $$ | sed 's/.*: //' | tr ',' '\n' | tail -n 1 | sed 's/.*-//')"
start_host() {
  local out="$1"
  pin="$core" run_peer "$a" "$out/state-a" host --temp 50 --usage 80 >"$out/a.out" 2>"$out/a.err" &
  host_pid=$!
  code=""
  for _ in $(seq 400); do
    code="$(sed -n 's/^code //p' "$out/a.out" 2>/dev/null | head -n 1)"
    [ -n "$code" ] && break
    sleep 0.05
  done
  [ -n "$code" ] || { cat "$out/a.err" >&2; echo "the host printed no room code" >&2; exit 1; }
}

# Another computer on the link with 200 addresses calls the host from all of
# them in turn and says nothing; the joiner then joins with the room's code.
flood_addresses_added=""
flood_and_join() {
  local out="$1" n
  if [ -z "$flood_addresses_added" ]; then
    for n in $(seq 10 209); do echo "addr add 10.231.0.$n/24 dev ${link}b"; done | nsenter -t "$b" -n ip -batch -
    flood_addresses_added=yes
  fi
  for n in $(seq "$flooders"); do
    nsenter -t "$b" -n taskset -c "$core" "$peer" flood 10.231.0.10+200 10.231.0.1 7382 "$flood_rate" 1000 \
      >"$out/flood$n.out" 2>"$out/flood$n.err" &
    flood_pids+=("$!")
  done
  for n in $(seq "$flooders"); do
    for _ in $(seq 400); do
      grep -q '^flooding' "$out/flood$n.out" 2>/dev/null && break
      sleep 0.05
    done
  done
  local started
  started=$(date +%s%N)
  run_peer "$b" "$out/state-b" join "$(printf '%s' "$code" | tr 'A-Z' 'a-z')" --temp 60 --usage 60 --join-limit-ms "$join_limit_ms" \
    >"$out/b.out" 2>"$out/b.err" || true
  join_ms=$((($(date +%s%N) - started) / 1000000))
  stop_flood
  wait "$host_pid" || true
  host_pid=""
  cat "$out"/flood*.out >"$out/flood.out"
  tell_logs_unless_done "$out"
}

if [ -n "$tries" ]; then
  for try in $(seq "$tries"); do
    mkdir -p "$work/try-$try"
    start_host "$work/try-$try"
    flood_and_join "$work/try-$try"
    phase="$(sed -n 's/^phase //p' "$work/try-$try/b.out" | tail -n 1)"
    echo "try $try ${phase:-none} $join_ms"
  done
  exit 0
fi

start_host "$work"

# A code one character off: no room of that name exists.
wrong="$(printf '%s' "$code" | sed 's/^./Z/')"
[ "$wrong" = "$code" ] && wrong="$(printf '%s' "$code" | sed 's/^./Y/')"
run_peer "$b" "$work/state-wrong" join "$wrong" --temp 60 --usage 60 --join-limit-ms 4000 >"$work/b-wrong.out" 2>"$work/b-wrong.err" || true

# A caller from outside the private ranges is turned away before the hello.
nsenter -t "$b" -n bash -c 'exec 3<>/dev/tcp/198.51.100.1/7382 && timeout 20 cat <&3' >"$work/stranger.out" 2>/dev/null || true
echo ended >"$work/stranger.end"

run_peer "$b" "$work/state-browse" browse "$code" 41 >"$work/browse.out" 2>"$work/browse.err" || true

flood_and_join "$work"
