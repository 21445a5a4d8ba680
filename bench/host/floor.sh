#!/usr/bin/env bash
# Start-up and memory of the app against the floor shell (a measurement, not a test).
#
# The floor is the shared empty-card WebKit shell (../shared/perf beside the
# checkout; DAYLOFT_PERF_DIR may name its folder): the least a GTK 3 +
# WebKitGTK window of the same size can do. This script follows the shared
# measurement's protocol with the shared tools: the app and the floor start
# alternately, each in fresh XDG folders, on a private Xvfb screen with no
# window manager (windows sit at 0,0), and it reports from one run the
# pairwise median ratios app/floor of
#   - exec -> visually complete: the final picture of 244x400 pixels of the
#     page, settled for 1.5 s with the first card painted (#17181A, 200 px in
#     and 20 px down), first start with empty caches; the time is when that
#     final picture first appeared, so a placeholder does not count, and
#   - PSS of the whole process tree (UI, web and network processes) 1 s later.
# Both windows have a header bar above their web view, so both pictures are
# taken from the web view's top, DAYLOFT_VC_TOP pixels down (41 with GTK's
# default theme under Xvfb); the header bar must be drawn and settled too,
# since it is inside the polled region's upper rows. FLOOR_BARE=1 measures
# against the floor's bare shell of earlier figures instead (no header bar,
# polled from its top). The machine is shared and noisy: compare ratios from
# one run, never absolute times across runs.
#
# Usage: bash bench/host/floor.sh [RUNS] [SUBJECT...]
#   RUNS     rounds (default 7); each round starts every subject once, then the floor
#   SUBJECT  a hardware acceleration policy for the build's app: never (the
#            app's choice), always, on-demand; or LABEL=BINARY, another build of
#            the app, run with the app's choice (bench/host/decompose.sh uses
#            this). Default: never
# Env: DAYLOFT_BUILD_DIR (default: build/ of this checkout), DAYLOFT_VC_TOP, FLOOR_BARE.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
perf=${DAYLOFT_PERF_DIR:-$root/../shared/perf}
build=${DAYLOFT_BUILD_DIR:-$root/build}
app=$build/host/dayloft
top=${DAYLOFT_VC_TOP:-41}
floor_top=$top; [ -n "${FLOOR_BARE:-}" ] && floor_top=0
# One private session bus for the whole measurement, as a desktop session has.
if [ -z "${DAYLOFT_FLOOR_BUS:-}" ] && command -v dbus-run-session >/dev/null 2>&1; then
  DAYLOFT_FLOOR_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
runs=${1:-7}
shift || true
subjects=("${@:-never}")
[ -f "$perf/build.sh" ] || { echo "floor.sh: no build.sh in $perf (set DAYLOFT_PERF_DIR)" >&2; exit 2; }
for subject in "${subjects[@]}"; do
  bin_of=$app; [[ $subject == *=* ]] && bin_of=${subject#*=}
  [ -x "$bin_of" ] || { echo "floor.sh: $bin_of is not built (bash scripts/build.sh)" >&2; exit 2; }
done
bin=$(bash "$perf/build.sh" | tail -n 1) || { echo "floor.sh: could not build the floor tools (gcc, g++, libx11-dev, libwebkit2gtk-4.1-dev)" >&2; exit 2; }

# A display of our own with no window manager.
n=92
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n - 1)); done
Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
export DISPLAY=":$n"

pss_tree() { # PSS (kB) of a process and all its descendants
  local pids="$1" all="$1" kids
  while [ -n "$pids" ]; do kids=$(for p in $pids; do pgrep -P "$p" || true; done); all="$all $kids"; pids=$kids; done
  for p in $all; do awk '/^Pss:/{s+=$2} END{print s+0}' "/proc/$p/smaps_rollup" 2>/dev/null || true; done | awk '{s+=$1} END{print s+0}'
}
one() { # one Y0 COMMAND... -> "ms pss_kB" (ms is "timeout" when the picture never settled)
  local y0=$1; shift
  local x; x=$(mktemp -d)
  local t0; t0=$(date +%s%N)
  XDG_DATA_HOME=$x/d XDG_CACHE_HOME=$x/c XDG_CONFIG_HOME=$x/f "$@" >/dev/null 2>&1 &
  local pid=$!
  local ms; ms=$("$bin/vcwait" 0 "$y0" 244 400 200 $((y0 + 20)) 17181A "$t0" 60000 1500 || true)
  sleep 1
  local pss; pss=$(pss_tree "$pid")
  kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true
  sleep 0.5; rm -rf "$x"
  echo "$ms $pss"
}

goal=1.10
log=$(mktemp)
trap 'kill $xvfb 2>/dev/null || true; rm -f "$log"' EXIT
echo "== $runs rounds of: ${subjects[*]}, then the floor; pictures from y=$top (floor y=$floor_top)"
for i in $(seq "$runs"); do
  line="run $i:"
  for subject in "${subjects[@]}"; do
    case $subject in
      *=*) r=$(DAYLOFT_HARDWARE_ACCELERATION=never one "$top" "${subject#*=}") ;;
      *) r=$(DAYLOFT_HARDWARE_ACCELERATION=$subject one "$top" "$app") ;;
    esac
    line="$line ${subject%%=*} ${r% *} ms ${r#* } kB |"
  done
  f=$(one "$floor_top" "$bin/floor")
  echo "$line floor ${f% *} ms ${f#* } kB"
done | tee "$log"
echo "== ratios subject/floor (pairwise medians of the rounds where both settled, goal <= $goal)"
python3 - "$log" "$goal" <<'PY' || { echo "floor.sh: no run settled (is the header bar $top px tall? set DAYLOFT_VC_TOP)" >&2; exit 1; }
import sys, statistics as st
goal = float(sys.argv[2])
rounds = []
for line in open(sys.argv[1]):
    if not line.startswith("run"):
        continue
    cells = [c.split() for c in line.split(":", 1)[1].split("|")]
    rounds.append({c[0]: (c[1], c[3]) for c in cells})
floor = [r["floor"] for r in rounds]
names = [n for n in rounds[0] if n != "floor"] if rounds else []
verdict = lambda r: f"{'within' if r <= goal else 'over'} {sys.argv[2]}"
shown = 0
for name in names:
    # (ms, kB) of the subject and of the floor, for the rounds where both settled.
    pairs = [tuple(map(float, s + f)) for s, f in ((r[name], f) for r, f in zip(rounds, floor)) if "timeout" not in (s[0], f[0])]
    if not pairs:
        print(f"{name}: never settled")
        continue
    shown += 1
    rt = st.median(a / b for a, _, b, _ in pairs)
    rp = st.median(a / b for _, a, _, b in pairs)
    ms, kb, fms, fkb = (st.median(column) for column in zip(*pairs))
    print(f"{name}: visually complete {rt:.2f} x floor ({verdict(rt)}), PSS {rp:.2f} x floor ({verdict(rp)}), "
          f"{len(pairs)} pairs; medians {ms:.0f} ms {kb / 1024:.0f} MB, floor {fms:.0f} ms {fkb / 1024:.0f} MB")
sys.exit(0 if shown else 1)
PY
