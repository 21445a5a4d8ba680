#!/usr/bin/env bash
# Builds the Debian package of the shipped app (installing what is missing) and
# prints the package's path as its last line. Only the app is packaged, never
# the test-only builds; the runtime dependencies come from dpkg-shlibdeps.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
out="$PWD/build/package"
cpack --config build/CPackConfig.cmake -B "$out" >&2
deb=$(ls -t "$out"/dayloft_*.deb | head -1)
echo "$deb"
