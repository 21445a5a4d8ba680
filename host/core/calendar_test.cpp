/*
 * Tests how iCalendar text becomes the events of one local day: `events_on_day` takes the text, a
 * `LocalDay` and `Options`, and returns `DayEvents`, holding either events or an error. Sample
 * files are read from the test data folder. Small builders make expected `Event`s with empty UIDs,
 * and `without_uids` blanks the UIDs of the events found, so each case compares title, UTC bounds,
 * all-day and declined flags only. `expect_days` runs a table of days against one file and zone,
 * labelling each failure with its case text. Further tests check that one `Calendar::read` answers
 * each day as a fresh parse would, and test the Windows and Outlook zone-name lookups.
 */
#include "core/calendar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/calendar_testing.h"
#include "core/calendar_zone.h"

namespace dayloft::calendar {

// Google Test looks up this overload by argument-dependent lookup, so it sits in the namespace of
// `Event` rather than the anonymous one. Failure messages then show times in UTC to the minute: a
// `start_ms` of 90000 gives t = 90 and prints 1970-01-01T00:01Z, dropping the seconds.
void PrintTo(const Event& e, std::ostream* os) {
  const auto utc = [](std::int64_t ms) {
    // Integer division truncates the milliseconds, so sub-second differences between two events
    // never show in the printout.
    const std::time_t t = ms / 1000;
    char text[32];
    // The format yields 17 characters for a four-digit year, well inside the 32-byte buffer.
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%MZ", std::gmtime(&t));
    return std::string(text);
  };
  *os << "{\"" << e.title << "\" " << utc(e.start_ms) << " to " << utc(e.end_ms) << (e.all_day ? " all day" : "")
      << (e.declined ? " declined" : "") << (e.uid.empty() ? "" : " " + e.uid) << "}";
}

namespace {

// Binary mode hands the CRLF line endings of the sample files to the parser unchanged. A missing
// file fails the check without stopping the test and returns an empty string, which then fails as
// "not a calendar".
std::string fixture(const std::string& name) {
  std::ifstream in(std::string(DAYLOFT_SOURCE_DIR) + "/host/core/testdata/calendars/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Field order follows `Event`'s aggregate order: title, start, end, all-day, declined, UID, which
// is left empty to match `without_uids`.
Event timed(std::string title, std::int64_t start, std::int64_t end, bool declined = false) {
  return {std::move(title), start, end, false, declined, ""};
}
Event all_day(std::string title, std::int64_t start, std::int64_t end) { return {std::move(title), start, end, true, false, ""}; }

// The events as the cases here write them: their UIDs are a test of their own.
std::vector<Event> without_uids(std::vector<Event> events) {
  for (Event& e : events) e.uid.clear();
  return events;
}

// The second option field is the list of the user's own addresses (see the declined-invitation
// test); both it and the third field are left empty here. On a parse error the check fails without
// stopping, and the events returned are empty.
std::vector<Event> events(const std::string& file, LocalDay day, const std::string& zone) {
  const DayEvents found = events_on_day(fixture(file), day, {zone, {}, {}});
  EXPECT_TRUE(found.ok()) << found.error;
  return without_uids(found.events);
}

// The events of `file` on each case's day in `zone`, against the case's.
struct DayCase {
  // Case label shown by `SCOPED_TRACE` when the comparison fails.
  const char* what;
  LocalDay day;
  std::vector<Event> expected;
};
// Each case reads the file again through `events`, so a case never depends on an earlier one.
void expect_days(const std::string& file, const std::string& zone, const std::vector<DayCase>& cases) {
  for (const DayCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(events(file, c.day, zone), c.expected);
  }
}

// Berlin is UTC+1 in winter and UTC+2 in summer, so the 10:00 local meeting expects 09:00 UTC, and
// 08:00 UTC after summer time starts on 29 March 2026. The expected lists are written in start
// order: the night train from 22:00 on the 23rd comes before the Offsite starting at local
// midnight (23:00 UTC).
TEST(CalendarDay, AHostedCalendarWithAWeeklyMeetingMovedAndCancelledInstances) {
  expect_days("hosted-weekly.ics", "Europe/Berlin", {
      {"the first instance", {2026, 3, 3}, {timed("Team sync", utc_ms(2026, 3, 3, 9), utc_ms(2026, 3, 3, 9, 30))}},
      {"the day before the first", {2026, 3, 2}, {}},
      {"the Tuesday after summer time began", {2026, 3, 31}, {timed("Team sync", utc_ms(2026, 3, 31, 8), utc_ms(2026, 3, 31, 8, 30))}},
      {"the Tuesday after winter time began", {2026, 10, 27}, {timed("Team sync", utc_ms(2026, 10, 27, 9), utc_ms(2026, 10, 27, 9, 30))}},
      {"a plain week", {2026, 11, 10}, {timed("Team sync", utc_ms(2026, 11, 10, 9), utc_ms(2026, 11, 10, 9, 30))}},
      {"an instance excluded by EXDATE", {2026, 11, 17}, {}},
      {"an instance cancelled by its own override", {2026, 12, 1}, {}},
      {"the week after", {2026, 12, 8}, {timed("Team sync", utc_ms(2026, 12, 8, 9), utc_ms(2026, 12, 8, 9, 30))}},
      {"a moved instance, an all-day event, a declined invitation and a night across midnight",
       {2026, 11, 24},
       {
           timed("Night train", utc_ms(2026, 11, 23, 21), utc_ms(2026, 11, 24, 8)),
           all_day("Offsite", utc_ms(2026, 11, 23, 23), utc_ms(2026, 11, 25, 23)),
           timed("Team sync (moved)", utc_ms(2026, 11, 24, 13, 30), utc_ms(2026, 11, 24, 14)),
           timed("Vendor pitch", utc_ms(2026, 11, 24, 15), utc_ms(2026, 11, 24, 16), true),
       }},
      {"the second day of the two-day offsite", {2026, 11, 25}, {all_day("Offsite", utc_ms(2026, 11, 23, 23), utc_ms(2026, 11, 25, 23))}},
      {"the day after the offsite", {2026, 11, 26}, {}},
  });
}

// 29 March and 25 October 2026 are Berlin's clock-change days; the 09:00 stand-up expects 07:00
// UTC on the first and 08:00 UTC on the second. The Seattle call at 16:00 UTC is 08:00 Pacific
// standard time.
TEST(CalendarDay, WindowsZoneNamesWithAndWithoutTheirOwnDefinition) {
  expect_days("exchange-windows-zones.ics", "Europe/Berlin", {
      {"a 23-hour day", {2026, 3, 29}, {timed("Stand-up", utc_ms(2026, 3, 29, 7), utc_ms(2026, 3, 29, 7, 15))}},
      {"a 25-hour day", {2026, 10, 25}, {timed("Stand-up", utc_ms(2026, 10, 25, 8), utc_ms(2026, 10, 25, 8, 15))}},
      // UNTIL is 09:00 local written in UTC: the last day still has its stand-up.
      {"the rule's last day", {2026, 12, 31}, {timed("Stand-up", utc_ms(2026, 12, 31, 8), utc_ms(2026, 12, 31, 8, 15))}},
      {"after the rule ends", {2027, 1, 1}, {}},
      {"a zone named only by its Windows name",
       {2026, 11, 24},
       {timed("Stand-up", utc_ms(2026, 11, 24, 8), utc_ms(2026, 11, 24, 8, 15)),
        timed("Call with Seattle", utc_ms(2026, 11, 24, 16), utc_ms(2026, 11, 24, 16, 30))}},
  });
}

// New York is UTC-5 in November, so the holiday runs 05:00 to 05:00 UTC, and "Daily review" at
// 14:00 UTC is 09:00 local. The Tokyo deadline at 14:00 UTC is 23:00 in Tokyo.
TEST(CalendarDay, FloatingTimesDurationsDefaultsAndRdates) {
  EXPECT_EQ(events("desktop-floating.ics", {2026, 11, 24}, "America/New_York"),
            (std::vector<Event>{
                all_day("Holiday", utc_ms(2026, 11, 24, 5), utc_ms(2026, 11, 25, 5)),
                // A zone behind a vendor's prefix; no end makes it a moment.
                timed("Deadline (Tokyo)", utc_ms(2026, 11, 24, 14), utc_ms(2026, 11, 24, 14)),
                timed("Daily review", utc_ms(2026, 11, 24, 14), utc_ms(2026, 11, 24, 14, 30)),
                timed("Dentist, bring card", utc_ms(2026, 11, 24, 16), utc_ms(2026, 11, 24, 16, 45)),
                timed("Choir", utc_ms(2026, 11, 24, 18), utc_ms(2026, 11, 24, 19)),
                // "After hours" starts at 20:00 and "No start at all" cannot be placed.
            }));
}

// A floating daily event stays at 09:00 local time on the days whose length
// changes, including where the clock changes at midnight.
TEST(CalendarDay, FloatingTimesOnDaylightSavingDays) {
  // `nine` is the expected UTC instant of 09:00 local. In Berlin on 29 March 2026 the clocks have
  // moved to UTC+2 by then, giving 07:00 UTC.
  struct Case {
    const char* zone;
    LocalDay day;
    int hours;  // the length of the day, for the reader
    std::int64_t nine;
  };
  const Case cases[] = {
      {"Europe/Berlin", {2026, 3, 29}, 23, utc_ms(2026, 3, 29, 7)},
      {"Europe/Berlin", {2026, 10, 25}, 25, utc_ms(2026, 10, 25, 8)},
      {"America/New_York", {2026, 3, 8}, 23, utc_ms(2026, 3, 8, 13)},
      {"America/New_York", {2026, 11, 1}, 25, utc_ms(2026, 11, 1, 14)},
      {"America/Santiago", {2026, 9, 6}, 23, utc_ms(2026, 9, 6, 12)},
      {"America/Santiago", {2026, 4, 4}, 25, utc_ms(2026, 4, 4, 12)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + ", a " + std::to_string(c.hours) + "-hour day");
    const std::vector<Event> found = events("desktop-floating.ics", c.day, c.zone);
    ASSERT_EQ(found.size(), 1u);
    // 30 * 60'000 ms is the event's thirty minutes.
    EXPECT_EQ(found[0], timed("Daily review", c.nine, c.nine + 30 * 60'000));
  }
}

// The floating times are read in Santiago at UTC-3, where 08:00 local is 11:00 UTC. An event
// counts when it ends after 08:00 and starts before 20:00 local, so an end exactly at 08:00 or a
// start exactly at 20:00 leaves it out.
TEST(CalendarDay, TheDaysWindowIsEightToEightLocalTime) {
  // One event ends at 08:00 and one starts at 20:00: both just outside. One
  // minute inside at either end is in.
  const std::string ics =
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"
      "BEGIN:VEVENT\r\nUID:a\r\nDTSTART:20260906T070000\r\nDTEND:20260906T080000\r\nSUMMARY:Before\r\nEND:VEVENT\r\n"
      "BEGIN:VEVENT\r\nUID:b\r\nDTSTART:20260906T200000\r\nDTEND:20260906T210000\r\nSUMMARY:After\r\nEND:VEVENT\r\n"
      "BEGIN:VEVENT\r\nUID:c\r\nDTSTART:20260906T070000\r\nDTEND:20260906T080100\r\nSUMMARY:Into\r\nEND:VEVENT\r\n"
      "BEGIN:VEVENT\r\nUID:d\r\nDTSTART:20260906T195900\r\nDTEND:20260906T210000\r\nSUMMARY:Out of\r\nEND:VEVENT\r\n"
      "END:VCALENDAR\r\n";
  const DayEvents found = events_on_day(ics, {2026, 9, 6}, {"America/Santiago", {}, {}});
  ASSERT_TRUE(found.ok()) << found.error;
  // "Into" runs 07:00 to 08:01 local, which is 10:00 to 11:01 UTC; "Out of" runs 19:59 to 21:00
  // local, which is 22:59 to 00:00 UTC the next day.
  EXPECT_EQ(without_uids(found.events), (std::vector<Event>{timed("Into", utc_ms(2026, 9, 6, 10), utc_ms(2026, 9, 6, 11, 1)),
                                              timed("Out of", utc_ms(2026, 9, 6, 22, 59), utc_ms(2026, 9, 7, 0))}));
}

TEST(CalendarDay, TheUsersOwnAddressesTellADeclinedInvitation) {
  // One attendee has declined and the other has accepted; only matching the declining address
  // should set the flag.
  const std::string ics =
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"
      "BEGIN:VEVENT\r\nUID:a\r\nDTSTART:20261124T100000Z\r\nDTEND:20261124T110000Z\r\nSUMMARY:Review\r\n"
      "ATTENDEE;PARTSTAT=DECLINED:mailto:Robin@Example.net\r\nATTENDEE;PARTSTAT=ACCEPTED:mailto:kim@example.net\r\n"
      "END:VEVENT\r\nEND:VCALENDAR\r\n";
  struct Case {
    std::vector<std::string> own;
    bool declined;
  };
  // With no own addresses nothing is declined. The matches show that address case is ignored and
  // that a leading "mailto:" is accepted on the user's side.
  const Case cases[] = {{{}, false}, {{"kim@example.net"}, false}, {{"robin@example.net"}, true}, {{"mailto:ROBIN@example.net"}, true}};
  for (const Case& c : cases) {
    const DayEvents found = events_on_day(ics, {2026, 11, 24}, {"UTC", c.own, {}});
    // A declined event stays in the list with its flag set; it is not dropped.
    ASSERT_EQ(found.events.size(), 1u);
    EXPECT_EQ(found.events[0].declined, c.declined) << (c.own.empty() ? "" : c.own[0]);
  }
}

// Each broken event is handled alone: an unreadable start drops only that event, and the parse as
// a whole still succeeds.
TEST(CalendarDay, ADamagedEventIsSkippedAndTheOthersStay) {
  const std::string ics =
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"
      "BEGIN:VEVENT\r\nUID:a\r\nDTSTART:next Tuesday\r\nSUMMARY:Bad start\r\nEND:VEVENT\r\n"
      "BEGIN:VEVENT\r\nUID:b\r\nDTSTART:20261124T090000Z\r\nRRULE:FREQ=SOMETIMES\r\nDTEND:20261124T100000Z\r\nSUMMARY:Odd rule\r\nEND:VEVENT\r\n"
      "BEGIN:VEVENT\r\nUID:c\r\nDTSTART;TZID=Nowhere/Special:20261124T120000\r\nDTEND;TZID=Nowhere/Special:20261124T130000\r\n"
      "SUMMARY:Unknown zone\r\nEND:VEVENT\r\n"
      "BEGIN:VEVENT\r\nUID:d\r\nDTSTART:20261124T150000Z\r\nDTEND:20261124T140000Z\r\nSUMMARY:Ends before it starts\r\nEND:VEVENT\r\n"
      "BEGIN:VEVENT\r\nUID:e\r\nDTSTART:20261124T160000Z\r\nDTEND:20261124T170000Z\r\nSUMMARY:Fine\r\nEND:VEVENT\r\n"
      "END:VCALENDAR\r\n";
  const DayEvents found = events_on_day(ics, {2026, 11, 24}, {"UTC", {}, {}});
  ASSERT_TRUE(found.ok()) << found.error;
  // A rule it cannot read leaves the event's own start; an unknown zone reads
  // as local time; an end before the start makes a moment.
  EXPECT_EQ(without_uids(found.events), (std::vector<Event>{timed("Odd rule", utc_ms(2026, 11, 24, 9), utc_ms(2026, 11, 24, 10)),
                                              timed("Unknown zone", utc_ms(2026, 11, 24, 12), utc_ms(2026, 11, 24, 13)),
                                              timed("Ends before it starts", utc_ms(2026, 11, 24, 15), utc_ms(2026, 11, 24, 15)),
                                              timed("Fine", utc_ms(2026, 11, 24, 16), utc_ms(2026, 11, 24, 17))}));
}

TEST(CalendarDay, WhatIsNotACalendarIsOneErrorWithoutEvents) {
  // Empty text, prose, raw bytes, a web page, and a component without an enclosing VCALENDAR must
  // all be errors.
  const std::string cases[] = {
      "",
      "hello, world",
      std::string("\x00\x01\x02\xff\xfe", 5),
      "<html><body>Sign in</body></html>",
      "BEGIN:VTODO\r\nSUMMARY:Not a calendar\r\nEND:VTODO\r\n",
  };
  for (const std::string& text : cases) {
    const DayEvents found = events_on_day(text, {2026, 11, 24}, {"UTC", {}, {}});
    EXPECT_FALSE(found.ok()) << text;
    EXPECT_TRUE(found.events.empty()) << text;
  }
}

TEST(CalendarDay, ACalendarCutOffMidwayKeepsWhatItCompleted) {
  const std::string whole = fixture("hosted-weekly.ics");
  // If the marker were absent, `find` would give `npos`, and `substr` would keep the whole file.
  const std::string cut = whole.substr(0, whole.find("UID:invite@example.org"));
  const DayEvents found = events_on_day(cut, {2026, 11, 24}, {"Europe/Berlin", {}, {}});
  // Never a crash and never an event that was not in the file; what was
  // complete before the cut is still read.
  for (const Event& e : found.events) EXPECT_NE(e.title, "Vendor pitch");
  // A cut file may be rejected or read. Only when it is read must the complete Offsite event from
  // before the cut be among the results.
  if (found.ok()) {
    EXPECT_NE(std::find_if(found.events.begin(), found.events.end(), [](const Event& e) { return e.title == "Offsite"; }),
              found.events.end());
  }
}

TEST(CalendarDay, ANonexistentDayIsAnError) {
  // 2026 is not a leap year; month 0, month 13 and 31 April are out of range. 29 February 2028
  // exists.
  for (const LocalDay day : {LocalDay{2026, 2, 29}, LocalDay{2026, 13, 1}, LocalDay{2026, 0, 1}, LocalDay{2026, 4, 31}}) {
    EXPECT_FALSE(events_on_day(fixture("hosted-weekly.ics"), day, {"UTC", {}, {}}).ok());
  }
  EXPECT_TRUE(events_on_day(fixture("hosted-weekly.ics"), {2028, 2, 29}, {"UTC", {}, {}}).ok());
}

// A DATE is a date of the user's calendar, whatever TZID it carries: a
// holiday written with its publisher's zone covers the one local day.
TEST(CalendarDay, DatesWithAZoneAreDatesOfTheLocalCalendar) {
  for (const char* zone : {"America/New_York", "Asia/Tokyo"}) {
    SCOPED_TRACE(zone);
    // Builds a one-event calendar whose DATE start is the day written as YYYYMMDD (2025, 7, 14
    // gives 20250714) and takes the parser's own start for it. The expectations thus need no
    // per-zone offsets. `.at(0)` throws, and the test fails, if nothing is found.
    const auto midnight = [&](LocalDay d) {
      return events_on_day("BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:m\r\nDTSTART;VALUE=DATE:" + std::to_string(d.year * 10000 + d.month * 100 + d.day) +
                               "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n", d, {zone, {}, {}}).events.at(0).start_ms;
    };
    const std::int64_t july14 = midnight({2025, 7, 14}), july15 = midnight({2025, 7, 15});
    expect_days("cloud-date-with-zone.ics", zone, {
        {"the day before", {2025, 7, 13}, {}},
        {"the holiday", {2025, 7, 14}, {all_day("Summer holiday", july14, july15)}},
        {"the day after", {2025, 7, 15}, {}},
        {"a yearly date", {2025, 10, 3}, {all_day("Unity day", midnight({2025, 10, 3}), midnight({2025, 10, 4}))}},
        {"the day before a yearly date", {2025, 10, 2}, {}},
        {"a yearly date excluded by a dated EXDATE with a zone", {2026, 10, 3}, {}},
        {"the year after", {2027, 10, 3}, {all_day("Unity day", midnight({2027, 10, 3}), midnight({2027, 10, 4}))}},
    });
  }
}

// Exchange overrides an instance of an all-day series with a date-time at
// the organiser's midnight: the instance is found by its date, for users in
// any zone. Outlook's display names of Windows zones place their times.
TEST(CalendarDay, AnAllDaySeriesMovedByADateTimeAndOutlooksZoneNames) {
  struct Zone {
    const char* name;
    int offset_hours;  // in April
  };
  for (const Zone z : {Zone{"America/New_York", -4}, Zone{"Europe/Berlin", 2}}) {
    SCOPED_TRACE(z.name);
    // UTC midnight minus the zone's offset is local midnight. For New York (-4), day(10) is 04:00
    // UTC on 10 April. The offsets still hold in late May, so the last instance uses the same
    // arithmetic. The `LL` keeps the product in 64 bits.
    const auto day = [&](int d) { return utc_ms(2025, 4, d, 0) - z.offset_hours * 3'600'000LL; };
    expect_days("exchange-all-day-moved.ics", z.name, {
        {"a plain instance", {2025, 4, 10}, {all_day("Gym", day(10), day(11))}},
        {"the moved instance's own day", {2025, 4, 17}, {}},
        {"where it moved", {2025, 4, 18}, {all_day("Gym (moved)", day(18), day(19))}},
        {"the last instance, on the date UNTIL names", {2025, 5, 29}, {all_day("Gym", utc_ms(2025, 5, 29, 0) - z.offset_hours * 3'600'000LL,
                                                                               utc_ms(2025, 5, 30, 0) - z.offset_hours * 3'600'000LL)}},
        {"after UNTIL", {2025, 6, 5}, {}},
        {"a zone named as Outlook shows it", {2025, 4, 15}, {timed("Call with Toronto", utc_ms(2025, 4, 15, 14), utc_ms(2025, 4, 15, 15))}},
    });
  }
}

TEST(CalendarDay, ThisAndFutureOverridesAndPeriodsOfTheirOwnLength) {
  // New York is UTC-4 in summer: the morning meeting at 09:00 local is 13:00 UTC, and the
  // afternoon version at 14:00 local is 18:00 UTC.
  expect_days("groupware-this-and-future.ics", "America/New_York", {
      {"before the change", {2025, 6, 9}, {timed("Planning", utc_ms(2025, 6, 9, 13), utc_ms(2025, 6, 9, 14))}},
      {"the overridden instance", {2025, 6, 16}, {timed("Planning (afternoons)", utc_ms(2025, 6, 16, 18), utc_ms(2025, 6, 16, 18, 30))}},
      {"the next one follows it", {2025, 6, 23}, {timed("Planning (afternoons)", utc_ms(2025, 6, 23, 18), utc_ms(2025, 6, 23, 18, 30))}},
      {"one moved on its own", {2025, 6, 30}, {}},
      {"where that one went", {2025, 7, 1}, {timed("Planning (moved to Tuesday)", utc_ms(2025, 7, 1, 15), utc_ms(2025, 7, 1, 16))}},
      {"after the moved one", {2025, 7, 7}, {timed("Planning (afternoons)", utc_ms(2025, 7, 7, 18), utc_ms(2025, 7, 7, 18, 30))}},
      {"cancelled from here on", {2025, 7, 28}, {}},
      {"and later", {2025, 9, 1}, {}},
      {"a series' own length", {2025, 7, 14},
       {timed("Office hours", utc_ms(2025, 7, 14, 13), utc_ms(2025, 7, 14, 14)),
        timed("Planning (afternoons)", utc_ms(2025, 7, 14, 18), utc_ms(2025, 7, 14, 18, 30))}},
      {"a period with an end", {2025, 7, 15}, {timed("Office hours", utc_ms(2025, 7, 15, 13), utc_ms(2025, 7, 15, 16))}},
      {"a period with a duration", {2025, 7, 16}, {timed("Office hours", utc_ms(2025, 7, 16, 12), utc_ms(2025, 7, 16, 12, 30))}},
  });
}

// A wall time that does not occur (the clocks go forward) is read with the
// offset from before the gap; one that occurs twice (they go back) is its
// first occurrence. The same holds for a rule's instances, and an EXDATE or
// RECURRENCE-ID names them by the same wall time.
TEST(CalendarDay, WallTimesInGapsAndFoldsOfFourZones) {
  struct Case {
    const char* zone;
    // The ten-hour length lets an instance starting in the early hours reach past 08:00 on the
    // case's day. The instance starting at the same wall time on the day before ends before that
    // day's window opens.
    const char* wall;  // the start; the single event ends at 09:00 of `day`, the daily ones last 10 hours
    LocalDay day;
    // Expected UTC start. Berlin's 02:30 on 30 March 2025 does not occur, so it is read at UTC+1,
    // giving 01:30 UTC. Lord Howe's 02:15 on 5 October falls in a half-hour gap and is read at
    // +10:30, giving 15:45 UTC the day before.
    std::int64_t expected;
  };
  const Case cases[] = {
      {"Europe/Berlin", "20250330T023000", {2025, 3, 30}, utc_ms(2025, 3, 30, 1, 30)},
      {"Europe/Berlin", "20251026T023000", {2025, 10, 26}, utc_ms(2025, 10, 26, 0, 30)},
      {"America/New_York", "20250309T023000", {2025, 3, 9}, utc_ms(2025, 3, 9, 7, 30)},
      {"America/New_York", "20251102T013000", {2025, 11, 2}, utc_ms(2025, 11, 2, 5, 30)},
      // Santiago's clocks change at midnight.
      {"America/Santiago", "20250907T003000", {2025, 9, 7}, utc_ms(2025, 9, 7, 4, 30)},
      {"America/Santiago", "20250405T233000", {2025, 4, 6}, utc_ms(2025, 4, 6, 2, 30)},
      // Lord Howe's change by half an hour.
      {"Australia/Lord_Howe", "20251005T021500", {2025, 10, 5}, utc_ms(2025, 10, 4, 15, 45)},
      {"Australia/Lord_Howe", "20250406T014500", {2025, 4, 6}, utc_ms(2025, 4, 5, 14, 45)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + c.wall);
    const std::string zone = c.zone, wall = c.wall;
    // The single event ends at 09:00 on the case's day, written as a wall time in the same zone.
    const std::string end = std::to_string(c.day.year * 10000 + c.day.month * 100 + c.day.day) + "T090000";
    // Steps the start date back seven days, so the daily series begins a week earlier at the same
    // wall time. `wall.substr(8)` keeps the "THHMMSS" part.
    const Wall w = add_seconds({std::stoi(wall.substr(0, 4)), std::stoi(wall.substr(4, 2)), std::stoi(wall.substr(6, 2))}, -7 * 86400);
    const std::string week_before = std::to_string(w.year * 10000 + w.month * 100 + w.day);
    // Returns nothing when the day is empty, so the exclusion and move cases can expect `nullopt`;
    // otherwise it expects exactly one event.
    const auto only_start = [&](const std::string& body) -> std::optional<std::int64_t> {
      const DayEvents found = events_on_day("BEGIN:VCALENDAR\r\n" + body + "END:VCALENDAR\r\n", c.day, {zone, {}, {}});
      EXPECT_TRUE(found.ok()) << found.error;
      if (found.events.empty()) return std::nullopt;
      EXPECT_EQ(found.events.size(), 1u);
      return found.events[0].start_ms;
    };
    const std::string single = "BEGIN:VEVENT\r\nUID:a\r\nDTSTART;TZID=" + zone + ":" + wall + "\r\nDTEND;TZID=" + zone + ":" + end +
                               "\r\nEND:VEVENT\r\n";
    EXPECT_EQ(only_start(single), c.expected) << "a single event";
    const std::string series = "BEGIN:VEVENT\r\nUID:b\r\nDTSTART;TZID=" + zone + ":" + week_before + wall.substr(8) +
                               "\r\nDURATION:PT10H\r\nRRULE:FREQ=DAILY\r\n";
    EXPECT_EQ(only_start(series + "END:VEVENT\r\n"), c.expected) << "a daily instance";
    // The EXDATE names the instance by the gap or fold wall time itself; removing the day's only
    // instance shows that both resolve to the same instant.
    EXPECT_EQ(only_start(series + "EXDATE;TZID=" + zone + ":" + wall + "\r\nEND:VEVENT\r\n"), std::nullopt) << "excluded";
    // The override carries the series' UID and moves the instance to 1 January 2000, far from the
    // day. An empty result therefore shows the RECURRENCE-ID matched the instance.
    EXPECT_EQ(only_start(series + "END:VEVENT\r\nBEGIN:VEVENT\r\nUID:b\r\nRECURRENCE-ID;TZID=" + zone + ":" + wall +
                         "\r\nDTSTART:20000101T000000Z\r\nEND:VEVENT\r\n"),
              std::nullopt)
        << "moved away";
  }
}

// An all-day event covers the local day from its midnight to the next,
// wherever midnight falls: in Santiago, 00:00 on the first day of summer
// time does not occur and the day begins at 01:00.
TEST(CalendarDay, AllDayBoundsWhereTheClocksChangeAtMidnight) {
  // Neither event has an end, yet each is expected to cover one whole local day.
  const std::string ics = "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:a\r\nDTSTART;VALUE=DATE:20250907\r\nSUMMARY:Spring\r\nEND:VEVENT\r\n"
                          "BEGIN:VEVENT\r\nUID:b\r\nDTSTART;VALUE=DATE:20250405\r\nSUMMARY:Autumn\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
  // On 7 September 2025 the Santiago day starts at 01:00 at UTC-3 (04:00 UTC) and ends at the next
  // midnight, still UTC-3 (03:00 UTC): 23 hours.
  EXPECT_EQ(without_uids(events_on_day(ics, {2025, 9, 7}, {"America/Santiago", {}, {}}).events),
            std::vector<Event>{all_day("Spring", utc_ms(2025, 9, 7, 4), utc_ms(2025, 9, 8, 3))});
  // On 5 April 2025 the day starts at midnight UTC-3 (03:00 UTC) and ends at midnight UTC-4 (04:00
  // UTC on the 6th): 25 hours.
  EXPECT_EQ(without_uids(events_on_day(ics, {2025, 4, 5}, {"America/Santiago", {}, {}}).events),
            std::vector<Event>{all_day("Autumn", utc_ms(2025, 4, 5, 3), utc_ms(2025, 4, 6, 4))});
}

// Each instance carries its event's UID, by which the same meeting in two
// calendars is told: a recurring one's instances and its overrides share it.
TEST(CalendarDay, EachInstanceCarriesItsEventsUid) {
  // A 1500-character UID is expected back cut to its first 1000 characters.
  const std::string long_uid(1500, 'u');
  const std::string ics =
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"
      "BEGIN:VEVENT\r\nUID:single@example.org\r\nDTSTART:20261124T080000Z\r\nDURATION:PT30M\r\nSUMMARY:Single\r\nEND:VEVENT\r\n"
      "BEGIN:VEVENT\r\nUID:daily@example.org\r\nDTSTART:20261120T090000Z\r\nDURATION:PT30M\r\nRRULE:FREQ=DAILY\r\n"
      "SUMMARY:Daily\r\nEND:VEVENT\r\n"
      "BEGIN:VEVENT\r\nUID:daily@example.org\r\nRECURRENCE-ID:20261124T090000Z\r\nDTSTART:20261124T100000Z\r\n"
      "DURATION:PT30M\r\nSUMMARY:Daily, moved\r\nEND:VEVENT\r\n"
      "BEGIN:VEVENT\r\nDTSTART:20261124T110000Z\r\nDURATION:PT30M\r\nSUMMARY:No UID\r\nEND:VEVENT\r\n"
      "BEGIN:VEVENT\r\nUID:" + long_uid + "\r\nDTSTART:20261124T120000Z\r\nDURATION:PT30M\r\nSUMMARY:Long UID\r\nEND:VEVENT\r\n"
      "END:VCALENDAR\r\n";
  const auto uids = [&](LocalDay day) {
    std::vector<std::string> found;
    for (const Event& e : events_on_day(ics, day, {"UTC", {}, {}}).events) found.push_back(e.title + ": " + e.uid);
    return found;
  };
  // On the 24th the override replaces the series' 09:00 instance and shares its UID, and an event
  // without a UID yields an empty one.
  EXPECT_EQ(uids({2026, 11, 24}), (std::vector<std::string>{"Single: single@example.org", "Daily, moved: daily@example.org",
                                                            "No UID: ", "Long UID: " + long_uid.substr(0, 1000)}));
  // The single event is gone on the 25th, and the series shows its plain instance again.
  EXPECT_EQ(uids({2026, 11, 25}), (std::vector<std::string>{"Daily: daily@example.org"}));
}

TEST(CalendarDay, ACalendarReadOnceGivesEachDayAsReadingItAgainWould) {
  const std::string ics = fixture("hosted-weekly.ics");
  const Options options{"Europe/Berlin", {}, {}};
  // The reading holds either a calendar or an error text; the days below query the kept calendar
  // without parsing again.
  const Calendar::Reading reading = Calendar::read(ics, options);
  ASSERT_TRUE(reading.calendar) << reading.error;
  // Every November day is compared, covering the moved, cancelled and all-day cases of the sample
  // file.
  for (int d = 1; d <= 30; d++) {
    const LocalDay day{2026, 11, d};
    EXPECT_EQ(reading.calendar->events_on_day(day).events, events_on_day(ics, day, options).events) << d;
  }
  // The three messages distinguish a bad day, text that is not iCalendar, and iCalendar with no
  // VCALENDAR.
  EXPECT_EQ(reading.calendar->events_on_day({2026, 2, 30}).error, "No such day");
  EXPECT_EQ(Calendar::read("hello", options).error, "This is not an iCalendar file");
  EXPECT_EQ(Calendar::read("BEGIN:VTODO\r\nEND:VTODO\r\n", options).error, "The file holds no calendar");
}

TEST(CalendarZoneNames, OutlooksDisplayNamesGiveTheZonesOfTheWindowsNames) {
  struct Case {
    const char* name;
    const char* iana;
  };
  // A name is recognised only with a "(UTC±HH:MM) " or "(GMT±HH:MM) " prefix, or a bare "(UTC) ",
  // followed by the exact name. A missing prefix or space, a one-digit hour or a shortened name
  // maps to an empty string.
  const Case cases[] = {
      {"(UTC-05:00) Eastern Time (US & Canada)", "America/New_York"},
      {"(UTC+01:00) Amsterdam, Berlin, Bern, Rome, Stockholm, Vienna", "Europe/Berlin"},
      {"(UTC) Coordinated Universal Time", "Etc/UTC"},
      {"(UTC+00:00) Dublin, Edinburgh, Lisbon, London", "Europe/London"},
      {"(GMT-08:00) Pacific Time (US & Canada)", "America/Los_Angeles"},
      {"(UTC+05:30) Chennai, Kolkata, Mumbai, New Delhi", "Asia/Kolkata"},
      // Matched exactly once the offset is taken off.
      {"Eastern Time (US & Canada)", ""},
      {"(UTC-05:00) Eastern Time", ""},
      {"(UTC-05:00)Eastern Time (US & Canada)", ""},
      {"(UTC-5:00) Eastern Time (US & Canada)", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(iana_zone_for_display_name(c.name), c.iana) << c.name;
  // The Windows zone name itself, without a display prefix, is looked up separately.
  EXPECT_EQ(iana_zone_for_windows_name("W. Europe Standard Time"), "Europe/Berlin");
}

}  // namespace
}  // namespace dayloft::calendar
