#!/usr/bin/env bash
# Builds everything (installing what is missing) and runs Dayloft. Without a
# display it runs the app under Xvfb, saves a screenshot and says where.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
app="$PWD/build/host/dayloft"

if [ -n "${DISPLAY:-}" ]; then
  exec "$app"
fi

. scripts/display.sh
start_display
# A session bus of its own, so the single-instance registration works and no
# bus is auto-launched that outlives the app.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && command -v dbus-run-session >/dev/null 2>&1; then
  dbus-run-session -- "$app" &
else
  "$app" &
fi
app_pid=$!
# SIGTERM quits the app as its Quit command does; dbus-run-session then ends
# its bus by itself.
cleanup() {
  pkill -TERM -P "$app_pid" 2>/dev/null || kill "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  stop_display
}
trap cleanup EXIT
trap 'exit 0' INT TERM
# Give WebKit time to start its processes and draw the page.
sleep 6
shot="$PWD/build/screenshot.png"
import -window root -crop 400x1024+0+0 "$shot"
echo "Dayloft is running under Xvfb on $DISPLAY (pid $app_pid)."
echo "Screenshot of its window: $shot"
echo "Press Ctrl+C to stop it."
wait "$app_pid"
