#!/usr/bin/env bash
# Start-up and memory of the app against the floor shell (a measurement, not a test).
#
# Wraps the shared measurement ../shared/perf/measure.sh (beside the checkout;
# DAYLOFT_PERF_DIR may name its folder): it starts the app and an empty-card
# WebKit shell alternately in fresh XDG folders on its own Xvfb screen and
# reports, from one run, the pairwise median ratios app/floor of
#   - exec -> visually complete (the final picture of the window's top, first
#     start with empty caches), and
#   - PSS of the whole process tree (UI, web and network processes).
# The machine is shared and noisy: compare ratios from one run, never absolute
# times across runs.
#
# Usage: bash bench/host/floor.sh [RUNS] [POLICY...]
#   RUNS    pairs per policy (default 7)
#   POLICY  web view hardware acceleration: never (the app's choice), always,
#           on-demand; several are measured one after the other (default: never)
# Env: DAYLOFT_BUILD_DIR (default: build/ of this checkout).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
perf=${DAYLOFT_PERF_DIR:-$root/../shared/perf}
build=${DAYLOFT_BUILD_DIR:-$root/build}
app=$build/host/dayloft
runs=${1:-7}
shift || true
policies=("${@:-never}")
[ -f "$perf/measure.sh" ] || { echo "floor.sh: no measure.sh in $perf (set DAYLOFT_PERF_DIR)" >&2; exit 2; }
[ -x "$app" ] || { echo "floor.sh: $app is not built (bash scripts/build.sh)" >&2; exit 2; }
# measure.sh draws on display :93; two measurements at once would see each other's windows.
if [ -e /tmp/.X11-unix/X93 ]; then echo "floor.sh: display :93 is in use (another measurement?)" >&2; exit 2; fi

run_bus() { if command -v dbus-run-session >/dev/null 2>&1; then dbus-run-session -- "$@"; else "$@"; fi; }
goal=1.10
summary=()
for policy in "${policies[@]}"; do
  echo "== hardware acceleration: $policy, $runs pairs"
  log=$(mktemp)
  DAYLOFT_HARDWARE_ACCELERATION=$policy run_bus bash "$perf/measure.sh" "$app" "$runs" 2>/dev/null | tee "$log"
  line=$(grep '^median:' "$log" || true)
  rm -f "$log"
  [ -n "$line" ] || { echo "floor.sh: measure.sh gave no result" >&2; exit 1; }
  time_ratio=$(sed -E 's/.*ratio time ([0-9.]+).*/\1/' <<<"$line")
  pss_ratio=$(sed -E 's/.*PSS ([0-9.]+).*/\1/' <<<"$line")
  verdict() { awk -v r="$1" -v g="$goal" 'BEGIN { print (r <= g ? "within" : "over") }'; }
  summary+=("$policy: visually complete ${time_ratio} x floor ($(verdict "$time_ratio") ${goal}), PSS ${pss_ratio} x floor ($(verdict "$pss_ratio") ${goal})")
done
echo "== ratios app/floor (pairwise medians, goal <= ${goal})"
printf '%s\n' "${summary[@]}"
