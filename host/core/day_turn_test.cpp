#include "core/day_turn.h"

#include "core/civil_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <tuple>

namespace dayloft {
namespace {

using calendar::LocalDay;

struct LineCase {
  std::size_t count;
  LocalDay day;
  const char* line;
};

TEST(EventsLine, CountsTheDisplayedDayAndNamesIt) {
  const LocalDay today{2026, 12, 17};
  const LineCase cases[] = {
      {0, today, "No events today"},
      {1, today, "1 event today"},
      {3, today, "3 events today"},
      {1440, today, "1,440 events today"},
      {1234567, today, "1,234,567 events today"},
      {3, {2026, 12, 18}, "3 events on Fri 18 Dec"},
      {1, {2026, 12, 16}, "1 event on Wed 16 Dec"},
      {0, {2027, 1, 1}, "No events on Fri 1 Jan"},
      {2, {2028, 2, 29}, "2 events on Tue 29 Feb"},
      {5, {1999, 12, 31}, "5 events on Fri 31 Dec"},
  };
  for (const LineCase& c : cases) EXPECT_EQ(events_line(c.count, c.day, today), c.line);
}

TEST(DisplayedAfterTurn, TodayFollowsAndAnotherDayStays) {
  const LocalDay old_today{2026, 12, 17}, today{2026, 12, 18};
  EXPECT_EQ(displayed_after_turn(old_today, old_today, today), today);
  EXPECT_EQ(displayed_after_turn(LocalDay{2026, 12, 20}, old_today, today), (LocalDay{2026, 12, 20}));
  // The day displayed was tomorrow: it is today now, and stays displayed.
  EXPECT_EQ(displayed_after_turn(today, old_today, today), today);
}

// The process's zone for one test, put back after it.
class InZone {
 public:
  explicit InZone(const char* zone) {
    if (const char* was = std::getenv("TZ")) was_ = was;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~InZone() {
    if (was_) {
      setenv("TZ", was_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> was_;
};

std::int64_t utc(int year, int month, int day, int hour, int minute = 0, int second = 0) {
  return calendar::wall_seconds({year, month, day, hour, minute, second});
}

struct TurnCase {
  const char* zone;
  std::int64_t now;
  std::int64_t turn;
  const char* what;
};

TEST(NextDayStart, IsTheFirstInstantOfTheNextLocalDay) {
  const TurnCase cases[] = {
      {"Europe/Berlin", utc(2026, 12, 17, 14), utc(2026, 12, 17, 23), "an ordinary afternoon: midnight CET"},
      {"Europe/Berlin", utc(2026, 12, 17, 22, 59, 59), utc(2026, 12, 17, 23), "a second before midnight"},
      {"Europe/Berlin", utc(2026, 12, 17, 23), utc(2026, 12, 18, 23), "at midnight: the next one"},
      {"Europe/Berlin", utc(2026, 3, 28, 12), utc(2026, 3, 28, 23), "the night the clocks go forward at 02:00"},
      {"Europe/Berlin", utc(2026, 3, 29, 12), utc(2026, 3, 29, 22), "the first day of summer time: 23 hours"},
      {"UTC", utc(2026, 12, 31, 23, 30), utc(2027, 1, 1, 0), "into a new year"},
      // Havana's clocks go from 00:00 to 01:00 in March: the day starts at 01:00.
      {"America/Havana", utc(2026, 3, 7, 17), utc(2026, 3, 8, 5), "midnight skipped: the day starts at 01:00"},
      // In November they go from 01:00 back to 00:00: the first midnight counts.
      {"America/Havana", utc(2026, 10, 31, 16), utc(2026, 11, 1, 4), "midnight twice: the first"},
      {"America/Havana", utc(2026, 11, 1, 5, 30), utc(2026, 11, 2, 5), "after the second midnight: the next day's"},
      // Santiago's go from 24:00 back to 23:00: Saturday's last hour comes twice.
      {"America/Santiago", utc(2026, 4, 4, 16), utc(2026, 4, 5, 4), "the last hour twice: midnight after the second"},
      {"Asia/Beirut", utc(2026, 3, 28, 12), utc(2026, 3, 28, 22), "forward at midnight"},
      // Samoa went from Thursday 29 to Saturday 31 December 2011.
      {"Pacific/Apia", utc(2011, 12, 29, 22), utc(2011, 12, 30, 10), "a day skipped whole"},
  };
  for (const TurnCase& c : cases) {
    const InZone zone(c.zone);
    const std::int64_t turn = next_day_start(c.now);
    EXPECT_EQ(turn, c.turn) << c.zone << ": " << c.what;
    // On every row: the day has turned at that instant, and not a second before.
    const LocalDay today = local_day_of(c.now);
    const auto key = [](LocalDay d) { return std::make_tuple(d.year, d.month, d.day); };
    EXPECT_GT(key(local_day_of(turn)), key(today)) << c.what;
    EXPECT_EQ(local_day_of(turn - 1), today) << c.what;
  }
}

}  // namespace
}  // namespace dayloft
