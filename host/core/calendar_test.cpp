#include "core/calendar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "core/calendar_testing.h"

namespace dayloft::calendar {

void PrintTo(const Event& e, std::ostream* os) {
  const auto utc = [](std::int64_t ms) {
    const std::time_t t = ms / 1000;
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%MZ", std::gmtime(&t));
    return std::string(text);
  };
  *os << "{\"" << e.title << "\" " << utc(e.start_ms) << " to " << utc(e.end_ms) << (e.all_day ? " all day" : "")
      << (e.declined ? " declined" : "") << "}";
}

namespace {

std::string fixture(const std::string& name) {
  std::ifstream in(std::string(DAYLOFT_SOURCE_DIR) + "/host/core/testdata/calendars/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Event timed(std::string title, std::int64_t start, std::int64_t end, bool declined = false) {
  return {std::move(title), start, end, false, declined};
}
Event all_day(std::string title, std::int64_t start, std::int64_t end) { return {std::move(title), start, end, true, false}; }

std::vector<Event> events(const std::string& file, LocalDay day, const std::string& zone) {
  const DayEvents found = events_on_day(fixture(file), day, {zone, {}});
  EXPECT_TRUE(found.ok()) << found.error;
  return found.events;
}

// The events of `file` on each case's day in `zone`, against the case's.
struct DayCase {
  const char* what;
  LocalDay day;
  std::vector<Event> expected;
};
void expect_days(const std::string& file, const std::string& zone, const std::vector<DayCase>& cases) {
  for (const DayCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(events(file, c.day, zone), c.expected);
  }
}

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
    EXPECT_EQ(found[0], timed("Daily review", c.nine, c.nine + 30 * 60'000));
  }
}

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
  const DayEvents found = events_on_day(ics, {2026, 9, 6}, {"America/Santiago", {}});
  ASSERT_TRUE(found.ok()) << found.error;
  EXPECT_EQ(found.events, (std::vector<Event>{timed("Into", utc_ms(2026, 9, 6, 10), utc_ms(2026, 9, 6, 11, 1)),
                                              timed("Out of", utc_ms(2026, 9, 6, 22, 59), utc_ms(2026, 9, 7, 0))}));
}

TEST(CalendarDay, TheUsersOwnAddressesTellADeclinedInvitation) {
  const std::string ics =
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"
      "BEGIN:VEVENT\r\nUID:a\r\nDTSTART:20261124T100000Z\r\nDTEND:20261124T110000Z\r\nSUMMARY:Review\r\n"
      "ATTENDEE;PARTSTAT=DECLINED:mailto:Robin@Example.net\r\nATTENDEE;PARTSTAT=ACCEPTED:mailto:kim@example.net\r\n"
      "END:VEVENT\r\nEND:VCALENDAR\r\n";
  struct Case {
    std::vector<std::string> own;
    bool declined;
  };
  const Case cases[] = {{{}, false}, {{"kim@example.net"}, false}, {{"robin@example.net"}, true}, {{"mailto:ROBIN@example.net"}, true}};
  for (const Case& c : cases) {
    const DayEvents found = events_on_day(ics, {2026, 11, 24}, {"UTC", c.own});
    ASSERT_EQ(found.events.size(), 1u);
    EXPECT_EQ(found.events[0].declined, c.declined) << (c.own.empty() ? "" : c.own[0]);
  }
}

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
  const DayEvents found = events_on_day(ics, {2026, 11, 24}, {"UTC", {}});
  ASSERT_TRUE(found.ok()) << found.error;
  // A rule it cannot read leaves the event's own start; an unknown zone reads
  // as local time; an end before the start makes a moment.
  EXPECT_EQ(found.events, (std::vector<Event>{timed("Odd rule", utc_ms(2026, 11, 24, 9), utc_ms(2026, 11, 24, 10)),
                                              timed("Unknown zone", utc_ms(2026, 11, 24, 12), utc_ms(2026, 11, 24, 13)),
                                              timed("Ends before it starts", utc_ms(2026, 11, 24, 15), utc_ms(2026, 11, 24, 15)),
                                              timed("Fine", utc_ms(2026, 11, 24, 16), utc_ms(2026, 11, 24, 17))}));
}

TEST(CalendarDay, WhatIsNotACalendarIsOneErrorWithoutEvents) {
  const std::string cases[] = {
      "",
      "hello, world",
      std::string("\x00\x01\x02\xff\xfe", 5),
      "<html><body>Sign in</body></html>",
      "BEGIN:VTODO\r\nSUMMARY:Not a calendar\r\nEND:VTODO\r\n",
  };
  for (const std::string& text : cases) {
    const DayEvents found = events_on_day(text, {2026, 11, 24}, {"UTC", {}});
    EXPECT_FALSE(found.ok()) << text;
    EXPECT_TRUE(found.events.empty()) << text;
  }
}

TEST(CalendarDay, ACalendarCutOffMidwayKeepsWhatItCompleted) {
  const std::string whole = fixture("hosted-weekly.ics");
  const std::string cut = whole.substr(0, whole.find("UID:invite@example.org"));
  const DayEvents found = events_on_day(cut, {2026, 11, 24}, {"Europe/Berlin", {}});
  // Never a crash and never an event that was not in the file; what was
  // complete before the cut is still read.
  for (const Event& e : found.events) EXPECT_NE(e.title, "Vendor pitch");
  if (found.ok()) {
    EXPECT_NE(std::find_if(found.events.begin(), found.events.end(), [](const Event& e) { return e.title == "Offsite"; }),
              found.events.end());
  }
}

TEST(CalendarDay, ANonexistentDayIsAnError) {
  for (const LocalDay day : {LocalDay{2026, 2, 29}, LocalDay{2026, 13, 1}, LocalDay{2026, 0, 1}, LocalDay{2026, 4, 31}}) {
    EXPECT_FALSE(events_on_day(fixture("hosted-weekly.ics"), day, {"UTC", {}}).ok());
  }
  EXPECT_TRUE(events_on_day(fixture("hosted-weekly.ics"), {2028, 2, 29}, {"UTC", {}}).ok());
}

}  // namespace
}  // namespace dayloft::calendar
