// The iCalendar reader's costs: each costly shape of calendar, and honest
// calendars up to 10 MiB, read once and then asked for days, with the time
// each took and what came of it. Not a test: figures for a person to read.
//
//   build/host/dayloft_calendar_bench [case ...]
//
// With no case named, every case runs. Each line gives the case, its size,
// the time to read it, the time of each day asked (a day near its events
// and one far from them), what each gave, and the heap the read calendar
// holds.
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/calendar.h"
#include "core/calendar_hostile.h"

namespace {

using namespace dayloft::calendar;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::size_t heap_in_use() { return mallinfo2().uordblks; }

std::string outcome(const std::string& error, bool too_costly, std::size_t events) {
  if (too_costly) return "too costly: " + error;
  if (!error.empty()) return "error: " + error;
  return std::to_string(events) + " events";
}

struct Case {
  const char* name;
  std::function<std::string()> make;
};

void run(const Case& c) {
  const std::string ics = c.make();
  const Options options{"Europe/Berlin", {"me@example.org"}, {}};
  const std::size_t heap_before = heap_in_use();
  const Clock::time_point read_start = Clock::now();
  Calendar::Reading reading = Calendar::read(ics, options);
  const double read_ms = ms_since(read_start);
  const std::size_t held = heap_in_use() - heap_before;
  std::printf("%-22s %9zu bytes  read %9.1f ms  %s  holds %.1f MiB\n", c.name, ics.size(), read_ms,
              outcome(reading.error, reading.too_costly, 0).c_str(), held / 1048576.0);
  if (!reading.calendar) return;
  for (const LocalDay day : {LocalDay{2025, 7, 14}, LocalDay{2026, 11, 24}, LocalDay{2031, 3, 3}}) {
    const Clock::time_point start = Clock::now();
    const DayEvents found = reading.calendar->events_on_day(day);
    std::printf("%-22s   %04d-%02d-%02d  %9.1f ms  %s\n", "", day.year, day.month, day.day, ms_since(start),
                outcome(found.error, found.too_costly, found.events.size()).c_str());
  }
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  namespace h = dayloft::calendar::hostile;
  const std::vector<Case> cases = {
      {"nested-300000", [] { return h::nested(300'000); }},
      {"parameters-1000000", [] { return h::many_parameters(1'000'000); }},
      {"summary-9MiB", [] { return h::long_summary(9u << 20); }},
      {"rules-1000", [] { return h::many_rules(1000); }},
      {"minutely-1000", [] { return h::minutely(1000); }},
      {"zone-10000", [] { return h::zone_of_observances(10'000); }},
      {"yearly-every-list", [] { return h::yearly_every_list(); }},
      {"rare-minutely", [] { return h::rare_minutely(); }},
      {"daily-25000", [] { return h::daily_series(25'000); }},
      {"honest-1.6MB", [] { return h::honest(1'600'000); }},
      {"honest-10MiB", [] { return h::honest(10u << 20); }},
  };
  for (const Case& c : cases) {
    bool wanted = argc < 2;
    for (int i = 1; i < argc; i++) wanted = wanted || std::string(argv[i]) == c.name;
    if (wanted) run(c);
  }
}
