#!/usr/bin/env bash
# Where the app's start-up time and memory over the floor shell go (a
# measurement, not a test). Builds the app three times from this checkout into
# a temporary build tree, each with a different document embedded:
#   app       the page as shipped;
#   document  the empty planner's first picture as a document without script
#             (drawn in Chromium from the same build, bench/host/document.mjs):
#             what the document and its stylesheet cost to show;
#   trivial   a document that paints only the floor's card: what the host
#             itself costs (its window, header bar, sandbox, content filter,
#             settings and scheme handler) over the floor shell;
# and measures them in alternation with the floor through floor.sh.
#
# Usage: bash bench/host/decompose.sh [RUNS]   (RUNS rounds, default 7)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
. scripts/env.sh
runs=${1:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== building the variants in $work"
cmake -S . -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DDAYLOFT_DIST_DIR="$work/dist" >/dev/null
cmake --build "$work/build" -j"$(nproc)" --target dayloft dayloft-serve >/dev/null
mkdir "$work/bin"
cp "$work/build/host/dayloft" "$work/bin/app"
DAYLOFT_BUILD_DIR="$work/build" node bench/host/document.mjs >"$work/document.html"
cat >"$work/trivial.html" <<'HTML'
<!doctype html><html><head><meta charset=utf-8><title>floor</title></head><body style='margin:0;background:#0E0E0E'><div style='position:absolute;left:10px;top:8px;width:224px;height:48px;background:#17181A'></div></body></html>
HTML

# The embedding follows the page build's stamp: a newer stamp embeds the
# document in place without building the page again (a second later, so that
# it is newer also where the file system keeps whole seconds).
embed() { # NAME DOCUMENT
  cp "$2" "$work/dist/index.html"
  sleep 1
  touch "$work/build/host/page-build.stamp"
  cmake --build "$work/build" --target dayloft >/dev/null
  cp "$work/build/host/dayloft" "$work/bin/$1"
}
embed document "$work/document.html"
embed trivial "$work/trivial.html"

bash bench/host/floor.sh "$runs" app="$work/bin/app" document="$work/bin/document" trivial="$work/bin/trivial"
