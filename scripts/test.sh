#!/usr/bin/env bash
# Builds everything and runs every test: type check, lint, C++ tests (CTest), and the
# Vitest projects (store, views, end-to-end in Chromium and in the app's own
# WebKit engine). Ends with one line "tests: N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/.."
case "${1:-}" in
  -h|--help)
    cat <<'HELP'
Usage: bash scripts/test.sh

Builds everything and runs every test of Dayloft:
  - the type check and the linter of the page's TypeScript;
  - the C++ tests, once in the plain build and once built with
    AddressSanitizer and UndefinedBehaviorSanitizer (build/sanitize/);
  - the request resolver and the iCalendar reader, each fuzzed for
    DAYLOFT_FUZZ_SECONDS seconds (60 by default);
  - the page's tests (store, views) and the end-to-end tests, in Chromium
    and in the app's own WebKit, under a virtual display of its own.

Needs Debian 12 (or later) as root the first time: it installs the Debian
packages, Node.js 20 and the npm packages it lacks. It never touches your own
Dayloft data: every test runs with XDG folders of its own.

Takes about 20 minutes on a 2-core machine, the first installation
included, and longer while the machine is busy with other work. Ends with
one line "tests: N passed, N failed, N skipped" and exits non-zero when
anything failed.
HELP
    exit 0 ;;
  "") ;;
  *) echo "test.sh: unknown argument '$1' (see: bash scripts/test.sh --help)" >&2; exit 2 ;;
esac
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

# Adds the figures of the CTest summary in log $1 to the totals; a run with
# failures, or with no summary at all, is named $2 among the failed steps.
count_ctest() {
  local line total failures
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$1" | tail -1)
  if [ -z "$line" ]; then
    failed_steps+=("$2 (no summary)"); failed=$((failed + 1))
    return
  fi
  total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
  failures=$(sed -E 's/.*, ([0-9]+) tests? failed.*/\1/' <<<"$line")
  passed=$((passed + total - failures)); failed=$((failed + failures))
  [ "$failures" -eq 0 ] || failed_steps+=("$2")
}

echo "== type check"
if ! npx tsc --noEmit -p tsconfig.json; then failed_steps+=("type check"); failed=$((failed + 1)); fi

echo "== lint"
if ! npx eslint .; then failed_steps+=("lint"); failed=$((failed + 1)); fi

echo "== C++ tests"
ctest_log=build/ctest.log
run_bus ctest --test-dir build --output-on-failure 2>&1 | tee "$ctest_log"
count_ctest "$ctest_log" "ctest"

# The same C++ tests built with AddressSanitizer and UndefinedBehaviorSanitizer
# (the end-to-end case of the real program runs in the plain build only).
echo "== C++ tests under AddressSanitizer and UndefinedBehaviorSanitizer"
sanitize_log=build/ctest-sanitize.log
if cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug -DDAYLOFT_SANITIZE=ON \
     -DDAYLOFT_DIST_DIR="$PWD/build/sanitize/dist" >/dev/null &&
   cmake --build build/sanitize -j"$(nproc)" --target dayloft_host_tests dayloft_calendar_store_tests dayloft_plan_files_tests >/dev/null; then
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
    run_bus ctest --test-dir build/sanitize -E '^dayloft_without_display$' --output-on-failure 2>&1 | tee "$sanitize_log"
  count_ctest "$sanitize_log" "ctest under sanitizers"
else
  failed_steps+=("sanitizer build"); failed=$((failed + 1))
fi

# Bounded fuzz runs of the request resolver and the iCalendar reader (README:
# how to run them longer). The reader starts from the test fixtures, each
# behind the two bytes that pick the day and the zone.
fuzz_seconds="${DAYLOFT_FUZZ_SECONDS:-60}"
if command -v clang++ >/dev/null 2>&1; then
  mkdir -p build/fuzz/corpus build/fuzz/calendar-corpus build/fuzz/calendar-seeds
  for f in host/core/testdata/calendars/*.ics; do
    { printf '\x4a\x01'; cat "$f"; } >"build/fuzz/calendar-seeds/$(basename "$f")"
  done
  if cmake -S host/fuzz -B build/fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null &&
     cmake --build build/fuzz >/dev/null; then
    for target in resolver calendar; do
      echo "== fuzzing the $target for $fuzz_seconds s"
      if [ "$target" = resolver ]; then dirs=(build/fuzz/corpus); else dirs=(build/fuzz/calendar-corpus build/fuzz/calendar-seeds); fi
      if "build/fuzz/dayloft_${target}_fuzz" -max_total_time="$fuzz_seconds" -print_final_stats=1 "${dirs[@]}" \
           2>"build/fuzz-$target.log"; then
        grep -E '^stat::number_of_executed_units|^Done' "build/fuzz-$target.log"
        passed=$((passed + 1))
      else
        tail -40 "build/fuzz-$target.log"; failed_steps+=("fuzzing the $target"); failed=$((failed + 1))
      fi
    done
  else
    failed_steps+=("fuzz build"); failed=$((failed + 1))
  fi
else
  echo "clang++ not found: fuzzing skipped"; skipped=$((skipped + 2))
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
