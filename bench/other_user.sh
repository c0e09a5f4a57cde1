#!/usr/bin/env bash
# The real program as one local user with a second user on the same machine,
# under umask 000 (the default of some shared and container setups) and 022.
# Both users are made with useradd in a mount namespace of their own (a copy
# of /etc, a private /tmp and /opt), so nothing of this machine changes.
# Cases:
#   modes:    the program runs 20 s as the owner with each umask, then quits;
#             every folder and file in the owner's home and runtime folder
#             that others may read, write or enter is counted (and named on
#             stderr), and the other user tries to put a settings file of
#             theirs in place of the owner's.
#   runtime:  without XDG_RUNTIME_DIR, with /tmp/vantle-<owner's uid> made
#             first by the other user (0777): does the program start?
#   helper:   the update helper run as pkexec runs it (root, PKEXEC_UID the
#             owner's) on a staged bundle against an installed 2.0.0 in
#             /opt: swapped in by the other user, in a staging folder others
#             can write, an older 1.0.0 of the owner's, a newer 2.1.0 of the
#             owner's. Only with a build made with an update key and that
#             key's private half (to sign the bundles), e.g.
#               openssl genpkey -algorithm ed25519 -out update.pem
#               key=$(openssl pkey -in update.pem -pubout -outform DER | tail -c 32 | xxd -p -c 64)
#               cmake -S . -B build-update -G Ninja -DVANTLE_BUILD_TESTS=OFF -DVANTLE_UPDATE_PUBLIC_KEY=$key
#               cmake --build build-update --target vantle vantle-update-helper
# Runs as root (users and namespaces).
#   bench/other_user.sh BUILD_DIR [SIGNING_KEY.pem]
set -euo pipefail
script="$(realpath "$0")"
cd "$(dirname "$script")/.."

