#pragma once
// Reading the user's iCalendar sources for one day of the schedule: which
// events overlap the day's 08:00 to 20:00, with their real start and end
// instants. Pure: the bytes come from a file or a subscription the shell read,
// the local zone is named by the caller, and nothing here touches the clock.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dayloft::calendar {

// A calendar date in the user's local zone.
struct LocalDay {
  int year = 0;
  int month = 0;  // 1 to 12
  int day = 0;    // 1 to 31
  friend bool operator==(const LocalDay&, const LocalDay&) = default;
};

struct Event {
  std::string title;       // the first line of SUMMARY, "" when there is none
  std::int64_t start_ms = 0;  // epoch milliseconds
  std::int64_t end_ms = 0;    // epoch milliseconds, never before start_ms
  bool all_day = false;       // start and end are then the local midnights around the dates it covers
  bool declined = false;      // one of the user's own addresses declined the invitation
  friend bool operator==(const Event&, const Event&) = default;
};

struct DayEvents {
  std::vector<Event> events;  // ordered by start, then end, then title
  std::string error;          // why the source could not be read at all; events is then empty
  bool ok() const { return error.empty(); }
};

struct Options {
  // The user's zone as an IANA name ("Europe/Berlin"); times without a zone
  // (floating) are read in it, and the day's 08:00 and 20:00 are its own.
  std::string local_zone;
  // Addresses that are the user's own ("someone@example.org"), for telling a
  // declined invitation. A calendar whose name is an address (as the big
  // services export a person's own calendar) adds that name.
  std::vector<std::string> own_addresses;
};

// The events of `ics` that overlap 08:00 to 20:00 of `day` in the local zone.
// Recurrences are expanded (RRULE, RDATE, EXDATE and RECURRENCE-ID overrides);
// cancelled events and cancelled instances are left out; declined ones are
// kept and marked. An event the source cannot place (no start, a broken rule)
// is skipped on its own; only a source that is not iCalendar at all, or has no
// calendar in it, is an error.
DayEvents events_on_day(std::string_view ics, LocalDay day, const Options& options);

// The IANA zone for a Windows zone name as Outlook and Exchange write it in
// TZID ("W. Europe Standard Time" gives "Europe/Berlin"); "" when unknown.
std::string_view iana_zone_for_windows_name(std::string_view windows_name);

}  // namespace dayloft::calendar
