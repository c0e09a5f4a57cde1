# Shared by the scripts that run the real program in network and mount
# namespaces of their own, where the ports they serve on are free whatever
# runs on this machine and nothing beyond it is reached. Source it; it
# defines functions only.

# Runs the script at SCRIPT again, with the same arguments, in new network
# and mount namespaces (root only), unless this is that run; there, brings
# loopback up and gives X servers' sockets a folder of their own (another
# run's Xvfb would take the same display's file).
#   enter_private_network NAME SCRIPT "$@"
enter_private_network() {
  local name="$1" script="$2"
  shift 2
  if [[ -z "${VANTLE_BENCH_NETNS:-}" ]]; then
    unshare --net --mount true 2>/dev/null ||
      { echo "$name: needs network and mount namespaces (run as root)" >&2; exit 2; }
    VANTLE_BENCH_NETNS=1 exec unshare --net --mount --propagation private -- "$script" "$@"
  fi
  ip link set lo up
  mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix
}

# Inside: a wired network for the program to be on (loopback is no network
# to it): eth0, one end of a veth pair, carries the default route, and /sys
# shows this namespace's interfaces.
#   join_wired_network
join_wired_network() {
  ip link add eth0 type veth peer name eth1
  ip link set eth0 up
  ip link set eth1 up
  ip addr add 10.0.0.2/24 dev eth0
  ip route add default dev eth0
  mount -t sysfs sysfs /sys
}

# Inside: the host NAMEs lead to 127.0.0.1 (/etc/hosts bound over with a file in DIR).
#   lead_to_loopback DIR NAME...
lead_to_loopback() {
  local dir="$1"
  shift
  printf '127.0.0.1 localhost %s\n' "$*" >"$dir/hosts"
  mount --bind "$dir/hosts" /etc/hosts
}

# Inside: the certificate authority in the PEM file is the only one trusted
# (/etc/ssl/certs bound over with a folder made in DIR).
#   trust_only DIR PEM
trust_only() {
  local certs="$1/trusted-certs"
  mkdir -p "$certs"
  cp "$2" "$certs/ca-certificates.crt"
  cp "$2" "$certs/$(openssl x509 -hash -noout -in "$2").0"
  mount --bind "$certs" /etc/ssl/certs
}

# A throw-away folder for the run (`sandbox`; the program's home, `home`, in
# it), removed at exit after the program `pid` (killed: a quit that hangs is
# what some cases measure) and what the caller started (`pids`) have ended.
#   open_sandbox
open_sandbox() {
  pids=()
  pid=""
  sandbox="$(mktemp -d)"
  home="$sandbox/home"
  trap '[[ -z "$pid" ]] || kill -KILL "$pid" 2>/dev/null || true; stop_started; rm -rf "$sandbox"' EXIT
  trap "exit 143" TERM INT
}
