#!/usr/bin/env bash
# How often the stress duel's joiner gets in while the host is flooded with
# silent calls from 200 addresses of its own network: the join of
# tests/support/duel_namespaces.sh, in two network namespaces with their own
# avahi-daemons, each try against a fresh host. The flood: DUEL_FLOODERS
# processes (4) of DUEL_FLOOD_RATE calls a second (3000) each, held 1 s, on
# one core with the host. Needs root. Builds nothing; takes the build folder
# (default build/).
#   bench/duel_flood.sh [BUILD_DIR]      VANTLE_DUEL_TRIES (10)
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${1:-build}"
tries="${VANTLE_DUEL_TRIES:-10}"
work="$(mktemp -d)"

DUEL_FLOODERS="${DUEL_FLOODERS:-4}" tests/support/duel_namespaces.sh "$(realpath "$build_dir/tests/duel_peer")" "$work" "$tries" | tee "$work/tries"
awk -v tries="$tries" '
  $3 == "done" { joined++; if ($4 > slowest) slowest = $4 }
  END {
    printf "duel_flood_joined: %d of %d\n", joined, tries
    printf "duel_flood_slowest_join: %d ms\n", slowest
  }' "$work/tries"
# The outputs of a try that failed are worth a look; otherwise nothing is kept.
if grep -qv ' done ' "$work/tries"; then
  echo "outputs kept in $work" >&2
else
  rm -rf "$work"
fi
