#!/usr/bin/env bash
# Builds everything and runs every test: type check, C++ tests (CTest), and the
# Vitest projects (store, views, end-to-end in Chromium and in the app's own
# WebKit engine). Ends with one line "tests: N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh || { echo "build failed"; exit 1; }
. scripts/env.sh
. scripts/display.sh

if [ -z "${DISPLAY:-}" ] || [ -n "${CI:-}" ]; then
  start_display
  trap stop_display EXIT
fi
# Tests never touch the user's own data.
scratch=$(mktemp -d)
export XDG_DATA_HOME="$scratch/data" XDG_CACHE_HOME="$scratch/cache" XDG_CONFIG_HOME="$scratch/config" XDG_RUNTIME_DIR="$scratch/run"
mkdir -p "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# A private session bus, so the application can register its single-instance
# name as it would on a desktop.
run_bus() {
  if command -v dbus-run-session >/dev/null 2>&1; then dbus-run-session -- "$@"; else "$@"; fi
}

failed_steps=()
passed=0
failed=0
skipped=0

echo "== type check"
if ! npx tsc --noEmit -p tsconfig.json; then failed_steps+=("type check"); failed=$((failed + 1)); fi

echo "== C++ tests"
ctest_log=build/ctest.log
run_bus ctest --test-dir build --output-on-failure 2>&1 | tee "$ctest_log"
ctest_line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$ctest_log" | tail -1)
if [ -n "$ctest_line" ]; then
  c_total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$ctest_line")
  c_failed=$(sed -E 's/.*, ([0-9]+) tests? failed.*/\1/' <<<"$ctest_line")
  passed=$((passed + c_total - c_failed)); failed=$((failed + c_failed))
  [ "$c_failed" -eq 0 ] || failed_steps+=("ctest")
else
  failed_steps+=("ctest (no summary)"); failed=$((failed + 1))
fi

echo "== Vitest"
vitest_json=build/vitest.json
rm -f "$vitest_json"
run_bus npx vitest run --reporter=default --reporter=json --outputFile.json="$vitest_json"
if [ -f "$vitest_json" ]; then
  read -r v_pass v_fail v_skip < <(node -e '
    const r = require(process.argv[1]);
    // Suites that failed to load count as failures too.
    const broken = r.testResults.filter(f => f.status === "failed" && f.assertionResults.length === 0).length;
    console.log(r.numPassedTests, r.numFailedTests + broken, r.numPendingTests + r.numTodoTests);
  ' "$PWD/$vitest_json")
  passed=$((passed + v_pass)); failed=$((failed + v_fail)); skipped=$((skipped + v_skip))
  [ "$v_fail" -eq 0 ] || failed_steps+=("vitest")
else
  failed_steps+=("vitest (no report)"); failed=$((failed + 1))
fi

rm -rf "$scratch"
if [ ${#failed_steps[@]} -gt 0 ]; then echo "failed: ${failed_steps[*]}"; fi
echo "tests: $passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ] && [ ${#failed_steps[@]} -eq 0 ]
