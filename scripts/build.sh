#!/usr/bin/env bash
# Installs what is missing, then builds the page and the host (the CMake build
# runs the page build and embeds its output). With target names as arguments
# ("dayloft") it builds only those; without, everything: the app, the builds
# the tests and benchmarks drive, and the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
. scripts/env.sh

# npm ci only when the lock file changed since the last install.
stamp=node_modules/.dayloft-lock.sha256
want=$(sha256sum package-lock.json | cut -d' ' -f1)
if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$want" ]; then
  npm ci --no-audit --no-fund
  echo "$want" > "$stamp"
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build build -j"$(nproc)" "${targets[@]}"
