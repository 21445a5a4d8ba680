# Sourced: start_display starts Xvfb with openbox on a free display number and
# exports DISPLAY; stop_display ends both.
start_display() {
  local n=99
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n - 1)); done
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  DAYLOFT_XVFB_PID=$!
  for _ in $(seq 1 100); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  export DISPLAY=":$n"
  openbox >/dev/null 2>&1 &
  DAYLOFT_WM_PID=$!
  sleep 0.5
}
stop_display() {
  [ -n "${DAYLOFT_WM_PID:-}" ] && kill "$DAYLOFT_WM_PID" 2>/dev/null || true
  [ -n "${DAYLOFT_XVFB_PID:-}" ] && kill "$DAYLOFT_XVFB_PID" 2>/dev/null || true
}
