// Calendars made to crash or stall the reader, each built here in the shape
// that once did, and each either refused as too costly with its reason or
// read within the budget with the right events. Budgets are in steps, which
// count the same on any machine; no test looks at the time taken.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/calendar.h"
#include "core/calendar_hostile.h"
#include "core/calendar_testing.h"

namespace dayloft::calendar {
namespace {

namespace h = hostile;

Options berlin(std::uint64_t steps = Budget{}.steps) {
  Options o{"Europe/Berlin", {"me@example.org"}, {}};
  o.budget.steps = steps;
  return o;
}

void expect_too_costly(const DayEvents& found, const std::string& reason) {
  EXPECT_TRUE(found.too_costly);
  EXPECT_EQ(found.error, reason);
  EXPECT_TRUE(found.events.empty());
}

TEST(CalendarHostile, NestingDeeperThanTenLevelsIsRefusedBeforeLibicalBuildsIt) {
  // The calendar is the first level: nine more inside it are read.
  const DayEvents nine = events_on_day(h::nested(9), {2025, 7, 14}, berlin());
  ASSERT_TRUE(nine.ok()) << nine.error;
  ASSERT_EQ(nine.events.size(), 1u);
  EXPECT_EQ(nine.events[0].title, "Plain");
  // 300,000 levels (6 MB) overflowed the stack in libical's recursive free.
  for (int depth : {10, 300'000}) {
    SCOPED_TRACE(depth);
    expect_too_costly(events_on_day(h::nested(depth), {2025, 7, 14}, berlin()), "Components nest deeper than 10 levels");
  }
}

TEST(CalendarHostile, ParametersTheReaderDoesNotUseNeverReachLibical) {
  // libical's cost grows with the square of a line's parameters; the zone
  // and the answer are found after 200,000 others.
  const DayEvents found = events_on_day(h::many_parameters(200'000), {2025, 7, 14}, berlin(10'000));
  ASSERT_TRUE(found.ok()) << found.error;
  ASSERT_EQ(found.events.size(), 1u);
  EXPECT_EQ(found.events[0].start_ms, utc_ms(2025, 7, 14, 7));
  EXPECT_EQ(found.events[0].end_ms, utc_ms(2025, 7, 14, 8));
  EXPECT_TRUE(found.events[0].declined);
}

TEST(CalendarHostile, ALongTitleKeepsItsFirstLineAndALongLineIsReadOnce) {
  const DayEvents found = events_on_day(h::long_summary(4u << 20), {2025, 7, 14}, berlin(10'000));
  ASSERT_TRUE(found.ok()) << found.error;
  ASSERT_EQ(found.events.size(), 1u);
  EXPECT_EQ(found.events[0].title, "Long title");
  // A first line longer than any view shows is cut, on a character's bound
  // ("é" is two bytes) and never inside an escape.
  for (const std::string& unit : {std::string("\xc3\xa9"), std::string("\\,")}) {
    std::string title;
    while (title.size() < 5000) title += unit;
    const std::string ics = h::kHead + h::event("t", "DTSTART:20250714T090000Z\r\n", "", title) + h::kTail;
    const DayEvents cut = events_on_day(ics, {2025, 7, 14}, berlin());
    ASSERT_EQ(cut.events.size(), 1u);
    const std::string& shown = cut.events[0].title;
    EXPECT_LE(shown.size(), 1000u);
    EXPECT_GE(shown.size(), 499u);
    EXPECT_EQ(shown.find_first_not_of(unit == "\\," ? "," : "\xc3\xa9"), std::string::npos);
  }
}

TEST(CalendarHostile, ManyRulesOnOneEventAreEachJumpedToTheDay) {
  // A thousand rules since 2012, the first every hour: twelve instances in
  // the day's hours of 2026. The old walk from DTSTART gave up after
  // 100,000 steps and showed none.
  const DayEvents found = events_on_day(h::many_rules(1000), {2026, 3, 3}, berlin(200'000));
  ASSERT_TRUE(found.ok()) << found.error;
  ASSERT_EQ(found.events.size(), 12u);
  for (int i = 0; i < 12; i++) EXPECT_EQ(found.events[i].start_ms, utc_ms(2026, 3, 3, 7 + i)) << i;
}

TEST(CalendarHostile, ASeriesFarFromItsStartStillShows) {
  struct Case {
    const char* what;
    std::string rule;
    std::string start;
    LocalDay day;
    std::size_t expected;  // instances in 08:00 to 20:00 Berlin time
  };
  const Case cases[] = {
      {"hourly since 2012", "FREQ=HOURLY", "20120101T003000Z", {2026, 5, 5}, 12},
      {"every minute since 2020", "FREQ=MINUTELY", "20200101T000000Z", {2025, 7, 14}, 720},
      {"every 7 minutes since 2012", "FREQ=MINUTELY;INTERVAL=7", "20120101T000000Z", {2026, 1, 1}, 103},
      {"daily since 1990", "FREQ=DAILY", "19900101T090000Z", {2031, 3, 3}, 1},
      // Every minute of each 29 February: libical looks at every minute
      // up to the day, inside its calls, and no further than the day.
      {"rarely, on a day it misses", "FREQ=MINUTELY;BYMONTH=2;BYMONTHDAY=29", "20151101T000000Z", {2016, 2, 28}, 0},
      {"rarely, on its day", "FREQ=MINUTELY;BYMONTH=2;BYMONTHDAY=29", "20151101T000000Z", {2016, 2, 29}, 720},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string ics = h::kHead + h::event("s", "DTSTART:" + c.start + "\r\n", "RRULE:" + c.rule + "\r\n") + h::kTail;
    const DayEvents found = events_on_day(ics, c.day, berlin(600'000));
    ASSERT_TRUE(found.ok()) << found.error;
    EXPECT_EQ(found.events.size(), c.expected);
  }
  // The grid of a rule with an interval is kept: 2026-01-01 00:00 UTC is
  // 7,364,160 minutes after the start, 6 past a multiple of 7, so the
  // instances fall at 00:01, 00:08, ... and 08:04.
  const std::string every7 = h::kHead + h::event("s", "DTSTART:20120101T000000Z\r\n", "RRULE:FREQ=MINUTELY;INTERVAL=7\r\n") + h::kTail;
  const DayEvents found = events_on_day(every7, {2026, 1, 1}, {"UTC", {}, {}});
  ASSERT_FALSE(found.events.empty());
  EXPECT_EQ(found.events[0].start_ms, utc_ms(2026, 1, 1, 8, 4));
}

TEST(CalendarHostile, ManyLongRunningSeriesCostLittleOnAnyDay) {
  // 2,000 daily series since 2015: each shows on a day of 2025 within a
  // budget of 40 steps a series, where walking from 2015 takes 3,650.
  const DayEvents found = events_on_day(h::daily_series(2000), {2025, 7, 14}, berlin(80'000));
  ASSERT_TRUE(found.ok()) << found.error;
  EXPECT_EQ(found.events.size(), 2000u);
  EXPECT_EQ(found.events[0].start_ms, utc_ms(2025, 7, 14, 7));
}

TEST(CalendarHostile, WhatCostsTooMuchIsRefusedWithItsReason) {
  struct Case {
    const char* what;
    std::string ics;
    std::uint64_t steps;
    const char* reason;
  };
  const Case cases[] = {
      {"series every minute", h::minutely(50), 50'000, "A rule repeats too often to expand"},
      {"a rule with every list", h::yearly_every_list(), Budget{}.steps, "A rule repeats too often to expand"},
      {"a zone of many observances", h::zone_of_observances(200), 50'000, "A time zone has too many changes to read"},
      // libical cannot start such a rule near the day: its steps from
      // DTSTART are counted before it is asked (the first instance, in
      // 2016, took 34 s inside one call).
      {"a rule of minutes kept to a rare date, far from its start", h::rare_minutely(), 600'000,
       "A rule repeats too often to expand"},
      {"a count walked when read", h::kHead + h::event("c", "DTSTART:20200101T000000Z\r\n", "RRULE:FREQ=MINUTELY;COUNT=100000000\r\n") + h::kTail,
       50'000, "A rule repeats too often to expand"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expect_too_costly(events_on_day(c.ics, {2025, 7, 14}, berlin(c.steps)), c.reason);
  }
  // The same shapes, smaller, are read: the budget is what refuses them.
  const DayEvents one_minutely = events_on_day(h::minutely(1), {2025, 7, 14}, berlin(50'000));
  EXPECT_EQ(one_minutely.events.size(), 720u) << one_minutely.error;
  const DayEvents small_zone = events_on_day(h::zone_of_observances(4), {2025, 7, 14}, berlin(50'000));
  ASSERT_EQ(small_zone.events.size(), 1u) << small_zone.error;
  EXPECT_EQ(small_zone.events[0].start_ms, utc_ms(2025, 7, 14, 7));
  const DayEvents counted = events_on_day(h::kHead + h::event("c", "DTSTART:20250705T090000Z\r\n", "RRULE:FREQ=DAILY;COUNT=10\r\n") + h::kTail,
                                          {2025, 7, 14}, berlin(50'000));
  EXPECT_EQ(counted.events.size(), 1u) << counted.error;
  EXPECT_TRUE(events_on_day(h::kHead + h::event("c", "DTSTART:20250705T090000Z\r\n", "RRULE:FREQ=DAILY;COUNT=10\r\n") + h::kTail,
                            {2025, 7, 15}, berlin(50'000)).events.empty());
}

TEST(CalendarHostile, OneCostlyDayLeavesTheCalendarAndItsOtherDays) {
  // A rule every second from 2025-07-14 on: each day then costs more than
  // the budget, the days before cost nothing, and the calendar stays read.
  const std::string ics = h::kHead + h::event("plain", "DTSTART:20250701T090000Z\r\n", "", "Plain") +
                          h::event("s", "DTSTART:20250714T000000Z\r\n", "RRULE:FREQ=SECONDLY\r\n") + h::kTail;
  const Calendar::Reading reading = Calendar::read(ics, berlin(100'000));
  ASSERT_TRUE(reading.calendar) << reading.error;
  expect_too_costly(reading.calendar->events_on_day({2025, 7, 14}), "A rule repeats too often to expand");
  const DayEvents before = reading.calendar->events_on_day({2025, 7, 1});
  ASSERT_TRUE(before.ok()) << before.error;
  ASSERT_EQ(before.events.size(), 1u);
  EXPECT_EQ(before.events[0].title, "Plain");
}

// Real calendars stay inside the default budget: reading an export of the
// largest size seen (1.6 MB) and asking it for days.
TEST(CalendarHostile, AnHonestLargeCalendarIsReadInsideTheDefaultBudget) {
  const Calendar::Reading reading = Calendar::read(h::honest(1'600'000), berlin());
  ASSERT_TRUE(reading.calendar) << reading.error;
  std::size_t seen = 0;
  for (int d = 1; d <= 28; d++) {
    const DayEvents found = reading.calendar->events_on_day({2024, 3, d});
    ASSERT_TRUE(found.ok()) << found.error;
    seen += found.events.size();
  }
  EXPECT_GT(seen, 0u);
}

}  // namespace
}  // namespace dayloft::calendar
