#include "core/day_turn.h"

#include <ctime>
#include <tuple>

#include "core/civil_time.h"

namespace dayloft {
namespace {

using calendar::LocalDay;

// "1,440": counts grouped by thousands, as the page writes them.
std::string grouped(std::size_t count) {
  const std::string digits = std::to_string(count);
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

bool before(LocalDay a, LocalDay b) { return std::tie(a.year, a.month, a.day) < std::tie(b.year, b.month, b.day); }

}  // namespace

std::string short_day_name(LocalDay day) {
  static constexpr const char* kWeekdays[] = {"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"};  // 1970-01-01 was a Thursday
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  if (day.month < 1 || day.month > 12) return {};
  const std::int64_t days = calendar::days_from_civil(day.year, day.month, day.day);
  const auto weekday = static_cast<std::size_t>(((days % 7) + 7) % 7);
  return std::string(kWeekdays[weekday]).append(" ").append(std::to_string(day.day)).append(" ").append(kMonths[day.month - 1]);
}

std::string events_line(std::size_t count, LocalDay day, LocalDay today) {
  const std::string when = day == today ? std::string("today") : std::string("on ").append(short_day_name(day));
  if (count == 0) return std::string("No events ").append(when);
  return grouped(count).append(count == 1 ? " event " : " events ").append(when);
}

LocalDay local_day_of(std::int64_t unix_seconds) {
  const auto t = static_cast<std::time_t>(unix_seconds);
  std::tm local{};
  localtime_r(&t, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::int64_t next_day_start(std::int64_t unix_seconds) {
  // The first second whose local date is after today's, found by halving:
  // asking the C library for "tomorrow 00:00" is ambiguous where midnight
  // happens twice (clocks going back at 01:00 to 00:00) and undefined where
  // it does not happen at all (clocks going forward at 00:00). The local
  // date never goes back as time goes on, and within 50 hours it has moved
  // on in every zone, even one that skips a whole day.
  const LocalDay today = local_day_of(unix_seconds);
  std::int64_t low = unix_seconds;           // still today
  std::int64_t high = unix_seconds + 50 * 3600;  // a later day
  while (high - low > 1) {
    const std::int64_t middle = low + (high - low) / 2;
    if (before(today, local_day_of(middle))) {
      high = middle;
    } else {
      low = middle;
    }
  }
  return high;
}

LocalDay displayed_after_turn(LocalDay displayed, LocalDay old_today, LocalDay today) {
  return displayed == old_today ? today : displayed;
}

}  // namespace dayloft
