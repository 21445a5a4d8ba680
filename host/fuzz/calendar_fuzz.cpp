// libFuzzer target for reading iCalendar sources: any bytes a file or a
// subscription delivers must give events or one error, never a crash, an out
// of bounds read or undefined behaviour, and every event must be well formed.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/calendar.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dayloft::calendar;
  if (size < 2) return 0;
  // The first two bytes pick a day of 2026 (daylight-saving days included)
  // and the zone, so that the expansion is exercised around its edges too.
  static constexpr const char* kZones[] = {"Europe/Berlin", "America/Santiago", "America/New_York", "UTC"};
  const int day_of_year = data[0] % 365;
  const LocalDay day{2026, 1 + day_of_year / 31 % 12, 1 + day_of_year % 28};
  // A budget far below the default: the fuzzer looks for wrong handling,
  // and every input must still end within it.
  const Options options{kZones[data[1] % 4], {"me@example.org"}, {std::chrono::milliseconds(2000), 20'000}};
  const std::string_view ics(reinterpret_cast<const char*>(data + 2), size - 2);
  const DayEvents found = events_on_day(ics, day, options);
  if (!found.ok() && !found.events.empty()) std::abort();
  if (found.too_costly && found.ok()) std::abort();
  for (const Event& e : found.events) {
    if (e.end_ms < e.start_ms) std::abort();
  }
  return 0;
}
