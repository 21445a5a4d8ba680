#!/usr/bin/env bash
# Builds the app (installing what is missing) and runs it; the test command
# builds the rest. Without a display it runs the app under Xvfb, saves a
# screenshot and says where.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh dayloft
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
# Wait until the page is drawn: until then the window's content is one flat
# colour, the planner has cards and text. On a loaded machine WebKit may take
# a minute to start its processes.
timeout=120
deadline=$((SECONDS + timeout))
while :; do
  colours=$(import -window root png:- 2>/dev/null | convert png:- -crop 244x400+0+60 -format %k info: 2>/dev/null || echo 0)
  [ "${colours:-0}" -gt 16 ] && break
  if ! kill -0 "$app_pid" 2>/dev/null; then
    echo "Dayloft ended before its page was drawn." >&2
    exit 1
  fi
  if [ "$SECONDS" -ge "$deadline" ]; then
    echo "Dayloft's page was not drawn within ${timeout} s; the screenshot shows the window as it is." >&2
    break
  fi
  sleep 0.5
done
shot="$PWD/build/screenshot.png"
import -window root -crop 400x1024+0+0 "$shot"
echo "Dayloft is running under Xvfb on $DISPLAY (pid $app_pid)."
echo "Screenshot of its window: $shot"
echo "Press Ctrl+C to stop it."
wait "$app_pid"
