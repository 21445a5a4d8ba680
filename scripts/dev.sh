#!/usr/bin/env bash
# The development loop: Vite's dev server on 127.0.0.1:8080 with hot module
# replacement, and the development build of the host (build/host/dayloft-dev),
# whose window shows that server's page instead of the embedded one. Editing a
# file under page/ updates the open window without a restart. Without a
# display it runs under Xvfb and says so. Ctrl+C stops both.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
. scripts/env.sh
app="$PWD/build/host/dayloft-dev"

pids=()
cleanup() {
  for pid in "${pids[@]}"; do pkill -TERM -P "$pid" 2>/dev/null || true; kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  [ -n "${DAYLOFT_XVFB_PID:-}" ] && stop_display
}
trap cleanup EXIT
trap 'exit 0' INT TERM

npx vite &
pids+=($!)
# The host shows an error page if the server is not there yet.
for _ in $(seq 1 120); do
  if (exec 3<>/dev/tcp/127.0.0.1/8080) 2>/dev/null; then break; fi
  if ! kill -0 "${pids[0]}" 2>/dev/null; then echo "Vite's dev server did not start (is port 8080 taken?)." >&2; exit 1; fi
  sleep 0.5
done

if [ -z "${DISPLAY:-}" ]; then
  . scripts/display.sh
  start_display
  echo "No display: the window runs under Xvfb on $DISPLAY."
fi
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && command -v dbus-run-session >/dev/null 2>&1; then
  dbus-run-session -- "$app" &
else
  "$app" &
fi
pids+=($!)
echo "Dayloft (development build) shows http://127.0.0.1:8080/; edit files under page/ and the window follows. Ctrl+C stops it."
wait "${pids[1]}"
