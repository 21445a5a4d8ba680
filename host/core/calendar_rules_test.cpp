// The jump near a far day (libical's icalrecur_iterator_set_start, put on
// the rule's grid for rules of hours, minutes and seconds) against walking
// every step from DTSTART: the same instances, for rules of every frequency
// with intervals and BYxxx lists, from starts at the end of a month, on 29
// February and on dates, to spans around the nights the clocks change.
#include "core/calendar_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dayloft::calendar {
namespace {

std::vector<Wall> walked(icalrecurrencetype rule, const Wall& dtstart, bool is_date, const Wall& from, const Wall& to) {
  std::vector<Wall> out;
  icalrecur_iterator* it = icalrecur_iterator_new(rule, ical_wall(dtstart, is_date));
  if (!it) return out;
  for (int step = 0; step < 3'000'000; step++) {
    const icaltimetype next = icalrecur_iterator_next(it);
    if (icaltime_is_null_time(next)) break;
    const Wall w = wall_of(next);
    if (to < w) break;
    if (!(w < from)) out.push_back(w);
  }
  icalrecur_iterator_free(it);
  return out;
}

std::string text(const Wall& w) {
  char s[32];
  std::snprintf(s, sizeof s, "%04d%02d%02dT%02d%02d%02d", w.year, w.month, w.day, w.hour, w.minute, w.second);
  return s;
}

TEST(CalendarRules, TheJumpGivesTheInstancesOfTheWalk) {
  struct Start {
    Wall wall;
    bool is_date;
  };
  const Start day_starts[] = {{{2019, 1, 31, 9, 30, 0}, false}, {{2020, 2, 29, 2, 30, 0}, false}, {{2019, 3, 31, 0, 0, 0}, true}};
  const Start hour_starts[] = {{{2024, 1, 31, 9, 30, 0}, false}, {{2024, 2, 29, 2, 30, 0}, false}};
  // Spans around spring and autumn changes of the clocks and a month's end.
  const std::pair<Wall, Wall> far[] = {
      {{2024, 3, 30, 0, 0, 0}, {2024, 4, 2, 0, 0, 0}},
      {{2025, 10, 25, 0, 0, 0}, {2025, 10, 28, 0, 0, 0}},
      {{2026, 2, 27, 12, 0, 0}, {2026, 3, 2, 12, 0, 0}},
  };
  const char* day_rules[] = {
      "FREQ=DAILY", "FREQ=DAILY;INTERVAL=3", "FREQ=DAILY;BYDAY=MO,WE,FR", "FREQ=DAILY;INTERVAL=2;BYMONTH=3,10",
      "FREQ=WEEKLY", "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,TH", "FREQ=WEEKLY;INTERVAL=3;BYDAY=SU;WKST=SU",
      "FREQ=WEEKLY;INTERVAL=2;BYDAY=SA,SU;WKST=MO", "FREQ=MONTHLY", "FREQ=MONTHLY;BYMONTHDAY=31",
      "FREQ=MONTHLY;INTERVAL=5;BYDAY=-1FR", "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1", "FREQ=MONTHLY;INTERVAL=2;BYMONTHDAY=-1",
      "FREQ=MONTHLY;BYDAY=1SU,3SU", "FREQ=YEARLY", "FREQ=YEARLY;INTERVAL=3", "FREQ=YEARLY;BYMONTH=3,10;BYDAY=-1SU",
      "FREQ=YEARLY;BYWEEKNO=9,13,43;BYDAY=MO,SA", "FREQ=YEARLY;BYYEARDAY=60,89,298", "FREQ=YEARLY;INTERVAL=2;BYMONTH=2;BYMONTHDAY=28,29",
      "FREQ=DAILY;UNTIL=20251026T000000",
  };
  const char* hour_rules[] = {
      "FREQ=HOURLY", "FREQ=HOURLY;INTERVAL=5", "FREQ=HOURLY;BYHOUR=9,17", "FREQ=HOURLY;INTERVAL=7;BYDAY=TU,SU",
      "FREQ=MINUTELY;INTERVAL=45", "FREQ=MINUTELY;INTERVAL=90;BYHOUR=1,2,3", "FREQ=MINUTELY;INTERVAL=1439",
      "FREQ=SECONDLY;INTERVAL=3607;BYMINUTE=0,1,2,3,4,5,6,7,8,9,10",
  };
  int compared = 0, instances = 0;
  const auto compare = [&](const char* text_rule, const Start& start, const Wall& from, const Wall& to) {
    const std::optional<icalrecurrencetype> rule = parse_rule(text_rule);
    ASSERT_TRUE(rule) << text_rule;
    Meter meter(Budget{std::chrono::hours(1), 100'000'000});
    std::vector<Wall> jumped;
    ASSERT_TRUE(rule_walls(*rule, start.wall, start.is_date, from, to, meter, jumped));
    const std::vector<Wall> expected = walked(*rule, start.wall, start.is_date, from, to);
    EXPECT_EQ(jumped, expected) << text_rule << " from " << text(start.wall) << (start.is_date ? " (date)" : "") << " in "
                                << text(from) << " to " << text(to);
    compared++;
    instances += static_cast<int>(expected.size());
  };
  for (const char* r : day_rules) {
    for (const Start& s : day_starts) {
      for (const auto& [from, to] : far) compare(r, s, from, to);
    }
  }
  for (const char* r : hour_rules) {
    for (const Start& s : hour_starts) {
      for (const auto& [from, to] : far) {
        if (from.year < 2026) compare(r, s, from, to);  // a walk of two years of minutes is enough
      }
    }
  }
  // The table is not empty, nor its spans.
  EXPECT_GT(compared, 200);
  EXPECT_GT(instances, 500);
}

TEST(CalendarRules, ACountedRulesLastInstanceIsTheWalksLast) {
  struct Case {
    const char* rule;
    Wall start;
    Wall last;
  };
  const Case cases[] = {
      {"FREQ=DAILY;COUNT=10", {2025, 7, 5, 9, 0, 0}, {2025, 7, 14, 9, 0, 0}},
      {"FREQ=MONTHLY;BYMONTHDAY=31;COUNT=3", {2025, 1, 31, 9, 0, 0}, {2025, 5, 31, 9, 0, 0}},
      {"FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,FR;COUNT=5", {2025, 7, 7, 9, 0, 0}, {2025, 8, 4, 9, 0, 0}},
  };
  for (const Case& c : cases) {
    Meter meter(Budget{});
    const std::optional<icalrecurrencetype> rule = parse_rule(c.rule);
    ASSERT_TRUE(rule) << c.rule;
    EXPECT_EQ(last_counted(*rule, c.start, false, meter), c.last) << c.rule;
  }
}

}  // namespace
}  // namespace dayloft::calendar