usage() { echo "usage: bench/other_user.sh BUILD_DIR [SIGNING_KEY.pem]" >&2; exit 2; }
[[ $# -ge 1 && $# -le 2 ]] || usage
build_dir="$(realpath "$1")"
signing_key=""
[[ $# -eq 2 ]] && signing_key="$(realpath "$2")"
program="$build_dir/vantle"
helper="$build_dir/vantle-update-helper"
source bench/process_cpu.sh
require other_user --built "$program" "$helper" --tools Xvfb xdotool xdpyinfo dbus-daemon useradd setpriv unshare openssl

source bench/private_network.sh
enter_private_network other_user "$script" "$@"
# Inside: a /tmp of our own (the shared one the other user writes in), then
# /etc as a copy, where useradd may add the two users. The key is read first:
# it may be under /tmp.
key_pem=""
[[ -z "$signing_key" ]] || key_pem="$(cat "$signing_key")"
mount -t tmpfs -o mode=1777 tmpfs /tmp
mkdir -m 1777 /tmp/.X11-unix
mkdir /tmp/etc
cp -a /etc/. /tmp/etc/
mount --bind /tmp/etc /etc
open_sandbox
if [[ -n "$key_pem" ]]; then
  signing_key="$sandbox/update.pem"
  printf '%s\n' "$key_pem" >"$signing_key"
fi

fail() {
  echo "other_user: $*" >&2
  exit 1
}
figure() { printf 'other_user_%s: %s%s\n' "$1" "$2" "${3:+ $3}"; }

mkdir -m 755 /tmp/homes
useradd -M -d /tmp/homes/owner -s /bin/sh -U vantle-owner
useradd -M -d /tmp/homes/other -s /bin/sh -U vantle-other
owner_uid="$(id -u vantle-owner)"
owner_gid="$(id -g vantle-owner)"
other_uid="$(id -u vantle-other)"
owner_home=/tmp/homes/owner
runtime="/tmp/run-$owner_uid"
install -d -m 755 -o vantle-other -g vantle-other /tmp/homes/other
# Runs a command as USER, without root's capabilities.
as() {
  local user="$1"
  shift
  setpriv --reuid="$(id -u "$user")" --regid="$(id -g "$user")" --clear-groups --inh-caps=-all -- "$@"
}

# The owner's X server and session bus.
as vantle-owner Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$sandbox/display" 2>"$sandbox/xvfb.log" &
pids+=("$!")
display=""
for _ in $(seq 200); do
  if [[ -s "$sandbox/display" ]] && xdpyinfo -display ":$(cat "$sandbox/display")" >/dev/null 2>&1; then
    display=":$(cat "$sandbox/display")"
    break
  fi
  sleep 0.05
done
[[ -n "$display" ]] || fail "Xvfb did not come up: $(cat "$sandbox/xvfb.log")"
install -d -m 700 -o vantle-owner -g vantle-owner /tmp/bus-owner
bus="unix:path=/tmp/bus-owner/bus"
pids+=("$(as vantle-owner dbus-daemon --session --fork --nopidfile --print-pid --address="$bus")")

vantle_windows() { DISPLAY="$display" xdotool search --all --onlyvisible --pid "$pid" 2>/dev/null || true; }

# Launches the program as the owner with UMASK, and with the runtime folder
# RUNTIME (made when missing) or none; its output: SANDBOX/NAME.*.log. The
# caller takes the pid from $!.
#   launch NAME UMASK RUNTIME|none
launch() {
  local name="$1" mask="$2" with_runtime="$3" environment
  environment=(PATH=/usr/bin:/bin HOME="$owner_home" USER=vantle-owner LOGNAME=vantle-owner DISPLAY="$display"
    DBUS_SESSION_BUS_ADDRESS="$bus" QT_QPA_PLATFORM=xcb)
  if [[ "$with_runtime" != none ]]; then
    [[ -d "$with_runtime" ]] || install -d -m 700 -o vantle-owner -g vantle-owner "$with_runtime"
    environment+=(XDG_RUNTIME_DIR="$with_runtime")
  fi
  env -i "${environment[@]}" setpriv --reuid="$owner_uid" --regid="$owner_gid" --clear-groups --inh-caps=-all -- \
    /bin/sh -c 'umask "$1"; shift; exec "$@"' sh "$mask" "$program" \
    >"$sandbox/$name.stdout.log" 2>"$sandbox/$name.stderr.log" &
}

# Starts the program as the owner in a fresh home; sets `pid`.
#   start_program UMASK RUNTIME|none
start_program() {
  rm -rf "$owner_home" "$runtime"
  install -d -m 755 -o vantle-owner -g vantle-owner "$owner_home"
  launch first "$1" "$2"
  pid="$!"
}

# Waits up to 60 s for a window of the program; false when none showed or it ended.
shows_a_window() {
  for _ in $(seq 600); do
    alive "$pid" || return 1
    [[ -n "$(vantle_windows)" ]] && return 0
    sleep 0.1
  done
  return 1
}

stop_program() {
  kill -TERM "$pid" 2>/dev/null || true
  for _ in $(seq 150); do alive "$pid" || break; sleep 0.1; done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=""
}

for mask in 000 022; do
  start_program "$mask" "$runtime"
  shows_a_window || fail "umask $mask: the program showed no window: $(tail -n 5 "$sandbox/first.stderr.log")"
  # The settings, the Lab status file, the logs: what a first run writes.
  sleep 20
  stop_program
  open_entries="$(find "$owner_home" "$runtime" -mindepth 1 -perm /077 -printf '%M %p\n' | sort)"
  figure "umask${mask}_open_entries" "$(grep -c . <<<"$open_entries" || true)" entries
  [[ -z "$open_entries" ]] || printf 'umask %s, open to others:\n%s\n' "$mask" "$open_entries" >&2
  all_entries="$(find "$owner_home" "$runtime" -mindepth 1 -printf '%M %p\n' | sort)"
  figure "umask${mask}_entries" "$(grep -c . <<<"$all_entries" || true)" entries
  printf 'umask %s, every entry:\n%s\n' "$mask" "$all_entries" >&2
  # The other user's settings in place of the owner's.
  settings="$owner_home/.config/Vantle/defaults.json"
  replaced=0
  if as vantle-other /bin/sh -c 'printf "{\"kelvas.ai.selectedProvider\": \"ollama\"}\n" >"$1.theirs" && mv -f "$1.theirs" "$1"' \
    sh "$settings" 2>/dev/null; then
    replaced=1
  fi
  figure "umask${mask}_settings_replaced_by_other" "$replaced"
done

# A second launch from a shell with another runtime folder (ssh, `sudo -u`):
# it should hand over to the first and end, leaving one copy.
start_program 022 "$runtime"
shows_a_window || fail "the program showed no window: $(tail -n 5 "$sandbox/first.stderr.log")"
launch second 022 "/tmp/run-$owner_uid-shell"
second="$!"
for _ in $(seq 300); do alive "$second" || break; sleep 0.1; done
copies=0
for each in "$pid" "$second"; do alive "$each" && copies=$((copies + 1)); done
figure second_launch_other_runtime_copies_running "$copies" copies
kill -TERM "$second" 2>/dev/null || true
wait "$second" 2>/dev/null || true
stop_program

# Without a runtime folder, with the old fallback's name taken by the other user.
install -d -m 777 -o vantle-other -g vantle-other "/tmp/vantle-$owner_uid"
start_program 022 none
started=0
shows_a_window && started=1
figure premade_runtime_started "$started"
[[ "$started" -eq 1 ]] || echo "without XDG_RUNTIME_DIR: $(tail -n 1 "$sandbox/first.stderr.log")" >&2
[[ -z "$pid" ]] || stop_program

if [[ -z "$signing_key" ]]; then
  echo "other_user: no signing key given: the helper's cases are left out" >&2
  exit 0
fi
# The helper's cases: /opt of our own, with 2.0.0 installed (root's).
mount -t tmpfs -o mode=755 tmpfs /opt
# A signed bundle whose program prints VERSION, owned by USER.
#   make_bundle FOLDER VERSION USER
make_bundle() {
  local folder="$1" version="$2" user="$3"
  rm -rf "$folder"
  mkdir -p "$folder/Contents/MacOS"
  printf '<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0">\n<dict>\n\t<key>CFBundleIdentifier</key>\n\t<string>app.kelvas.Vantle</string>\n\t<key>CFBundleShortVersionString</key>\n\t<string>%s</string>\n</dict>\n</plist>\n' \
    "$version" >"$folder/Contents/Info.plist"
  printf '#!/bin/sh\necho %s\n' "$version" >"$folder/Contents/MacOS/Vantle"
  chmod -R u=rwX,go=rX "$folder"
  chmod 755 "$folder/Contents/MacOS/Vantle"
  scripts/sign-bundle "$folder" "$signing_key"
  chmod -R go-w "$folder"
  chown -R "$user:$user" "$folder"
}
make_bundle /opt/Vantle.app 2.0.0 root
staging="$owner_home/.cache/kElvas/update-staging"
staged="$staging/Vantle.app"

# Runs the helper as pkexec runs it; figures: "refused" or "installed", and
# the version installed after it; the helper's reason goes to stderr.
#   helper_case NAME
helper_case() {
  local name="$1" said outcome=refused
  if said="$(env -i PKEXEC_UID="$owner_uid" "$helper" "$staged" /opt/Vantle.app 2>&1 >/dev/null)"; then
    outcome=installed
  fi
  figure "helper_${name}" "$outcome"
  figure "helper_${name}_installed_after" "$(/opt/Vantle.app/Contents/MacOS/Vantle)" version
  [[ -z "$said" ]] || echo "helper, $name: $said" >&2
}
rm -rf "$owner_home"
install -d -m 755 -o vantle-owner -g vantle-owner "$owner_home"
install -d -m 700 -o vantle-owner -g vantle-owner "$owner_home/.cache" "$owner_home/.cache/kElvas"
# The staging folder as an older version left it under umask 000.
install -d -m 777 -o vantle-owner -g vantle-owner "$staging"
make_bundle "$staged" 1.0.0 vantle-other
helper_case swapped_in_by_other
make_bundle "$staged" 2.1.0 vantle-owner
chmod 777 "$staged"
helper_case open_to_others
chmod 700 "$staging"
make_bundle "$staged" 1.0.0 vantle-owner
helper_case older_of_the_owner
make_bundle "$staged" 2.1.0 vantle-owner
helper_case newer_of_the_owner
