#pragma once
// Reading the user's iCalendar sources for one day of the schedule: which
// events overlap the day's 08:00 to 20:00, with their real start and end
// instants. Pure: the bytes come from a file or a subscription the shell read,
// the local zone is named by the caller, and nothing here touches the clock.
#include <chrono>
#include <cstdint>
#include <memory>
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
  // The event's UID, "" when it has none. With the start it names one
  // instance: the same meeting in two calendars (an invitation in the
  // user's own and in a shared one) has the same UID and start in both.
  std::string uid;
  friend bool operator==(const Event&, const Event&) = default;
};

struct DayEvents {
  std::vector<Event> events;  // ordered by start, then end, then title
  std::string error;          // why the source could not be read at all; events is then empty
  bool too_costly = false;    // the reading went over its budget (`error` says so)
  bool ok() const { return error.empty(); }
};

// How much reading one source may cost, for its reading and for each day
// asked of it, before the source is given up on as too costly: a calendar
// made to stall the reader (a rule every second, a zone of thousands of
// observances) fails alone, while real calendars stay far inside. Steps
// are counted the same on any machine, so they decide first; the time is
// a backstop. A step is one step of a recurrence rule (each one libical
// takes between two instances included, counted before it is taken), one
// instance looked at, or one zone change worked out: about 5 microseconds
// of libical's work each.
struct Budget {
  std::chrono::milliseconds time{5000};
  std::uint64_t steps = 1'000'000;
};

struct Options {
  // The user's zone as an IANA name ("Europe/Berlin"); times without a zone
  // (floating) are read in it, and the day's 08:00 and 20:00 are its own.
  std::string local_zone;
  // Addresses that are the user's own ("someone@example.org"), for telling a
  // declined invitation. A calendar whose name is an address (as the big
  // services export a person's own calendar) adds that name.
  std::vector<std::string> own_addresses;
  Budget budget;
};

// A source read once and kept for the days asked of it: reading is the costly
// part, and the page asks for one day after another. What is kept is the
// reader's own compact model (events placed once, recurring ones with their
// rules), not libical's tree. `read` and `events_on_day` call libical, whose
// zone caches are global: call them from one thread only. The calendar holds
// no libical object, so it may be destroyed on any thread.
class Calendar {
 public:
  struct Reading;
  // Reads `ics` within `options.budget`.
  static Reading read(std::string_view ics, const Options& options);

  // The events of `day`, as events_on_day below gives them.
  DayEvents events_on_day(LocalDay day) const;

  ~Calendar();
  Calendar(const Calendar&) = delete;
  Calendar& operator=(const Calendar&) = delete;

 private:
  struct Parts;
  explicit Calendar(std::unique_ptr<Parts> parts);
  std::unique_ptr<Parts> parts_;
};

struct Calendar::Reading {
  std::unique_ptr<Calendar> calendar;  // nothing when the source cannot be read
  std::string error;                   // why not
  bool too_costly = false;             // it went over its budget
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
